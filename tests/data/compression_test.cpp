/*
 * Checks that compression is recognised from content and that the start of a compressed file reads
 * back as the text it holds. Detection runs on bytes in memory and on files. The head reader runs
 * on generated text that the support code packs into each format and a temporary directory holds.
 * What it returns is compared with a prefix of that same text, and its problem string must be
 * empty for sound input and filled for cut, damaged or trailing bytes.
 */
#include "data/compression.h"

#include <gtest/gtest.h>

#include <string>

#include "support/compress.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

using testing::compressedBytes;
using testing::TempDir;

const Compression kKinds[] = {Compression::Gzip, Compression::Bzip2, Compression::Xz, Compression::Zstd};

// Text long enough to span several input blocks of the decompressor and
// several calls of its decoder.
std::string numberText(int lines) {
    std::string text = "x y z\n";
    for (int i = 0; i < lines; ++i)
        text += std::to_string(i % 1000) + " " + std::to_string(i / 1000) + " " + std::to_string((i * 7919LL) % 100003) +
                ".25\n";
    return text;
}

TEST(Compression, IsToldByTheFirstBytesAlone) {
    const struct {
        const char* name;
        // A std::string built with a length, because a literal alone would end at its first zero
        // byte: the xz mark would shrink to the five bytes that must give None. Its literal is
        // split after \xFD so that the 7 is not read as another hex digit.
        std::string bytes;
        Compression want;
    } cases[] = {
        {"gzip", std::string("\x1f\x8b\x08\x00", 4), Compression::Gzip},
        {"gzip magic with another method", std::string("\x1f\x8b\x07", 3), Compression::None},
        {"bzip2", "BZh91AY&SY", Compression::Bzip2},
        {"BZh without a block size", "BZh 1 2", Compression::None},
        {"xz", std::string("\xFD" "7zXZ\0", 6), Compression::Xz},
        {"xz cut before its sixth byte", std::string("\xFD" "7zXZ", 5), Compression::None},
        {"zstd", std::string("\x28\xb5\x2f\xfd", 4), Compression::Zstd},
        {"plain numbers", "0 0 5\n", Compression::None},
        {"empty", "", Compression::None},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compressionOfBytes(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
                  c.want);
        // The name says nothing: a .gz that holds text is text.
        EXPECT_EQ(compressionOfFile(dir.write("data.gz", c.bytes)), c.want);
    }
    // A missing file and a directory both give None, so None does not prove that a file can be
    // read.
    EXPECT_EQ(compressionOfFile(dir.file("missing")), Compression::None);
    EXPECT_EQ(compressionOfFile(dir.path().string()), Compression::None);
}

TEST(Compression, TheHeadOfEveryKindIsTheTextsHead) {
    TempDir dir;
    const std::string text = numberText(60000);
    const std::string plain = dir.write("plain.dat", text);
    for (Compression kind : kKinds) {
        SCOPED_TRACE(compressionName(kind));
        const std::string path = dir.write("data", compressedBytes(kind, text));
        // The limit counts bytes of text, not of the file. A line takes at least 9 bytes, so the
        // text exceeds 540,000 and this read stops inside it.
        FileHead head = readFileHead(path, 65536);
        EXPECT_TRUE(head.opened);
        EXPECT_EQ(head.compression, kind);
        EXPECT_EQ(head.bytes, text.substr(0, 65536));
        EXPECT_EQ(head.problem, "");
        head = readFileHead(path, text.size() + 100);
        EXPECT_EQ(head.bytes, text);  // the whole text, and no more
        EXPECT_EQ(head.problem, "");
    }
    const FileHead head = readFileHead(plain, 10);
    EXPECT_EQ(head.compression, Compression::None);
    // Six bytes of header line, then four of "0 0 0.25".
    EXPECT_EQ(head.bytes, "x y z\n0 0 ");
    EXPECT_FALSE(readFileHead(dir.file("missing"), 10).opened);
}

TEST(Compression, JoinedStreamsReadAsOneText) {
    TempDir dir;
    const std::string a = numberText(3000), b = "7 8 9\n10 11 12\n";
    for (Compression kind : kKinds) {
        SCOPED_TRACE(compressionName(kind));
        const std::string path = dir.write("joined", compressedBytes(kind, a) + compressedBytes(kind, b));
        // 1 << 20 is far above the length of both texts, so only the end of the file stops the
        // read.
        const FileHead head = readFileHead(path, 1 << 20);
        EXPECT_EQ(head.bytes, a + b);
        EXPECT_EQ(head.problem, "");
    }
    // Zero bytes padding a gzip file, as gzip passes over them.
    const std::string padded = dir.write("padded", compressedBytes(Compression::Gzip, a) + std::string(3000000, '\0'));
    FileHead head = readFileHead(padded, 1 << 20);
    EXPECT_EQ(head.bytes, a);
    EXPECT_EQ(head.problem, "");
    // After ten zeros the x is neither padding nor a new stream: the text is kept, but the problem
    // must be told.
    head = readFileHead(dir.write("padded", compressedBytes(Compression::Gzip, a) + std::string(10, '\0') + "x"),
                        1 << 20);
    EXPECT_EQ(head.bytes, a);
    EXPECT_NE(head.problem, "");
}

TEST(Compression, ACutOrDamagedStreamSaysWhereAndWhat) {
    TempDir dir;
    const std::string text = numberText(20000);
    for (Compression kind : kKinds) {
        SCOPED_TRACE(compressionName(kind));
        const std::string whole = compressedBytes(kind, text);
        const std::string name = compressionName(kind);

        const std::string cut = whole.substr(0, whole.size() / 2);
        FileHead head = readFileHead(dir.write("cut", cut), text.size());
        EXPECT_LT(head.bytes.size(), text.size());
        EXPECT_EQ(head.bytes, text.substr(0, head.bytes.size()));  // what came is right
        EXPECT_EQ(head.problem, "The " + name + " data of the file is cut short: the file ends after byte " +
                                    std::to_string(cut.size()) + ", before the end of its compressed stream (after " +
                                    std::to_string(head.bytes.size()) + " bytes of text)");

        // Only the end mark missing.
        head = readFileHead(dir.write("cut", whole.substr(0, whole.size() - 1)), text.size() + 1);
        // The text may already be complete here, so the limit is one byte above it: the reader has
        // to go on to the missing end.
        EXPECT_NE(head.problem, "");

        std::string damaged = whole;
        // Inverting changes each of the 16 bytes whatever it held. The stream must be at least 31
        // bytes long for the range to fit.
        for (std::size_t i = whole.size() / 2; i < whole.size() / 2 + 16; ++i) damaged[i] = static_cast<char>(~damaged[i]);
        head = readFileHead(dir.write("damaged", damaged), 2 * text.size());
        // rfind from position 0 tests for a prefix; the byte number after it is left open.
        EXPECT_EQ(head.problem.rfind("The " + name + " data of the file is damaged: it cannot be decompressed past byte ", 0), 0u)
            << head.problem << " got " << head.bytes.size() << " of " << text.size();

        head = readFileHead(dir.write("trailing", whole + "garbage that is not compressed"), text.size() + 100);
        EXPECT_NE(head.problem, "");
        EXPECT_EQ(head.bytes, text);
    }
}

}  // namespace
}  // namespace gridtint
