// The page's C interface over the conversion core and detection: what the
// Worker calls through WebAssembly. One worker runs one conversion at a time,
// so the state lives here, and every buffer handed back stays valid until the
// next call of the same kind.

#include "CopyName.h"
#include "Crc32.h"
#include "DetectCodePage.h"
#include "MemoFile.h"
#include "StandardPages.h"
#include "Transcoder.h"
#include "WebDetection.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using zelmora::SourcePage;
using zelmora::BlockSize;
using zelmora::TargetEncoding;
using zelmora::Transcoder;

namespace zelmora::web {

Detection& LastDetection()
{
    static Detection detection;
    return detection;
}

} // namespace zelmora::web

namespace {

zelmora::Detection& g_detection = zelmora::web::LastDetection();
std::optional<Transcoder> g_transcoder;
std::vector<std::uint8_t> g_output;
const std::uint8_t* g_outputAt = nullptr;   // the last output: in g_output, or the input converted in place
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

// The name of a table's memo copy: the table copy's name TableCopy with the
// memo file Memo's extension.
const char* zl_memo_copy_name(const char* tableCopy, const char* memo)
{
    static std::string name;
    name = zelmora::dbase::MemoNameFor(tableCopy, memo);
    return name.c_str();
}

// How much of a file detection wants: its first MiB.
std::size_t zl_detect_sample_size() { return zelmora::DetectSampleSize; }

// Detects the page of Sample (the start of a file) and returns the best one;
// the confidence and the ranking of every candidate are read after it.
int zl_detect(const std::uint8_t* sample, std::size_t count)
{
    g_detection = zelmora::DetectCodePage({sample, count});
    return static_cast<int>(g_detection.Best);
}
double zl_detect_confidence() { return g_detection.Confidence; }
int zl_detect_ranking_count() { return static_cast<int>(g_detection.Ranking.size()); }
int zl_detect_ranking_page(int i) { return static_cast<int>(g_detection.Ranking.at(i).Page); }
double zl_detect_ranking_confidence(int i) { return g_detection.Ranking.at(i).Confidence; }

// Starts converting one file from Page to Windows-1256 (utf8 = 0) or UTF-8;
// with crc = 1 the ZIP checksum of the output is kept as it goes. Returns 0
// for a page out of range.
int zl_convert_begin(int page, int utf8, int crc)
{
    if (!ValidPage(page))
        return 0;
    g_transcoder.emplace(static_cast<SourcePage>(page), utf8 ? TargetEncoding::Utf8 : TargetEncoding::Cp1256);
    g_unrepresentable = 0;
    g_crcOn = crc != 0;
    g_crc = 0;
    return 1;
}

// Converts Count bytes of In (which may be changed) and returns how many
// bytes of output zl_output() now holds. A page whose output takes the
// input's place (a code page of the list into Windows-1256) leaves it in In,
// uncopied.
std::size_t zl_convert(std::uint8_t* in, std::size_t count)
{
    g_output.clear();
    g_outputAt = g_output.data();
    if (!g_transcoder)
        return 0;
    bool inPlace = true;
    for (std::size_t done = 0; done < count; done += BlockSize) {
        const std::size_t n = count - done < BlockSize ? count - done : BlockSize;
        const std::span<const std::uint8_t> out = g_transcoder->Convert(in + done, n);
        if (inPlace && out.data() == in + done && out.size() == n)
            continue;
        if (inPlace) {
            g_output.assign(in, in + done);
            inPlace = false;
        }
        g_output.insert(g_output.end(), out.begin(), out.end());
    }
    g_outputAt = inPlace ? in : g_output.data();
    const std::size_t size = inPlace ? count : g_output.size();
    if (g_crcOn)
        g_crc = zelmora::web::Crc32(g_crc, g_outputAt, size);
    return size;
}

// Ends the file: what a sequence cut off at its end becomes, in zl_output().
std::size_t zl_convert_end()
{
    g_output.clear();
    g_outputAt = g_output.data();
    if (!g_transcoder)
        return 0;
    const Transcoder::InputEnd end = g_transcoder->Finish();
    g_output.assign(end.Tail.begin(), end.Tail.end());
    g_outputAt = g_output.data();
    g_unrepresentable = end.Unrepresentable;
    if (g_crcOn)
        g_crc = zelmora::web::Crc32(g_crc, g_output.data(), g_output.size());
    g_transcoder.reset();
    return g_output.size();
}

const std::uint8_t* zl_output() { return g_outputAt; }

// Characters of the last file written as "?": Windows-1256 has no place for them.
double zl_unrepresentable() { return static_cast<double>(g_unrepresentable); }

// The ZIP checksum of everything the file's conversion gave so far.
std::uint32_t zl_output_crc32() { return g_crc; }

} // extern "C"
