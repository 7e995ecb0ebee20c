// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/manual_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "shell/build_info.h"

namespace gridtint {

namespace {

bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string programFolder() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string exe(buf, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash == 0 ? 1 : slash);
}

std::string findManual(const std::string& folder) {
    if (!folder.empty()) {
        // Relative to the program, so that a package unpacked anywhere finds
        // its own manual; shown and handed on without the "bin/..". The
        // folder comes from /proc/self/exe, so it holds no links to undo.
        const std::string installed =
            (std::filesystem::path(folder) / GRIDTINT_MANUAL_FROM_PROGRAM).lexically_normal().string();
        if (isFile(installed)) return installed;
    }
    if (isFile(GRIDTINT_MANUAL_BUILT)) return GRIDTINT_MANUAL_BUILT;
    return {};
}

const std::string& manualPath() {
    static const std::string path = findManual(programFolder());
    return path;
}

}  // namespace gridtint
