#pragma once

// What the window says after "Save As..." of a dBASE table kept parts of it
// as they were: a short table, bytes after its records, memo pointers
// outside its memo file, a memo file that is not there.

#include "DocumentCopy.h"

#include <QString>

namespace zelmora {

// String ids of the notice.
enum TableNoticeId : int {
    MsgTableKeptParts = 550,
    NoticeTableShort = 551,
    NoticeTableTrailing = 552,
    NoticeBadMemoPointers = 553,
    NoticeMemoMissing = 554,
};

// The message for the copy Dest, or an empty text when the whole table was
// converted (or the file was no table).
QString TableCopyNotice(const DocumentCopyOutcome& Saved, const QString& Dest);

} // namespace zelmora
