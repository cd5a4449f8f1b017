/*
 * Drives a Transcoder over a file. Any prefix bytes go first, then each block is read into the
 * buffer the sink offers, converted there and handed to the sink with Put. Every exit closes the
 * transcoder with Finish and then waits on the sink's Finish, so a write failure outranks a read
 * failure, a cancellation or a full sink. ConvertPiece runs the same transcoder over memory
 * already read. FileSink writes each piece straight to a file and remembers its first write error.
 */
#include "ConvertStream.h"

#include <algorithm>

namespace zelmora {

StreamOutcome ConvertStream(const FileHandle& In, Transcoder& Through, ConvertedSink& Out,
                            std::span<const std::uint8_t> Prefix, const CopyProgress& Progress, std::size_t ReadSize)
{
    // A ReadSize of 0 or above BlockSize falls back to BlockSize, the size of the sink's buffer;
    // 4096 stays 4096 when BlockSize is larger.
    const std::size_t readSize = ReadSize == 0 || ReadSize > BlockSize ? BlockSize : ReadSize;
    StreamOutcome outcome;
    // Whatever ends the input, the output is waited for first, so a write
    // error is reported as one.
    const auto finish = [&](StreamOutcome::Failure failed) {
        FileError writeError;
        if (!Out.Finish(writeError)) {
            outcome.Error = writeError;
            outcome.Failed = StreamOutcome::Failure::Write;
        } else {
            outcome.Failed = failed;
        }
        return outcome;
    };
    // A sink that takes no more has failed, unless its Finish says it was
    // only full.
    const auto stop = [&]() {
        Through.Finish();
        return finish(StreamOutcome::Failure::Stopped);
    };
    const auto advance = [&](std::size_t count) {
        outcome.Bytes += count;
        return !Progress || Progress(outcome.Bytes);
    };

    // Prefix goes through in BlockSize slices copied into the sink's buffer, as if read from In: a
    // prefix of 1.5 blocks makes one full slice and one half slice, and each counts toward
    // Progress.
    for (std::size_t done = 0; done < Prefix.size(); done += BlockSize) {
        const std::size_t count = std::min(BlockSize, Prefix.size() - done);
        std::uint8_t* block = Out.NextBlock();
        if (!block) {
            Through.Finish();
            return finish(StreamOutcome::Failure::Write);
        }
        std::copy_n(Prefix.data() + done, count, block);
        if (!Out.Put(Through.Convert(block, count)))
            return stop();
        if (!advance(count)) {
            Through.Finish();
            return finish(StreamOutcome::Failure::Cancelled);
        }
    }
    for (;;) {
        std::uint8_t* block = Out.NextBlock();
        if (!block) {
            Through.Finish();
            return finish(StreamOutcome::Failure::Write);
        }
        // ReadFile fills outcome.Error on failure; otherwise n is the count read, and 0 ends the
        // loop.
        const std::int64_t n = ReadFile(In, block, readSize, &outcome.Error);
        if (n < 0) {
            Through.Finish();
            // The read error is kept aside because finish overwrites outcome.Error when the sink's
            // Finish also fails.
            const FileError readError = outcome.Error;
            finish(StreamOutcome::Failure::Read);
            // A read failure is the news, unless the output failed first.
            if (outcome.Failed != StreamOutcome::Failure::Write) {
                outcome.Error = readError;
                outcome.Failed = StreamOutcome::Failure::Read;
            }
            return outcome;
        }
        if (n == 0)
            break;
        if (!Out.Put(Through.Convert(block, static_cast<std::size_t>(n))))
            return stop();
        if (!advance(static_cast<std::size_t>(n))) {
            Through.Finish();
            return finish(StreamOutcome::Failure::Cancelled);
        }
    }
    // Only here, at the end of input, is the transcoder's result used: the count of
    // unrepresentable characters, where the first one was, and any bytes it still held.
    const Transcoder::InputEnd end = Through.Finish();
    outcome.Unrepresentable = end.Unrepresentable;
    outcome.FirstAt = end.FirstAt;
    // finish is called directly because Through is already finished; stop would finish it a second
    // time.
    if (!end.Tail.empty() && !Out.Put(end.Tail))
        return finish(StreamOutcome::Failure::Stopped);
    return finish(StreamOutcome::Failure::None);
}

std::span<const std::uint8_t> ConvertPiece(Transcoder& Through, std::uint8_t* In, std::size_t Count,
                                           std::vector<std::uint8_t>& Spill)
{
    // A piece of at most one block is one Convert call, returned as the converter gives it.
    if (Count <= BlockSize)
        return Through.Convert(In, Count);
    Spill.clear();
    bool inPlace = true;
    for (std::size_t done = 0; done < Count; done += BlockSize) {
        const std::size_t n = std::min(BlockSize, Count - done);
        const std::span<const std::uint8_t> out = Through.Convert(In + done, n);
        // While every slice converts in place to the same length, the result stays In itself and
        // Spill is left empty.
        if (inPlace && out.data() == In + done && out.size() == n)
            continue;
        // At the first slice that moves or changes length, the slices before it, already converted
        // in place, are copied into Spill, and from then on every output is appended. With 2.5
        // blocks and a second slice that grows, Spill gets In's first block, then the second and
        // third outputs.
        if (inPlace) {
            Spill.assign(In, In + done);
            inPlace = false;
        }
        Spill.insert(Spill.end(), out.begin(), out.end());
    }
    return inPlace ? std::span<const std::uint8_t>(In, Count) : std::span<const std::uint8_t>(Spill);
}

FileSink::FileSink(const FileHandle& File) : file_(File), block_(BlockSize) {}

std::uint8_t* FileSink::NextBlock()
{
    // Once a write has failed, no block is offered, which ConvertStream reports as a Write
    // failure.
    return error_ ? nullptr : block_.Data();
}

bool FileSink::Put(std::span<const std::uint8_t> Converted)
{
    if (error_)
        return false;
    // An empty span writes nothing. A failed WriteFile leaves its error in error_, which later Put
    // and NextBlock calls see, so the first error is the one Finish reports.
    return Converted.empty() || WriteFile(file_, Converted.data(), Converted.size(), &error_);
}

bool FileSink::Finish(FileError& Error)
{
    Error = error_;
    return !error_;
}

} // namespace zelmora
