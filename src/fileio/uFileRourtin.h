#pragma once

// File services shared by the window, the command-line converter and the
// document layer: handles, reasons, identity and all-or-nothing outputs.

#include "FileReason.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct stat;

namespace zelmora {

// The piece in which files are read, converted and written.
inline constexpr std::size_t ChunkSize = 20480;

// An open file descriptor, closed when the handle goes away.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() { Close(); }
    FileHandle(FileHandle&& other) noexcept : fd_(other.Release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    int Release();
    // Closes the file; false (with errno set) when the close reported an error.
    bool Close();

private:
    int fd_ = -1;
};

// The last failure of a file service: errno, and a refusal of our own (Own)
// for what the system would have allowed.
struct FileError {
    int Errno = 0;
    FileReason Own = FileReason::None;
    explicit operator bool() const { return Errno != 0; }
    // Why, as a value for a front end to put into words.
    FileReason Reason() const { return Own != FileReason::None ? Own : ReasonOfErrno(Errno); }
};

// True when Name is a regular file (symbolic links followed); a folder,
// device or FIFO does not count.
bool FileExists(const std::string& Name);

// True when both names are one file on disk (same device and inode), also
// through hard and symbolic links. False when either does not exist.
bool IsSameFile(const std::string& A, const std::string& B);

// The device and inode of a file (symbolic links followed), for comparing one
// name against many: equal identities are one file.
struct FileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    bool Regular = false;   // a regular file, not a device, FIFO or folder
    bool operator==(const FileIdentity&) const = default;
};
// Nothing when the file does not exist.
std::optional<FileIdentity> IdentifyFile(const std::string& Name);
std::optional<FileIdentity> IdentifyFile(int Fd);
// Leaf in the folder open as Folder, a symbolic link there taken as itself.
std::optional<FileIdentity> IdentifyAt(int Folder, const std::string& Leaf);

// What shows that a file changed since it was read: another file under its
// name, another size or another modification time.
struct FileStamp {
    FileIdentity Identity;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;   // modification time, nanoseconds since 1970
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> StampFile(int Fd);
// Nothing when the file does not exist.
std::optional<FileStamp> StampFile(const std::string& Name);
// True when Name is gone, or is no longer the file Stamp was taken of as it
// was then.
bool FileChangedSince(const std::string& Name, const FileStamp& Stamp);

enum class OpenKind {
    RegularOnly,   // documents: a FIFO or device is refused, never waited on
    AnyReadable,   // command-line inputs: FIFOs and character devices are read to their end
};

enum class ReadSharing {
    DenyAll,     // an exclusive advisory lock: nobody else may read or write it
    DenyWrite,   // a shared lock: other readers are welcome, writers kept out
};

// Opens Name for reading under an advisory lock that fails at once (EBUSY)
// when another holder's lock conflicts with it.
FileHandle OpenForReading(const std::string& Name, FileError* Error = nullptr,
                          OpenKind Kind = OpenKind::RegularOnly, ReadSharing Sharing = ReadSharing::DenyAll);

// The same for Name in the folder open as Folder (or AT_FDCWD); a symbolic
// link as Name is refused (ELOOP) unless FollowLink.
FileHandle OpenForReadingAt(int Folder, const std::string& Name, bool FollowLink, FileError* Error = nullptr,
                            OpenKind Kind = OpenKind::RegularOnly, ReadSharing Sharing = ReadSharing::DenyAll);

// The folder Path, opened to reach the files in it by descriptor (O_PATH).
// Closed (with Error) when it cannot be opened or is no folder.
FileHandle OpenFolder(const std::string& Path, FileError* Error = nullptr);

// The permission bits of an open file (0666 when they cannot be read), for
// a file made from it.
unsigned PermissionBits(const FileHandle& File);

// The folder that holds Path, opened to reach files beside it by descriptor
// (O_PATH), and Path's last name in Leaf. Closed (with Error) when the
// folder cannot be opened.
FileHandle OpenFolderOf(const std::string& Path, std::string& Leaf, FileError* Error = nullptr);

// Creates Name for writing, replacing any file of that name, with sharing denied.
FileHandle CreateFile(const std::string& Name, FileError* Error = nullptr);

// Reads up to Count bytes; the number read (0 at the end), or -1 on failure.
std::int64_t ReadFile(const FileHandle& File, std::uint8_t* Buffer, std::size_t Count, FileError* Error = nullptr);

// Reads until Count bytes or the end of the input; -1 on failure.
std::int64_t ReadFull(const FileHandle& File, std::uint8_t* Buffer, std::size_t Count, FileError* Error = nullptr);

// Writes all Count bytes; false on failure (disk full, ...).
bool WriteFile(const FileHandle& File, const std::uint8_t* Buffer, std::size_t Count, FileError* Error = nullptr);

// The size of an open file as the design's signed 32-bit number: the low 32
// bits of the size. Use FileSize64 for loops.
std::int32_t FileSizeByHandle(const FileHandle& File);
std::int64_t FileSize64(const FileHandle& File);

enum class DestKind {
    AnyWritable,   // a device or FIFO that exists is written directly (streams: -o /dev/null)
    RegularOnly,   // a copy that must be a file: an existing device or FIFO is refused (ENODEV)
};

// A destination written to a file of its own and put in place by Commit, so
// that a failure never leaves half a file or harms an existing one.
//
// The new file has no name until Commit (O_TMPFILE), so nothing is left when
// the program dies, even by SIGKILL; where the filesystem cannot do that it
// gets a short hidden name in the destination's folder, removed on Discard
// and, once RemoveTemporaryFilesOnSignals was called, on SIGINT, SIGTERM and
// SIGHUP; one left by SIGKILL is removed by a later output into that folder
// once it is a day old. Commit flushes the file to disk first when it
// replaces one.
//
// An existing file keeps its permission bits (never the set-user-id,
// set-group-id or sticky bits) and, where the running user may, its owner and
// group; a new one gets NewMode under the umask. A symbolic link is followed,
// so the file it names is replaced and the link stays; a dangling link or a
// loop is refused, and so is a link in a sticky folder anyone may write to
// that neither the running user nor the folder's owner owns. An existing
// file that may not be written is refused, not replaced. A descriptor's name
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is written through that
// descriptor, appending when it appends, and never replaced.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    static OutputFile Create(const std::string& Dest, FileError* Error = nullptr,
                             DestKind Kind = DestKind::AnyWritable, unsigned NewMode = 0666);
    // A name the program makes itself (a copy's): Leaf in the folder open as
    // Folder (an O_PATH descriptor will do), reached only through that
    // descriptor. Leaf is never written through a symbolic link: a link there
    // is refused (ELOOP) and nothing is written. A device or FIFO there is
    // refused too (ENODEV). Needs /proc.
    static OutputFile CreateIn(int Folder, const std::string& Leaf, FileError* Error = nullptr,
                               unsigned NewMode = 0666);

    bool IsOpen() const { return handle_.IsOpen(); }
    const FileHandle& Handle() const { return handle_; }
    // True when the bytes go straight to their destination (a device, FIFO
    // or descriptor): there is nothing to commit or discard.
    bool IsDirect() const { return direct_; }
    bool Commit(FileError* Error = nullptr);
    void Discard();

    // Puts two complete outputs in their places as one unit (a table and its
    // memo file): both are flushed and given hidden names in their folders
    // first, then the two renames run back to back, with nothing between
    // them. When the second cannot take its place, the first is put back as
    // it was: the file it replaced returns, or the new one is removed.
    struct PairOutcome {
        int Failed = -1;               // 0 or 1: the output that could not be put in place
        bool FirstRestored = true;     // false: the first stayed in place after the second failed
        FileError Error;
        bool Ok() const { return Failed < 0; }
    };
    static PairOutcome CommitPair(OutputFile& First, OutputFile& Second);

