/*
 * Turns an errno value into a FileReason with one switch, so the front ends compare reasons rather
 * than system numbers. Zero gives None, and any value not listed gives Other.
 */
#include "FileReason.h"

#include <cerrno>

namespace zelmora {

FileReason ReasonOfErrno(int err)
{
    switch (err) {
    case 0:
        return FileReason::None;
    case ENOENT:
        return FileReason::NotFound;
    case EISDIR:
        return FileReason::Folder;
    case ENOTDIR:
        return FileReason::PathNotFolder;
    // EACCES and EPERM both come out as NoPermission, so the reason alone cannot tell a denied
    // mode from a refused operation.
    case EACCES:
    case EPERM:
        return FileReason::NoPermission;
    case EROFS:
        return FileReason::ReadOnly;
    case ENOSPC:
        return FileReason::NoSpace;
    case EDQUOT:
        return FileReason::QuotaUsedUp;
    case EFBIG:
        return FileReason::TooLarge;
    case EPIPE:
        return FileReason::BrokenPipe;
    case EBUSY:
        return FileReason::InUse;
    case ETXTBSY:
        return FileReason::RunningProgram;
    case ENAMETOOLONG:
        return FileReason::NameTooLong;
    case ELOOP:
        return FileReason::LinkLoop;
    case ENODEV:
        return FileReason::NotRegular;
    case ENXIO:
        return FileReason::NoReader;
    case EBADF:
        return FileReason::Closed;
    case EIO:
        return FileReason::DeviceError;
    case EMFILE:
    case ENFILE:
        return FileReason::TooManyOpen;
    case ENOMEM:
        return FileReason::OutOfMemory;
    case EXDEV:
        return FileReason::OtherFileSystem;
    case EEXIST:
        return FileReason::Exists;
    // EINVAL shares NotSupported with EOPNOTSUPP; only the errno itself tells them apart.
    case EINVAL:
    case EOPNOTSUPP:
        return FileReason::NotSupported;
    case ESTALE:
        return FileReason::Stale;
    case EAGAIN:
        return FileReason::TryAgain;
    default:
        return FileReason::Other;
    }
}

} // namespace zelmora
