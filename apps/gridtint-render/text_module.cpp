// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "qt/text_plugin.h"

namespace gridtint {

namespace {

// The folder of the running program, from the kernel rather than argv[0],
// which a caller may set to anything.
std::string programFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    const std::string path(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The module's drawer, or nullptr with why set. A module stays loaded once
// opened: its version is asked before anything else of it is used.
const TextDrawer* connect(const std::string& path, std::string& why) {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* error = dlerror();
        why = error ? error : path;
        return nullptr;
    }
    const auto version = reinterpret_cast<GridtintTextAbiVersion>(dlsym(module, GRIDTINT_TEXT_ABI_VERSION_ENTRY));
    if (version == nullptr) {
        why = path + " has no entry " GRIDTINT_TEXT_ABI_VERSION_ENTRY;
        return nullptr;
    }
    if (const int v = version(); v != GRIDTINT_TEXT_ABI_VERSION) {
        why = path + " is of text interface version " + std::to_string(v) + ", this program needs version " +
              std::to_string(GRIDTINT_TEXT_ABI_VERSION);
        return nullptr;
    }
    static TextDrawer drawer;
    drawer.size = reinterpret_cast<GridtintTextSize>(dlsym(module, GRIDTINT_TEXT_SIZE_ENTRY));
    drawer.draw = reinterpret_cast<GridtintTextDraw>(dlsym(module, GRIDTINT_TEXT_DRAW_ENTRY));
    if (drawer.size == nullptr || drawer.draw == nullptr) {
        why = path + " has no entry " GRIDTINT_TEXT_SIZE_ENTRY " or " GRIDTINT_TEXT_DRAW_ENTRY;
        return nullptr;
    }
    return &drawer;
}

}  // namespace

const TextDrawer* loadTextModule(const std::function<void(const std::string&)>& report) {
    const std::string folder = programFolder();
    // Beside the program in the build tree, under the library folder when
    // installed. Only these two: the module is never searched for on the
    // library path, where another file of its name could be picked up.
    const std::vector<std::string> candidates = {
        folder + "/" GRIDTINT_QT_TEXT_MODULE,
        folder + "/" GRIDTINT_MODULE_FOLDER "/" GRIDTINT_QT_TEXT_MODULE,
    };
    std::string why;
    for (const std::string& path : candidates) {
        if (access(path.c_str(), F_OK) != 0) continue;
        if (const TextDrawer* drawer = connect(path, why)) return drawer;
    }
    if (why.empty()) why = candidates.back() + " is missing";
    if (report)
        report("gridtint-render: cannot load the Qt text module (" + why +
               "); characters the built-in font lacks are drawn as ?");
    return nullptr;
}

}  // namespace gridtint
