// The page's C interface over the document layer: what the Worker calls
// through WebAssembly. The Worker mounts the picked files (a file, with the
// memo files picked beside it) in a folder of the core's file system, where
// the document layer finds and reads them as the command line reads files on
// disk; a text's conversion is handed the file's pieces in memory as the
// browser reads them. One Worker runs one job at a time, so the state lives
// here, and every buffer handed back stays valid until the next call of the
// same kind.

#include "ConvertStream.h"
#include "CopyName.h"
#include "Crc32.h"
#include "DocumentDetect.h"
#include "StandardPages.h"
#include "Transcoder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using zelmora::SourcePage;

namespace {

zelmora::DocumentDetection g_detection;
bool g_hasNul = false;
std::vector<std::uint8_t> g_sample;
std::optional<zelmora::Transcoder> g_transcoder;
std::vector<std::uint8_t> g_spill;
const std::uint8_t* g_outputAt = nullptr;
std::uint64_t g_unrepresentable = 0;
bool g_crcOn = false;
std::uint32_t g_crc = 0;

bool ValidPage(int page) { return page >= 0 && page < static_cast<int>(zelmora::SourcePageCount); }

} // namespace

extern "C" {

// Memory the page fills with file bytes.
std::uint8_t* zl_alloc(std::size_t size) { return static_cast<std::uint8_t*>(std::malloc(size)); }
void zl_free(std::uint8_t* p) { std::free(p); }

int zl_page_count() { return static_cast<int>(zelmora::SourcePageCount); }

// The page's name as the command line's --list writes it (NUL-terminated).
const char* zl_page_name(int page)
{
    static char names[zelmora::SourcePageCount][16];
    if (!ValidPage(page))
        return "";
    const std::string_view name = zelmora::NameOf(static_cast<SourcePage>(page));
    std::memcpy(names[page], name.data(), name.size());
    names[page][name.size()] = 0;
    return names[page];
}

// The name of the converted copy of a file named Leaf (no folder), as the
// window proposes it and the command line writes it (NUL-terminated).
const char* zl_copy_name(const char* leaf)
{
    static std::string name;
    name = zelmora::CopyLeaf(leaf);
    return name.c_str();
}

// Detects the page of the file at Path as the command line does: a dBASE
// table by its text (with the memo file beside it), any other file by its
// first MiB. Returns the best page, or -1 when the file could not be read;
// the rest is read after it.
int zl_detect(const char* path)
{
    g_detection = zelmora::DetectDocumentFile(path);
    if (!g_detection.Ok())
        return -1;
    const std::vector<std::uint8_t>& sample = g_detection.Sample;
    g_hasNul = !g_detection.Table && std::memchr(sample.data(), 0, sample.size()) != nullptr;
    return static_cast<int>(g_detection.Found.Best);
}
double zl_detect_confidence() { return g_detection.Found.Confidence; }
// 1 when the file is a dBASE table; 2 when it is one with memo fields.
int zl_detect_table() { return !g_detection.Table ? 0 : g_detection.Table->HasMemoFields() ? 2 : 1; }
// The memo file found beside the table (its name alone; empty when none).
const char* zl_detect_memo() { return g_detection.MemoLeaf.c_str(); }
// 1 when a file that is no table holds a zero byte in its first MiB.
int zl_detect_has_nul() { return g_hasNul ? 1 : 0; }

// Up to Limit bytes of the text of the file at Path, as detection reads it
// (a table's fields and memos): its address, the count in zl_sample_size().
const std::uint8_t* zl_sample(const char* path, std::size_t limit)
{
    g_sample = zelmora::DocumentTextSample(path, limit);
    return g_sample.data();
}
std::size_t zl_sample_size() { return g_sample.size(); }

// Starts converting one file from Page to Windows-1256 (utf8 = 0) or UTF-8;
// with crc = 1 the ZIP checksum of the output is kept as it goes. Returns 0
// for a page out of range.
int zl_convert_begin(int page, int utf8, int crc)
{
    if (!ValidPage(page))
        return 0;
    g_transcoder.emplace(static_cast<SourcePage>(page), utf8 ? zelmora::TargetEncoding::Utf8 : zelmora::TargetEncoding::Cp1256);
    g_unrepresentable = 0;
    g_crcOn = crc != 0;
    g_crc = 0;
    return 1;
}

// Converts the Count bytes of the file's next piece at In (which may be
// changed) and returns how many bytes of output zl_output() holds: In
// itself when the output takes the input's place.
std::size_t zl_convert(std::uint8_t* in, std::size_t count)
{
    if (!g_transcoder)
        return 0;
    const std::span<const std::uint8_t> out = zelmora::ConvertPiece(*g_transcoder, in, count, g_spill);
    g_outputAt = out.data();
    if (g_crcOn)
        g_crc = zelmora::web::Crc32(g_crc, out.data(), out.size());
    return out.size();
}

// Ends the file: what a sequence cut off at its end becomes, in zl_output().
std::size_t zl_convert_end()
{
    if (!g_transcoder)
        return 0;
    const zelmora::Transcoder::InputEnd end = g_transcoder->Finish();
    g_spill.assign(end.Tail.begin(), end.Tail.end());
    g_outputAt = g_spill.data();
    g_unrepresentable = end.Unrepresentable;
    if (g_crcOn)
        g_crc = zelmora::web::Crc32(g_crc, g_spill.data(), g_spill.size());
    g_transcoder.reset();
    return g_spill.size();
}

const std::uint8_t* zl_output() { return g_outputAt; }

// Characters of the last file written as "?": Windows-1256 has no place for them.
double zl_unrepresentable() { return static_cast<double>(g_unrepresentable); }

// The ZIP checksum of everything the file's conversion gave so far.
std::uint32_t zl_output_crc32() { return g_crc; }

} // extern "C"
