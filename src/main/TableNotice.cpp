/*
 * Builds the notice shown after a table copy kept parts as they were, with one line for each such
 * part inside a single file message, or empty text when nothing needs saying.
 */
#include "TableNotice.h"

#include "FileFailure.h"
#include "LocalFileName.h"
#include "uLocal_Zelmora.h"

#include <QStringList>

namespace zelmora {
namespace {

QString Line(int id)
{
    QString text;
    GetLocalString(id, text);
    return text;
}

} // namespace

QString TableCopyNotice(const DocumentCopyOutcome& Saved, const QString& Dest)
{
    // No notice unless the source was a table and its copy succeeded.
    if (!Saved.IsTable || !Saved.Copy.Ok())
        return {};
    const dbase::TableReport& report = Saved.Report;
    QStringList lines;
    if (report.IsShort())
        lines << Line(NoticeTableShort).arg(report.MissingRecords);
    if (report.TrailingBytes > 0)
        lines << Line(NoticeTableTrailing).arg(report.TrailingBytes);
    if (report.BadMemoPointers > 0)
        lines << Line(NoticeBadMemoPointers).arg(report.BadMemoPointers);
    if (Saved.MemoMissing)
        lines << Line(NoticeMemoMissing);
    if (lines.isEmpty())
        return {};
    // Two lines "A" and "B" join to "A\n B": each line after the first starts with a space.
    return FileMessage(MsgTableKeptParts, DisplayFileName(Dest), lines.join(QStringLiteral("\n ")));
}

} // namespace zelmora
