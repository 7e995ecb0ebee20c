#include "platform/replace_file.h"

#include <cstdio>

#include "platform/cfile.h"

namespace gridtint {

bool replaceFileContents(const std::string& path, const std::string& bytes) {
    // A unique temporary beside the target keeps the rename on one file
    // system, where it replaces the old file in one step.
    std::string tmp;
    CFile f;
    for (int attempt = 0; attempt < 100 && !f; ++attempt) {
        tmp = path + ".tmp" + std::to_string(attempt);
        f.reset(std::fopen(tmp.c_str(), "wx"));
    }
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    ok = (std::fflush(f.get()) == 0) && ok;
    ok = (std::fclose(f.release()) == 0) && ok;
    if (ok && std::rename(tmp.c_str(), path.c_str()) == 0) return true;
    std::remove(tmp.c_str());
    return false;
}

}  // namespace gridtint
