/*
 * Checks the traffic between text and the named fields of an AppState in both directions: a field
 * is looked up by name, text is parsed into it, and the whole state is written out as JSON. Lookup
 * and writing are separate steps, so a field that is found may still refuse the text it is given.
 * The JSON is checked by searching for exact fragments, so spacing, commas and line ends count
 * too.
 */
#include "shell/state_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace gridtint {
namespace {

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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.text);
        auto s = std::make_unique<AppState>();
        const StateField* f = findStateField(c.name);
        // Every name in the table must be found, so a false result below is a refusal by
        // setStateField and not a failed lookup.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(setStateField(*s, *f, c.text), c.ok);
    }
    auto s = std::make_unique<AppState>();
    ASSERT_TRUE(setStateField(*s, *findStateField("mapWidth"), "300"));
    ASSERT_TRUE(setStateField(*s, *findStateField("maskColor"), "0xFF00"));
    EXPECT_EQ(s->mapWidth, 300);
    EXPECT_EQ(s->maskColor, 0xFF00u);
    EXPECT_EQ(findStateField("nosuchfield"), nullptr);
}

TEST(StateFields, JsonHoldsEveryFieldWithSeventeenDigitsAndSafeNonFinites) {
    auto s = std::make_unique<AppState>();
    s->zMax = 0.1;
    s->xMin = std::numeric_limits<double>::quiet_NaN();
    // JSON has no literal for NaN or an infinity, which is why the fragments below expect both as
    // quoted strings.
    s->xMax = -std::numeric_limits<double>::infinity();
    s->dataFileName = "a \"b\"\\c\n";
    std::string json = stateJson(*s);
    EXPECT_NE(json.find("\"zMax\": 0.10000000000000001,\n"), std::string::npos);
    EXPECT_NE(json.find("\"xMin\": \"nan\",\n"), std::string::npos);
    EXPECT_NE(json.find("\"xMax\": \"-inf\",\n"), std::string::npos);
    EXPECT_NE(json.find("\"dataFileName\": \"a \\\"b\\\"\\\\c\\u000a\",\n"), std::string::npos);
    EXPECT_NE(json.find("\"repairFn\": \"none\",\n"), std::string::npos);
    EXPECT_NE(json.find("\"maskColor\": 16777215,\n"), std::string::npos);
    // The closing brace follows pickMapY with no comma between, so this field has to stay the last
    // one written.
    EXPECT_NE(json.find("\"pickMapY\": 0\n}\n"), std::string::npos);
    for (const auto& f : stateFields())
        EXPECT_NE(json.find(std::string("\"") + f.name + "\": "), std::string::npos) << f.name;
}

}  // namespace
}  // namespace gridtint
