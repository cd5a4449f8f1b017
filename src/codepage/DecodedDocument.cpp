/*
 * Decodes a file in a standard page to Windows-1256 bytes with SourceDecoder, either into the text
 * the window shows or into a saved copy. Both paths feed each chunk to Convert, then call Finish
 * once the end of the file is reached and use its output too. The copy path mirrors
 * SaveConvertedCopy: it writes through an OutputFile that is committed only after the last write.
 */
#include "DecodedDocument.h"

#include "AnsiCodePage.h"

#include <algorithm>
#include <vector>

namespace zelmora {

DocumentText ReadDecodedText(const FileHandle& File, SourcePage Page, std::size_t MaxLength,
                             const std::function<void()>& OnTooLarge)
{
    DocumentText result;
    SourceDecoder decoder(Page, TargetEncoding::Cp1256);
    std::vector<std::uint8_t> buffer(ChunkSize);
    std::vector<std::uint8_t> shown;
    // Copies the decoded span so its zero bytes can become spaces without touching the decoder's
    // output, then widens it one character per byte.
    const auto append = [&](std::span<const std::uint8_t> bytes) {
        shown.assign(bytes.begin(), bytes.end());
        std::replace(shown.begin(), shown.end(), std::uint8_t{0}, std::uint8_t{0x20});
        AppendAnsiAsUtf16(result.Text, shown.data(), shown.size());
    };
    for (;;) {
        const std::int64_t n = ReadFull(File, buffer.data(), buffer.size(), &result.ReadError);
        // On a read error the text keeps what came before and Finish is not called, so ReadError
        // is the only sign of the cut.
        if (n < 0)
            return result;
        if (n == 0)
            break;
        append(decoder.Convert(buffer.data(), static_cast<std::size_t>(n)));
        // Checked after each chunk, so the text can exceed MaxLength by up to one chunk's decoded
        // output.
        if (result.Text.size() > MaxLength) {
            result.TooLarge = true;
            if (OnTooLarge)
                OnTooLarge();
            return result;
        }
    }
    append(decoder.Finish());
    return result;
}

DecodedCopyOutcome SaveDecodedCopy(const std::string& Source, const std::string& Dest, SourcePage Page,
                                   std::size_t Chunk, const CopyProgress& Progress)
{
    DecodedCopyOutcome outcome;
    CopyOutcome& copy = outcome.Copy;
    const auto fail = [&](CopyOutcome::Status status) {
        copy.Result = status;
        return outcome;
    };

    if (!Source.empty() && IsSameFile(Source, Dest))
        return fail(CopyOutcome::Status::SameFile);
    FileHandle source;
    if (!Source.empty()) {
        source = OpenForReading(Source, &copy.Error);
        if (!source.IsOpen())
            return fail(CopyOutcome::Status::SourceFailed);
    }
    OutputFile dest = OutputFile::Create(Dest, &copy.Error, DestKind::RegularOnly);
    if (!dest.IsOpen())
        return fail(CopyOutcome::Status::DestFailed);

    if (source.IsOpen()) {
        SourceDecoder decoder(Page, TargetEncoding::Cp1256);
        // A chunk of zero bytes would make every read return nothing and look like the end of the
        // file.
        std::vector<std::uint8_t> buffer(Chunk == 0 ? ChunkSize : Chunk);
        std::uint64_t done = 0;
        for (;;) {
            // Uses plain reads, not ReadFull: a short chunk is decoded as it comes, and only a
            // read of zero bytes ends the loop.
            const std::int64_t n = ReadFile(source, buffer.data(), buffer.size(), &copy.Error);
            if (n < 0)
                return fail(CopyOutcome::Status::SourceFailed);
            // The end of the file still passes through the write below, so Finish's output is
            // written before the loop breaks.
            const std::span<const std::uint8_t> out =
                n == 0 ? decoder.Finish() : decoder.Convert(buffer.data(), static_cast<std::size_t>(n));
            if (!out.empty() && !WriteFile(dest.Handle(), out.data(), out.size(), &copy.Error))
                return fail(CopyOutcome::Status::DestFailed);
            if (n == 0)
                break;
            done += static_cast<std::uint64_t>(n);
            // done counts source bytes, not written ones. If Progress returns false, Dest is left
            // untouched because the OutputFile is never committed.
            if (Progress && !Progress(done))
                return fail(CopyOutcome::Status::Cancelled);   // the output goes away uncommitted
        }
        // Set only once the whole source was decoded; an empty Source leaves it 0.
        outcome.Unrepresentable = decoder.Unrepresentable();
    }
    if (!dest.Commit(&copy.Error))
        return fail(CopyOutcome::Status::DestFailed);
    return outcome;
}

} // namespace zelmora
