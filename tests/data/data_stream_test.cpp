// Side-by-side runs of DataStream and the C library's fscanf over generated,
// mutated and hostile files: every result, every value (bitwise) and the
// end-of-file indicator after every read must agree. The fscanf side reads a
// copy of the bytes with CR LF already turned into LF, which is what a text
// stream does on the platform the readers stand in for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "data/data_stream.h"
#include "data/reader.h"
#include "platform/headless_ui.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

using testing::TempDir;

std::string crLfToLf(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) out.push_back(bytes[i]);
    return out;
}

std::string visible(const std::string& bytes, std::size_t limit = 400) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 32 || c >= 127) { char b[8]; std::snprintf(b, sizeof b, "\\x%02X", c); out += b; }
        else out.push_back(static_cast<char>(c));
    }
    if (bytes.size() > limit) out += "...";
    return out;
}

std::uint64_t bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The reference: the C library reading the translated copy.
class CReader {
public:
    explicit CReader(const std::string& path) : f_(std::fopen(path.c_str(), "r")) {}
    ~CReader() { if (f_) std::fclose(f_); }
    CReader(const CReader&) = delete;
    CReader& operator=(const CReader&) = delete;
    int readDouble(double& v) { return std::fscanf(f_, "%lf", &v); }
    int readChar() {
        char c;
        return std::fscanf(f_, "%c", &c) == 1 ? static_cast<unsigned char>(c) : -1;
    }
    bool eof() const { return std::feof(f_) != 0; }
    std::FILE* get() { return f_; }

private:
    std::FILE* f_;
};

// ---- generators ----------------------------------------------------------

class Gen {
public:
    explicit Gen(std::uint32_t seed) : rng_(seed) {}
    int below(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }

    std::string digits(int n, bool leadingNonZero = false) {
        std::string s;
        for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + ((i == 0 && leadingNonZero) ? 1 + below(9) : below(10))));
        return s;
    }

    // A number a data file plausibly holds.
    std::string plainNumber() {
        char b[64];
        double v = std::ldexp(static_cast<double>(rng_()) / 4294967296.0, below(40) - 20);
        if (chance(50)) v = -v;
        switch (below(8)) {
        case 0: std::snprintf(b, sizeof b, "%.17g", v); return b;
        case 1: std::snprintf(b, sizeof b, "%.3f", v); return b;
        case 2: std::snprintf(b, sizeof b, "%e", v); return b;
        case 3: std::snprintf(b, sizeof b, "%d", below(2000) - 1000); return b;
        case 4: return (chance(30) ? "-" : "") + digits(1 + below(30)) + "." + digits(below(30));
        case 5: return digits(1 + below(3)) + (chance(50) ? "E" : "e") + (chance(50) ? "-" : "+") + digits(1 + below(3));
        case 6: std::snprintf(b, sizeof b, "%.17g", std::ldexp(1.0, below(2200) - 1100) * (1 + below(7))); return b;
        default: return "." + digits(1 + below(5));
        }
    }

    // Anything fscanf may meet where a number is due.
    std::string hostileToken() {
        static const char* const kTokens[] = {
            "1e", "1e+", "1e-", "1E5", "100ergs", "1.5.3", ".", "-", "+", "+-5", "-+5", "--1", "++1",
            ",", ";", "1,5", "abc", "e5", "E", "-e", ".e1", "5.", "-.5", "+.5", "-.", "+5", "00012",
            "inf", "INF", "-inf", "+Inf", "infinity", "-INFINITY", "infin", "infinit", "infx", "in",
            "i", "nan", "NaN", "-nan", "nan(123)", "nan(", "nanq", "na", "n", "nx",
            "0x1.8p3", "0X1P-2", "-0x1p4", "0x", "0xg", "-0x", "0x.p1", "0x.8", "0xp3", "0x1p", "0x1p+",
            "0xAbC.dEfp-3", "0x1e3", "0x1.fffffffffffff8p1023", "1e400", "-1e400", "1e-400", "4.9e-324",
            "2.4703282292062327e-324", "2.4703282292062328e-324", "1.7976931348623158e308",
            "1.7976931348623159e308", "9007199254740993", "0.1000000000000000055511151231257827",
            "\x1a", "\xff", "\xa0", "#", "x",
        };
        int n = static_cast<int>(sizeof kTokens / sizeof kTokens[0]);
        int k = below(n + 1);
        if (k == n) return std::string(1, '\0');
        return kTokens[k];
    }

    std::string separator() {
        switch (below(12)) {
        case 0: return "\n";
        case 1: return "\r\n";
        case 2: return "\t";
        case 3: return "\r";
        case 4: return "  \t ";
        case 5: return "\v\f";
        case 6: return "\n\n";
        case 7: return " \r\n ";
        default: return " ";
        }
    }

    std::string body(int tokens, int hostilePercent) {
        std::string s;
        for (int i = 0; i < tokens; ++i) {
            s += chance(hostilePercent) ? hostileToken() : plainNumber();
            // Sometimes nothing separates two tokens.
            if (!chance(5)) s += separator();
        }
        return s;
    }

    std::string header(int lines) {
        std::string s;
        for (int i = 0; i < lines; ++i) {
            int len = chance(10) ? 1000 + below(1200) : below(40);
            for (int j = 0; j < len; ++j) s.push_back(static_cast<char>(chance(3) ? '\r' : 32 + below(95)));
            s += chance(30) ? "\r\n" : "\n";
        }
        return s;
    }

    // Flips, inserts or deletes a few bytes of a sound file.
    std::string mutate(std::string s, int edits) {
        static const char kBytes[] = "0123456789.-+eExXpPinfaINFA ,;\t\r\n\0\x1a";
        for (int i = 0; i < edits && !s.empty(); ++i) {
            std::size_t at = static_cast<std::size_t>(below(static_cast<int>(s.size())));
            char c = kBytes[below(static_cast<int>(sizeof kBytes - 1))];
            switch (below(3)) {
            case 0: s[at] = c; break;
            case 1: s.insert(s.begin() + static_cast<long>(at), c); break;
            default: s.erase(at, 1); break;
            }
        }
        return s;
    }

    // Runs of plain numbers converted by one to four threads, split from runs
    // of a few bytes on and mostly a few bytes long, so that the parts and
    // the runs converted ahead end at every kind of place.
    BulkOptions bulk() {
        BulkOptions b;
        b.threads = 1 + below(4);
        b.parallelFrom = chance(25) ? BulkOptions().parallelFrom : static_cast<std::size_t>(below(24));
        if (chance(75)) b.runBytes = static_cast<std::size_t>(2 + below(40));
        return b;
    }

    std::size_t blockSize() {
        static const std::size_t kSizes[] = {1, 2, 3, 5, 7, 16, 61, 4096, DataStream::kDefaultBlock};
        return kSizes[below(static_cast<int>(sizeof kSizes / sizeof kSizes[0]))];
    }

