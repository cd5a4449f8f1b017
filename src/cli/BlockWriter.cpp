/*
 * Sends converted blocks through a ring of buffers to a writer thread. queued_ and written_ only
 * ever grow; the slot for the next block is queued_ modulo the ring size, and a slot is free again
 * once written_ has passed it. Next waits for a free slot and Send fills it and hands it over, or
 * writes it directly when it is the first block the writer ever gets. The thread writes each run
 * of blocks bound for one output with a single writev. Flush waits until written_ catches up with
 * queued_, then reports the first error once and clears it.
 */
#include "BlockWriter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <utility>

#include <sys/uio.h>

namespace zelmora::cli {

BlockWriter::BlockWriter(std::size_t BlockBytes, std::size_t Blocks) : blockBytes_(BlockBytes)
{
    // At least 2 blocks, so one can be filled while another is written; at most MaxBlocks, the
    // size of the iovec array in WriteBatch. For example, 1 becomes 2, 8 stays 8 and 40 becomes
    // 16.
    const std::size_t blocks = std::clamp<std::size_t>(Blocks, 2, MaxBlocks);
    blocks_.reserve(blocks);
    for (std::size_t i = 0; i < blocks; ++i)
        blocks_.push_back(Block{AlignedBuffer(BlockBytes), {}, {}, nullptr});
}

BlockWriter::~BlockWriter()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

std::uint8_t* BlockWriter::Next()
{
    std::unique_lock lock(mutex_);
    // A slot is free while fewer than a ring's worth of blocks are queued but not yet written.
    // With 8 blocks, queued_ 10 and written_ 2, 8 are pending, so this waits until the thread
    // finishes a batch.
    changed_.wait(lock, [&] { return failed_ || queued_ - written_ < blocks_.size(); });
    if (failed_)
        return nullptr;
    reserved_ = true;
    return blocks_[queued_ % blocks_.size()].Data.Data();
}

bool BlockWriter::Send(const FileHandle& Out, std::span<const std::uint8_t> Bytes)
{
    // An empty span queues nothing; it only tells whether a write has failed.
    if (Bytes.empty()) {
        std::lock_guard lock(mutex_);
        return !failed_;
    }
    // Send after Next reuses the reserved slot; a bare Send waits for one here.
    if (!reserved_ && !Next())
        return false;
    Block& block = blocks_[queued_ % blocks_.size()];
    reserved_ = false;
    const auto start = reinterpret_cast<std::uintptr_t>(block.Data.Data());
    const auto bytes = reinterpret_cast<std::uintptr_t>(Bytes.data());
    // A span lying inside this slot's own buffer is written in place. Any other span is copied
    // into the slot's Copy, so the caller may reuse its buffer as soon as Send returns.
    if (bytes >= start && bytes + Bytes.size() <= start + blockBytes_) {
        block.Bytes = Bytes;
    } else {
        block.Copy.assign(Bytes.begin(), Bytes.end());
        block.Bytes = block.Copy;
    }
    block.Out = &Out;

    // A run of one block is written at once: no thread for a small file.
    if (!thread_.joinable()) {
        // Only the first Send the writer ever gets is written in the calling thread; the second
        // starts the thread, which then takes every block.
        if (sends_++ == 0)
            return WriteNow(block);
        thread_ = std::thread([this] { Write(); });
    }
    {
        std::lock_guard lock(mutex_);
        if (failed_)
            return false;
        // The block becomes visible to the thread only here, under the mutex; incrementing earlier
        // would let it write a half-set slot.
        ++queued_;
    }
    changed_.notify_all();
    return true;
}

bool BlockWriter::Flush(FileError& Error)
{
    std::unique_lock lock(mutex_);
    // With no thread started, queued_ and written_ are both still 0, so this returns at once.
    changed_.wait(lock, [&] { return written_ == queued_; });
    if (!failed_)
        return true;
    // Reported once; the next output starts afresh.
    Error = std::exchange(error_, FileError{});
    failed_ = false;
    return false;
}

bool BlockWriter::WriteNow(const Block& block)
{
    FileError error;
    if (WriteFile(*block.Out, block.Bytes.data(), block.Bytes.size(), &error))
        return true;
    std::lock_guard lock(mutex_);
    // Only the first failure is kept; later ones do not overwrite its error.
    if (!failed_) {
        failed_ = true;
        error_ = error;
    }
    return false;
}

bool BlockWriter::WriteBatch(std::size_t First, std::size_t Last)
{
    // One call for all the blocks waiting: fewer, larger writes, as a plain
    // copy with a large block makes.
    std::array<iovec, MaxBlocks> parts{};
    std::size_t count = 0;
    for (std::size_t i = First; i < Last; ++i) {
        const Block& block = blocks_[i % blocks_.size()];
        parts[count++] = iovec{const_cast<std::uint8_t*>(block.Bytes.data()), block.Bytes.size()};
    }
    // Every block in the batch shares one Out, so the first block's descriptor serves them all.
    const int fd = blocks_[First % blocks_.size()].Out->Fd();
    iovec* part = parts.data();
    while (count > 0) {
        // writev may write only part of the data, or be interrupted, so the loop retries until
        // every part is gone.
        const ssize_t n = ::writev(fd, part, static_cast<int>(count));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            std::lock_guard lock(mutex_);
            failed_ = true;
            error_.Errno = errno;
            return false;
        }
        std::size_t done = static_cast<std::size_t>(n);
        // Whole parts that were written are dropped, and the rest of a partly written one is kept.
        // With parts of 100 and 200 bytes and n = 150, the first is dropped (done = 50) and the
        // second goes on from its byte 50, with 150 bytes left.
        while (count > 0 && done >= part->iov_len) {
            done -= part->iov_len;
            ++part;
            --count;
        }
        if (count > 0) {
            part->iov_base = static_cast<std::uint8_t*>(part->iov_base) + done;
            part->iov_len -= done;
        }
    }
    return true;
}

void BlockWriter::Write()
{
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || written_ < queued_; });
        // When stopping, the queued blocks are still written first; the thread ends only once none
        // are left.
        if (written_ == queued_)
            return;   // stopping, nothing left
        const std::size_t first = written_;
        std::size_t last = first + 1;
        // A batch never holds more than the ring's size in blocks, since at most that many are
        // pending, so it fits the MaxBlocks parts.
        while (last < queued_ && blocks_[last % blocks_.size()].Out == blocks_[first % blocks_.size()].Out)
            ++last;
        // Blocks are still counted as written after a failure, so that Next and Flush, which wait
        // on written_, wake up.
        const bool skip = failed_;   // after a failure the rest is only let go
        // The lock is released for the write so that Next and Send can go on filling other slots
        // meanwhile.
        lock.unlock();
        if (!skip)
            WriteBatch(first, last);
        lock.lock();
        written_ = last;
        lock.unlock();
        changed_.notify_all();
    }
}

} // namespace zelmora::cli