private:
    // Flushed, closed and under a hidden name of its own, ready to be renamed.
    bool Stage(FileError* Error);
    // Renames the staged file into place; Previous becomes the hidden name
    // that now holds the file it replaced (empty when there was none).
    bool Place(std::string& Previous, FileError* Error);

    // Opens the new file in dest_'s folder; Old is the file it replaces.
    bool OpenNew(const struct stat* Old, unsigned NewMode, FileError* Error);
    bool LinkIntoPlace(FileError* Error);

    FileHandle handle_;
    FileHandle folder_;   // dest_'s folder, when dest_ reaches it through /proc/self/fd
    std::string dest_;   // the file to replace or create (symbolic links resolved)
    std::string temp_;   // the hidden name, when the file has one
    int pendingSlot_ = -1;
    bool direct_ = false;
};

// The number of this process's descriptor that Name stands for (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N, or a link to one of them), if it is one.
std::optional<int> OwnDescriptorOf(const std::string& Name);

// Removes the hidden names of uncommitted outputs when the program is stopped
// by SIGINT, SIGTERM or SIGHUP, then dies of that signal as it would have. A
// signal that is ignored stays ignored.
void RemoveTemporaryFilesOnSignals();

// Test seam: while set, creating a file fails with CreateErrno, a write
// fails with WriteErrno once WriteAfterBytes bytes went through, and a read
// fails with ReadErrno once ReadAfterBytes bytes were read; flushing a
// replacing output fails with SyncErrno; giving a replaced file's owner to
// the new one fails with ChownErrno (as for a user who is not root); and
// NoUnnamedFiles makes outputs take a hidden name, as on filesystems without
// O_TMPFILE. Zero turns a fault off.
struct FileFaults {
    int CreateErrno = 0;
    int WriteErrno = 0;
    std::uint64_t WriteAfterBytes = 0;
    int ReadErrno = 0;
    std::uint64_t ReadAfterBytes = 0;
    int SyncErrno = 0;
    int ChownErrno = 0;
    bool NoUnnamedFiles = false;
    int SecondPlaceErrno = 0;   // putting the second output of a pair in place fails
};
void SetFileFaultsForTesting(const FileFaults& Faults);

} // namespace zelmora
