// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <random>
#include <vector>

namespace gridtint {

namespace {

// Linux follows at most 40 links in a path; a longer chain is a loop.
constexpr int kMaxLinkHops = 40;

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The kernel's rule for following a link (fs.protected_symlinks): in a
// folder that is sticky and writable by all, only a link of the follower or
// of the folder's owner is followed. A rename does not follow its target's
// link, so the rule that stops a plain write through a planted link must be
// applied here, whatever the system's setting is.
bool mayFollow(const std::string& link, const struct stat& linkStat) {
    struct stat folder;
    if (::stat(folderOf(link).c_str(), &folder) != 0) return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || linkStat.st_uid == ::geteuid() || linkStat.st_uid == folder.st_uid;
}

std::string readLink(const std::string& path, const struct stat& st) {
    std::string next(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    ssize_t n = ::readlink(path.c_str(), next.data(), next.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= next.size()) return {};
    next.resize(static_cast<std::size_t>(n));
    return next;
}

// Whether every link on path, in its folders as in its last part, may be
// followed: path is walked part by part as the kernel's lookup walks it,
// each link expanded where it stands. A rule the kernel applies with
// fs.protected_symlinks on is applied here whatever the setting, since the
// temporary and the rename may be made in a folder the path reached through
// a link. A part that does not exist ends nothing: the write itself fails
// there.
bool linksMayBeFollowed(const std::string& path) {
    std::vector<std::string> parts;  // the parts still to walk, the next one last
    auto push = [&parts](const std::string& p) {
        std::vector<std::string> these;
        for (std::size_t from = 0; from <= p.size();) {
            std::size_t to = p.find('/', from);
            if (to == std::string::npos) to = p.size();
            if (to > from) these.push_back(p.substr(from, to - from));
            from = to + 1;
        }
        parts.insert(parts.end(), these.rbegin(), these.rend());
    };
    push(path);
    std::string at = !path.empty() && path[0] == '/' ? "" : ".";
    for (int hops = 0; !parts.empty();) {
        const std::string part = parts.back();
        parts.pop_back();
        if (part == ".") continue;
        const std::string next = at + "/" + part;
        struct stat st;
        if (::lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            at = next;
            continue;
        }
        if (!mayFollow(next, st)) return false;
        // A longer chain fails the write as a loop, by linkTarget or the
        // kernel.
        if (++hops > kMaxLinkHops) return true;
        const std::string target = readLink(next, st);
        if (target.empty()) return true;
        if (target[0] == '/') at = "";
        push(target);
    }
    return true;
}

// The path of the file that path names once the symbolic links of its last
// part are followed, as far as they lead (the end may not exist yet). Empty
// when the chain does not end or a link on the path may not be followed.
std::string linkTarget(std::string path) {
    if (!linksMayBeFollowed(path)) return {};
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        const std::string next = readLink(path, st);
        if (next.empty()) return {};
        path = next[0] == '/' ? next : folderOf(path) + "/" + next;
    }
    return {};
}

bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Runs produce into fd through a buffer, so that many small pieces cost few
// system calls.
bool writeProduced(int fd, const ByteSource& produce) {
    constexpr std::size_t kFlushAt = std::size_t(1) << 20;
    std::string buffer;
    buffer.reserve(kFlushAt);
    bool failed = false;
    ByteSink sink = [&](std::string_view piece) {
        if (!failed && buffer.size() + piece.size() > kFlushAt) {
            failed = !writeAll(fd, buffer);
            buffer.clear();
        }
        if (!failed && piece.size() >= kFlushAt)
            failed = !writeAll(fd, piece);
        else if (!failed)
            buffer.append(piece);
        return !failed;
    };
    return produce(sink) && !failed && writeAll(fd, buffer);
}

// A short name, so that it fits beside a target whose own name is as long
// as a name may be; unique by process, call and chance, so that leftovers
// of a killed run never block a write.
std::string temporaryName(const std::string& folder) {
    static std::atomic<unsigned> calls{0};
    thread_local std::minstd_rand chance{std::random_device{}()};
    char name[64];
    std::snprintf(name, sizeof name, "/.gridtint-%ld-%u-%08lx", static_cast<long>(::getpid()), calls++,
                  static_cast<unsigned long>(chance()));
    return folder + name;
}

void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // The rename is done either way; this only hastens it to the disk.
    if (::fsync(fd) != 0) {
    }
    ::close(fd);
}

}  // namespace

