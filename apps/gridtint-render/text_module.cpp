#include "text_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <vector>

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

}  // namespace

ModuleTextRenderer::ModuleTextRenderer(std::function<void(const std::string&)> report)
    : report_(std::move(report)), substitute_(builtInFont()) {}

void ModuleTextRenderer::load() {
    tried_ = true;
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
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* error = dlerror();
            why = error ? error : path;
            continue;
        }
        entry_ = reinterpret_cast<GridtintQtTextCell>(dlsym(module, GRIDTINT_QT_TEXT_ENTRY));
        if (entry_ != nullptr) return;
        why = path + " has no entry " GRIDTINT_QT_TEXT_ENTRY;
    }
    if (why.empty()) why = candidates.back() + " is missing";
    if (report_)
        report_("gridtint-render: cannot load the Qt text module (" + why +
                "); characters the built-in font lacks are drawn as ?");
}

void ModuleTextRenderer::drawText(RasterSurface& target, int x, int y, const std::string& text) {
    if (!tried_) load();
    if (entry_ == nullptr || !entry_(text.data(), text.size(), &cell_)) substitute_.layout(text, cell_, true);
    paintTextCell(target, x, y, cell_);
}

}  // namespace gridtint
