/*
 * Sends each source page down one of three paths: a legacy page through a byte map in place, or
 * through a per-byte UTF-8 table into a separate buffer, and a standard page through
 * SourceDecoder. A TextStage, when given, receives the UTF-8 of what was read and writes the final
 * bytes. Finish flushes the decoder, then the stage, and replaces the decoder so the next Convert
 * begins a new input.
 */
#include "Transcoder.h"

#include "AnsiCodePage.h"

#include <cstring>
#include <string>

namespace zelmora {
namespace {

// Non-legacy pages take the table of index 0; Read sends them to decoder_, so converter_ is not
// used for them.
ByteMap MapFor(SourcePage from)
{
    CodePageTable table{};
    if (IsLegacyPage(from))
        BuildCodePageTable(static_cast<CodePageIndex>(from), table);
    else
        BuildCodePageTable(0, table);
    return MakeByteMap(table);
}

} // namespace

// utf8_ is set for a UTF-8 target or when a stage exists, since a stage always takes UTF-8.
Transcoder::Transcoder(SourcePage From, TargetEncoding To, std::unique_ptr<TextStage> Stage)
    : converter_(MapFor(From)), utf8_(To == TargetEncoding::Utf8 || Stage), from_(From), target_(To),
      stage_(std::move(Stage))
{
    if (!IsLegacyPage(From)) {
        // With a stage, the decoder writes text as read and leaves folding to the stage.
        decoder_.emplace(From, target_, stage_ != nullptr);
        return;
    }
    if (!utf8_)
        return;
    // Each byte's map result and its UTF-8 are worked out once.
    for (std::size_t source = 0; source < utf8Of_.size(); ++source) {
        const std::uint8_t converted = converter_.Map()[source];
        std::string text;
        AppendAnsiAsUtf8(text, &converted, 1);
        Utf8Sequence& sequence = utf8Of_[source];
        std::memcpy(sequence.Bytes.data(), text.data(), text.size());
        sequence.Length = static_cast<std::uint8_t>(text.size());
    }
    // A Windows-1256 character takes at most 3 bytes in UTF-8; one spare
    // sequence lets the last one be copied whole.
    utf8Block_.emplace(3 * BlockSize + 4);
}

std::span<const std::uint8_t> Transcoder::Convert(std::uint8_t* Block, std::size_t Count)
{
    if (stage_)
        return stage_->Convert(Read(Block, Count));
    return Read(Block, Count);
}

std::span<const std::uint8_t> Transcoder::Read(std::uint8_t* Block, std::size_t Count)
{
    if (decoder_)
        return decoder_->Convert(Block, Count);
    // Windows-1256 output is the block itself, converted in place.
    if (!utf8_) {
        converter_.Convert(Block, Count);
        return {Block, Count};
    }
    std::uint8_t* out = utf8Block_->Data();
    for (std::size_t i = 0; i < Count; ++i) {
        const Utf8Sequence& sequence = utf8Of_[Block[i]];
        // Copies all 4 padded bytes and advances by Length; Count must stay within BlockSize for
        // the buffer's size to hold.
        std::memcpy(out, sequence.Bytes.data(), 4);
        out += sequence.Length;
    }
    return {utf8Block_->Data(), static_cast<std::size_t>(out - utf8Block_->Data())};
}

Transcoder::InputEnd Transcoder::Finish()
{
    InputEnd end;
    tail_.clear();
    if (decoder_) {
        const std::span<const std::uint8_t> tail = decoder_->Finish();
        tail_.assign(tail.begin(), tail.end());
        end.Unrepresentable = decoder_->Unrepresentable();
        // FirstAt is 0 when nothing was lost, so callers check Unrepresentable first; legacy pages
        // report none.
        end.FirstAt = decoder_->FirstLost().value_or(0);
        decoder_.emplace(from_, target_, stage_ != nullptr);
    }
    if (stage_) {
        // The decoder's tail is moved out first because tail_ is refilled with the stage's output.
        std::vector<std::uint8_t> read = std::move(tail_);
        const std::span<const std::uint8_t> converted = stage_->Convert(read);
        tail_.assign(converted.begin(), converted.end());
        const std::span<const std::uint8_t> rest = stage_->Finish();
        tail_.insert(tail_.end(), rest.begin(), rest.end());
    }
    // Tail views tail_, which stays unchanged until the next Finish.
    end.Tail = tail_;
    return end;
}

} // namespace zelmora
