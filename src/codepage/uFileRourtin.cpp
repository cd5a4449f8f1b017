/*
 * Handles POSIX file access for the code page tools. FileHandle owns a descriptor, and
 * OpenForReading and CreateFile open with an exclusive advisory lock. ReadFile, ReadFull and
 * WriteFile retry interrupted calls. OutputFile writes to a hidden temporary beside the
 * destination and renames it over the destination on Commit. ConvertFile ties these together,
 * while a process-wide FileFaults record, set by SetFileFaultsForTesting, makes creates, reads and
 * writes fail at chosen points.
 */
#include "uFileRourtin.h"

#include "AlignedBuffer.h"
#include "ByteConverter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmora {
namespace {

// Read by CreateFile, OutputFile::Create, ReadFile and WriteFile; the two byte counters below are
// measured against its limits and reset whenever it is set.
FileFaults g_faults;
std::uint64_t g_bytesWritten = 0;
std::uint64_t g_bytesRead = 0;

void SetError(FileError* error, int err)
{
    if (error)
        error->Errno = err;
}

// Takes the exclusive advisory lock without waiting. Files that cannot be
// locked at all (some devices, pipes) are used without it.
bool LockExclusive(int fd, FileError* error)
{
    // Does not wait: a lock held elsewhere fails at once with EBUSY, which Message turns into a
    // readable reason; any other flock error lets the file be used unlocked.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (errno == EWOULDBLOCK) {
        SetError(error, EBUSY);
        return false;
    }
    return true;
}

FileIdentity IdentityOf(const struct stat& st)
{
    // Two names are the same file when device, inode and the regular flag all match.
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), S_ISREG(st.st_mode)};
}

mode_t CurrentUmask()
{
    // umask can only be read by setting it, so it is set to 0 and put straight back.
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

} // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        Close();
        // Closes the descriptor held here first, then takes the other's, leaving the other at -1.
        fd_ = other.Release();
    }
    return *this;
}

int FileHandle::Release()
{
    return std::exchange(fd_, -1);
}

bool FileHandle::Close()
{
    if (fd_ < 0)
        return true;
    const int fd = std::exchange(fd_, -1);
    // The descriptor is given up even when close fails with EINTR, so that case counts as closed
    // rather than being retried.
    return ::close(fd) == 0 || errno == EINTR;
}

std::string FileError::Message() const
{
    if (Errno == EBUSY)
        return "in use by another program";
    return std::strerror(Errno);
}

