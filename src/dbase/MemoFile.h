#pragma once

// The memo file beside a table (.dbt of dBASE III and IV, .fpt of FoxPro):
// finding it, and reaching the text memos its table's records point at.

#include "ByteConverter.h"
#include "TableLayout.h"
#include "uFileRourtin.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelmora::dbase {

// The memo file of the table named TablePath: the same name with .dbt or
// .fpt in any letter case (the one its version expects first); nothing when
// the table has no memo fields or no such file is there.
std::optional<std::string> FindMemoFile(const std::string& TablePath, const TableLayout& Layout);

// The memo format of MemoPath (by its extension) for this table.
MemoFormat MemoFormatOf(const std::string& MemoPath, const TableLayout& Layout);

// The memo file that goes with the copy TableCopy: the copy's name with
// the memo file's own extension.
std::string MemoNameFor(const std::string& TableCopy, const std::string& MemoPath);

// A memo pointer read from a record's memo field: none (blank or zero), a
// block number, or bytes that are no number.
struct MemoPointer {
    enum class Kind { None, Block, Malformed };
    Kind What = Kind::None;
    std::uint64_t Block = 0;
};
MemoPointer ReadMemoPointer(const std::uint8_t* FieldBytes, std::uint32_t Length);

// Where one memo's text lies in the memo file.
struct MemoText {
    enum class Kind { Text, NotText, Bad };
    Kind What = Kind::Bad;
    std::uint64_t Offset = 0;
    std::uint64_t Length = 0;
};

// One open memo file: locates memos by block number, never reading past
// its end.
class MemoReader {
public:
    // Reads the memo file's header; false (with Error) when it cannot be read.
    bool Open(const FileHandle& In, MemoFormat Format, FileError* Error);

    // The text of the memo at Block. A block inside the header or past the
    // end, a dBASE IV block without its lead, a length running past the end,
    // or dBASE III text without its end mark is Bad. A read failure sets
    // Failed and Error.
    MemoText Locate(std::uint64_t Block, bool& Failed, FileError* Error) const;

    const FileHandle* Handle() const { return in_; }
    std::uint64_t Size() const { return size_; }
    std::uint32_t BlockSize() const { return blockSize_; }

private:
    const FileHandle* in_ = nullptr;
    MemoFormat format_ = MemoFormat::None;
    std::uint64_t size_ = 0;
    std::uint32_t blockSize_ = 512;
};

// Converts text memos from a memo file into its copy (which holds the
// memo file's bytes already), in place, a piece at a time.
class MemoConverter {
public:
    MemoConverter(const MemoReader& Reader, const FileHandle& Out, const ByteConverter& Converter);

    enum class Outcome { Converted, Kept, Bad, ReadFailed, WriteFailed };
    Outcome Convert(std::uint64_t Block, FileError* Error);

private:
    const MemoReader& reader_;
    const FileHandle& out_;
    const ByteConverter& converter_;
    std::vector<std::uint8_t> piece_;
};

} // namespace zelmora::dbase
