#pragma once

#include "AlignedBuffer.h"
#include "uFileRourtin.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace zelmora::cli {

// Writes converted blocks to one descriptor on a thread of its own, so that
// the next block is read and converted while the last one is written: the
// two copies a conversion makes (into the program and out of it) run side by
// side instead of one after the other. The blocks are written in order; memory
// stays a few blocks whatever the size of the file.
//
// A block is filled in place (Next, then Send with a span inside it) or
// copied (Send with any other span). The first write that fails stops the
// writing; Send and Flush then return false, and Flush gives the error.
class BlockWriter {
public:
    static constexpr std::size_t MaxBlocks = 16;

    BlockWriter(std::size_t BlockBytes, std::size_t Blocks);
    ~BlockWriter();
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // The block the next Send takes, once the thread has written what it
    // held before. Null when a write has failed.
    std::uint8_t* Next();
    // Queues Bytes for Out: a span inside the block from Next is written
    // from there, any other is copied first. Until the thread is needed
    // (the second block of a run) the write is done at once.
    bool Send(const FileHandle& Out, std::span<const std::uint8_t> Bytes);
    // Waits until everything queued is written. False with the first write
    // error in Error; the writer then starts afresh for the next output.
    bool Flush(FileError& Error);

private:
    struct Block {
        AlignedBuffer Data;
        std::vector<std::uint8_t> Copy;   // what did not fit or did not come from Data
        std::span<const std::uint8_t> Bytes;
        const FileHandle* Out = nullptr;
    };

    void Write();   // the thread
    bool WriteBatch(std::size_t First, std::size_t Last);   // blocks First..Last-1, all to one output
    bool WriteNow(const Block& block);

    std::vector<Block> blocks_;
    std::size_t blockBytes_;
    std::size_t queued_ = 0;    // blocks handed to the thread, ever
    std::size_t written_ = 0;   // blocks the thread is done with, ever
    bool reserved_ = false;     // Next gave out the block at queued_
    std::size_t sends_ = 0;
    bool failed_ = false;
    bool stopping_ = false;
    FileError error_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

} // namespace zelmora::cli
