// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/save_target.h"

#include <sys/stat.h>

#include "platform/file_identity.h"
#include "state/app_state.h"

namespace gridtint {

// Decides whether a save may go ahead, comparing file keys rather than path text: the loaded data
// file is refused outright, a path where lstat finds nothing passes without a question, and the
// rest depends on a Yes.
bool mayWriteTo(const AppState& s, Ui& ui, const std::string& path) {
    const FileKey key = fileKey(path);
    if (!s.loadedFileName.empty() && sameFile(key, fileKey(s.loadedFileName))) {
        showMessage(ui, path + " is the data file of the map shown.\nIt is not replaced: save under another name.");
        return false;
    }
    struct stat st;
    // lstat: a dangling link is replaced too, and should be asked about.
    if (::lstat(path.c_str(), &st) != 0) return true;
    // Needs loadedFileName empty: with a file loaded, a different dataFileName gets the ordinary
    // questions. This wording also wins over the write-protected one.
    const bool dataFile = s.loadedFileName.empty() && sameFile(key, fileKey(s.dataFileName));
    const std::string question = dataFile               ? path + " is the data file shown.\nDo you want to replace it?"
                                 : writeProtected(path) ? path + " is write-protected.\nDo you want to replace it?"
                                                        : path + " already exists.\nDo you want to replace it?";
    return ui.messageBox(question, Buttons::YesNo) == Answer::Yes;
}

}  // namespace gridtint
