#pragma once

// Converting a dBASE table with its structure kept: only the text of its
// character fields (and of field names that hold non-ASCII bytes) and of its
// text memos goes through the byte map; every number, flag, pointer, length
// and the end mark stay as they were. The table is read and written a block
// of records at a time, so memory stays flat whatever its size.

#include "ByteConverter.h"
#include "MemoFile.h"
#include "TableByteMap.h"
#include "TableLayout.h"
#include "uFileRourtin.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zelmora::dbase {

// The piece of records read, converted and written at once.
inline constexpr std::size_t RecordBlockBytes = 128 * 1024;

// What a conversion found that the user should know: parts of the file kept
// as they were, and characters lost.
struct TableReport {
    std::uint64_t Records = 0;           // whole records converted
    std::uint64_t MissingRecords = 0;    // records the header counts that the file lacks
    std::uint64_t PartialBytes = 0;      // the bytes of a cut-off last record, kept
    std::uint64_t TrailingBytes = 0;     // bytes after the records (besides the end mark), kept
    std::uint64_t BadMemoPointers = 0;   // memo pointers outside the file or overrunning it, kept
    std::uint64_t OverlappingMemoPointers = 0;   // memo pointers inside another memo's blocks, kept
    std::uint64_t MemoBlocks = 0;        // text memos converted, each once however many records share it
    // Characters Windows-1256 has no place for, in the table's fields and
    // its memos, written as "?"; the byte offset of the first, in the table
    // file, or in the memo file when the table itself has none.
    std::uint64_t Unrepresentable = 0;
    std::uint64_t FirstUnrepresentableAt = 0;
    bool FirstUnrepresentableInMemo = false;

    bool IsShort() const { return MissingRecords > 0; }
    bool AnythingKept() const
    {
        return IsShort() || TrailingBytes > 0 || BadMemoPointers > 0 || OverlappingMemoPointers > 0;
    }
};

// The conversion of one record layout, prepared once.
class RecordConverter {
public:
    RecordConverter(const TableLayout& Layout, const TableMap& Map);

    // The header with the field names holding bytes of 0x80 and above
    // converted (up to their terminating zero) and the language driver
    // byte set to Windows-1256.
    void ConvertHeader(std::uint8_t* Header, std::size_t Length) const;
    // Count whole records in place. The characters lost in them (written
    // as "?"): how many, and the offset in Records of the first.
    struct Lost {
        std::uint64_t Count = 0;
        std::size_t FirstAt = 0;
    };
    Lost ConvertRecords(std::uint8_t* Records, std::size_t Count) const;

    const ByteConverter& Converter() const { return converter_; }

    // The text bytes of one record: each run is (offset, length), in order.
    // A Visual FoxPro varchar field shorter than its width keeps its length
    // in its last byte; ForEachText leaves that byte out.
    template <typename Visit>
    void ForEachText(const std::uint8_t* Record, Visit&& visit) const;

private:
    std::uint32_t TextLength(const std::uint8_t* record, std::size_t varField) const;

    const TableLayout& layout_;
    TableMap map_;
    ByteConverter converter_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs_;   // fixed text runs, neighbours merged
    struct Varchar {
        std::size_t Field;
        std::uint32_t FlagBit;
    };
    std::vector<Varchar> varchars_;
    // For a whole block of records: 0xFF over the fixed text runs, so a
    // block converts in one pass.
    std::vector<std::uint8_t> blockMask_;
};

struct TableResult {
    enum class Failure { None, ReadTable, WriteTable, ReadMemo, WriteMemo };
    Failure Failed = Failure::None;
    FileError Error;
    TableReport Report;
    bool Ok() const { return Failed == Failure::None; }
};

// Reads the table from In's current position to its end and writes it,
// converted, to Out. With Memo, the memo copy is written too, once the
// table is: the memo file's bytes with the text memos the records point at
// converted. Progress gets the table bytes done so far.
TableResult ConvertTable(const FileHandle& In, const TableLayout& Layout, const FileHandle& Out, const TableMap& Map,
                         MemoConverter* Memo, const std::function<void(std::uint64_t)>& Progress = {});

template <typename Visit>
void RecordConverter::ForEachText(const std::uint8_t* Record, Visit&& visit) const
{
    for (const auto& [offset, length] : runs_)
        visit(offset, length);
    for (const Varchar& v : varchars_)
        visit(layout_.Fields[v.Field].Offset, TextLength(Record, v.Field));
}

} // namespace zelmora::dbase
