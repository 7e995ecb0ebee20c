// An owned C stream that closes itself, for the readers that keep the exact
// meaning of the C library's formatted input.
#pragma once

#include <sys/stat.h>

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

// Opens path for reading with the fopen mode given. A folder is not a file:
// it does not open (fopen alone would open it, and every read would fail).
inline std::FILE* openFileToRead(const std::string& path, const char* mode) {
    std::FILE* f = std::fopen(path.c_str(), mode);
    struct stat st;
    if (f && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

inline CFile openRead(const std::string& path) { return CFile(openFileToRead(path, "r")); }

}  // namespace gridtint
