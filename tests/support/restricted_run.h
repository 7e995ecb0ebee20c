// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a piece of a test in a child process under a restriction that the
// test process itself must not take on: without write access to a folder,
// or with a folder on a full file system. The child's exit status is the
// piece's result.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace gridtint::testing {

// Exit status of a child that could not set up its restriction.
inline constexpr int kRestrictionUnavailable = 77;

inline int runInChild(const std::function<int()>& setUp, const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int r = setUp();
        ::_exit(r != 0 ? r : body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs body with folder read-only to it. Root may write anywhere, so as root
// the child gives that up by becoming the unprivileged user 65534 (folders
// on the way must be open to it). The folder's mode is restored afterwards.
inline int runWithReadOnlyFolder(const std::string& folder, const std::function<int()>& body) {
    ::chmod(folder.c_str(), 0555);
    int r = runInChild(
        [] {
            if (::geteuid() != 0) return 0;
            return ::setgid(65534) == 0 && ::setuid(65534) == 0 ? 0 : kRestrictionUnavailable;
        },
        body);
    ::chmod(folder.c_str(), 0755);
    return r;
}

// Runs body with folder on a tmpfs of 64 KiB (in the child's own mount
// namespace, so nothing outside it sees the mount) that is full once
// prepare (run first, with space) has written what it needs. Mounting needs
// root; without it the result is kRestrictionUnavailable.
inline int runWithFullDisk(const std::string& folder, const std::function<int()>& prepare,
                           const std::function<int()>& body) {
    return runInChild(
        [&] {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
                return kRestrictionUnavailable;
            if (int r = prepare(); r != 0) return r;
            int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) return kRestrictionUnavailable;
            std::vector<char> block(4096, 'f');
            while (::write(fd, block.data(), block.size()) > 0) {
            }
            // The last bytes a page could still take.
            while (::write(fd, block.data(), 1) > 0) {
            }
            ::close(fd);
            return 0;
        },
        body);
}

}  // namespace gridtint::testing
