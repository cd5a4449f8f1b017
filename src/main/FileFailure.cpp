/*
 * Turns a failed file operation into message text in the interface language. FailureReason maps a
 * FileError's reason to a string id, ReasonText looks that id up, and FileMessage joins a heading,
 * the shown file name and the reason.
 */
#include "FileFailure.h"

#include "uLocal_Zelmora.h"
#include "uMsgBox.h"

#include <cerrno>
#include <cstring>

namespace zelmora {

QString ReasonText(int reasonId)
{
    QString text;
    GetLocalString(reasonId, text);
    return text;
}

QString FailureReason(const FileError& error)
{
    // Several reasons share one text, the memo cases included; any reason not listed falls back to
    // the system's own description of Errno.
    switch (error.Reason()) {
    case FileReason::None:
        return {};
    case FileReason::NoPermission:
        return ReasonText(ReasonNoPermission);
    case FileReason::NotRegular:
    case FileReason::NoReader:
        return ReasonText(ReasonNotRegularFile);
    case FileReason::Folder:
        return ReasonText(ReasonFolder);
    case FileReason::NoSpace:
    case FileReason::QuotaUsedUp:
    case FileReason::TooLarge:
        return ReasonText(ReasonNoSpace);
    case FileReason::ReadOnly:
        return ReasonText(ReasonReadOnlyDisk);
    case FileReason::NameTooLong:
        return ReasonText(ReasonNameTooLong);
    case FileReason::InUse:
        return ReasonText(ReasonInUse);
    case FileReason::LinkLoop:
        return ReasonText(ReasonLinkLoop);
    case FileReason::DanglingLink:
        return ReasonText(ReasonDanglingLink);
    case FileReason::LinkRefused:
    case FileReason::PlantedLink:
    case FileReason::LinkOnTheWay:
    case FileReason::MemoIsLink:
        return ReasonText(ReasonLinkRefused);
    case FileReason::MemoIsFolder:
        return ReasonText(ReasonFolder);
    case FileReason::MemoNotRegular:
        return ReasonText(ReasonNotRegularFile);
    default:
        return QString::fromLocal8Bit(std::strerror(error.Errno));
    }
}

QString FileMessage(int id, const QString& name, const QString& reason)
{
    QString text;
    GetLocalString(id, text);
    // For example, id 505 with name x.txt and a permission reason gives: Cannot open the file:|
    // "x.txt", then a new line, a blank and "You do not have permission for it.".
    text += QStringLiteral(":| \"") + MessageFileName(name) + u'"';
    if (!reason.isEmpty())
        text += QStringLiteral("\n ") + reason;
    return text;
}

} // namespace zelmora
