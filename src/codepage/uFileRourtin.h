#pragma once

// File services shared by the window and the command-line converter, and the
// chunked conversion of a whole file.

#include "uCodePage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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

// The reason of the last failure of a file service, as errno.
struct FileError {
    int Errno = 0;
    explicit operator bool() const { return Errno != 0; }
    std::string Message() const;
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

enum class OpenKind {
    RegularOnly,   // documents: a FIFO or device is refused, never waited on
    AnyReadable,   // command-line inputs: FIFOs and character devices are read to their end
};

// Opens Name for reading with sharing denied: an exclusive advisory lock that
// fails at once when another holder has it.
FileHandle OpenForReading(const std::string& Name, FileError* Error = nullptr,
                          OpenKind Kind = OpenKind::RegularOnly);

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

// A destination written to a temporary file in its folder and renamed into
// place by Commit. An existing destination that is not a regular file
// (/dev/null, a FIFO) is written directly and never replaced; a symbolic link
// is followed, so the file it names is replaced and the link stays. Without a
// successful Commit the temporary file is removed and the destination is
// left as it was.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    static OutputFile Create(const std::string& Dest, FileError* Error = nullptr);

    bool IsOpen() const { return handle_.IsOpen(); }
    const FileHandle& Handle() const { return handle_; }
    bool Commit(FileError* Error = nullptr);
    void Discard();

private:
    FileHandle handle_;
    std::string dest_;
    std::string temp_;   // empty when the destination is written directly
};

struct ConvertResult {
    enum class Failure { None, Read, Write };
    Failure Failed = Failure::None;
    FileError Error;
    std::uint64_t Bytes = 0;
    bool Ok() const { return Failed == Failure::None; }
};

// Copies Source to Dest chunk by chunk, converting each chunk in place through
// Table when Convert is set, Chunk bytes at a time (0 means ChunkSize). Memory
// stays one buffer whatever the file's size.
// Progress, when given, is called after each chunk with the bytes done so far.
ConvertResult ConvertFile(const FileHandle& Source, const FileHandle& Dest, const CodePageTable& Table,
                          bool Convert, std::size_t Chunk = ChunkSize,
                          const std::function<void(std::uint64_t)>& Progress = {});

// Test seam: while set, creating a file fails with CreateErrno, a write
// fails with WriteErrno once WriteAfterBytes bytes went through, and a read
// fails with ReadErrno once ReadAfterBytes bytes were read. Zero turns a
// fault off.
struct FileFaults {
    int CreateErrno = 0;
    int WriteErrno = 0;
    std::uint64_t WriteAfterBytes = 0;
    int ReadErrno = 0;
    std::uint64_t ReadAfterBytes = 0;
};
void SetFileFaultsForTesting(const FileFaults& Faults);

} // namespace zelmora
