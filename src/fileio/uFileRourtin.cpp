/*
 * Implements the shared file services on POSIX calls: an owning descriptor handle, file identity
 * and change stamps taken from stat, reads and creates under an advisory lock, and read and write
 * loops that retry on EINTR. The module-level FileFaults and byte counters form a test seam that
 * CreateFile, ReadFile and WriteFile consult; SetFileFaultsForTesting resets them together with
 * the record of cleaned folders. Failures reach callers through an optional FileError, filled from
 * errno by SetError.
 */
#include "uFileRourtin.h"

#include "FileFaultSeam.h"
#include "OutputSafety.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmora {
namespace {

FileFaults g_faults;
// These counters matter only against the fault thresholds; g_bytesRead advances only while a read
// fault is armed.
std::uint64_t g_bytesWritten = 0;
std::uint64_t g_bytesRead = 0;

void SetError(FileError* error, int err)
{
    if (error) {
        error->Errno = err;
        // Own is cleared, so a refusal left over from an earlier call does not hide this errno.
        error->Own = FileReason::None;
    }
}

// Takes the advisory lock without waiting. Files that cannot be locked at all
// (some devices, pipes) are used without it.
bool Lock(int fd, FileError* error, int how = LOCK_EX)
{
    // LOCK_NB makes a conflicting lock fail at once; EWOULDBLOCK becomes EBUSY, and any other
    // error means the file cannot be locked and is used unlocked.
    if (flock(fd, how | LOCK_NB) == 0)
        return true;
    if (errno == EWOULDBLOCK) {
        SetError(error, EBUSY);
        return false;
    }
    return true;
}

FileIdentity IdentityOf(const struct stat& st)
{
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), S_ISREG(st.st_mode)};
}

} // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        // The descriptor held now is closed first so it is not leaked; the self-move check keeps
        // other's descriptor from being closed.
        Close();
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
    // fd_ is cleared before close, so the descriptor is never closed twice. EINTR counts as
    // success because Linux releases the descriptor even then.
    return ::close(fd) == 0 || errno == EINTR;
}