private:
    std::mt19937 rng_;
};

// ---- comparison -----------------------------------------------------------

struct Pair {
    TempDir dir;
    std::string original, reference;
    Pair(const std::string& bytes) {
        original = dir.write("data.txt", bytes);
        reference = dir.write("ref.txt", crLfToLf(bytes));
    }
};

// Runs a random mix of number and character reads on both sides; returns
// an empty string or the first difference.
// asText: the stream reads the bytes as a text in memory instead of the file.
std::string compareRawReads(const std::string& bytes, Gen& g, std::size_t block, BulkOptions bulk = {},
                            bool asText = false) {
    Pair files(bytes);
    DataStream fast(block, bulk);
    if (asText)
        fast.openText(bytes, true);
    else if (!fast.open(files.original))
        return "cannot open";
    CReader ref(files.reference);
    int extra = 0;
    for (int op = 0; op < 100000 && extra < 3; ++op) {
        if (g.chance(12)) {
            int a = fast.readChar(), b = ref.readChar();
            if (a != b) return "op " + std::to_string(op) + ": char " + std::to_string(a) + " vs " + std::to_string(b);
        } else {
            double a = -77.5, b = -77.5;
            int ra = fast.readDouble(a), rb = ref.readDouble(b);
            if (ra != rb) return "op " + std::to_string(op) + ": result " + std::to_string(ra) + " vs " + std::to_string(rb);
            if (bits(a) != bits(b)) {
                char m[128];
                std::snprintf(m, sizeof m, "op %d: value %.17g vs %.17g", op, a, b);
                return m;
            }
        }
        if (fast.eof() != ref.eof()) return "op " + std::to_string(op) + ": end-of-file indicator differs";
        if (fast.eof()) ++extra;
    }
    return {};
}

int refRecord(const AppState& s, CReader& in, double& x, double& y, double& z) {
    double t[256];
    for (int f = 1; f <= s.columnCount; ++f)
        if (in.readDouble(t[f]) != 1) return -1;
    x = t[s.xColumn];
    y = t[s.yColumn];
    z = t[s.zColumn];
    if (s.takeLog) z = std::log10(std::fabs(z) + 1e-16);
    return 0;
}

