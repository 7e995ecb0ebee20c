// convertPlainNumber against the C library: whatever it takes, it takes
// whole (up to the white space after it) and with strtod's value to the bit.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "data/fast_number.h"

namespace gridtint {
namespace {

std::uint64_t bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The token followed by a blank, with the 8 bytes of padding the reader keeps.
struct Padded {
    std::string bytes;
    explicit Padded(const std::string& token) : bytes(token + " " + std::string(8, '\0')) {}
    const char* begin() const { return bytes.data(); }
    const char* end() const { return bytes.data() + bytes.size() - 8; }
};

TEST(FastNumberTest, TakesWholeTokensWithStrtodsValue) {
    struct Case {
        const char* token;
        bool taken;  // false: left to the careful scan
    };
    const Case cases[] = {
        {"0", true}, {"-0", true}, {"+0", true}, {"1.5", true}, {"+1.5", true}, {"-1.5", true}, {".5", true},
        {"+.5", true}, {"5.", true}, {"+5.", true}, {"-.5", true}, {"1e5", true}, {"+1E-5", true},
        {"9007199254740993", true}, {"+9007199254740993", true}, {"12345678901234567890123", true},
        {"0.1000000000000000055511151231257827", true}, {"4.9e-324", true}, {"2.2250738585072011e-308", true},
        {"1.7976931348623157e308", true}, {"nan", true}, {"NaN", true}, {"NAN", true}, {"-nan", true},
        {"+nan", true}, {"inf", true}, {"-inf", true}, {"+INF", true}, {"infinity", true}, {"-Infinity", true},
        {"+INFINITY", true},
        // fscanf takes part of these, or fails on them, or strtod's value
        // is out of range: the careful scan decides.
        {"1e", false}, {"1e+", false}, {"+", false}, {"-", false}, {".", false}, {"+-1", false}, {"-+1", false},
        {"++1", false}, {"0x1p3", false}, {"-0x1.8p1", false}, {"infin", false}, {"infinityx", false},
        {"nana", false}, {"nan(1)", false}, {"inf5", false}, {"1e400", false}, {"-1e400", false}, {"1e-400", false},
        {"1.5.3", false}, {"100ergs", false}, {"e5", false}, {"", false}, {"x", false},
    };
    for (const Case& c : cases) {
        const Padded in(c.token);
        double v = -77.5;
        const char* end = convertPlainNumber(in.begin(), in.end(), v);
        EXPECT_EQ(end != nullptr, c.taken) << c.token;
        if (!end) continue;
        EXPECT_EQ(end, in.begin() + std::strlen(c.token)) << c.token;
        bool ok = false;
        EXPECT_EQ(bits(v), bits(convertInCLocale(c.token, ok))) << c.token;
        EXPECT_TRUE(ok) << c.token;
    }
}

TEST(FastNumberTest, RandomDecimalsMatchStrtod) {
    std::mt19937_64 rng(12345);
    for (int i = 0; i < 200000; ++i) {
        char token[64];
        const double v = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 200) - 150);
        const char* sign = (i % 3 == 0) ? "-" : (i % 3 == 1) ? "+" : "";
        switch (i % 4) {
        case 0: std::snprintf(token, sizeof token, "%s%.17g", sign, v); break;
        case 1: std::snprintf(token, sizeof token, "%s%.6f", sign, v); break;
        case 2: std::snprintf(token, sizeof token, "%s%.*e", sign, static_cast<int>(rng() % 20), v); break;
        default: std::snprintf(token, sizeof token, "%s%llu.%llu", sign, static_cast<unsigned long long>(rng() % 100000000),
                               static_cast<unsigned long long>(rng() % 10000000)); break;
        }
        const Padded in(token);
        double got = 0;
        const char* end = convertPlainNumber(in.begin(), in.end(), got);
        if (!end) continue;  // out of range: the careful scan's
        ASSERT_EQ(end, in.begin() + std::strlen(token)) << token;
        ASSERT_EQ(bits(got), bits(std::strtod(token, nullptr))) << token;
    }
}

TEST(FastNumberTest, ANumberMustEndBeforeTheEndOfTheBlock) {
    // Without white space inside the block the number may go on in the next.
    for (const char* token : {"12", "+1.5", "nan", "inf", "-infinity"}) {
        const std::string bytes = std::string(token) + std::string(8, '\0');
        double v = 0;
        EXPECT_EQ(convertPlainNumber(bytes.data(), bytes.data() + std::strlen(token), v), nullptr) << token;
    }
}

// A field read whole takes the C library's value when strtod takes all of
// it, and is refused otherwise: the fast path and the long way alike.
TEST(FastNumberTest, AWholeFieldIsStrtodsNumberToItsLastCharacter) {
    const char* fields[] = {
        "0", "-0", "+1.5", "1e5", ".5", "5.", "nan", "-nan", "+INF", "infinity", "0x1p3", "-0x1.8p1", "1e400",
        "1e-400", "4.9e-324", "0.1000000000000000055511151231257827", "12345678901234567890123",
        "3.14159265358979323846264338327950288419716939937510582097494459",  // longer than the fast path's copy
        "1e", "1e+", "", " 1", "1 ", "1 2", "+-1", "1.5.3", "100ergs", "x", "nan(1)", "inf5",
    };
    for (const char* f : fields) {
        char* end = nullptr;
        const double want = std::strtod(f, &end);
        const bool whole = *f != '\0' && *f != ' ' && *end == '\0';
        double got = -77.5;
        EXPECT_EQ(convertWholeNumber(f, got), whole) << f;
        if (whole) {
            EXPECT_EQ(bits(got), bits(want)) << f;
        }
    }
}

// The white space of every reader: the C locale's, in the 64-byte form the
// converter finds token ends with, and without the line feed inside a line.
TEST(FastNumberTest, WhiteSpaceIsTheCLocalesInEveryForm) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        EXPECT_EQ(isNumberSpace(c), std::isspace(b) != 0) << b;
        EXPECT_EQ(isLineBlank(c), b != '\n' && std::isspace(b) != 0) << b;
        for (int lane = 0; lane < 64; lane += 7) {
            char bytes[64];
            std::memset(bytes, 'x', sizeof bytes);
            bytes[lane] = c;
            const std::uint64_t want = std::uint64_t(isNumberSpace(c)) << lane;
            EXPECT_EQ(numberSpaceBits(bytes), want) << b << " at " << lane;
        }
    }
}

}  // namespace
}  // namespace gridtint
