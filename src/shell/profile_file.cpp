// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/profile_file.h"

#include "shell/file_chooser.h"
#include "shell/save_target.h"
#include "state/state_fields.h"

namespace gridtint {

// Writes a profile as CSV text, piece by piece, through a sink that can stop it by returning
// false. profileCsv gathers the pieces into one string, and saveProfile passes that complete text
// to replaceFileContents once the chooser and mayWriteTo have agreed.
bool writeProfileCsv(const Profile& p, const ByteSink& sink) {
    if (!sink("distance,x,y,z\n")) return false;
    std::string line;
    for (const ProfileSample& sample : p.samples) {
        line.clear();
        for (double v : {sample.distance, sample.x, sample.y, sample.z}) {
            // An empty line marks the first field, so the four values get three commas and none
            // leads.
            if (!line.empty()) line += ',';
            appendDouble17(line, v);
        }
        line += '\n';
        if (!sink(line)) return false;
    }
    return true;
}

std::string profileCsv(const Profile& p) {
    std::string out;
    writeProfileCsv(p, [&out](std::string_view piece) {
        out.append(piece);
        return true;
    });
    return out;
}

bool saveProfile(const AppState& s, Ui& ui, const Profile& p, std::string& path) {
    static const std::vector<FileFilter> filter = {{"CSV files", "*.csv"}, {"All Files", "*.*"}};
    std::string chosen = path;
    if (!chooseFile(ui, 1, "Save profile", filter, chosen)) return false;
    // Kept before the check and the write, so a refused or failed save still proposes this name
    // next time.
    path = chosen;
    if (!mayWriteTo(s, ui, chosen)) return false;
    if (!replaceFileContents(chosen, profileCsv(p))) {
        showMessage(ui,
                    "The profile could not be saved to\n" + chosen + "\n\nThe file, if there was one, is unchanged.");
        return false;
    }
    ui.showStatus("Saved " + chosen);
    return true;
}

}  // namespace gridtint
