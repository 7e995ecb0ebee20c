// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/replace_file.h"

namespace gridtint {

// Identifies a file by device and inode when it exists, and by its resolved path text otherwise.
// sameFile picks between the two, using the text as soon as either file is missing, while
// writeProtected tests the target that a replacement would hit.
FileKey fileKey(const std::string& path) {
    namespace fs = std::filesystem;
    FileKey k;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        k.exists = true;
        k.regular = S_ISREG(st.st_mode);
        k.device = st.st_dev;
        k.inode = st.st_ino;
    }
    std::string target = replacementTarget(path);
    std::error_code ec;
    fs::path absolute = fs::absolute(target.empty() ? path : target, ec);
    fs::path normal = fs::weakly_canonical(absolute, ec);
    // Both calls above set ec, so this tests the second one's outcome; on failure the path is
    // tidied as text only, without following links.
    k.path = (ec ? absolute.lexically_normal() : normal).string();
    return k;
}

bool writeProtected(const std::string& path) {
    const std::string target = replacementTarget(path);
    struct stat st;
    if (target.empty() || ::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (::geteuid() == 0) return (st.st_mode & 0222) == 0;
    // AT_EACCESS tests the effective user, as a write does, not the real one.
    return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

bool sameFile(const FileKey& a, const FileKey& b) {
    if (a.exists && b.exists) return a.regular && b.regular && a.device == b.device && a.inode == b.inode;
    return a.path == b.path;
}

}  // namespace gridtint
