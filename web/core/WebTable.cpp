// The page's C interface for a dBASE table's copies, made whole in the
// core's memory: the document layer converts the table with its memo file
// as Save As does, straight into a folder of the core's file system, from
// which the Worker hands the copies to the browser.

#include "Crc32.h"
#include "DocumentCopy.h"
#include "StandardPages.h"

#include <cstdint>
#include <string>

namespace {

zelmora::DocumentCopyOutcome g_copy;
std::string g_failedLeaf;

std::string LeafOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

} // namespace

extern "C" {

// Converts the table at Source from Page into Windows-1256 at Dest, with
// its memo file, when one is beside it, at the memo copy beside Dest.
// Returns 0 when every copy was written, 1 when the page cannot keep the
// fields' widths (UTF-8, UTF-16), 2 when a file could not be read
// (zl_copy_failed names it), 3 when a copy could not be written.
int zl_copy_table(const char* source, const char* dest, int page)
{
    g_copy = {};
    g_failedLeaf.clear();
    if (page < 0 || page >= static_cast<int>(zelmora::SourcePageCount))
        return 2;
    g_copy = zelmora::WriteTableCopyInMemory(source, dest, static_cast<zelmora::SourcePage>(page));
    g_failedLeaf = LeafOf(g_copy.FailedFile.empty() ? std::string(source) : g_copy.FailedFile);
    switch (g_copy.Copy.Result) {
    case zelmora::CopyOutcome::Status::Saved:
        return 0;
    case zelmora::CopyOutcome::Status::TableNeedsOneByte:
        return 1;
    case zelmora::CopyOutcome::Status::SourceFailed:
        return 2;
    default:
        return 3;
    }
}

// The memo copy written beside the table's (its name alone; empty when none).
const char* zl_copy_memo()
{
    static std::string leaf;
    leaf = g_copy.MemoCopy.empty() ? std::string() : LeafOf(g_copy.MemoCopy);
    return leaf.c_str();
}
// The file the last failure is about (its name alone).
const char* zl_copy_failed() { return g_failedLeaf.c_str(); }
// 1 when the table has memo fields but no memo file was beside it.
int zl_copy_memo_missing() { return g_copy.MemoMissing ? 1 : 0; }

// What the last table's conversion kept as it was: 0 records the header
// counts that are missing, 1 bytes of a cut-off record, 2 bytes after the
// records (besides the end mark), 3 memo pointers outside the memo file, 4
// memo pointers inside another memo.
double zl_table_kept(int what)
{
    const zelmora::dbase::TableReport& r = g_copy.Report;
    switch (what) {
    case 0:
        return static_cast<double>(r.MissingRecords);
    case 1:
        return static_cast<double>(r.PartialBytes);
    case 2:
        return static_cast<double>(r.TrailingBytes);
    case 3:
        return static_cast<double>(r.BadMemoPointers);
    case 4:
        return static_cast<double>(r.OverlappingMemoPointers);
    default:
        return 0;
    }
}

// The characters the last copy could not write in Windows-1256 (as "?").
double zl_copy_unrepresentable() { return static_cast<double>(g_copy.Unrepresentable); }

// The ZIP checksum continued from Crc over Count bytes at Data (0 starts one).
std::uint32_t zl_crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t count)
{
    return zelmora::web::Crc32(crc, data, count);
}

} // extern "C"
