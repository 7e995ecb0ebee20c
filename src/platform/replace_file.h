// SPDX-License-Identifier: GPL-3.0-or-later
// Writes whole files so that each is either fully replaced or left as it
// was: the bytes go to a temporary beside the file, are synced, and the
// temporary is renamed over the file. A failed or interrupted write never
// leaves a truncated file or a temporary behind.
//
// The file replaced is the one a path names after following its symbolic
// links, so a link keeps pointing at the new contents; it keeps its mode
// (and its owner where the process may set it). Something that cannot be
// replaced by a rename (a device, a named pipe) is written to directly.
// Links are followed as the kernel follows them with fs.protected_symlinks
// on, whatever the setting: in a folder that is sticky and writable by all
// (/tmp), a link owned by someone other than the writer and the folder's
// owner is not followed, whether it stands for the file or for a folder on
// the way, and the write fails; the file it points at is not touched.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gridtint {

// Takes the next bytes of a file being written; false when they could not
// be written, and the producer should then stop.
using ByteSink = std::function<bool(std::string_view)>;
// Hands a file's contents to sink piece by piece as they are made, so that a
// large file is never held whole in memory; false when it failed (or sink
// did).
using ByteSource = std::function<bool(const ByteSink&)>;

// One file being replaced, in two steps: prepare writes everything that can
// fail, commit makes it visible. Dropped uncommitted, it removes its
// temporary and the file stays as it was.
class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&& other) noexcept;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Writes bytes to a temporary beside the target of path and syncs it;
    // a device or pipe is only opened (a pipe without a reader fails at
    // once instead of waiting). false, with nothing left behind, when the
    // path names a folder, a link chain does not end or has a link that is
    // not followed, the folder cannot be written, or a write, the sync or
    // the close fails (a full disk).
    bool prepare(const std::string& path, const std::string& bytes);
    // The same with the bytes made by produce as they are written. For a
    // device or pipe produce is kept and run by commit, so whatever it
    // reads must outlive the commit.
    bool prepare(const std::string& path, ByteSource produce);

    // Renames the temporary over the target (or writes the bytes to the
    // device or pipe). false when that fails; a renamed file is then whole
    // and the old one untouched. Only after a successful prepare.
    bool commit();

    // true when prepared for a direct write (a device or pipe).
    bool isDirect() const { return directFd_ >= 0; }

private:
    void discard();

    std::string target_;
    std::string temporary_;  // empty for a direct write
    ByteSource direct_;      // kept only for a direct write
    int directFd_ = -1;
    bool prepared_ = false;
};

// The file a replacement of path writes to: path with the symbolic links
// of its last part followed as far as they lead (the end may not exist).
// Empty when the chain does not end or a link on it is not followed.
std::string replacementTarget(const std::string& path);
// true when a replacement of path fails because a link on its chain is
// another user's in a shared sticky folder.
bool linkRefused(const std::string& path);

// prepare and commit of one file: true when path now holds exactly bytes.
bool replaceFileContents(const std::string& path, const std::string& bytes);

// All of files (path, bytes) are replaced, or none is: every one is
// prepared before the first is committed, devices and pipes (which cannot
// be taken back) are written before any rename. false with failedPath set
// to the path that could not be written.
bool replaceFiles(const std::vector<std::pair<std::string, std::string>>& files, std::string& failedPath);
// The same with each file's bytes made as they are written.
bool replaceFiles(const std::vector<std::pair<std::string, ByteSource>>& files, std::string& failedPath);

}  // namespace gridtint
