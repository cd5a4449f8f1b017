#pragma once

// The memo file beside a table (.dbt of dBASE III and IV, .fpt of FoxPro):
// finding it, and reaching the text memos its table's records point at.

#include "ByteConverter.h"
#include "TableByteMap.h"
#include "TableLayout.h"
#include "uFileRourtin.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zelmora::dbase {

// The memo file beside the table TableLeaf in the folder open as Folder
// (any descriptor of a folder, O_PATH will do). Its name is the table's stem
// with .dbt or .fpt (the one the table's version expects first): an entry
// of exactly that name (the extension in the table extension's letter case,
// or in lower case), else the one entry matching it in any letter case. It
// is reached only through Folder, never through a symbolic link, and must be
// a regular file.
struct MemoLookup {
    enum class Found { NotNeeded, None, Opened, Several, Refused, Failed };
    Found What = Found::None;
    std::string Leaf;           // the memo file's name in Folder (for Several: the names, comma-separated)
    FileHandle Handle;          // open for reading under a shared lock, when Opened
    MemoFormat Format = MemoFormat::None;
    unsigned Mode = 0;          // its permission bits, for its copy
    FileError Error;            // Refused (a link, FIFO, device, folder) / Failed (cannot be read)
};
MemoLookup OpenMemoBeside(int Folder, const std::string& TableLeaf, const TableLayout& Layout);

// The memo format of MemoPath (by its extension) for this table.
MemoFormat MemoFormatOf(const std::string& MemoPath, const TableLayout& Layout);

// The memo file that goes with the copy TableCopy: the copy's name with
// the memo file's own extension (MemoPath may be its name alone).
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

    const FileHandle* Handle() const { return in_; }
    MemoFormat Format() const { return format_; }
    std::uint64_t Size() const { return size_; }
    std::uint32_t BlockSize() const { return blockSize_; }

private:
    const FileHandle* in_ = nullptr;
    MemoFormat format_ = MemoFormat::None;
    std::uint64_t size_ = 0;
    std::uint32_t blockSize_ = 512;
};

// The text memos of a table's records, found by the pointers its records
// hold, and the memo copy written from the memo file with each of them
// converted once. Pointers are gathered while the table is read (Add); the
// copy is written afterwards in one pass over the memo file (Write), so
// every memo byte is read once whatever the number of pointers.
class MemoConverter {
public:
    MemoConverter(const MemoReader& Reader, const FileHandle& Out, const TableMap& Map);

    // A pointer read from a record. False when it cannot point at a memo
    // (inside the header or past the end): the caller counts it as bad.
    // A block given several times is one memo.
    bool Add(std::uint64_t Block);

    struct Result {
        enum class Failure { None, Read, Write };
        Failure Failed = Failure::None;
        std::uint64_t Converted = 0;     // text memos converted
        std::uint64_t Bad = 0;           // pointers at no memo (a broken lead, a length or text running past the end)
        std::uint64_t Overlapping = 0;   // pointers inside another memo's blocks, left as they were
        std::uint64_t Lost = 0;          // characters written as "?"
        std::uint64_t FirstLostAt = 0;   // the memo file's byte offset of the first of them
    };
    // Writes the memo copy to Out (a new file, at its start), in order: the
    // memo file's bytes, the text memos pointed at converted.
    Result Write(FileError* Error);

private:
    const MemoReader& reader_;
    const FileHandle& out_;
    TableMap map_;
    ByteConverter converter_;
    std::vector<std::uint64_t> pointed_;   // a bit per block of the memo file
};

// The text memos at Blocks (in their order, each once) as far as they lie in
// Head, the first bytes of a memo file of FileSize bytes: each cut at the
// end of Head. For naming a table's page from the start of its files.
std::vector<MemoText> TextMemosIn(std::span<const std::uint8_t> Head, std::uint64_t FileSize, MemoFormat Format,
                                  const std::vector<std::uint64_t>& Blocks);

} // namespace zelmora::dbase