void refSkipHeader(const AppState& s, CReader& in) {
    long long seen = 0;
    for (;;) {
        int c = in.readChar();
        if (in.eof()) return;
        if (c == '\n') ++seen;
        // Whole lines of any length; with headerLines 0 or below one character.
        if (seen == s.headerLines || s.headerLines <= 0) return;
    }
}

// skipHeader, then records as the survey reads them, until both meet the end.
std::string compareRecords(const std::string& bytes, const AppState& s, std::size_t block, BulkOptions bulk = {}) {
    Pair files(bytes);
    DataStream fast(block, bulk);
    if (!fast.open(files.original)) return "cannot open";
    CReader ref(files.reference);
    skipHeader(s, fast);
    refSkipHeader(s, ref);
    if (fast.eof() != ref.eof()) return "end-of-file indicator after the header differs";
    for (int rec = 1; rec < 100000; ++rec) {
        double ax = 1, ay = 2, az = 3, bx = 1, by = 2, bz = 3;
        int ra = readDataRecord(s, fast, ax, ay, az);
        int rb = refRecord(s, ref, bx, by, bz);
        std::string at = "record " + std::to_string(rec) + ": ";
        if (ra != rb) return at + "result differs";
        if (bits(ax) != bits(bx) || bits(ay) != bits(by) || bits(az) != bits(bz)) return at + "values differ";
        if (fast.eof() != ref.eof()) return at + "end-of-file indicator differs";
        if (fast.eof()) return {};
        if (ra != 0) {
            // Past a failure the two must still stand at the same character.
            if (fast.readChar() != ref.readChar()) return at + "position after the failure differs";
        }
    }
    return {};
}

// compareRecords with the stream told how many numbers a record holds, and
// the records it holds converted taken in batches (RecordReader::readReady)
// between single reads, as the survey takes them.
std::string compareBatchedRecords(const std::string& bytes, const AppState& s, std::size_t block, BulkOptions bulk) {
    Pair files(bytes);
    DataStream fast(block, bulk);
    if (!fast.open(files.original)) return "cannot open";
    fast.setRecordWidth(s.columnCount);
    CReader ref(files.reference);
    skipHeader(s, fast);
    refSkipHeader(s, ref);
    if (fast.eof() != ref.eof()) return "end-of-file indicator after the header differs";
    const RecordReader records(s);
    int rec = 0;
    std::string diff;
    const auto same = [&](int ra, double ax, double ay, double az) {
        double bx = 1, by = 2, bz = 3;
        const int rb = refRecord(s, ref, bx, by, bz);
        const std::string at = "record " + std::to_string(rec) + ": ";
        if (ra != rb) diff = at + "result differs";
        else if (ra == 0 && (bits(ax) != bits(bx) || bits(ay) != bits(by) || bits(az) != bits(bz)))
            diff = at + "values differ";
        else if (fast.eof() != ref.eof()) diff = at + "end-of-file indicator differs";
        return diff.empty();
    };
    while (++rec < 100000) {
        records.readReady(fast, [&](double x, double y, double z) { return same(0, x, y, z) && ++rec > 0; });
        if (!diff.empty()) return diff;
        double x = 1, y = 2, z = 3;
        const int ra = records.read(fast, x, y, z);
        if (!same(ra, x, y, z)) return diff;
        if (fast.eof()) return {};
        if (ra != 0 && fast.readChar() != ref.readChar()) return "record " + std::to_string(rec) + ": position after the failure differs";
    }
    return {};
}

// ---- tests ------------------------------------------------------------------

TEST(DataStreamTest, RawReadsMatchFscanfOnHostileFiles) {
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        Gen g(seed);
        std::string bytes = g.body(1 + g.below(60), seed % 4 == 0 ? 5 : 45);
        if (g.chance(50)) bytes += g.plainNumber();  // a number ending the file
        std::size_t block = g.blockSize();
        std::string diff = compareRawReads(bytes, g, block, g.bulk());
        ASSERT_EQ(diff, "") << "seed " << seed << ", block " << block << ", file \"" << visible(bytes) << "\"";
    }
}

TEST(DataStreamTest, RawReadsMatchFscanfOnEveryHostileTokenAlone) {
    // Each token alone, then followed by a blank, a line end or another token,
    // so that both the end of the file and the look-ahead are met.
    Gen g(7);
    for (int k = 0; k < 400; ++k) {
        std::string token = g.hostileToken();
        for (const char* tail : {"", " ", "\n", "\r\n", "5 ", "x", "(1) 2\n"}) {
            std::string bytes = token + tail;
            std::string diff = compareRawReads(bytes, g, 1 + static_cast<std::size_t>(k % 4));
            ASSERT_EQ(diff, "") << "file \"" << visible(bytes) << "\"";
        }
    }
}

