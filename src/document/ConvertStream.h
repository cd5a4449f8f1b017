#pragma once

// The one loop that reads a file and converts it, for every page and both
// targets: into the view's text, into a copy, onto a stream. The input is
// read a block at a time into the buffer the output offers, converted in
// place and handed over, so memory stays a few blocks whatever the size.

#include "Transcoder.h"
#include "uFileRourtin.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace zelmora {

// Called after each block with the input bytes done so far; false stops
// the conversion there (Cancelled).
using CopyProgress = std::function<bool(std::uint64_t Done)>;

// Where converted bytes go.
class ConvertedSink {
public:
    virtual ~ConvertedSink() = default;
    // A buffer of BlockSize bytes to read the next block into; nullptr when
    // the output has failed already.
    virtual std::uint8_t* NextBlock() = 0;
    // Takes converted bytes (they may lie in the block NextBlock gave);
    // false when nothing more is wanted: the output failed, or is full.
    virtual bool Put(std::span<const std::uint8_t> Converted) = 0;
    // Waits until everything put is written; false with Error when a write
    // failed. A sink that was full is no failure.
    virtual bool Finish(FileError& Error) = 0;
};

struct StreamOutcome {
    enum class Failure {
        None,
        Read,        // the input could not be read to its end
        Write,       // the output could not be written
        Cancelled,   // Progress said stop
        Stopped,     // the output wanted no more (a view's text at its limit)
    };
    Failure Failed = Failure::None;
    FileError Error;
    std::uint64_t Bytes = 0;             // input bytes converted
    std::uint64_t Unrepresentable = 0;   // characters written as "?" (U+FFFD in UTF-8)
    std::uint64_t FirstAt = 0;           // the input offset of the first of them
    bool Ok() const { return Failed == Failure::None; }
};

// Converts In from where it stands to its end through Through into Out.
// Prefix holds bytes already read from In (a detection sample): they are
// converted first, as if read again. ReadSize (at most BlockSize) is how much
// is read at a time.
StreamOutcome ConvertStream(const FileHandle& In, Transcoder& Through, ConvertedSink& Out,
                            std::span<const std::uint8_t> Prefix = {}, const CopyProgress& Progress = {},
                            std::size_t ReadSize = BlockSize);

// Converts Count bytes at In, a piece of a file already in memory (the web
// page reads the browser's file itself), through Through, which carries a
// character cut at the piece's end over to the next piece. In may be
// overwritten. The output is In's own bytes when it takes their place, or
// the converter's own buffer for a piece of at most BlockSize bytes, or
// else Spill; it stays valid until the next call.
std::span<const std::uint8_t> ConvertPiece(Transcoder& Through, std::uint8_t* In, std::size_t Count,
                                           std::vector<std::uint8_t>& Spill);

// Writes each block to a file as it comes.
class FileSink final : public ConvertedSink {
public:
    explicit FileSink(const FileHandle& File);
    std::uint8_t* NextBlock() override;
    bool Put(std::span<const std::uint8_t> Converted) override;
    bool Finish(FileError& Error) override;

private:
    const FileHandle& file_;
    AlignedBuffer block_;
    FileError error_;
};

} // namespace zelmora
