// SPDX-License-Identifier: GPL-3.0-or-later
// Tells whether two paths name one file, for the checks that keep an output
// from replacing a file that is read or shown.
//
// It does not look at contents, and it is a check made before a write, not
// a lock: a file renamed in between is not caught.
#pragma once

#include <sys/types.h>

#include <string>

namespace gridtint {

// What tells two files apart.
struct FileKey {
    bool exists = false;
    bool regular = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;  // absolute, normalised, links followed as a replacement follows them
};

FileKey fileKey(const std::string& path);

// Two existing regular files are one when they are one inode (a hard link,
// a symbolic link or another spelling of the path); a device or a pipe
// (/dev/null, /dev/stdout) is never one with anything, since writing to it
// replaces nothing. A path that does not exist is one with another when
// both come to the same absolute path.
bool sameFile(const FileKey& a, const FileKey& b);
inline bool sameFile(const std::string& a, const std::string& b) { return sameFile(fileKey(a), fileKey(b)); }

// true for a regular file at the end of path's links that the process may
// not write to by its mode, which a replacement (a rename) would replace
// all the same. Root may write to anything, so for root a file that nobody
// may write to counts: one its owner marked read-only (mode 444).
bool writeProtected(const std::string& path);

}  // namespace gridtint