// Bytes read at an offset of the caller's (a grown file's new bytes, one
// line of a large file) go through the same stream: they read as a file of
// them reads.
TEST(DataStreamTest, ATextReadsAsTheFileOfItsBytes) {
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        Gen g(seed * 31);
        std::string bytes = seed % 50 == 0 ? std::string() : g.body(1 + g.below(40), seed % 4 == 0 ? 5 : 45);
        if (g.chance(50)) bytes += g.plainNumber();
        const std::size_t block = g.blockSize();
        const std::string diff = compareRawReads(bytes, g, block, g.bulk(), true);
        ASSERT_EQ(diff, "") << "seed " << seed << ", block " << block << ", text \"" << visible(bytes) << "\"";
    }
}

// The plain numbers alone: each one has readDouble's value, and the reading
// stops, taking nothing, at the first token that is not one.
TEST(DataStreamTest, PlainReadsAreTheReadingUpToTheFirstOtherToken) {
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
        Gen g(seed * 131);
        const std::string bytes = g.body(1 + g.below(40), seed % 3 == 0 ? 5 : 60) + " ";
        Pair files(bytes);
        DataStream plain(std::max<std::size_t>(bytes.size(), 1) + 8, g.bulk());
        plain.openText(bytes, true);
        DataStream all(4096);
        ASSERT_TRUE(all.open(files.original));
        for (int k = 0;; ++k) {
            double a = -77.5, b = -77.5;
            const int ra = plain.readPlainDouble(a);
            if (ra == DataStream::kNotPlain) break;
            const int rb = all.readDouble(b);
            ASSERT_EQ(ra, rb) << "seed " << seed << ", number " << k << ", text \"" << visible(bytes) << "\"";
            if (ra != 1) break;
            ASSERT_EQ(bits(a), bits(b)) << "seed " << seed << ", number " << k;
        }
    }
    // What stops it: every token the careful scanner is for, none taken.
    for (const char* text : {"1 0x1p3 2 ", "5.5.0 ", "1e ", "infin ", "- ", "1e400 "}) {
        DataStream plain(64);
        plain.openText(text, true);
        double v = 0;
        int got = plain.readPlainDouble(v);
        if (text[0] == '1' && text[1] == ' ') got = plain.readPlainDouble(v);
        EXPECT_EQ(got, DataStream::kNotPlain) << text;
        EXPECT_EQ(plain.readPlainDouble(v), DataStream::kNotPlain) << text;
    }
}

TEST(DataStreamTest, RecordsMatchFscanfAfterRandomHeaders) {
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        Gen g(seed * 7919);
        AppState s;
        s.columnCount = 1 + g.below(5);
        s.xColumn = 1 + g.below(s.columnCount);
        s.yColumn = 1 + g.below(s.columnCount);
        s.zColumn = 1 + g.below(s.columnCount);
        s.takeLog = g.chance(20);
        s.headerLines = g.below(5) - 1;
        std::string bytes = g.header(g.below(4)) + g.body(g.below(80), seed % 3 == 0 ? 10 : 1);
        if (g.chance(20)) bytes = g.mutate(bytes, 1 + g.below(6));
        std::size_t block = g.blockSize();
        std::string diff = compareRecords(bytes, s, block, g.bulk());
        ASSERT_EQ(diff, "") << "seed " << seed << ", block " << block << ", columns " << s.columnCount
                            << ", header lines " << s.headerLines << ", file \"" << visible(bytes) << "\"";
    }
}

TEST(DataStreamTest, RecordsMatchFscanfOnMutatedGrids) {
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        Gen g(seed * 104729);
        std::string bytes = "x y z\n";
        const char* eol = g.chance(50) ? "\r\n" : "\n";
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 5; ++c) bytes += std::to_string(c) + " " + std::to_string(r) + " " + g.plainNumber() + eol;
        bytes = g.mutate(bytes, 1 + g.below(8));
        AppState s;
        s.columnCount = 3;
        std::size_t block = g.blockSize();
        std::string diff = compareRecords(bytes, s, block, g.bulk());
        ASSERT_EQ(diff, "") << "seed " << seed << ", block " << block << ", file \"" << visible(bytes) << "\"";
    }
}

