/*
 * Maps the reason inside a FileError to the English phrase shown after a file's name in messages.
 * Most reasons get fixed text, and Other uses the C library's text for the saved errno.
 */
#include "ReasonWords.h"

#include <cstring>

namespace zelmora::cli {

std::string Words(const FileError& Error)
{
    switch (Error.Reason()) {
    case FileReason::None:
        return "no error";
    case FileReason::NotFound:
        return "no such file or folder";
    case FileReason::Folder:
        return "is a folder";
    case FileReason::PathNotFolder:
        return "a part of the path is not a folder";
    case FileReason::NoPermission:
        return "permission denied";
    case FileReason::ReadOnly:
        return "the file system is read-only";
    case FileReason::NoSpace:
        return "no space left on the device";
    case FileReason::QuotaUsedUp:
        return "the disk quota is used up";
    case FileReason::TooLarge:
        return "larger than the file size limit allows";
    case FileReason::BrokenPipe:
        return "the reader has gone (broken pipe)";
    case FileReason::InUse:
        return "in use by another program";
    case FileReason::RunningProgram:
        return "in use as a running program";
    case FileReason::NameTooLong:
        return "the name is too long";
    case FileReason::LinkLoop:
        return "too many levels of symbolic links (a loop)";
    case FileReason::NotRegular:
        return "not a regular file";
    case FileReason::NoReader:
        return "no device or reader behind it";
    case FileReason::Closed:
        return "it is closed";
    case FileReason::DeviceError:
        return "input/output error on the device";
    case FileReason::TooManyOpen:
        return "too many files open";
    case FileReason::OutOfMemory:
        return "out of memory";
    case FileReason::OtherFileSystem:
        return "on another file system";
    case FileReason::Exists:
        return "already exists";
    case FileReason::NotSupported:
        return "not supported here";
    case FileReason::Stale:
        return "the network file is gone (stale handle)";
    case FileReason::TryAgain:
        return "not available right now";
    // The phrase strerror gives for Errno. It is copied into the returned std::string at once, so
    // a later strerror call cannot change it.
    case FileReason::Other:
        return std::strerror(Error.Errno);
    // From here to the end of the switch, each phrase names a rule the path broke, such as a
    // symbolic link where none is followed. Errno plays no part in these.
    case FileReason::DanglingLink:
        return "not writing through a dangling symbolic link";
    case FileReason::LinkRefused:
        return "refused: it is a symbolic link, and a name this program makes is never written through one";
    case FileReason::PlantedLink:
        return "refused: a symbolic link in a folder anyone may write to (sticky, like /tmp), owned neither by "
               "you nor by the folder's owner";
    case FileReason::LinkOnTheWay:
        return "refused: a folder on its way is a symbolic link, and no name this program makes is reached "
               "through one";
    case FileReason::DescriptorNotWritable:
        return "the descriptor is not open for writing";
    case FileReason::NoProc:
        return "cannot write safely into a folder without /proc mounted";
    case FileReason::ClosedStandardStream:
        return "it names a standard stream that is closed";
    case FileReason::MemoIsLink:
        return "a symbolic link (a memo file is never read through one)";
    case FileReason::MemoIsFolder:
        return "a folder, not a memo file";
    case FileReason::MemoNotRegular:
        return "not a regular file (a FIFO or device is never read as a memo file)";
    }
    // Reached only when Reason() holds a value that no case names. The raw errno then stands in,
    // for example "system error 5".
    return "system error " + std::to_string(Error.Errno);
}

} // namespace zelmora::cli
