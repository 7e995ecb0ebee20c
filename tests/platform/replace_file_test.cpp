// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/restricted_run.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Checks that writing a file either puts the whole new text in place or leaves the old file as it
// was, with no temporary behind. Most tests build a small folder, call the writer, then compare
// the contents, the mode and the list of names, which is how a stray temporary is noticed. Links
// are followed to their target, subject to the ownership rule for shared sticky folders, while
// pipes and devices are written directly. The last tests cover several files replaced together,
// from ready strings or from producers that feed a sink. Cases that need root are skipped without
// it.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// A character device node of the memory driver (minor 3: null, 7: full) in
// the test's own folder, so that no test ever writes to the system's
// devices. Empty when it cannot be made (mknod needs root).
std::string deviceNode(const TempDir& d, const std::string& name, unsigned minor) {
    std::string path = d.file(name);
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0 ? path : std::string();
}

// Uses lstat so that a symbolic link is reported as itself and not as its target. An existing file
// has type bits in its mode, so 0 can stand for failure.
mode_t modeOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(ReplaceFile, ReplacesRegularFilesWholeAndKeepsTheirMode) {
    struct Case {
        const char* name;
        std::string file;  // empty: no old file
        mode_t mode;
    };
    // 255 bytes is the longest name common Linux file systems take, so a temporary named by adding
    // a suffix to it could not be created.
    const Case cases[] = {
        {"new file", "", 0},
        {"private file", "old", 0600},
        {"read-only file", "old", 0444},
        {"executable", "old", 0751},
        {"name of 255 bytes", std::string(255, 'n'), 0640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        std::string path = d.file(c.file.empty() ? "new.txt" : c.file);
        if (!c.file.empty()) {
            d.write(c.file, "old text, longer than the new one\n");
            // The mode is set after the old text is written, since an ordinary user could not open
            // a 0444 file for writing.
            ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        }
        ASSERT_TRUE(replaceFileContents(path, "new\n"));
        EXPECT_EQ(TempDir::read(path), "new\n");
        if (c.mode) {
            EXPECT_EQ(modeOf(path) & 07777, c.mode);
        }
        EXPECT_TRUE(S_ISREG(modeOf(path)));
        EXPECT_EQ(namesIn(d.path().string()).size(), 1u);  // no temporary left
    }
}

TEST(ReplaceFile, WritesThroughSymbolicLinksToTheirTarget) {
    struct Case {
        const char* name;
        std::string link;         // what out.txt points at
        std::string second;       // what that points at, when a chain
        std::string finalTarget;  // the file that must hold the text
    };
    const Case cases[] = {
        {"relative link", "data/real.txt", "", "data/real.txt"},
        {"chain of links", "hop", "data/real.txt", "data/real.txt"},
        {"dangling link", "data/created.txt", "", "data/created.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        fs::create_directory(d.file("data"));
        d.write("data/real.txt", "old\n");
        // A relative target is resolved from the folder that holds the link, so this works
        // whatever the working directory is.
        fs::create_symlink(c.link, d.file("out.txt"));
        if (!c.second.empty()) fs::create_symlink(c.second, d.file(c.link));
        ASSERT_TRUE(replaceFileContents(d.file("out.txt"), "new\n"));
        EXPECT_TRUE(fs::is_symlink(d.file("out.txt")));
        EXPECT_EQ(TempDir::read(d.file(c.finalTarget)), "new\n");
        EXPECT_EQ(TempDir::read(d.file("out.txt")), "new\n");
        // The dangling case creates created.txt beside the untouched real.txt, which makes two
        // names; elsewhere a second name would be a temporary left behind.
        EXPECT_EQ(namesIn(d.file("data")).size(), c.finalTarget == "data/created.txt" ? 2u : 1u);
    }
    // An absolute link too.
    TempDir d;
    std::string real = d.write("real.txt", "old\n");
    fs::create_symlink(real, d.file("abs"));
    ASSERT_TRUE(replaceFileContents(d.file("abs"), "new\n"));
    EXPECT_EQ(TempDir::read(real), "new\n");
}

// A link in a folder that is sticky and writable by all is followed as the
// kernel follows it with fs.protected_symlinks on: only when it is the
// writer's or the folder owner's. Giving a link or a folder to another user
// needs root.
TEST(ReplaceFile, FollowsLinksInSharedStickyFoldersAsTheKernelDoes) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files as another user";
    const uid_t me = ::geteuid();
    // It only has to differ from the writer's id, which is 0 here; no account with this number is
    // needed.
    const uid_t other = 65534;
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool chain;  // map.png is my link to the link of linkOwner
        bool folder;  // the link leads to the private folder, written as link/notes.txt
        bool followed;
    };
    // Mode 01777 is sticky and writable by all. 0777 lacks the sticky bit and 01775 lacks write
    // permission for others, and either lack is enough for another user's link to be followed.
    const Case cases[] = {
        {"another user's link in a shared sticky folder", 01777, me, other, false, false, false},
        {"my link to another user's link there", 01777, me, other, true, false, false},
        {"another user's link to a folder there", 01777, me, other, false, true, false},
        {"my own link there", 01777, me, me, false, false, true},
        {"my own link to a folder there", 01777, me, me, false, true, true},
        {"the folder owner's link", 01777, other, other, false, false, true},
        {"a writable folder without the sticky bit", 0777, me, other, false, false, true},
        {"a sticky folder not writable by all", 01775, me, other, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        const std::string victim = d.file("victim"), shared = d.file("shared");
        fs::create_directory(victim);
        fs::create_directory(shared);
        const std::string notes = d.write("victim/notes.txt", "private\n");
        ASSERT_EQ(::chmod(notes.c_str(), 0600), 0);
        const std::string link = shared + "/map.png";
        // This is the link whose owner varies. In a chain, map.png stays the writer's own and
        // leads to it, so the refusal has to come from the second link.
        const std::string planted = c.chain ? shared + "/planted" : link;
        fs::create_symlink(c.folder ? victim : notes, planted);
        if (c.chain) fs::create_symlink("planted", link);
        // In the folder cases the link is in the middle of the path, where a check of the last
        // name alone would miss it.
        const std::string output = c.folder ? link + "/notes.txt" : link;
        // lchown changes the link itself; chown would follow it and give away notes.txt or the
        // victim folder instead.
        ASSERT_EQ(::lchown(planted.c_str(), c.linkOwner, c.linkOwner), 0);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);

        EXPECT_EQ(replaceFileContents(output, "picture\n"), c.followed);
        // All three functions must agree on a path: when the write is refused, linkRefused is true
        // and replacementTarget is empty.
        EXPECT_EQ(linkRefused(output), !c.followed);
        EXPECT_EQ(replacementTarget(output).empty(), !c.followed);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(TempDir::read(notes), c.followed ? "picture\n" : "private\n");
        EXPECT_EQ(modeOf(notes) & 07777, 0600u);
        EXPECT_EQ(namesIn(victim), std::set<std::string>{"notes.txt"});
        EXPECT_EQ(namesIn(shared).size(), c.chain ? 2u : 1u);
    }
}

