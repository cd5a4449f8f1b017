// The C interface over the core: each call catches what the core may throw
// (memory only) and answers with a status.

#include "zelmora.h"

#include "AnsiCodePage.h"
#include "DetectCodePage.h"
#include "DocumentCopy.h"
#include "StandardPages.h"
#include "Transcoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

using namespace zelmora;

// Each converter keeps its own Transcoder, a block of BlockSize bytes that PutAll copies input
// into, and Out, which holds only the bytes of the latest put or finish; a pointer handed out from
// Out may no longer be valid once the same converter is put to, finished or freed again.
struct zelmora_converter {
    zelmora_converter(SourcePage From, TargetEncoding To) : Through(From, To), Block(BlockSize) {}
    Transcoder Through;
    AlignedBuffer Block;
    std::vector<std::uint8_t> Out;
};

namespace {

// A null name gives no page rather than an error, so callers answer ZELMORA_ERROR_UNKNOWN_PAGE for
// it, not ZELMORA_ERROR_ARGUMENT.
std::optional<SourcePage> PageNamed(const char* name)
{
    if (!name)
        return std::nullopt;
    return SourcePageFromName(name);
}

// Any value other than the UTF-8 target maps to Windows-1256, so callers check ValidTarget first.
TargetEncoding TargetOf(int to)
{
    return to == ZELMORA_TARGET_UTF8 ? TargetEncoding::Utf8 : TargetEncoding::Cp1256;
}

bool ValidTarget(int to)
{
    return to == ZELMORA_TARGET_CP1256 || to == ZELMORA_TARGET_UTF8;
}

// Converts In through the converter, appending to Out: a block at a time,
// since the transcoder converts in place.
void PutAll(zelmora_converter& c, const std::uint8_t* in, std::size_t size, std::vector<std::uint8_t>& out)
{
    // Input of two and a half blocks takes three rounds, the last copying half a block; each
    // round's output is appended before the next copy reuses Block.
    while (size > 0) {
        const std::size_t n = std::min(size, BlockSize);
        std::memcpy(c.Block.Data(), in, n);
        const std::span<const std::uint8_t> converted = c.Through.Convert(c.Block.Data(), n);
        out.insert(out.end(), converted.begin(), converted.end());
        in += n;
        size -= n;
    }
}

// Keeps at most 4095 bytes and always ends with a NUL, so a 5000-byte path is cut to its first
// 4095 bytes and an empty one gives "".
void CopyText(char (&to)[4096], const std::string& text)
{
    const std::size_t n = std::min(text.size(), sizeof to - 1);
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

// Keeps every exception inside the C interface: running out of memory becomes
// ZELMORA_ERROR_NO_MEMORY and anything else thrown becomes ZELMORA_ERROR_ARGUMENT.
template <typename Call>
int Guarded(Call&& call)
{
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return ZELMORA_ERROR_NO_MEMORY;
    } catch (...) {
        return ZELMORA_ERROR_ARGUMENT;
    }
}

} // namespace