TEST(DataStreamTest, PlainFilesMatchFscanfWhereverTheRunsSplit) {
    // Plain files take the converted runs almost everywhere: every block size
    // up to a few numbers, short runs and two to four threads move the part
    // and run edges over every character, next to a rare token that stops a
    // part early.
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        Gen g(seed * 31337);
        std::string bytes = "x y z\n";
        for (int i = 0; i < 30; ++i) {
            bytes += g.plainNumber() + g.separator();
            if (i == 17 && seed % 3 == 0) bytes += g.hostileToken() + " ";
        }
        if (seed % 2) bytes += g.plainNumber();  // a number ending the file
        AppState s;
        s.columnCount = 1 + static_cast<int>(seed % 3);
        s.xColumn = 1;
        s.yColumn = s.zColumn = s.columnCount;
        for (std::size_t block = 1; block <= 64; ++block)
            for (int threads = 2; threads <= 4; ++threads) {
                BulkOptions bulk;
                bulk.threads = threads;
                bulk.parallelFrom = 0;
                bulk.runBytes = block % 2 ? 1 << 18 : 2 + block / 3;
                std::string diff = compareRecords(bytes, s, block, bulk);
                ASSERT_EQ(diff, "") << "seed " << seed << ", block " << block << ", threads " << threads
                                    << ", file \"" << visible(bytes) << "\"";
            }
    }
}

TEST(DataStreamTest, FieldsRepeatingTheRecordBeforeMatchFscanf) {
    // A coordinate that stays the same along a row is taken from the record
    // before it; near repeats must not be: a longer or shorter spelling, a
    // changed last digit, the same digits after a sign, a token cut by a
    // mutation, a number ending the file, records that drift off their
    // fields, at every block, run and part edge.
    const char* const kNearRepeats[] = {"1499.75", "11499.75", "499.75", "1499.750", "1499.76", "-1499.75",
                                        "1499.7", "01499.75", "1499.75e0", "+1499.75", "1499.75x", "14"};
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        Gen g(seed * 7919);
        std::string bytes = "x y z\n";
        const int width = 1 + static_cast<int>(seed % 4);
        for (int r = 0; r < 40; ++r) {
            for (int f = 0; f < width; ++f) {
                std::string token = f == 1 % width ? (g.chance(80) ? "1499.75" : kNearRepeats[g.below(12)])
                                                   : (g.chance(50) ? std::to_string(r % 5) + ".5" : g.plainNumber());
                bytes += token + (g.chance(90) ? " " : g.separator());
            }
            bytes += g.chance(80) ? "\n" : "\r\n";
        }
        if (seed % 5 == 0) bytes = g.mutate(bytes, 1 + g.below(4));
        if (seed % 3 == 0) bytes += "1499.75";  // a number ending the file
        AppState s;
        s.columnCount = width;
        s.xColumn = 1;
        s.yColumn = 1 + 1 % width;
        s.zColumn = width;
        for (std::size_t block : {std::size_t(5), std::size_t(33), std::size_t(100), std::size_t(1) << 16})
            for (int threads = 1; threads <= 3; ++threads) {
                BulkOptions bulk;
                bulk.threads = threads;
                bulk.parallelFrom = block % 2 ? 0 : 40;
                bulk.runBytes = block < 100 ? 2 + block : 70 + seed;
                std::string diff = compareBatchedRecords(bytes, s, block, bulk);
                ASSERT_EQ(diff, "") << "seed " << seed << ", block " << block << ", threads " << threads << ", file \""
                                    << visible(bytes) << "\"";
            }
    }
}

// Tokens fscanf reads in full or in part, which the bulk conversion either
// takes whole with fscanf's value or leaves to the careful scan.
const char* const kUnusualTokens[] = {
    "+1.5", "+0", "-0", "+.5", "-.5", "+5.", "+0.000001", "+123456.789012", "+1e5", "+1E-5", "+9007199254740993",
    "nan", "NaN", "NAN", "-nan", "+nan", "-NaN", "inf", "INF", "-inf", "+inf", "Inf", "infinity", "Infinity",
    "-INFINITY", "+infinity", "0x1p-3", "-0x1.8p1", "+0x10", "0X1P+4", "1e308", "1.7976931348623157e308",
    "1e309", "-1e400", "+1e400", "4.9e-324", "2.2250738585072011e-308", "+1e-320", "1e-400", "-1e-400",
    "12345678901234567890123", "+0.10000000000000000555", "+-1", "-+1", "++1", "+", "-", "infin", "infinit",
    "infinityx", "nana", "nan(1)", "inf5", "+nanx", "1e", "+1e+", "-.e1",
};

