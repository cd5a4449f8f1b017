// The page's C interface over dBASE tables. The Worker mounts the picked
// files (a table with the memo files picked beside it) in a folder of the
// core's file system, where the table's converter reads them as the command
// line reads files on disk; the copies are written into memory and handed
// to the browser whole.

#include "Crc32.h"
#include "MemoFile.h"
#include "TableByteMap.h"
#include "TableConverter.h"
#include "TableLayout.h"
#include "TableText.h"
#include "WebDetection.h"

#include <fcntl.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace zelmora;
using namespace zelmora::dbase;

namespace {

// The table last probed, and what its conversion found.
std::optional<TableLayout> g_layout;
std::string g_memo;             // the name of the memo file that goes with it, or empty
std::vector<std::uint8_t> g_text;
TableReport g_report;

FileHandle OpenInput(const char* path)
{
    return FileHandle(::open(path, O_RDONLY | O_CLOEXEC));
}

FileHandle CreateOutput(const std::string& path)
{
    return FileHandle(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
}

// The memo file beside the table at Path, looked up in its folder.
MemoLookup MemoBeside(const char* path)
{
    if (!g_layout)
        return {};
    const std::filesystem::path table(path);
    const std::string folderName = table.has_parent_path() ? table.parent_path().string() : std::string(".");
    const FileHandle folder(::open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen()) {
        MemoLookup failed;
        failed.What = MemoLookup::Found::Failed;
        return failed;
    }
    return OpenMemoBeside(folder.Fd(), table.filename().string(), *g_layout);
}

std::vector<std::uint8_t> TextOf(const char* path, std::size_t limit)
{
    const FileHandle in = OpenInput(path);
    const MemoLookup memo = MemoBeside(path);
    const bool opened = memo.What == MemoLookup::Found::Opened;
    return TableTextSample(in, 0, *g_layout, opened ? &memo.Handle : nullptr, memo.Format, limit);
}

} // namespace

extern "C" {

// 1 when Head, the first Count bytes of a file of Size bytes (its first
// MiB, which holds any table's header), may be a dBASE table's: a quick look
// before the file itself is probed.
int zl_table_head(const std::uint8_t* head, std::size_t count, double size)
{
    return ReadTableLayout({head, count}, static_cast<std::uint64_t>(size)) ? 1 : 0;
}

// 1 when the file at Path is a dBASE table; its layout and the memo file
// beside it (zl_table_memo) are kept for the calls below.
int zl_table_probe(const char* path)
{
    g_layout.reset();
    g_memo.clear();
    const FileHandle in = OpenInput(path);
    if (!in.IsOpen())
        return 0;
    g_layout = ProbeTable(in);
    if (!g_layout)
        return 0;
    const MemoLookup memo = MemoBeside(path);
    if (memo.What == MemoLookup::Found::Opened)
        g_memo = memo.Leaf;
    return 1;
}

// The name of the memo file found beside the table, without its folder
// (NUL-terminated; empty when none); 1 when the table has memo fields.
const char* zl_table_memo()
{
    static std::string name;
    name = g_memo;
    return name.c_str();
}
int zl_table_has_memo_fields() { return g_layout && g_layout->HasMemoFields() ? 1 : 0; }

// Detects the page of the probed table's text (its character fields and
// text memos), as the command line does; returns the best page.
int zl_table_detect(const char* path)
{
    if (!g_layout)
        return 0;
    g_text = TextOf(path, DetectSampleSize);
    web::LastDetection() = DetectCodePage(g_text);
    return static_cast<int>(web::LastDetection().Best);
}

// Up to Limit bytes of the probed table's text, for the preview: its
// address, and the count in zl_table_text_size().
const std::uint8_t* zl_table_text(const char* path, std::size_t limit)
{
    g_text.clear();
    if (g_layout)
        g_text = TextOf(path, limit);
    return g_text.data();
}
std::size_t zl_table_text_size() { return g_text.size(); }

// Converts the probed table from Page into Windows-1256 at TableCopy, and
// its memo file, when one was found, at MemoCopy. Returns 0 when both were
// written, 1 when the page cannot keep the fields' widths (UTF-8, UTF-16),
// 2 when the table could not be read, 3 when its memo file could not, 4
// when a copy could not be written.
int zl_table_convert(const char* path, int page, const char* tableCopy, const char* memoCopy)
{
    g_report = {};
    if (!g_layout || page < 0 || page >= static_cast<int>(SourcePageCount))
        return 2;
    const std::optional<TableMap> map = TableByteMap(static_cast<SourcePage>(page));
    if (!map)
        return 1;
    const FileHandle in = OpenInput(path);
    if (!in.IsOpen())
        return 2;
    const FileHandle out = CreateOutput(tableCopy);
    if (!out.IsOpen())
        return 4;

    FileHandle memoOut;
    MemoReader reader;
    std::optional<MemoConverter> memo;
    const MemoLookup memoIn = MemoBeside(path);
    if (!g_memo.empty()) {
        FileError error;
        if (memoIn.What != MemoLookup::Found::Opened || memoIn.Leaf != g_memo
            || !reader.Open(memoIn.Handle, memoIn.Format, &error))
            return 3;
        memoOut = CreateOutput(memoCopy);
        if (!memoOut.IsOpen())
            return 4;
        memo.emplace(reader, memoOut, *map);
    }
    const TableResult result = ConvertTable(in, *g_layout, out, *map, memo ? &*memo : nullptr);
    g_report = result.Report;
    switch (result.Failed) {
    case TableResult::Failure::None:
        return 0;
    case TableResult::Failure::ReadTable:
        return 2;
    case TableResult::Failure::ReadMemo:
        return 3;
    default:
        return 4;
    }
}

// What the last conversion kept as it was: 0 records the header counts
// that are missing, 1 bytes of a cut-off record, 2 bytes after the records
// (besides the end mark), 3 memo pointers outside the memo file, 4 memo
// pointers inside another memo.
double zl_table_kept(int what)
{
    switch (what) {
    case 4:
        return static_cast<double>(g_report.OverlappingMemoPointers);
    case 0:
        return static_cast<double>(g_report.MissingRecords);
    case 1:
        return static_cast<double>(g_report.PartialBytes);
    case 2:
        return static_cast<double>(g_report.TrailingBytes);
    case 3:
        return static_cast<double>(g_report.BadMemoPointers);
    default:
        return 0;
    }
}

// The characters the last conversion could not write in Windows-1256
// (written as "?"), in the table and its memo file, as zl_unrepresentable
// says for text.
double zl_table_unrepresentable() { return static_cast<double>(g_report.Unrepresentable); }

// The ZIP checksum of the file at Path (a copy just written); its size in
// zl_file_size().
std::uint32_t zl_file_crc32(const char* path)
{
    static std::uint8_t block[64 * 1024];
    const FileHandle in = OpenInput(path);
    std::uint32_t crc = 0;
    for (;;) {
        const std::int64_t n = ReadFile(in, block, sizeof block);
        if (n <= 0)
            return crc;
        crc = web::Crc32(crc, block, static_cast<std::size_t>(n));
    }
}

} // extern "C"