bool FileExists(const std::string& Name)
{
    struct stat st {};
    // Follows links and accepts only regular files; an empty name never exists.
    return !Name.empty() && ::stat(Name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsSameFile(const std::string& A, const std::string& B)
{
    const std::optional<FileIdentity> a = IdentifyFile(A);
    // A missing or empty A is never the same as anything, not even another missing file.
    return a && a == IdentifyFile(B);
}

std::optional<FileIdentity> IdentifyFile(const std::string& Name)
{
    struct stat st {};
    if (Name.empty() || ::stat(Name.c_str(), &st) != 0)
        return std::nullopt;
    return IdentityOf(st);
}

std::optional<FileIdentity> IdentifyFile(int Fd)
{
    struct stat st {};
    if (Fd < 0 || ::fstat(Fd, &st) != 0)
        return std::nullopt;
    return IdentityOf(st);
}

FileHandle OpenForReading(const std::string& Name, FileError* Error, OpenKind Kind)
{
    // Non-blocking open so a FIFO without a writer never hangs us. A FIFO that
    // is wanted (command-line input) is opened the usual way instead, which
    // waits for its writer: read without one, it would look empty.
    struct stat named {};
    // Only AnyReadable opens wait on a FIFO; this stat follows links, as the open does.
    const bool waitForWriter = Kind == OpenKind::AnyReadable && ::stat(Name.c_str(), &named) == 0
                               && S_ISFIFO(named.st_mode);
    FileHandle file(::open(Name.c_str(), O_RDONLY | O_CLOEXEC | (waitForWriter ? 0 : O_NONBLOCK)));
    if (!file.IsOpen()) {
        SetError(Error, errno);
        return {};
    }
    struct stat st {};
    if (::fstat(file.Fd(), &st) != 0) {
        SetError(Error, errno);
        return {};
    }
    if (S_ISDIR(st.st_mode)) {
        SetError(Error, EISDIR);
        return {};
    }
    // Devices and FIFOs are refused with ENODEV unless the caller asked for any readable file.
    if (!S_ISREG(st.st_mode) && Kind == OpenKind::RegularOnly) {
        SetError(Error, ENODEV);
        return {};
    }
    // A file locked by another holder gives an empty handle with EBUSY.
    if (!LockExclusive(file.Fd(), Error))
        return {};
    // Reads wait for data again (a FIFO's writer may be slower than us).
    const int flags = ::fcntl(file.Fd(), F_GETFL);
    if (flags >= 0)
        ::fcntl(file.Fd(), F_SETFL, flags & ~O_NONBLOCK);
    return file;
}

FileHandle CreateFile(const std::string& Name, FileError* Error)
{
    if (g_faults.CreateErrno) {
        SetError(Error, g_faults.CreateErrno);
        return {};
    }
    // Emptied only once the lock is ours: a file in use is left as it was.
    FileHandle file(::open(Name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (!file.IsOpen()) {
        SetError(Error, errno);
        return {};
    }
    if (!LockExclusive(file.Fd(), Error))
        return {};
    // ftruncate fails with EINVAL on files that cannot be truncated, such as FIFOs, and that case
    // is let through.
    if (::ftruncate(file.Fd(), 0) != 0 && errno != EINVAL) {
        SetError(Error, errno);
        return {};
    }
    return file;
}

std::int64_t ReadFile(const FileHandle& File, std::uint8_t* Buffer, std::size_t Count, FileError* Error)
{
    // With a read fault set, reads succeed up to exactly ReadAfterBytes and then fail. For
    // example, with a limit of 100 after 64 bytes read, a 64-byte request is cut to 36 bytes and
    // the next read fails.
    if (g_faults.ReadErrno && g_bytesRead + Count > g_faults.ReadAfterBytes) {
        if (g_bytesRead >= g_faults.ReadAfterBytes) {
            SetError(Error, g_faults.ReadErrno);
            return -1;
        }
        Count = static_cast<std::size_t>(g_faults.ReadAfterBytes - g_bytesRead);
    }
    for (;;) {
        const ssize_t n = ::read(File.Fd(), Buffer, Count);
        if (n >= 0) {
            // Counted only while a fault is set, so ordinary reads leave the limit's count alone.
            if (g_faults.ReadErrno)
                g_bytesRead += static_cast<std::uint64_t>(n);
            return n;
        }
        if (errno != EINTR) {
            SetError(Error, errno);
            return -1;
        }
    }
}

// Loops until Count bytes or the end of the file, so it returns less than Count only at the end; a
// failure returns -1 and does not report the bytes already read.
std::int64_t ReadFull(const FileHandle& File, std::uint8_t* Buffer, std::size_t Count, FileError* Error)
{
    std::size_t done = 0;
    while (done < Count) {
        const std::int64_t n = ReadFile(File, Buffer + done, Count - done, Error);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

bool WriteFile(const FileHandle& File, const std::uint8_t* Buffer, std::size_t Count, FileError* Error)
{
    // A write that would cross WriteAfterBytes fails whole, before any byte of it is written.
    if (g_faults.WriteErrno && g_bytesWritten + Count > g_faults.WriteAfterBytes) {
        SetError(Error, g_faults.WriteErrno);
        return false;
    }
    std::size_t done = 0;
    while (done < Count) {
        // write may take fewer bytes than asked, so the loop writes the rest until all Count bytes
        // are done.
        const ssize_t n = ::write(File.Fd(), Buffer + done, Count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetError(Error, errno);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    g_bytesWritten += Count;
    return true;
}

std::int64_t FileSize64(const FileHandle& File)
{
    struct stat st {};
    if (!File.IsOpen() || ::fstat(File.Fd(), &st) != 0)
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

std::int32_t FileSizeByHandle(const FileHandle& File)
{
    const std::int64_t size = FileSize64(File);
    // Keeps the low 32 bits: 5 GiB (5368709120) gives 1073741824, and a failed size of -1 stays
    // -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(size) & 0xFFFFFFFFu));
}

OutputFile::~OutputFile()
{
    // An OutputFile dropped without Commit removes its temporary, so the destination keeps its old
    // content.
    Discard();
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : handle_(std::move(other.handle_)), dest_(std::move(other.dest_)), temp_(std::exchange(other.temp_, {}))
{
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept
{
    if (this != &other) {
        // Any uncommitted copy held here is thrown away before taking over the other's.
        Discard();
        handle_ = std::move(other.handle_);
        dest_ = std::move(other.dest_);
        temp_ = std::exchange(other.temp_, {});
    }
    return *this;
}

OutputFile OutputFile::Create(const std::string& Dest, FileError* Error)
{
    OutputFile out;
    out.dest_ = Dest;
    if (g_faults.CreateErrno) {
        SetError(Error, g_faults.CreateErrno);
        return {};
    }

    struct stat st {};
    const bool exists = ::stat(Dest.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        SetError(Error, EISDIR);
        return {};
    }
    // There is nothing to rename here: temp_ stays empty, so Commit only closes and Discard never
    // unlinks.
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or FIFO: written directly, never replaced.
        out.handle_ = FileHandle(::open(Dest.c_str(), O_WRONLY | O_CLOEXEC));
        if (!out.handle_.IsOpen()) {
            SetError(Error, errno);
            return {};
        }
        return out;
    }

    // A file its owner made read-only is not replaced behind its back: the copy
    // would otherwise be renamed over it as if it could be written.
    if (exists && ::access(Dest.c_str(), W_OK) != 0) {
        SetError(Error, errno);
        return {};
    }

    // A symbolic link is written through: the file it names is replaced and
    // the link stays a link.
    std::filesystem::path dest(Dest);
    if (exists) {
        std::error_code ec;
        if (std::filesystem::is_symlink(dest, ec))
            dest = std::filesystem::canonical(dest, ec);
        if (ec) {
            SetError(Error, ec.value());
            return {};
        }
        // The rename target and the temporary's folder both follow the resolved path, so the
        // temporary lands on the same filesystem as the file it replaces.
        out.dest_ = dest.string();
    }
    std::filesystem::path folder = dest.parent_path();
    if (folder.empty())
        folder = ".";
    std::string pattern = (folder / ("." + dest.filename().string() + ".zelmora-XXXXXX")).string();
    // mkostemp replaces the six X characters with a unique suffix and creates the file, giving a
    // hidden name beside its destination.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        SetError(Error, errno);
        return {};
    }
    out.handle_ = FileHandle(fd);
    out.temp_ = pattern;
    // The copy gets the replaced file's permissions, or those of a new file.
    const mode_t mode = exists ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
    ::fchmod(fd, mode);
    return out;
}

bool OutputFile::Commit(FileError* Error)
{
    if (!handle_.IsOpen()) {
        SetError(Error, EBADF);
        return false;
    }
    // Closed before the rename, so if close reports an error the old destination stays in place.
    if (!handle_.Close()) {
        SetError(Error, errno);
        Discard();
        return false;
    }
    if (!temp_.empty()) {
        if (::rename(temp_.c_str(), dest_.c_str()) != 0) {
            SetError(Error, errno);
            Discard();
            return false;
        }
        // Cleared so the destructor's Discard does not unlink the file now at dest_.
        temp_.clear();
    }
    return true;
}

void OutputFile::Discard()
{
    handle_.Close();
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

ConvertResult ConvertFile(const FileHandle& Source, const FileHandle& Dest, const CodePageTable& Table, bool Convert,
                          std::size_t Chunk, const std::function<void(std::uint64_t)>& Progress)
{
    ConvertResult result;
    // A piece of no bytes would read as the end of the file at once.
    const std::size_t chunk = Chunk > 0 ? Chunk : ChunkSize;
    const ByteConverter converter(Table);
    const AlignedBuffer buffer(chunk);
    for (;;) {
        // ReadFull fills the buffer whole except at the end of the file; a read error reports Read
        // with the error ReadFile set.
        const std::int64_t n = ReadFull(Source, buffer.Data(), chunk, &result.Error);
        if (n < 0) {
            result.Failed = ConvertResult::Failure::Read;
            return result;
        }
        if (n == 0)
            return result;
        const auto count = static_cast<std::size_t>(n);
        // With Convert false the bytes are copied unchanged.
        if (Convert)
            converter.Convert(buffer.Data(), count);
        if (!WriteFile(Dest, buffer.Data(), count, &result.Error)) {
            result.Failed = ConvertResult::Failure::Write;
            return result;
        }
        // Progress gets the running total of bytes written: with Chunk 65536, two full chunks
        // report 65536 and then 131072.
        result.Bytes += count;
        if (Progress)
            Progress(result.Bytes);
    }
}

void SetFileFaultsForTesting(const FileFaults& Faults)
{
    g_faults = Faults;
    // Counters restart at zero, so the new limits count from this call.
    g_bytesWritten = 0;
    g_bytesRead = 0;
}

} // namespace zelmora
