#include "uFileRourtin.h"

#include "FileFaultSeam.h"
#include "OutputSafety.h"
#include "PendingTempFiles.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmora {
namespace {

using detail::HiddenPrefix;

void SetError(FileError* error, int err, FileReason why = FileReason::None)
{
    if (error) {
        error->Errno = err;
        error->Own = why;
    }
}

mode_t CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

std::optional<long> Number(std::string_view text)
{
    long value = 0;
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A name that stands for an open descriptor of some process:
// /proc/<pid>/fd/<n> (or a task's), reached also through /proc/self,
// /dev/fd/<n>, /dev/stdout or any other symbolic link.
struct DescriptorName {
    long Process = 0;
    int Fd = -1;
    std::string Path;
};

std::optional<DescriptorName> DescriptorBehind(const std::string& name)
{
    std::filesystem::path path(name);
    for (int hop = 0; hop < 40; ++hop) {
        std::filesystem::path folder = path.parent_path();
        if (folder.empty())
            folder = ".";
        const std::optional<long> fd = Number(path.filename().string());
        char real[PATH_MAX];
        if (fd && ::realpath(folder.c_str(), real)) {
            // /proc/<pid>/fd or /proc/<pid>/task/<tid>/fd
            std::string_view dir(real);
            if (dir.size() > 9 && dir.starts_with("/proc/") && dir.ends_with("/fd")) {
                std::string_view inner = dir.substr(6, dir.size() - 9);
                const std::size_t slash = inner.find('/');
                const std::optional<long> process = Number(inner.substr(0, slash));
                const bool ownFolder = slash == std::string_view::npos
                                       || (inner.substr(slash).starts_with("/task/")
                                           && Number(inner.substr(slash + 6)));
                if (process && ownFolder)
                    return DescriptorName{*process, static_cast<int>(*fd), std::string(dir) + "/" + path.filename().string()};
            }
        }
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return std::nullopt;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target)
            return std::nullopt;
        const std::filesystem::path next(std::string(target, static_cast<std::size_t>(n)));
        path = next.is_absolute() ? next : folder / next;
    }
    return std::nullopt;
}

// How another process's descriptor is open (O_APPEND, O_ACCMODE...), from its
// fdinfo; 0 (read-only) when that cannot be read.
int DescriptorFlags(const DescriptorName& name)
{
    std::ifstream info("/proc/" + std::to_string(name.Process) + "/fdinfo/" + std::to_string(name.Fd));
    std::string key;
    std::string value;
    while (info >> key >> value) {
        if (key == "flags:")
            return static_cast<int>(std::strtol(value.c_str(), nullptr, 8));
    }
    return 0;
}

// Our own descriptor is shared, so its offset and append mode stay as the
// shell set them; another process's is opened again the way it is open.
FileHandle OpenDescriptor(const DescriptorName& name, FileError* error)
{
    if (name.Process == static_cast<long>(::getpid())) {
        const int flags = ::fcntl(name.Fd, F_GETFL);
        if (flags < 0) {
            SetError(error, errno);
            return {};
        }
        if ((flags & O_ACCMODE) == O_RDONLY) {
            SetError(error, EBADF, FileReason::DescriptorNotWritable);
            return {};
        }
        FileHandle file(::fcntl(name.Fd, F_DUPFD_CLOEXEC, 3));
        if (!file.IsOpen())
            SetError(error, errno);
        return file;
    }
    const int flags = DescriptorFlags(name);
    if ((flags & O_ACCMODE) == O_RDONLY) {
        SetError(error, EBADF, FileReason::DescriptorNotWritable);
        return {};
    }
    struct stat st {};
    const bool regular = ::stat(name.Path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const int how = (flags & O_APPEND) ? O_APPEND : (regular ? O_TRUNC : 0);
    FileHandle file(::open(name.Path.c_str(), O_WRONLY | O_CLOEXEC | how));
    if (!file.IsOpen())
        SetError(error, errno);
    return file;
}

std::string HiddenName(const std::filesystem::path& folder)
{
    static constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937_64 random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
    std::string name(HiddenPrefix);
    for (int i = 0; i < 6; ++i)
        name += Letters[random() % Letters.size()];
    return (folder / name).string();
}

std::filesystem::path FolderOf(const std::string& file)
{
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    return folder.empty() ? "." : folder;
}

// The replaced file's owner and group go to the new one where the running
// user may give them (root may; others keep at most the group).
void KeepOwner(int fd, const struct stat& old)
{
    if (old.st_uid == ::geteuid() && old.st_gid == ::getegid())
        return;
    const int chownErrno = detail::CurrentFileFaults().ChownErrno;
    if (chownErrno == 0 && ::fchown(fd, old.st_uid, old.st_gid) == 0)
        return;
    (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

} // namespace

OutputFile::~OutputFile()
{
    Discard();
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : handle_(std::move(other.handle_)), folder_(std::move(other.folder_)), dest_(std::move(other.dest_)),
      temp_(std::exchange(other.temp_, {})),
      pendingSlot_(std::exchange(other.pendingSlot_, -1)), direct_(std::exchange(other.direct_, false))
{
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept
{
    if (this != &other) {
        Discard();
        handle_ = std::move(other.handle_);
        folder_ = std::move(other.folder_);
        dest_ = std::move(other.dest_);
        temp_ = std::exchange(other.temp_, {});
        pendingSlot_ = std::exchange(other.pendingSlot_, -1);
        direct_ = std::exchange(other.direct_, false);
    }
    return *this;
}

OutputFile OutputFile::Create(const std::string& Dest, FileError* Error, DestKind Kind, unsigned NewMode)
{
    const FileFaults& faults = detail::CurrentFileFaults();
    if (faults.CreateErrno) {
        SetError(Error, faults.CreateErrno);
        return {};
    }
    if (Dest.empty()) {
        SetError(Error, ENOENT);
        return {};
    }

    if (!detail::LinkMayBeFollowed(Dest, Error))
        return {};

    OutputFile out;
    if (const std::optional<DescriptorName> descriptor = DescriptorBehind(Dest)) {
        if (Kind == DestKind::RegularOnly) {
            SetError(Error, ENODEV);
            return {};
        }
        out.handle_ = OpenDescriptor(*descriptor, Error);
        if (!out.handle_.IsOpen())
            return {};
        out.dest_ = Dest;
        out.direct_ = true;
        return out;
    }

    struct stat st {};
    const bool exists = ::stat(Dest.c_str(), &st) == 0;
    if (!exists) {
        const int err = errno;
        struct stat link {};
        if (::lstat(Dest.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            // A link to nowhere, or a loop: writing would replace the link.
            SetError(Error, err, err == ENOENT ? FileReason::DanglingLink : FileReason::None);
            return {};
        }
        if (err != ENOENT) {
            SetError(Error, err);
            return {};
        }
    }
    if (exists && S_ISDIR(st.st_mode)) {
        SetError(Error, EISDIR);
        return {};
    }
    if (exists && !S_ISREG(st.st_mode)) {
        if (Kind == DestKind::RegularOnly) {
            SetError(Error, ENODEV);
            return {};
        }
        // A device or FIFO: written directly, never replaced.
        out.handle_ = FileHandle(::open(Dest.c_str(), O_WRONLY | O_CLOEXEC));
        if (!out.handle_.IsOpen()) {
            SetError(Error, errno);
            return {};
        }
        out.dest_ = Dest;
        out.direct_ = true;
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
    out.dest_ = Dest;
    if (exists) {
        char real[PATH_MAX];
        if (!::realpath(Dest.c_str(), real)) {
            SetError(Error, errno);
            return {};
        }
        out.dest_ = real;
    }
    if (!out.OpenNew(exists ? &st : nullptr, NewMode, Error))
        return {};
    return out;
}

OutputFile OutputFile::CreateIn(int Folder, const std::string& Leaf, FileError* Error, unsigned NewMode)
{
    const FileFaults& faults = detail::CurrentFileFaults();
    if (faults.CreateErrno) {
        SetError(Error, faults.CreateErrno);
        return {};
    }
    if (Leaf.empty() || Leaf.find('/') != std::string::npos) {
        SetError(Error, EINVAL);
        return {};
    }
    // The folder is reached through its descriptor: its path may be longer
    // than any the system takes, and no link on the way is ever followed.
    if (::access("/proc/self/fd", X_OK) != 0) {
        SetError(Error, ENOENT, FileReason::NoProc);
        return {};
    }
    struct stat st {};
    const bool exists = ::fstatat(Folder, Leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) {
        SetError(Error, errno);
        return {};
    }
    if (exists && S_ISLNK(st.st_mode)) {
        SetError(Error, ELOOP, FileReason::LinkRefused);
        return {};
    }
    if (exists && S_ISDIR(st.st_mode)) {
        SetError(Error, EISDIR);
        return {};
    }
    if (exists && !S_ISREG(st.st_mode)) {
        SetError(Error, ENODEV);
        return {};
    }
    if (exists && ::faccessat(Folder, Leaf.c_str(), W_OK, AT_EACCESS) != 0) {
        SetError(Error, errno);
        return {};
    }
    OutputFile out;
    out.folder_ = FileHandle(::fcntl(Folder, F_DUPFD_CLOEXEC, 3));
    if (!out.folder_.IsOpen()) {
        SetError(Error, errno);
        return {};
    }
    // Every step from here goes through the folder's descriptor. The name is
    // only ever replaced (rename), never opened, so a link planted there
    // later is replaced as a link, not written through.
    out.dest_ = "/proc/self/fd/" + std::to_string(out.folder_.Fd()) + "/" + Leaf;
    if (!out.OpenNew(exists ? &st : nullptr, NewMode, Error))
        return {};
    return out;
}

bool OutputFile::OpenNew(const struct stat* Old, unsigned NewMode, FileError* Error)
{
    const FileFaults& faults = detail::CurrentFileFaults();
    OutputFile& out = *this;
    const std::filesystem::path folder = FolderOf(out.dest_);

    if (!faults.NoUnnamedFiles && ::access("/proc/self/fd", X_OK) == 0) {
        out.handle_ = FileHandle(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (!out.handle_.IsOpen() && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            SetError(Error, errno);
            return false;
        }
    }
    if (!out.handle_.IsOpen()) {
        // No unnamed files here: a short hidden name, whatever the length of
        // the destination's own, there only while the file is written. A run
        // killed outright leaves it behind: such leftovers of ours that are a
        // day old go first.
        detail::RemoveStaleTemporaryFiles(folder.string());
        std::string pattern = (folder / (std::string(HiddenPrefix) + "XXXXXX")).string();
        out.handle_ = FileHandle(::mkostemp(pattern.data(), O_CLOEXEC));
        if (!out.handle_.IsOpen()) {
            SetError(Error, errno);
            return false;
        }
        out.temp_ = pattern;
        out.pendingSlot_ = detail::RememberPendingTemp(pattern);
    }

    if (Old)
        KeepOwner(out.handle_.Fd(), *Old);
    // Only the permission bits: a copy never becomes set-user-id. A new file
    // takes NewMode under the umask, as cp gives a copy its original's.
    ::fchmod(out.handle_.Fd(), Old ? (Old->st_mode & 0777) : (NewMode & 0777 & ~CurrentUmask()));
    return true;
}

bool OutputFile::LinkIntoPlace(FileError* Error)
{
    const std::string self = "/proc/self/fd/" + std::to_string(handle_.Fd());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, dest_.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != EEXIST) {
        SetError(Error, errno);
        return false;
    }
    // The name is taken: link under a hidden name, then rename over it, which
    // replaces the old file in one step.
    const std::filesystem::path folder = FolderOf(dest_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string hidden = HiddenName(folder);
        const int slot = detail::RememberPendingTemp(hidden);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            const int err = errno;
            detail::ForgetPendingTemp(slot);
            if (err == EEXIST)
                continue;
            SetError(Error, err);
            return false;
        }
        const bool renamed = ::rename(hidden.c_str(), dest_.c_str()) == 0;
        const int err = errno;
        if (!renamed)
            ::unlink(hidden.c_str());
        detail::ForgetPendingTemp(slot);
        if (!renamed)
            SetError(Error, err);
        return renamed;
    }
    SetError(Error, EEXIST);
    return false;
}

bool OutputFile::Commit(FileError* Error)
{
    if (!handle_.IsOpen()) {
        SetError(Error, EBADF);
        return false;
    }
    if (direct_) {
        if (!handle_.Close()) {
            SetError(Error, errno);
            return false;
        }
        return true;
    }

    // A file that takes an existing one's place is on disk first: a crash
    // right after must not leave an empty file where a good one was.
    struct stat st {};
    const bool replacing = ::lstat(dest_.c_str(), &st) == 0;
    if (replacing) {
        const int syncErrno = detail::CurrentFileFaults().SyncErrno;
        if (syncErrno || ::fdatasync(handle_.Fd()) != 0) {
            SetError(Error, syncErrno ? syncErrno : errno);
            Discard();
            return false;
        }
    }

    if (!temp_.empty()) {
        if (!handle_.Close()) {
            SetError(Error, errno);
            Discard();
            return false;
        }
        if (::rename(temp_.c_str(), dest_.c_str()) != 0) {
            SetError(Error, errno);
            Discard();
            return false;
        }
        detail::ForgetPendingTemp(std::exchange(pendingSlot_, -1));
        temp_.clear();
        return true;
    }

    if (!LinkIntoPlace(Error)) {
        Discard();
        return false;
    }
    if (!handle_.Close()) {
        // A write the system only reports now: a new file is taken back, a
        // replacing one was flushed already.
        SetError(Error, errno);
        if (!replacing)
            ::unlink(dest_.c_str());
        return false;
    }
    return true;
}

bool OutputFile::Stage(FileError* Error)
{
    if (!handle_.IsOpen() || direct_) {
        SetError(Error, EBADF);
        return false;
    }
    const int syncErrno = detail::CurrentFileFaults().SyncErrno;
    if (syncErrno || ::fdatasync(handle_.Fd()) != 0) {
        SetError(Error, syncErrno ? syncErrno : errno);
        return false;
    }
    if (temp_.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(handle_.Fd());
        const std::filesystem::path folder = FolderOf(dest_);
        for (int attempt = 0; temp_.empty(); ++attempt) {
            const std::string hidden = HiddenName(folder);
            const int slot = detail::RememberPendingTemp(hidden);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temp_ = hidden;
                pendingSlot_ = slot;
                break;
            }
            const int err = errno;
            detail::ForgetPendingTemp(slot);
            if (err != EEXIST || attempt == 99) {
                SetError(Error, err);
                return false;
            }
        }
    }
    if (!handle_.Close()) {
        SetError(Error, errno);
        return false;
    }
    return true;
}

bool OutputFile::Place(std::string& Previous, FileError* Error)
{
    Previous.clear();
    struct stat st {};
    if (::lstat(dest_.c_str(), &st) != 0) {
        if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, dest_.c_str(), RENAME_NOREPLACE) != 0
            && (errno != EINVAL || ::rename(temp_.c_str(), dest_.c_str()) != 0)) {
            SetError(Error, errno);
            return false;
        }
        detail::ForgetPendingTemp(std::exchange(pendingSlot_, -1));
        temp_.clear();
        return true;
    }
    // The two files trade names: the old one is kept under the hidden name
    // until the pair is in place.
    if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, dest_.c_str(), RENAME_EXCHANGE) == 0) {
        Previous = std::exchange(temp_, {});
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        SetError(Error, errno);
        return false;
    }
    // A file system that cannot exchange two names: the old file keeps a
    // second name of its own first.
    const std::filesystem::path folder = FolderOf(dest_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string backup = HiddenName(folder);
        if (::link(dest_.c_str(), backup.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            SetError(Error, errno);
            return false;
        }
        if (::rename(temp_.c_str(), dest_.c_str()) != 0) {
            SetError(Error, errno);
            ::unlink(backup.c_str());
            return false;
        }
        detail::ForgetPendingTemp(std::exchange(pendingSlot_, -1));
        temp_.clear();
        Previous = backup;
        return true;
    }
    SetError(Error, EEXIST);
    return false;
}

OutputFile::PairOutcome OutputFile::CommitPair(OutputFile& First, OutputFile& Second)
{
    PairOutcome outcome;
    const auto fail = [&](int which) {
        outcome.Failed = which;
        First.Discard();
        Second.Discard();
        return outcome;
    };
    if (!First.Stage(&outcome.Error))
        return fail(0);
    if (!Second.Stage(&outcome.Error))
        return fail(1);

    std::string firstPrevious;
    std::string secondPrevious;
    if (!First.Place(firstPrevious, &outcome.Error))
        return fail(0);
    const int secondFault = detail::CurrentFileFaults().SecondPlaceErrno;
    if (secondFault)
        SetError(&outcome.Error, secondFault);
    if (secondFault || !Second.Place(secondPrevious, &outcome.Error)) {
        // The first goes back to what it was: its old file returns, or the
        // new one goes.
        if (firstPrevious.empty())
            outcome.FirstRestored = ::unlink(First.dest_.c_str()) == 0;
        else
            outcome.FirstRestored = ::rename(firstPrevious.c_str(), First.dest_.c_str()) == 0;
        if (!outcome.FirstRestored && !firstPrevious.empty())
            ::unlink(firstPrevious.c_str());
        return fail(1);
    }
    // Both are in place: the replaced files go.
    for (const std::string* previous : {&firstPrevious, &secondPrevious})
        if (!previous->empty())
            ::unlink(previous->c_str());
    for (OutputFile* out : {&First, &Second}) {
        detail::ForgetPendingTemp(std::exchange(out->pendingSlot_, -1));
        out->temp_.clear();
        out->folder_.Close();
    }
    return outcome;
}

void OutputFile::Discard()
{
    handle_.Close();
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    detail::ForgetPendingTemp(std::exchange(pendingSlot_, -1));
    folder_.Close();
}

std::optional<int> OwnDescriptorOf(const std::string& Name)
{
    const std::optional<DescriptorName> descriptor = DescriptorBehind(Name);
    if (!descriptor || descriptor->Process != static_cast<long>(::getpid()))
        return std::nullopt;
    return descriptor->Fd;
}

} // namespace zelmora