FileReplacement::~FileReplacement() { discard(); }

FileReplacement::FileReplacement(FileReplacement&& other) noexcept { *this = std::move(other); }

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
    if (this != &other) {
        discard();
        target_ = std::move(other.target_);
        temporary_ = std::move(other.temporary_);
        direct_ = std::move(other.direct_);
        directFd_ = other.directFd_;
        prepared_ = other.prepared_;
        other.temporary_.clear();
        other.directFd_ = -1;
        other.prepared_ = false;
    }
    return *this;
}

void FileReplacement::discard() {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    if (directFd_ >= 0) ::close(directFd_);
    temporary_.clear();
    direct_ = nullptr;
    directFd_ = -1;
    prepared_ = false;
}

bool FileReplacement::prepare(const std::string& path, const std::string& bytes) {
    if (!prepare(path, [&bytes](const ByteSink& sink) { return sink(bytes); })) return false;
    // A direct write happens at commit, when the caller's bytes may be gone.
    if (isDirect()) direct_ = [kept = bytes](const ByteSink& sink) { return sink(kept); };
    return true;
}

bool FileReplacement::prepare(const std::string& path, ByteSource produce) {
    discard();
    if (path.empty()) return false;
    // Every link on the way is looked at first, also for a device or pipe,
    // which is then opened by its path.
    target_ = linkTarget(path);
    if (target_.empty()) return false;

    struct stat old;
    bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return false;
    if (exists && !S_ISREG(old.st_mode)) {
        // Opened by the path itself: links such as /dev/stdout lead to a
        // pipe or terminal that has no name of its own to follow.
        // O_NONBLOCK: a pipe nobody reads fails with ENXIO instead of
        // blocking the open for ever; the writes then block as usual.
        int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return false;
        if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
            ::close(fd);
            return false;
        }
        directFd_ = fd;
        direct_ = std::move(produce);
        prepared_ = true;
        return true;
    }

    exists = ::stat(target_.c_str(), &old) == 0;
    const std::string folder = folderOf(target_);
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary_ = temporaryName(folder);
        fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        temporary_.clear();
        return false;
    }
    bool ok = true;
    if (exists) {
        // Owner first: changing it may clear the set-id bits the mode sets.
        // Only root may give a file away; a failure keeps the writer as owner.
        if (::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        }
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && writeProduced(fd, produce);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        discard();
        return false;
    }
    prepared_ = true;
    return true;
}

bool FileReplacement::commit() {
    if (!prepared_) return false;
    bool ok;
    if (directFd_ >= 0) {
        ok = writeProduced(directFd_, direct_);
        ok = (::close(directFd_) == 0) && ok;
        directFd_ = -1;
    } else {
        ok = ::rename(temporary_.c_str(), target_.c_str()) == 0;
        if (ok) {
            temporary_.clear();
            syncFolder(folderOf(target_));
        }
    }
    discard();
    return ok;
}

std::string replacementTarget(const std::string& path) { return linkTarget(path); }

bool linkRefused(const std::string& path) {
    return !linksMayBeFollowed(path);
}

bool replaceFileContents(const std::string& path, const std::string& bytes) {
    FileReplacement r;
    return r.prepare(path, bytes) && r.commit();
}

namespace {

template <typename Contents>
bool replaceAll(const std::vector<std::pair<std::string, Contents>>& files, std::string& failedPath) {
    std::vector<FileReplacement> prepared(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!prepared[i].prepare(files[i].first, files[i].second)) {
            failedPath = files[i].first;
            return false;
        }
    }
    // Two passes: the direct writes, which may still fail, before the
    // renames, which leave nothing to take back.
    std::vector<bool> direct(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) direct[i] = prepared[i].isDirect();
    for (bool pass : {true, false}) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (direct[i] != pass) continue;
            if (!prepared[i].commit()) {
                failedPath = files[i].first;
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool replaceFiles(const std::vector<std::pair<std::string, std::string>>& files, std::string& failedPath) {
    return replaceAll(files, failedPath);
}

bool replaceFiles(const std::vector<std::pair<std::string, ByteSource>>& files, std::string& failedPath) {
    return replaceAll(files, failedPath);
}

}  // namespace gridtint