TEST(DataStreamTest, UnusualTokensAmidPlainRunsMatchFscanf) {
    // Each token among plain numbers on every third record's z, with runs
    // and parts short enough that the token lies inside, at the edge and
    // outside the runs the helpers convert.
    Gen g(2718);
    for (const char* token : kUnusualTokens) {
        std::string bytes;
        for (int r = 0; r < 60; ++r)
            bytes += std::to_string(r % 7) + " " + std::to_string(r / 7) + " " + (r % 3 == 1 ? token : g.plainNumber()) +
                     (r % 5 == 0 ? "\r\n" : "\n");
        AppState s;
        s.columnCount = 3;
        for (std::size_t block : {std::size_t(7), std::size_t(64), std::size_t(4096)})
            for (int threads = 1; threads <= 3; ++threads)
                for (std::size_t runBytes : {std::size_t(9), std::size_t(50), std::size_t(1) << 18}) {
                    BulkOptions bulk;
                    bulk.threads = threads;
                    bulk.parallelFrom = runBytes / 4;
                    bulk.runBytes = runBytes;
                    std::string diff = compareRecords(bytes, s, block, bulk);
                    ASSERT_EQ(diff, "") << "token \"" << token << "\", block " << block << ", threads " << threads
                                        << ", run bytes " << runBytes;
                }
    }
}

// Reads every number of the file the way the survey does and returns them,
// with the handovers to the helper threads the reading took.
std::vector<double> readNumbers(const std::string& path, BulkOptions bulk, long long& handovers) {
    DataStream in(1 << 16, bulk);
    std::vector<double> values;
    EXPECT_TRUE(in.open(path));
    double v = 0;
    for (;;) {
        const int r = in.readDouble(v);
        if (r == 1)
            values.push_back(v);
        else if (r < 0 || in.readChar() < 0)
            break;
    }
    handovers = in.handovers();
    return values;
}

TEST(DataStreamTest, UnusualTokensCostNoRoundTripToTheHelpersEach) {
    // A token the bulk conversion cannot take ends a run early. The helpers
    // get a run only after a stretch of plain numbers converted on the
    // reading thread, so the handovers are bounded by the bytes, not by the
    // tokens, and the values stay those of the one-thread reading.
    struct Case {
        const char* name;
        const char* z;  // every tenth record's z
    };
    const Case cases[] = {{"signed", "+%.6f"}, {"nan", "nan"}, {"hex", "0x1.8p%d"}, {"partial exponent", "%de"}};
    for (const Case& c : cases) {
        std::string bytes;
        for (int r = 0; r < 40000; ++r) {
            char z[64];
            if (r % 10 == 3)
                std::snprintf(z, sizeof z, c.z, r % 9);
            else
                std::snprintf(z, sizeof z, "%.6f", std::sin(r * 0.01));
            bytes += std::to_string(r % 200) + " " + std::to_string(r / 200) + " " + z + "\n";
        }
        TempDir dir;
        const std::string path = dir.write("d.txt", bytes);
        BulkOptions bulk;
        bulk.threads = 3;
        bulk.parallelFrom = 4096;
        bulk.runBytes = 16384;
        BulkOptions one = bulk;
        one.threads = 1;
        long long handovers = 0, none = 0;
        const std::vector<double> shared = readNumbers(path, bulk, handovers);
        const std::vector<double> alone = readNumbers(path, one, none);
        ASSERT_EQ(shared.size(), 3u * 40000u) << c.name;
        ASSERT_EQ(alone.size(), shared.size()) << c.name;
        EXPECT_EQ(0, std::memcmp(shared.data(), alone.data(), shared.size() * sizeof(double))) << c.name;
        EXPECT_EQ(none, 0) << c.name;
        EXPECT_LE(handovers, 2 * static_cast<long long>(bytes.size() / bulk.parallelFrom) + 2)
            << c.name << ": " << handovers << " handovers for " << bytes.size() << " bytes";
    }
}

TEST(DataStreamTest, ProgressReportsLeaveTheReadingAsItIs) {
    Gen g(4242);
    std::string bytes;
    for (int i = 0; i < 400; ++i) bytes += g.plainNumber() + g.separator();
    bytes += "1e";  // a token read slowly, then the end of the file
    TempDir dir;
    const std::string path = dir.write("d.txt", bytes);
    auto readAll = [&](HeadlessUi* ui, std::vector<double>& values) {
        DataStream in(97);
        EXPECT_TRUE(in.open(path));
        if (ui) in.reportProgressTo(*ui, 0);
        double v = 0;
        int r;
        while ((r = in.readDouble(v)) == 1) values.push_back(v);
        return std::make_pair(r, in.eof());
    };
    std::vector<double> plain, reported;
    HeadlessUi ui;
    const auto endPlain = readAll(nullptr, plain);
    const auto endReported = readAll(&ui, reported);
    EXPECT_EQ(endPlain, endReported);
    ASSERT_EQ(plain.size(), reported.size());
    EXPECT_EQ(0, std::memcmp(plain.data(), reported.data(), plain.size() * sizeof(double)));

    // Rising percentages, each told once, 100 last, then the end.
    const std::vector<int>& p = ui.progressReports();
    ASSERT_GE(p.size(), 3u);
    for (std::size_t i = 1; i + 1 < p.size(); ++i) EXPECT_LT(p[i - 1], p[i]);
    EXPECT_EQ(p[p.size() - 2], 100);
    EXPECT_EQ(p.back(), -1);

    // A file below the bound reports nothing.
    HeadlessUi quiet;
    DataStream in;
    ASSERT_TRUE(in.open(path));
    in.reportProgressTo(quiet);
    double v;
    while (in.readDouble(v) == 1) {
    }
    in.close();
    EXPECT_TRUE(quiet.progressReports().empty());
}

