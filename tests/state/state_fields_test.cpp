// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/app_state.h"
#include "state/state_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

namespace gridtint {
namespace {

// Checks how named settings get into an AppState and out again. findStateField turns a name into a
// descriptor, and setStateField parses text through it into the state. The values come out as JSON
// from stateJson, or one field at a time from fieldText, whose text setFieldFromConfig must read
// back to an equal value. The tables of named cases give each case a new AppState, so a value left
// by one cannot affect the next.
TEST(StateFields, SetParsesEachTypeWholeAndRefusesTheRest) {
    struct Case {
        const char* name;
        const char* text;
        bool ok;
    } cases[] = {
        {"mapWidth", "300", true},   {"mapWidth", "-4", true},    {"mapWidth", "3.5", false},
        {"mapWidth", "12abc", false}, {"mapWidth", "", false},    {"mapWidth", "99999999999", false},
        {"colorZmax", "2.5e1", true}, {"colorZmax", "nan", true}, {"colorZmax", "1,5", false},
        {"maskColor", "0xFF00", true}, {"maskColor", "16777216", false},
        {"paletteFileName", "a b.pal", true}, {"paletteFileName", "", true},
        {"paletteCount", "3", false}, {"imageReady", "1", false}, {"repairFn", "fillAverage", false},
        {"scaleMode", "2", true},     {"useCentre", "1", true},   {"colorCentre", "-0.5", true},
        {"autoRangePercent", "2", true}, {"noDataColor", "0x808080", true}, {"noDataColor", "-1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.text);
        auto s = std::make_unique<AppState>();
        const StateField* f = findStateField(c.name);
        // The refused imageReady and repairFn must be found too: their false has to come from
        // setStateField, not from an unknown name.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(setStateField(*s, *f, c.text), c.ok);
    }
    // A true result does not show what was stored, so one decimal and one hexadecimal value are
    // read back.
    auto s = std::make_unique<AppState>();
    ASSERT_TRUE(setStateField(*s, *findStateField("mapWidth"), "300"));
    ASSERT_TRUE(setStateField(*s, *findStateField("maskColor"), "0xFF00"));
    EXPECT_EQ(s->mapWidth, 300);
    EXPECT_EQ(s->maskColor, 0xFF00u);
    EXPECT_EQ(findStateField("nosuchfield"), nullptr);
}

TEST(StateFields, JsonHoldsEveryFieldWithSeventeenDigitsAndSafeNonFinites) {
    auto s = std::make_unique<AppState>();
    // 0.1 has no exact binary form; seventeen significant digits show the stored value as
    // 0.10000000000000001 and are enough to recover the same double.
    s->zMax = 0.1;
    // JSON has no number for NaN or an infinity, so these two are expected as quoted strings.
    s->xMin = std::numeric_limits<double>::quiet_NaN();
    s->xMax = -std::numeric_limits<double>::infinity();
    s->dataFileName = "a \"b\"\\c\n";
    std::string json = stateJson(*s);
    EXPECT_NE(json.find("\"zMax\": 0.10000000000000001,\n"), std::string::npos);
    EXPECT_NE(json.find("\"xMin\": \"nan\",\n"), std::string::npos);
    EXPECT_NE(json.find("\"xMax\": \"-inf\",\n"), std::string::npos);
    EXPECT_NE(json.find("\"dataFileName\": \"a \\\"b\\\"\\\\c\\u000a\",\n"), std::string::npos);
    // This field and the next two were not set above, so their values are those of a new AppState;
    // 16777215 is 0xFFFFFF.
    EXPECT_NE(json.find("\"repairFn\": \"none\",\n"), std::string::npos);
    EXPECT_NE(json.find("\"maskColor\": 16777215,\n"), std::string::npos);
    // The closing brace in place of a comma requires pickMapY to be the last member.
    EXPECT_NE(json.find("\"pickMapY\": 0\n}\n"), std::string::npos);
    for (const auto& f : stateFields())
        EXPECT_NE(json.find(std::string("\"") + f.name + "\": "), std::string::npos) << f.name;
}

// A file name in any encoding is written so that a strict UTF-8 JSON reader
// takes it: characters as they are, control characters escaped, and each
// byte that is not part of a UTF-8 character as \u00XX.
TEST(StateFields, JsonStringsAreAlwaysValidUtf8) {
    struct Case {
        const char* name;
        // Carries its own length, since the NUL case holds three bytes and a C string would end
        // after the first.
        std::string text;
        std::string written;
    } cases[] = {
        {"plain", "a.dat", "a.dat"},
        {"two-, three-, four-byte characters", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
         "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"Latin-1 name", "caf\xe9.dat", "caf\\u00e9.dat"},
        {"stray continuation bytes", "\x80\xbf", "\\u0080\\u00bf"},
        {"sequence cut short by the end", "a\xe2\x82", "a\\u00e2\\u0082"},
        {"sequence cut short by ASCII", "\xc3" "a", "\\u00c3a"},
        {"overlong slash", "\xc0\xaf", "\\u00c0\\u00af"},
        {"overlong three bytes", "\xe0\x80\xaf", "\\u00e0\\u0080\\u00af"},
        {"surrogate", "\xed\xa0\x80", "\\u00ed\\u00a0\\u0080"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", "\\u00f4\\u0090\\u0080\\u0080"},
        {"invalid lead bytes", "\xf5\xff", "\\u00f5\\u00ff"},
        {"control characters", std::string("\x01\t\x1f\x7f", 4), "\\u0001\\u0009\\u001f\\u007f"},
        {"C1 control and the next character", "\xc2\x85\xc2\xa0", "\\u0085\xc2\xa0"},
        {"NUL", std::string("a\0b", 3), "a\\u0000b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = std::make_unique<AppState>();
        s->dataFileName = c.text;
        std::string json = stateJson(*s);
        EXPECT_NE(json.find("\"dataFileName\": \"" + c.written + "\",\n"), std::string::npos) << json;
    }
}

TEST(StateFields, DoublesAreWrittenAsPrintfWritesThem) {
    // Includes both zeros, the smallest subnormal and the largest finite double. %.17g switches to
    // an exponent from 1e17 up and below 1e-4, so 1e16 is written as 17 plain digits but 1e17 as
    // 1e+17.
    const double values[] = {0.0, -0.0, 0.1, -9999.0, 1e300, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                             123456789012345678.0, 1e16, 1e17, 0.5, -1.0 / 3.0, 100.0, 1e-5, 12345.678901234567};
    for (double v : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.17g", v);
        EXPECT_EQ(formatDouble17(v), expected) << expected;
    }
    // Compared with a literal because printf may write the sign of a NaN, as "-nan".
    EXPECT_EQ(formatDouble17(-std::numeric_limits<double>::quiet_NaN()), "nan");
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// The configuration file's text of a value reads back as the same value,
// texts with quotes, escapes and control characters included.
TEST(StateFields, ConfigTextReadsBackAsTheSameValue) {
    struct Case {
        const char* name;
        std::string value;
    } cases[] = {
        {"paletteFileName", "plain.pal"}, {"paletteFileName", "a \"b\"\\c\t\r\n\x01\x7f end "},
        {"paletteFileName", ""},          {"colorZmax", "2.5e-07"},
        {"colorZmax", "-0"},              {"colorZmax", "4.9406564584124654e-324"},
        {"colorZmax", "-inf"},            {"maskColor", "0xabcdef"},
        {"mapWidth", "-2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        const StateField& f = *findStateField(c.name);
        auto s = std::make_unique<AppState>();
        ASSERT_TRUE(setStateField(*s, f, c.value));
        // The text is read into a second state, so the comparison cannot succeed merely on the
        // value already held in s.
        auto r = std::make_unique<AppState>();
        ASSERT_TRUE(setFieldFromConfig(*r, f, fieldText(*s, f))) << fieldText(*s, f);
        EXPECT_TRUE(sameFieldValue(*r, *s, f));
    }
    auto s = std::make_unique<AppState>();
    const StateField& text = *findStateField("paletteFileName");
    // In order: no closing quote, a bare quote inside the text, an unknown escape, a \x escape
    // with one digit, and a backslash that takes the closing quote and so leaves the text open.
    for (const char* bad : {"\"open", "\"a\"b\"", "\"\\q\"", "\"\\x4\"", "\"\\\""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(setFieldFromConfig(*s, text, bad));
    }
}

// Each setting refuses what lies outside its range wherever it is set.
TEST(StateFields, RangesAndFinitenessAreEnforced) {
    // Cases sit on both sides of a limit: autoRangePercent takes 49 but not 50. Finiteness is a
    // rule of the single field: colorCentre refuses nan, which colorZmax accepts in the first
    // test.
    struct Case {
        const char* name;
        const char* text;
        bool ok;
    } cases[] = {
        {"autoRangePercent", "49", true}, {"autoRangePercent", "50", false}, {"autoRangePercent", "-1", false},
        {"colorCentre", "nan", false},    {"colorCentre", "inf", false},     {"colorCentre", "-inf", false},
        {"colorCentre", "1e308", true},   {"scaleMode", "3", false},         {"useCentre", "2", false},
        {"contourCount", "-1", false},    {"contourCount", "2147483647", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.text);
        auto s = std::make_unique<AppState>();
        EXPECT_EQ(setStateField(*s, *findStateField(c.name), c.text), c.ok);
    }
    // The wording must agree with the limits tested above.
    EXPECT_EQ(fieldWants(*findStateField("autoRangePercent")), "a whole number from 0 to 49");
    EXPECT_EQ(fieldWants(*findStateField("colorCentre")), "a finite number");
}

}  // namespace
}  // namespace gridtint
