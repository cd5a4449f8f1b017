#include "DocumentText.h"

#include "AnsiCodePage.h"
#include "ConvertStream.h"
#include "TextOrderStage.h"

#include <algorithm>
#include <vector>

namespace zelmora {
namespace {

// Appends Windows-1256 bytes to the view's text, a zero byte as a space, and
// says when the text has grown past its limit.
class TextSink final : public ConvertedSink {
public:
    TextSink(DocumentText& Into, std::size_t MaxLength) : into_(Into), max_(MaxLength), block_(BlockSize) {}

    std::uint8_t* NextBlock() override { return block_.Data(); }
    bool Put(std::span<const std::uint8_t> Converted) override
    {
        shown_.assign(Converted.begin(), Converted.end());
        std::replace(shown_.begin(), shown_.end(), std::uint8_t{0}, std::uint8_t{0x20});
        AppendAnsiAsUtf16(into_.Text, shown_.data(), shown_.size());
        return into_.Text.size() <= max_;
    }
    bool Finish(FileError&) override { return true; }

private:
    DocumentText& into_;
    std::size_t max_;
    AlignedBuffer block_;
    std::vector<std::uint8_t> shown_;
};

} // namespace

SourcePage PageOfIndex(std::int32_t Index)
{
    if (Index < 0 || Index >= static_cast<std::int32_t>(SourcePageCount))
        return SourcePage::Windows;
    return static_cast<SourcePage>(Index);
}

DocumentText ReadDocumentText(const FileHandle& File, SourcePage Page, std::size_t MaxLength,
                              const std::function<void()>& OnTooLarge, TextOrder Order)
{
    DocumentText result;
    const std::int64_t size = FileSize64(File);
    if (size > 0)
        result.Text.reserve(static_cast<std::size_t>(std::min<std::int64_t>(size, static_cast<std::int64_t>(MaxLength + BlockSize))));
    Transcoder transcoder(Page, TargetEncoding::Cp1256, OrderStage(TargetEncoding::Cp1256, Order));
    TextSink sink(result, MaxLength);
    // Read a chunk at a time, so the text stops right after the chunk that
    // crosses the limit.
    const StreamOutcome read = ConvertStream(File, transcoder, sink, {}, {}, ChunkSize);
    if (read.Failed == StreamOutcome::Failure::Read)
        result.ReadError = read.Error;
    if (read.Failed == StreamOutcome::Failure::Stopped) {
        result.TooLarge = true;
        if (OnTooLarge)
            OnTooLarge();
    }
    return result;
}

} // namespace zelmora
