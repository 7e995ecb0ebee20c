// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/file_chooser.h"

#include <filesystem>

namespace gridtint {

const std::vector<FileFilter>& dataFilter() {
    // The reader knows a compressed file by its first bytes, whatever its
    // name; the suffixes are those the compressors give.
    static const std::vector<FileFilter> f{
        {"Data files", "*.dat *.txt *.xyz *.csv *.tsv *.gz *.bz2 *.xz *.zst"},
        {"dat files", "*.dat"},
        {"Text files", "*.txt"},
        {"XYZ files", "*.xyz"},
        {"Comma-separated files", "*.csv"},
        {"Tab-separated files", "*.tsv"},
        {"Compressed files", "*.gz *.bz2 *.xz *.zst"},
        {"All Files", "*.*"}};
    return f;
}

const std::vector<FileFilter>& configFilter() {
    static const std::vector<FileFilter> f{
        {"gcnf files", "*.gcnf"}, {"Text files", "*.txt"}, {"All Files", "*.*"}};
    return f;
}

const std::vector<FileFilter>& paletteFilter() {
    static const std::vector<FileFilter> f{
        {"pal files", "*.pal"}, {"Text files", "*.txt"}, {"All Files", "*.*"}};
    return f;
}

std::string chooserStart(const std::string& proposal, const std::string& lastFolder,
                         const std::string& currentFolder) {
    namespace fs = std::filesystem;
    const fs::path proposed(proposal);
    std::error_code ec;
    if (proposed.has_parent_path() || lastFolder.empty() || !fs::is_directory(lastFolder, ec)) return proposal;
    if (!proposal.empty() && fs::exists(fs::path(currentFolder) / proposed, ec)) return proposal;
    std::string start = lastFolder;
    if (start.back() != '/') start += '/';
    return start + proposal;
}

bool acceptChosenPath(Ui& ui, const std::string& path) {
    if (path.size() <= kMaxPathLength) return true;
    showMessage(ui, "The path of the file is longer than " + std::to_string(kMaxPathLength) +
                        " characters and cannot be used:\n" + path);
    return false;
}

int chooseFile(Ui& ui, int mode, const std::string& title, const std::vector<FileFilter>& filter,
               std::string& path) {
    // The chooser works on a fixed buffer: a proposal is cut to fit, and a
    // choice that does not fit is no choice at all.
    std::string buffer = path.substr(0, kMaxPathLength);
    if (!ui.chooseFile(mode, title, filter, buffer)) return 0;
    if (!acceptChosenPath(ui, buffer)) return 0;
    path = buffer;
    return 1;
}

const std::vector<std::string>& editorPrograms() {
    static const std::vector<std::string> programs{
        "gnome-text-editor", "gedit", "kate", "kwrite", "mousepad", "pluma", "xed",
        "featherpad", "leafpad", "xdg-open"};
    return programs;
}

void openInEditor(Ui& ui, const std::string& path) {
    // The window paints but takes no input meanwhile; this says why.
    ui.showStatus(kWaitingForEditor);
    // Absolute, so that a file named like an option ("--new-window") is
    // still a file to every editor.
    std::error_code ec;
    std::string argument = std::filesystem::absolute(path, ec).string();
    if (ec || argument.empty()) argument = path;
    for (const auto& program : editorPrograms()) {
        if (ui.runProgram(program, argument)) {
            ui.showStatus("");
            return;
        }
    }
    ui.showStatus("");
    showMessage(ui, "No text editor could be started to show\n" + path);
}

}  // namespace gridtint
