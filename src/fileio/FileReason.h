#pragma once

// Why a file service failed, as a value: the one place errno is read for its
// meaning. The front ends put a reason into words (the command line in
// English, the window through its string table); nothing below them does.

namespace zelmora {

enum class FileReason {
    None,
    // What the system said.
    NotFound,           // no such file or folder
    Folder,             // the name is a folder
    PathNotFolder,      // a part of the path is not a folder
    NoPermission,
    ReadOnly,           // the file system is read-only
    NoSpace,
    QuotaUsedUp,
    TooLarge,           // past the file size limit
    BrokenPipe,         // the reader has gone
    InUse,              // locked or busy in another program
    RunningProgram,     // in use as a running program
    NameTooLong,
    LinkLoop,           // too many levels of symbolic links
    NotRegular,         // a device, FIFO or socket where a file was wanted
    NoReader,           // no device or reader behind the name
    Closed,             // a closed descriptor
    DeviceError,        // input/output error
    TooManyOpen,
    OutOfMemory,
    OtherFileSystem,
    Exists,
    NotSupported,
    Stale,              // a network file that is gone
    TryAgain,
    Other,              // any other errno: the system's own words
    // What this program refuses though the system would allow it.
    DanglingLink,           // never written through a symbolic link to nothing
    LinkRefused,            // a name the program makes is never written through a link
    PlantedLink,            // a link in a sticky folder owned by neither you nor the folder's owner
    LinkOnTheWay,           // a folder on the way to a name the program makes is a link
    DescriptorNotWritable,  // the descriptor is not open for writing
    NoProc,                 // cannot write safely into a folder without /proc
    ClosedStandardStream,   // the name is a standard stream that is closed
    MemoIsLink,             // a memo file is never read through a symbolic link
    MemoIsFolder,           // a folder where the memo file would be
    MemoNotRegular,         // a FIFO or device is never read as a memo file
};

// The reason errno err stands for (None for 0, Other for the rest).
FileReason ReasonOfErrno(int err);

} // namespace zelmora
