// SPDX-License-Identifier: GPL-3.0-or-later
// The readers under fuzzing take file names, so each input is handed to them
// as a real file: one per process, rewritten for every input.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace gridtint::fuzz {

inline const std::string& inputPath(const char* target) {
    static const std::string path = [target] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/gridtint-fuzz-" + target + "-" +
               std::to_string(::getpid());
    }();
    return path;
}

// false when the file could not be written (the input is then skipped).
inline bool writeInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return (std::fclose(f) == 0) && ok;
}

}  // namespace gridtint::fuzz