TEST(ReplaceFile, RefusesWhatCannotBeAFile) {
    TempDir d;
    fs::create_directory(d.file("folder"));
    // Each link names the other, so following them never reaches a file.
    fs::create_symlink("loop-b", d.file("loop-a"));
    fs::create_symlink("loop-a", d.file("loop-b"));
    ASSERT_EQ(::mkfifo(d.file("fifo").c_str(), 0644), 0);
    // Opening a pipe for writing normally waits until a reader appears. The writer must return
    // false at once instead, or this test would hang.
    const char* cases[] = {"folder", "loop-a", "missing/x.txt", "fifo" /* nobody reads it */};
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(replaceFileContents(d.file(name), "new\n"));
    }
    EXPECT_EQ(namesIn(d.path().string()), (std::set<std::string>{"folder", "loop-a", "loop-b", "fifo"}));
    EXPECT_TRUE(S_ISFIFO(modeOf(d.file("fifo"))));
    EXPECT_FALSE(replaceFileContents("", "x"));
}

TEST(ReplaceFile, WritesDevicesAndPipesDirectly) {
    TempDir d;
    // A pipe with a reader gets the bytes and stays a pipe.
    std::string fifo = d.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::string received;
    // The reader needs its own thread, since opening a pipe for reading waits for a writer.
    std::thread reader([&] { received = TempDir::read(fifo); });
    bool written = false;
    // The write fails until the reader has opened its end, so it is tried up to 500 times, 10 ms
    // apart, for about five seconds in all.
    for (int tries = 0; tries < 500 && !written; ++tries) {
        written = replaceFileContents(fifo, "through the pipe\n");
        if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reader.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(received, "through the pipe\n");
    EXPECT_TRUE(S_ISFIFO(modeOf(fifo)));

    // A link to a pipe that has no name of its own, as /dev/stdout is.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The text of this link has the form pipe:[number], which is no path. Reading the link and
    // opening what it says would fail, so the pipe has to be opened through the /proc name.
    std::string viaFd = "/proc/self/fd/" + std::to_string(fds[1]);
    EXPECT_TRUE(replaceFileContents(viaFd, "to the pipe"));
    ::close(fds[1]);
    char got[32] = {};
    EXPECT_EQ(::read(fds[0], got, sizeof got), 11);
    EXPECT_EQ(std::string(got), "to the pipe");
    ::close(fds[0]);

    // A device node stays a device node, and a full device reports the
    // failure.
    std::string null = deviceNode(d, "null", 3), full = deviceNode(d, "full", 7);
    if (null.empty() || full.empty()) GTEST_SKIP() << "device node cases not run: mknod needs root";
    EXPECT_TRUE(replaceFileContents(null, "gone\n"));
    EXPECT_FALSE(replaceFileContents(full, "x"));
    EXPECT_TRUE(S_ISCHR(modeOf(null)));
    EXPECT_TRUE(S_ISCHR(modeOf(full)));
    EXPECT_EQ(namesIn(d.path().string()), (std::set<std::string>{"fifo", "null", "full"}));
}

TEST(ReplaceFile, LeftoverTemporariesDoNotBlockTheWrite) {
    TempDir d;
    std::string path = d.write("out.txt", "old\n");
    for (int i = 0; i < 100; ++i) d.write("out.txt.tmp" + std::to_string(i), "left over");
    d.write(".gridtint-" + std::to_string(::getpid()) + "-0-00000000", "left over");
    // The folder holds 102 names by now, out.txt and 101 leftovers; the write may neither add to
    // them nor clear them away.
    std::size_t before = namesIn(d.path().string()).size();
    ASSERT_TRUE(replaceFileContents(path, "new\n"));
    EXPECT_EQ(TempDir::read(path), "new\n");
    EXPECT_EQ(namesIn(d.path().string()).size(), before);
}

TEST(ReplaceFile, ReadOnlyFolderAndFullDiskKeepTheOldFile) {
    TempDir d;
    std::string folder = d.file("out");
    fs::create_directory(folder);
    ::chmod(d.path().c_str(), 0755);
    std::string path = folder + "/keep.txt";
    const std::string old = "old contents\n";
    const std::string big(64 * 1024, 'b');

    d.write("out/keep.txt", old);
    // The callback returns 1 when the write succeeds, so the expected 0 means that it was refused.
    int r = testing::runWithReadOnlyFolder(folder, [&] { return replaceFileContents(path, "new\n") ? 1 : 0; });
    EXPECT_EQ(r, 0) << "a write into a read-only folder reported success";
    EXPECT_EQ(TempDir::read(path), old);
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"keep.txt"}));

    // The first callback writes keep.txt again, because a tmpfs mounted over the folder hides the
    // earlier copy. The second one tries the write, and its different codes tell which check
    // failed.
    r = testing::runWithFullDisk(
        folder, [&] { return d.write("out/keep.txt", old) == path ? 0 : 3; },
        [&] {
            if (replaceFileContents(path, big)) return 1;
            if (TempDir::read(path) != old) return 2;
            if (namesIn(folder) != std::set<std::string>{"keep.txt", "filler"}) return 4;
            return 0;
        });
    if (r == testing::kRestrictionUnavailable) GTEST_SKIP() << "full-disk case not run: mounting a tmpfs needs root";
    EXPECT_EQ(r, 0) << "1: success reported, 2: old file changed, 4: temporary left";
}