extern "C" {

// Returns string literals, which the caller must not free; any value outside the listed statuses
// gets "unknown status".
const char* zelmora_status_text(int status)
{
    switch (status) {
    case ZELMORA_OK:
        return "done";
    case ZELMORA_ERROR_ARGUMENT:
        return "a null pointer or a value out of range";
    case ZELMORA_ERROR_UNKNOWN_PAGE:
        return "no code page of that name";
    case ZELMORA_ERROR_NO_MEMORY:
        return "out of memory";
    case ZELMORA_ERROR_SOURCE:
        return "the source cannot be read";
    case ZELMORA_ERROR_DEST:
        return "the copy cannot be written";
    case ZELMORA_ERROR_SAME_FILE:
        return "the copy would overwrite its source";
    case ZELMORA_ERROR_TABLE_NEEDS_ONE_BYTE:
        return "a dBASE table converts into Windows-1256 from a single-byte page only";
    default:
        return "unknown status";
    }
}

const char* zelmora_version(void)
{
    return ZELMORA_VERSION;
}

size_t zelmora_page_count(void)
{
    return SourcePageCount;
}

const char* zelmora_page_name(size_t index)
{
    // The names are literals, so each view ends in a NUL.
    return index < SourcePageCount ? SourcePageNames[index].data() : nullptr;
}

// Writes to index only on success, so an unknown name leaves the caller's value untouched.
int zelmora_page_lookup(const char* name, size_t* index)
{
    if (!name || !index)
        return ZELMORA_ERROR_ARGUMENT;
    return Guarded([&] {
        const std::optional<SourcePage> page = PageNamed(name);
        if (!page)
            return ZELMORA_ERROR_UNKNOWN_PAGE;
        *index = static_cast<std::size_t>(*page);
        return ZELMORA_OK;
    });
}

// An index past the last page gives 0, as a page that is not byte for byte does.
int zelmora_page_is_byte_for_byte(size_t index)
{
    return index < SourcePageCount && IsLegacyPage(static_cast<SourcePage>(index)) ? 1 : 0;
}

// The table is built anew on each call, with the byte mapped through the page into a Windows ANSI
// byte and then into Unicode; pages that are not byte for byte give 0xFFFFFFFF. The gconv module
// calls this once for each of the 256 byte values when a step is opened.
uint32_t zelmora_page_char(size_t index, uint8_t byte)
{
    if (!zelmora_page_is_byte_for_byte(index))
        return 0xFFFFFFFFu;
    CodePageTable table{};
    BuildCodePageTable(static_cast<CodePageIndex>(index), table);
    std::uint8_t converted = byte;
    ConvertBytes(table, &converted, 1);
    return AnsiToUnicode(converted);
}

// The handle is set to null before any other work, so every failure after the argument check
// leaves it null; a converter that was made must be released with zelmora_converter_free.
int zelmora_converter_new(const char* from, int to, zelmora_converter** converter)
{
    if (!converter || !ValidTarget(to))
        return ZELMORA_ERROR_ARGUMENT;
    *converter = nullptr;
    return Guarded([&] {
        const std::optional<SourcePage> page = PageNamed(from);
        if (!page)
            return ZELMORA_ERROR_UNKNOWN_PAGE;
        *converter = new zelmora_converter(*page, TargetOf(to));
        return ZELMORA_OK;
    });
}

void zelmora_converter_free(zelmora_converter* converter)
{
    delete converter;
}

// A null input with size 0 is accepted and gives empty output. The output stays owned by the
// converter and is replaced on the next put or finish.
int zelmora_converter_put(zelmora_converter* converter, const void* in, size_t size, const uint8_t** out,
                          size_t* out_size)
{
    if (!converter || !out || !out_size || (!in && size > 0))
        return ZELMORA_ERROR_ARGUMENT;
    return Guarded([&] {
        converter->Out.clear();
        PutAll(*converter, static_cast<const std::uint8_t*>(in), size, converter->Out);
        *out = converter->Out.data();
        *out_size = converter->Out.size();
        return ZELMORA_OK;
    });
}

// The position of the first lost character is reported only when something was lost; otherwise it
// is 0.
int zelmora_converter_finish(zelmora_converter* converter, const uint8_t** out, size_t* out_size, zelmora_lost* lost)
{
    if (!converter || !out || !out_size)
        return ZELMORA_ERROR_ARGUMENT;
    return Guarded([&] {
        const Transcoder::InputEnd end = converter->Through.Finish();
        converter->Out.assign(end.Tail.begin(), end.Tail.end());
        *out = converter->Out.data();
        *out_size = converter->Out.size();
        if (lost)
            *lost = {end.Unrepresentable, end.Unrepresentable > 0 ? end.FirstAt : 0};
        return ZELMORA_OK;
    });
}

// Converts in one call through a converter on the stack. The result is malloc'd and must be freed
// with zelmora_free; at least one byte is allocated, so an empty result still gives a non-null
// pointer with size 0.
int zelmora_convert(const char* from, int to, const void* in, size_t size, uint8_t** out,
                    size_t* out_size, zelmora_lost* lost)
{
    if (!out || !out_size || (!in && size > 0) || !ValidTarget(to))
        return ZELMORA_ERROR_ARGUMENT;
    *out = nullptr;
    *out_size = 0;
    return Guarded([&] {
        const std::optional<SourcePage> page = PageNamed(from);
        if (!page)
            return ZELMORA_ERROR_UNKNOWN_PAGE;
        zelmora_converter converter(*page, TargetOf(to));
        std::vector<std::uint8_t>& result = converter.Out;
        // One Windows-1256 byte per byte, or up to three bytes of UTF-8.
        result.reserve(IsLegacyPage(*page) && to == ZELMORA_TARGET_CP1256 ? size : size + size / 2);
        PutAll(converter, static_cast<const std::uint8_t*>(in), size, result);
        const Transcoder::InputEnd end = converter.Through.Finish();
        result.insert(result.end(), end.Tail.begin(), end.Tail.end());
        if (lost)
            *lost = {end.Unrepresentable, end.Unrepresentable > 0 ? end.FirstAt : 0};
        void* memory = std::malloc(result.empty() ? 1 : result.size());
        if (!memory)
            return ZELMORA_ERROR_NO_MEMORY;
        if (!result.empty())
            std::memcpy(memory, result.data(), result.size());
        *out = static_cast<uint8_t*>(memory);
        *out_size = result.size();
        return ZELMORA_OK;
    });
}

void zelmora_free(void* memory)
{
    std::free(memory);
}

// Only the first DetectSampleSize bytes are examined, however many are given; page points to the
// same literal that zelmora_page_name returns.
int zelmora_detect(const void* sample, size_t size, zelmora_detection* detection)
{
    if (!detection || (!sample && size > 0))
        return ZELMORA_ERROR_ARGUMENT;
    return Guarded([&] {
        const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(sample),
                                                  std::min(size, DetectSampleSize));
        const Detection found = DetectCodePage(bytes);
        detection->page_index = static_cast<std::size_t>(found.Best);
        detection->page = zelmora_page_name(detection->page_index);
        detection->confidence = found.Confidence;
        // Every page is read in logical order today; visual order is not told apart yet.
        detection->order = "logical";
        return ZELMORA_OK;
    });
}

