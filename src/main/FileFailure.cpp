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

QString FailureReason(int err)
{
    switch (err) {
    case 0:
        return {};
    case EACCES:
    case EPERM:
        return ReasonText(ReasonNoPermission);
    case ENODEV:
    case ENXIO:
        return ReasonText(ReasonNotRegularFile);
    case EISDIR:
        return ReasonText(ReasonFolder);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ReasonText(ReasonNoSpace);
    case EROFS:
        return ReasonText(ReasonReadOnlyDisk);
    case ENAMETOOLONG:
        return ReasonText(ReasonNameTooLong);
    case EBUSY:
        return ReasonText(ReasonInUse);
    case ELOOP:
        return ReasonText(ReasonLinkLoop);
    default:
        return QString::fromLocal8Bit(std::strerror(err));
    }
}

QString FileMessage(int id, const QString& name, const QString& reason)
{
    QString text;
    GetLocalString(id, text);
    text += QStringLiteral(":| \"") + MessageFileName(name) + u'"';
    if (!reason.isEmpty())
        text += QStringLiteral("\n ") + reason;
    return text;
}

} // namespace zelmora