TEST(ReplaceFiles, AllOrNone) {
    TempDir d;
    std::string a = d.write("a.txt", "old a\n");
    std::string b = d.write("b.txt", "old b\n");
    // The device nodes get a folder of their own, so the list of names in d stays at a.txt and
    // b.txt.
    TempDir devices;
    struct Case {
        const char* name;
        std::string failing;  // the path that cannot be written; empty: case not run
    };
    const Case cases[] = {
        {"missing folder", d.file("missing/c.txt")},
        {"full device", deviceNode(devices, "full", 7)},
        {"folder", d.path().string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failing.empty()) continue;  // mknod needs root
        std::string failed;
        // The failing path is in the middle, so there is one file before it and one after it that
        // must both keep their old text.
        EXPECT_FALSE(replaceFiles({{a, "new a\n"}, {c.failing, "c"}, {b, "new b\n"}}, failed));
        EXPECT_EQ(failed, c.failing);
        EXPECT_EQ(TempDir::read(a), "old a\n");
        EXPECT_EQ(TempDir::read(b), "old b\n");
        EXPECT_EQ(namesIn(d.path().string()), (std::set<std::string>{"a.txt", "b.txt"}));
    }
    std::string failed;
    std::string null = deviceNode(devices, "null", 3);
    std::vector<std::pair<std::string, std::string>> files = {{a, "new a\n"}, {b, "new b\n"}};
    // The device goes between the two regular files, so a direct write and replaced files are
    // mixed in one call.
    if (!null.empty()) files.insert(files.begin() + 1, {null, "gone"});  // mknod needs root
    EXPECT_TRUE(replaceFiles(files, failed));
    EXPECT_EQ(TempDir::read(a), "new a\n");
    EXPECT_EQ(TempDir::read(b), "new b\n");
}

