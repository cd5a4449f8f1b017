#include "BlockWriter.h"

#include <algorithm>
#include <utility>

namespace zelmora::cli {

BlockWriter::BlockWriter(std::size_t BlockBytes, std::size_t Blocks) : blockBytes_(BlockBytes)
{
    blocks_.reserve(std::max<std::size_t>(Blocks, 2));
    for (std::size_t i = 0; i < std::max<std::size_t>(Blocks, 2); ++i)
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
    changed_.wait(lock, [&] { return failed_ || queued_ - written_ < blocks_.size(); });
    if (failed_)
        return nullptr;
    reserved_ = true;
    return blocks_[queued_ % blocks_.size()].Data.Data();
}

bool BlockWriter::Send(const FileHandle& Out, std::span<const std::uint8_t> Bytes)
{
    if (Bytes.empty())
        return !failed_;
    if (!reserved_ && !Next())
        return false;
    Block& block = blocks_[queued_ % blocks_.size()];
    reserved_ = false;
    const std::uint8_t* start = block.Data.Data();
    if (Bytes.data() >= start && Bytes.data() + Bytes.size() <= start + blockBytes_) {
        block.Bytes = Bytes;
    } else {
        block.Copy.assign(Bytes.begin(), Bytes.end());
        block.Bytes = block.Copy;
    }
    block.Out = &Out;

    // A run of one block is written at once: no thread for a small file.
    if (!thread_.joinable()) {
        if (sends_++ == 0)
            return WriteNow(block);
        thread_ = std::thread([this] { Write(); });
    }
    {
        std::lock_guard lock(mutex_);
        if (failed_)
            return false;
        ++queued_;
    }
    changed_.notify_all();
    return true;
}

bool BlockWriter::Flush(FileError& Error)
{
    std::unique_lock lock(mutex_);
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
    if (!failed_) {
        failed_ = true;
        error_ = error;
    }
    return false;
}

void BlockWriter::Write()
{
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || written_ < queued_; });
        if (written_ == queued_)
            return;   // stopping, nothing left
        const Block& block = blocks_[written_ % blocks_.size()];
        const bool skip = failed_;   // after a failure the rest is only let go
        lock.unlock();
        if (!skip)
            WriteNow(block);
        lock.lock();
        ++written_;
        lock.unlock();
        changed_.notify_all();
    }
}

} // namespace zelmora::cli