bool FileExists(const std::string& Name)
{
    struct stat st {};
    return !Name.empty() && ::stat(Name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsSameFile(const std::string& A, const std::string& B)
{
    const std::optional<FileIdentity> a = IdentifyFile(A);
    // Requires A to exist; when B is missing, a is compared with an empty optional and the result
    // is false.
    return a && a == IdentifyFile(B);
}

std::optional<FileIdentity> IdentifyFile(const std::string& Name)
{
    struct stat st {};
    if (Name.empty() || ::stat(Name.c_str(), &st) != 0)
        return std::nullopt;
    return IdentityOf(st);
}

std::optional<FileIdentity> IdentifyAt(int Folder, const std::string& Leaf)
{
    struct stat st {};
    if (::fstatat(Folder, Leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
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

namespace {

FileStamp StampOf(const struct stat& st)
{
    FileStamp stamp;
    stamp.Identity = IdentityOf(st);
    stamp.Size = static_cast<std::int64_t>(st.st_size);
    // For example, 1 s and 5 ns give 1000000005.
    stamp.ModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

} // namespace

std::optional<FileStamp> StampFile(int Fd)
{
    struct stat st {};
    if (Fd < 0 || ::fstat(Fd, &st) != 0)
        return std::nullopt;
    return StampOf(st);
}

std::optional<FileStamp> StampFile(const std::string& Name)
{
    struct stat st {};
    if (Name.empty() || ::stat(Name.c_str(), &st) != 0)
        return std::nullopt;
    return StampOf(st);
}

bool FileChangedSince(const std::string& Name, const FileStamp& Stamp)
{
    const std::optional<FileStamp> now = StampFile(Name);
    // A file that has vanished counts as changed.
    return !now || *now != Stamp;
}

FileHandle OpenForReading(const std::string& Name, FileError* Error, OpenKind Kind, ReadSharing Sharing)
{
    return OpenForReadingAt(AT_FDCWD, Name, true, Error, Kind, Sharing);
}

FileHandle OpenForReadingAt(int Folder, const std::string& Name, bool FollowLink, FileError* Error, OpenKind Kind,
                            ReadSharing Sharing)
{
    // Non-blocking open so a FIFO without a writer never hangs us. A FIFO that
    // is wanted (command-line input) is opened the usual way instead, which
    // waits for its writer: read without one, it would look empty.
    struct stat named {};
    // fstatat runs only for AnyReadable, so for RegularOnly a FIFO is opened non-blocking and then
    // refused as non-regular.
    const bool waitForWriter = Kind == OpenKind::AnyReadable
                               && ::fstatat(Folder, Name.c_str(), &named, FollowLink ? 0 : AT_SYMLINK_NOFOLLOW) == 0
                               && S_ISFIFO(named.st_mode);
    FileHandle file(::openat(Folder, Name.c_str(),
                             O_RDONLY | O_CLOEXEC | (waitForWriter ? 0 : O_NONBLOCK) | (FollowLink ? 0 : O_NOFOLLOW)));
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
    if (!S_ISREG(st.st_mode) && Kind == OpenKind::RegularOnly) {
        SetError(Error, ENODEV);
        return {};
    }
    // DenyWrite takes a shared lock; DenyAll takes an exclusive one.
    if (!Lock(file.Fd(), Error, Sharing == ReadSharing::DenyWrite ? LOCK_SH : LOCK_EX))
        return {};
    // Reads wait for data again (a FIFO's writer may be slower than us).
    const int flags = ::fcntl(file.Fd(), F_GETFL);
    // If the flags cannot be read, the descriptor stays non-blocking.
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
    if (!Lock(file.Fd(), Error))
        return {};
    // EINVAL is tolerated for files that cannot be truncated, such as a FIFO or a device.
    if (::ftruncate(file.Fd(), 0) != 0 && errno != EINVAL) {
        SetError(Error, errno);
        return {};
    }
    return file;
}

std::int64_t ReadFile(const FileHandle& File, std::uint8_t* Buffer, std::size_t Count, FileError* Error)
{
    // A read fault trims before it fails: with ReadAfterBytes 100, 80 bytes read and Count 50,
    // only 20 are read, and the next call fails.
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
    // A write fault refuses the whole call before any byte is written: with WriteAfterBytes 100,
    // 80 bytes written and Count 30, nothing is written.
    if (g_faults.WriteErrno && g_bytesWritten + Count > g_faults.WriteAfterBytes) {
        SetError(Error, g_faults.WriteErrno);
        return false;
    }
    std::size_t done = 0;
    while (done < Count) {
        // A short write continues from where it stopped until all Count bytes are out.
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

FileHandle OpenFolder(const std::string& Path, FileError* Error)
{
    // O_DIRECTORY makes a non-folder fail with ENOTDIR.
    FileHandle handle(::open(Path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!handle.IsOpen())
        SetError(Error, errno);
    return handle;
}

unsigned PermissionBits(const FileHandle& File)
{
    struct stat st {};
    // The mask 0777 drops the set-user-id, set-group-id and sticky bits.
    return ::fstat(File.Fd(), &st) == 0 ? (st.st_mode & 0777) : 0666;
}

FileHandle OpenFolderOf(const std::string& Path, std::string& Leaf, FileError* Error)
{
    const std::size_t slash = Path.rfind('/');
    Leaf = slash == std::string::npos ? Path : Path.substr(slash + 1);
    // "a/b" gives folder "a" and leaf "b"; "/x" gives "/" and "x"; "x" gives "." and "x"; "a/"
    // leaves Leaf empty.
    const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : Path.substr(0, slash);
    return OpenFolder(folder, Error);
}

std::int32_t FileSizeByHandle(const FileHandle& File)
{
    const std::int64_t size = FileSize64(File);
    // Keeps the low 32 bits: 5368709120 bytes (5 GiB) gives 1073741824, and the -1 of a failure
    // stays -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(size) & 0xFFFFFFFFu));
}

const FileFaults& detail::CurrentFileFaults()
{
    return g_faults;
}

void SetFileFaultsForTesting(const FileFaults& Faults)
{
    g_faults = Faults;
    g_bytesWritten = 0;
    g_bytesRead = 0;
    // Cleaned folders are forgotten, since a new test folder may reuse an earlier folder's inode.
    detail::ForgetCleanedFolders();
}

} // namespace zelmora