// Contents made piece by piece, in pieces smaller and larger than the
// writer's buffer, arrive whole; a producer that fails part way leaves the
// old file and no temporary, also after pieces have reached the disk.
TEST(ReplaceFiles, StreamedContents) {
    const std::string small = "row 0 1 2\n";
    const std::string large(std::size_t(3) << 20, 'x');
    struct Case {
        const char* name;
        // Pointers let the 300000 pieces share one string of ten bytes, 3,000,000 bytes in all,
        // without copies.
        std::vector<const std::string*> pieces;
        bool producerFails;
    };
    const Case cases[] = {
        {"nothing", {}, false},
        {"many small pieces", std::vector<const std::string*>(300000, &small), false},
        {"small, large, small", {&small, &large, &small}, false},
        {"fails after a large piece", {&large, &small}, true},
        {"fails at once", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        std::string a = d.write("a.txt", "old a\n");
        std::string b = d.write("b.txt", "old b\n");
        // A refusal by the sink is passed on at once as false. A case that is to fail returns
        // false only after its pieces have been taken.
        ByteSource produce = [&c](const ByteSink& sink) {
            for (const std::string* p : c.pieces)
                if (!sink(*p)) return false;
            return !c.producerFails;
        };
        std::string failed;
        // The producer for a succeeds, so its old text after a failure in b shows that one
        // finished file is not put in place alone.
        std::vector<std::pair<std::string, ByteSource>> files = {
            {a, [](const ByteSink& sink) { return sink("new a\n"); }}, {b, produce}};
        EXPECT_EQ(replaceFiles(files, failed), !c.producerFails);
        EXPECT_EQ(namesIn(d.path().string()), (std::set<std::string>{"a.txt", "b.txt"}));
        if (c.producerFails) {
            EXPECT_EQ(failed, b);
            EXPECT_EQ(TempDir::read(a), "old a\n");
            EXPECT_EQ(TempDir::read(b), "old b\n");
            continue;
        }
        std::string expected;
        for (const std::string* p : c.pieces) expected += *p;
        EXPECT_EQ(TempDir::read(a), "new a\n");
        // Comparing inside EXPECT_TRUE keeps a failure report to the two sizes; EXPECT_EQ would
        // print megabytes of text.
        EXPECT_TRUE(TempDir::read(b) == expected) << TempDir::read(b).size() << " bytes, not " << expected.size();
    }
}

}  // namespace
}  // namespace gridtint
