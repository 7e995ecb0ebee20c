// An owned C stream that closes itself, for the readers that keep the exact
// meaning of the C library's formatted input.
#pragma once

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

inline CFile openRead(const std::string& path) { return CFile(std::fopen(path.c_str(), "r")); }

}  // namespace gridtint
