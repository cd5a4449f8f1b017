#pragma once

// Checks made before an output is written: whether a user's destination may
// be followed through its symbolic links, and the removal of hidden
// temporary files that a killed run left behind.

#include "uFileRourtin.h"

#include <string>

namespace zelmora::detail {

// The pattern of the hidden names outputs are written under until they are
// complete: this prefix and six letters or digits.
inline constexpr const char* HiddenPrefix = ".zelmora-";
inline constexpr std::size_t HiddenSuffixLength = 6;

// False (with the reason in Error) when a symbolic link on the way from
// Dest to the file it names sits in a sticky folder that anyone may write
// (such as /tmp) and is owned neither by the running user nor by the
// folder's owner: anyone could have planted it there, and the kernel's
// protected_symlinks rule refuses to follow such a link too.
bool LinkMayBeFollowed(const std::string& Dest, FileError* Error);

// Removes, once per folder and run, the hidden temporary files in Folder
// that are the running user's own and older than a day: left by a run that
// was killed (SIGKILL) where files cannot be created without a name. Nothing
// else is touched.
void RemoveStaleTemporaryFiles(const std::string& Folder);

// Test seam: every folder is cleaned again (a new test's folder may have the
// inode of an earlier one).
void ForgetCleanedFolders();

} // namespace zelmora::detail