// Empty paths are refused like null ones. The result is zeroed before the page is looked up, so an
// unknown page leaves it all zero.
int zelmora_convert_file(const char* source, const char* dest, const char* from, int to,
                         zelmora_copy_result* result)
{
    if (!source || !dest || !*source || !*dest || !ValidTarget(to))
        return ZELMORA_ERROR_ARGUMENT;
    return Guarded([&] {
        if (result)
            *result = zelmora_copy_result{};
        const std::optional<SourcePage> page = PageNamed(from);
        if (!page)
            return ZELMORA_ERROR_UNKNOWN_PAGE;
        const DocumentCopyOutcome outcome = SaveDocumentCopy(source, dest, *page, TargetOf(to));
        if (result) {
            result->is_table = outcome.IsTable;
            result->records = outcome.Report.Records;
            result->memo_blocks = outcome.Report.MemoBlocks;
            result->memo_missing = outcome.MemoMissing;
            result->lost = {outcome.Unrepresentable, outcome.Unrepresentable > 0 ? outcome.FirstAt : 0};
            result->first_lost_in_memo = outcome.Report.FirstUnrepresentableInMemo;
            result->error_number = outcome.Copy.Error.Errno;
            CopyText(result->failed_file, outcome.FailedFile);
            CopyText(result->memo_copy, outcome.MemoCopy);
        }
        switch (outcome.Copy.Result) {
        case CopyOutcome::Status::Saved:
            return ZELMORA_OK;
        case CopyOutcome::Status::SameFile:
            return ZELMORA_ERROR_SAME_FILE;
        case CopyOutcome::Status::SourceFailed:
            return ZELMORA_ERROR_SOURCE;
        case CopyOutcome::Status::TableNeedsOneByte:
            return ZELMORA_ERROR_TABLE_NEEDS_ONE_BYTE;
        case CopyOutcome::Status::DestFailed:
        // A cancelled copy reports the same status as a failed write, through the return below the
        // switch.
        case CopyOutcome::Status::Cancelled:
            break;
        }
        return ZELMORA_ERROR_DEST;
    });
}

} // extern "C"
