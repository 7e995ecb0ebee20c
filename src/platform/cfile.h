// SPDX-License-Identifier: GPL-3.0-or-later
// An owned C stream that closes itself, for the readers that keep the exact
// meaning of the C library's formatted input.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

namespace gridtint {

struct CFileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using CFile = std::unique_ptr<std::FILE, CFileCloser>;

// Opens path for reading with the fopen mode given ("r" or "rb"). Only
// something that can be read from its start opens: a folder (which fopen
// would open, every read then failing) and a named pipe (on which fopen
// would wait for a writer, for ever) do not.
inline std::FILE* openFileToRead(const std::string& path, const char* mode) {
    // Without O_NONBLOCK opening a pipe blocks before it can be told apart.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) ::close(fd);
    return f;
}

inline CFile openRead(const std::string& path) { return CFile(openFileToRead(path, "r")); }

}  // namespace gridtint