TEST(DataStreamTest, LongNumbersAndLinesCrossBlockBoundaries) {
    Gen g(99);
    std::string digitsRun = g.digits(300000, true);
    std::string longLine;
    for (int i = 0; i < 40000; ++i) longLine += g.plainNumber() + (i % 7 == 0 ? "\r\n" : " ");
    const std::string cases[] = {
        digitsRun + " 1\n",
        "-" + digitsRun + "." + digitsRun + "e-300000\n",
        "0." + g.digits(300000) + "1e5",
        "0x" + std::string(300000, 'f') + "p-4 2\n",
        longLine,
    };
    for (const std::string& bytes : cases)
        for (std::size_t block : {std::size_t(4096), DataStream::kDefaultBlock}) {
            std::string diff = compareRawReads(bytes, g, block);
            ASSERT_EQ(diff, "") << "block " << block << ", file \"" << visible(bytes, 80) << "\"";
        }
}

TEST(DataStreamTest, EndOfFileIndicatorFollowsTheLastLookAhead) {
    struct Case {
        const char* bytes;
        int result;
        bool eofAfter;
    };
    const Case cases[] = {
        {"5", 1, true},      // the look-ahead past the last digit meets the end
        {"5\n", 1, false},   // the line end stops it
        {"5\r\n", 1, false},
        {"", -1, true},
        {" \n\r\n", -1, true},
        {"-", 0, true},
        {"1e", 1, true},     // a partial exponent still reads as 1
        {"abc", 0, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        DataStream in(3);
        ASSERT_TRUE(in.open(dir.write("f", c.bytes)));
        double v = 0;
        EXPECT_EQ(in.readDouble(v), c.result) << visible(c.bytes);
        EXPECT_EQ(in.eof(), c.eofAfter) << visible(c.bytes);
    }
}

TEST(DataStreamTest, CrLfReadsAsLfAndALoneCrStays) {
    TempDir dir;
    for (std::size_t block : {std::size_t(1), std::size_t(2), std::size_t(3), DataStream::kDefaultBlock}) {
        DataStream in(block);
        ASSERT_TRUE(in.open(dir.write("f", "a\r\nb\rc\r\r\n\r")));
        std::string got;
        for (int c; (c = in.readChar()) >= 0;) got.push_back(static_cast<char>(c));
        EXPECT_EQ(got, "a\nb\rc\r\n\r") << "block " << block;
        EXPECT_TRUE(in.eof());
    }
}

TEST(DataStreamTest, ByteOneATIsAnOrdinaryCharacter) {
    TempDir dir;
    DataStream in;
    ASSERT_TRUE(in.open(dir.write("f", "1 \x1a 2\n")));
    double v = 0;
    EXPECT_EQ(in.readDouble(v), 1);
    EXPECT_EQ(in.readDouble(v), 0);  // not an end of file on this platform
    EXPECT_FALSE(in.eof());
    EXPECT_EQ(in.readChar(), 0x1a);
}

// The start of this process's memory file opens but cannot be read (EIO):
// reads fail and the end-of-file indicator stays clear, as on a C stream,
// so that the readers report the error rather than a short file.
TEST(DataStreamTest, AReadErrorIsNotTheEndOfTheFile) {
    DataStream in;
    ASSERT_TRUE(in.open("/proc/self/mem"));
    double v = 0;
    EXPECT_EQ(in.readChar(), -1);
    EXPECT_EQ(in.readDouble(v), -1);
    EXPECT_FALSE(in.eof());
}

// What a read took from the file is told by its bytes as they stand in the
// file (CR LF and all), every byte once, whatever the size of the blocks
// and whether they were read ahead: the follower, reading pieces of its
// own size, must come to the same digest. A read stopped early counts what
// it took, read ahead or not; a file of other bytes has another digest.
TEST(DataStreamTest, AReadTellsWhichBytesItTook) {
    TempDir dir;
    std::string bytes = "x y z\r\n";
    for (int i = 0; i < 40000; ++i) bytes += std::to_string(i % 200) + " " + std::to_string(i / 200) + " 1.5\r\n";
    const std::string path = dir.write("f", bytes);
    ByteDigest whole;
    whole.add(bytes.data(), bytes.size());
    for (std::size_t block : {std::size_t(1), std::size_t(7), std::size_t(4096), DataStream::kDefaultBlock}) {
        SCOPED_TRACE(block);
        DataStream in(block);
        ASSERT_TRUE(in.open(path));
        for (int c; (c = in.readChar()) >= 0;) {
        }
        in.close();
        EXPECT_EQ(in.lastRead(), (FileRead{static_cast<long long>(bytes.size()), whole.value()}));

        ASSERT_TRUE(in.open(path));
        double v = 0;
        for (int k = 0; k < 300; ++k) in.readDouble(v);
        in.close();
        const FileRead part = in.lastRead();
        ASSERT_TRUE(part.known());
        ASSERT_LE(part.bytes, static_cast<long long>(bytes.size()));
        ByteDigest prefix;
        prefix.add(bytes.data(), static_cast<std::size_t>(part.bytes));
        EXPECT_EQ(part.digest, prefix.value());
    }
    std::string other = bytes;
    other[other.size() / 2] ^= 1;
    ByteDigest changed;
    changed.add(other.data(), other.size());
    EXPECT_NE(changed.value(), whole.value());
}

TEST(DataStreamTest, MissingFileDoesNotOpen) {
    TempDir dir;
    DataStream in;
    EXPECT_FALSE(in.open(dir.file("absent")));
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// A read stopped on request fails where it stands, as after a read error:
// the numbers before the stop are read, none after, and the end of the file
// is never met. The next open reads the file whole again.
TEST(DataStreamTest, ACancelledReadStopsAtTheNextBlock) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes += std::to_string(i) + "\n";
    testing::TempDir dir;
    const std::string path = dir.write("d.txt", bytes);
    struct Case {
        const char* name;
        int raiseAtPercent;  // -1: never
    };
    const Case cases[] = {{"never", -1}, {"at once", 0}, {"halfway", 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessUi ui;
        ui.onProgress = [&](int percent) {
            if (c.raiseAtPercent >= 0 && percent >= c.raiseAtPercent) ui.cancel = true;
        };
        DataStream in(64);
        ASSERT_TRUE(in.open(path));
        in.reportProgressTo(ui, 0);
        double v = 0;
        std::vector<double> values;
        while (in.readDouble(v) == 1) values.push_back(v);
        // The last one may be the part of a number before the stop.
        for (std::size_t i = 0; i + 1 < values.size(); ++i) ASSERT_EQ(values[i], static_cast<double>(i));
        int read = static_cast<int>(values.size());
        EXPECT_EQ(in.cancelled(), c.raiseAtPercent >= 0);
        EXPECT_EQ(in.eof(), c.raiseAtPercent < 0);
        if (c.raiseAtPercent < 0) {
            EXPECT_EQ(read, 1000);
            continue;
        }
        // Stopped within a block of the report that raised the flag.
        const double stoppedAt = static_cast<double>(bytes.find("\n" + std::to_string(read - 2) + "\n") + 1);
        EXPECT_LE(stoppedAt, bytes.size() * c.raiseAtPercent / 100.0 + 64 + 8) << read;
        EXPECT_EQ(in.readChar(), -1);
        EXPECT_FALSE(in.eof());
        ui.cancel = false;
        ASSERT_TRUE(in.open(path));
        EXPECT_FALSE(in.cancelled());
        read = 0;
        while (in.readDouble(v) == 1) ++read;
        EXPECT_EQ(read, 1000);
    }
}

// Every file is asked about, also one far below the progress bound: the
// question comes once a block.
TEST(DataStreamTest, EveryBlockAsksWhetherToStop) {
    testing::TempDir dir;
    const std::string path = dir.write("d.txt", std::string(1000, '7') + "\n");
    HeadlessUi ui;
    DataStream in(100);
    ASSERT_TRUE(in.open(path));
    in.reportProgressTo(ui);
    while (in.readChar() >= 0) {
    }
    EXPECT_TRUE(ui.progressReports().empty());
    EXPECT_GE(ui.cancelQueries(), 11);
    EXPECT_LE(ui.cancelQueries(), 12);
}

}  // namespace
}  // namespace gridtint
