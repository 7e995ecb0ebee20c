// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/state_fields.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <cstdint>
#include <charconv>
#include <climits>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <type_traits>

#include "platform/format.h"
#include "state/app_state.h"

namespace gridtint {

namespace {

// Builds one table of rows, each tying a name to a member of AppState or a way to get its value,
// and sets, checks, prints, compares and copies fields through it. stateFields makes the table on
// first use from the setting lists, then adds rows for what the stages built. Text comes in
// through setStateField or setFieldFromConfig, which check it before the member changes, and goes
// out through stateJson, fieldText or settingsMarkdown. A row has at most one member pointer, the
// one that fits its type, so the code can choose by type or by which pointer is set.
StateField intField(const char* name, int AppState::*m, bool settable = true) {
    StateField f{name, FieldType::Int, settable};
    f.intField = m;
    return f;
}
StateField derivedIntField(const char* name, int (*value)(const AppState&)) {
    // Not settable, because there is no member to write: setStateField would go through a null
    // intField. resetField and copyNamedFields pass over such a row for the same null pointer.
    StateField f{name, FieldType::Int, false};
    f.derivedInt = value;
    return f;
}
// For rows of type Int only: they have either a member or a function, while a selector row has
// neither and would end in a call through null.
int intOf(const AppState& s, const StateField& f) { return f.intField ? s.*f.intField : f.derivedInt(s); }
StateField textField(const char* name, std::string AppState::*m, bool settable = true) {
    StateField f{name, FieldType::Text, settable};
    f.textField = m;
    return f;
}
// Holds no pointer at all; stateJson gets its value from selectorName by the row's name.
StateField selector(const char* name) { return StateField{name, FieldType::Selector, false}; }

// The last branch serves colorFn and every name not tested before it, so a new selector row needs
// its own branch ahead of it. None leaves the inner switch and reaches the shared return at the
// end.
const char* selectorName(const AppState& s, const std::string& name) {
    if (name == "repairFn") {
        switch (s.repairFn) {
            case RepairFn::FillFirstFound: return "fillFirstFound";
            case RepairFn::FillAverage: return "fillAverage";
            case RepairFn::FillRandom: return "fillRandom";
            case RepairFn::None: break;
        }
    } else if (name == "sampleFn") {
        switch (s.sampleFn) {
            case SampleFn::SampleNearest: return "sampleNearest";
            case SampleFn::SampleWeighted: return "sampleWeighted";
            case SampleFn::None: break;
        }
    } else {
        switch (s.colorFn) {
            case ColorFn::ColorPalette: return "colorPalette";
            case ColorFn::ColorBW: return "colorBW";
            case ColorFn::ColorGray: return "colorGray";
            case ColorFn::ColorRgbRamp: return "colorRgbRamp";
            case ColorFn::ColorRgbBands: return "colorRgbBands";
            case ColorFn::None: break;
        }
    }
    return "none";
}

// The length of the well-formed UTF-8 sequence at text[at] (1 to 4), or 0
// when the byte there does not start one: a stray continuation byte, an
// overlong form, a surrogate, a code point above U+10FFFF or a sequence cut
// short.
std::size_t utf8Length(const std::string& text, std::size_t at) {
    // Reads past the end as 0, which is no continuation byte, so a sequence cut short fails in
    // tail without a length check of its own.
    auto byte = [&](std::size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
    auto tail = [&](std::size_t i) { return (byte(i) & 0xC0u) == 0x80u; };
    unsigned lead = byte(0);
    if (lead < 0x80) return 1;
    // C0 and C1 could only begin overlong forms of characters below U+0080, so two-byte leads
    // start at C2. For C3 A9, A9 & C0 is 80, and the length is 2.
    if (lead >= 0xC2 && lead <= 0xDF) return tail(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        unsigned second = byte(1);
        // After E0 a second byte below A0 would be an overlong form of something under U+0800;
        // after ED one above 9F would be a surrogate, as ED A0 80 is U+D800.
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F)) return 0;
        return tail(1) && tail(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        unsigned second = byte(1);
        // The same at the ends of the four-byte range: F0 80 would begin a code point below
        // U+10000, and F4 90 80 80 would be U+110000.
        if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) return 0;
        return tail(1) && tail(2) && tail(3) ? 4 : 0;
    }
    return 0;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    // No step in the loop header: i moves by the length of the whole character, or by one for a
    // stray byte.
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t n = utf8Length(text, i);
        if (n == 0) {
            // A byte outside any UTF-8 character (a file name in another
            // encoding) becomes the character of the same number, so the
            // output stays valid UTF-8 and the byte can still be told.
            out += formatText("\\u%04x", c);
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F || (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)) {
            // The control characters, C1 (U+0080 to U+009F) included.
            out += formatText("\\u%04x", n == 1 ? c : static_cast<unsigned char>(text[i + 1]));
        } else {
            out.append(text, i, n);
        }
        i += n;
    }
    return out + "\"";
}

std::string jsonDouble(double v) {
    // JSON has no number for nan or infinity, so these go out as quoted strings and a reader must
    // expect a string in a number's place.
    if (std::isfinite(v)) return formatDouble17(v);
    // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on
    // a literal + temporary string.
    std::string quoted = "\"";
    quoted += formatDouble17(v);
    quoted += '"';
    return quoted;
}

bool parseWhole(const std::string& text, int base, long long& value) {
    // strtoll would skip leading white space by itself, so it is refused here; the test of *end
    // below refuses anything left after the digits, as in "12x".
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    // strtoll reports a value out of range through errno but does not clear it on success, so an
    // older error would otherwise fail a good number.
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, base);
    return errno == 0 && end && *end == '\0';
}

}  // namespace

namespace {

// One declared setting as a row of the table: its member, its range and
// traits, its group and help.
template <typename T>
StateField settingRow(const char* name, T AppState::*member, double lowest, double highest, unsigned traits,
                      const char* help, const char* group) {
    // The row macro names T explicitly, which lets &S::name, a pointer into one of the group
    // structs, convert to a pointer to a member of AppState. Int is the type until a branch below
    // replaces it. The branches need if constexpr, since assigning a pointer of the wrong member
    // type would not compile. Color must stay a type distinct from int, or the first branch would
    // take it.
    StateField f{name, FieldType::Int, (traits & kProgramSets) == 0};
    if constexpr (std::is_same_v<T, int>) {
        f.intField = member;
    } else if constexpr (std::is_same_v<T, double>) {
        f.type = FieldType::Double, f.doubleField = member;
    } else if constexpr (std::is_same_v<T, Color>) {
        f.type = FieldType::ColorWord, f.colorField = member;
    } else {
        static_assert(std::is_same_v<T, std::string>, "a setting is an int, a double, a Color or a text");
        f.type = FieldType::Text, f.textField = member;
    }
    f.min = lowest, f.max = highest;
    f.finite = (traits & kMustBeFinite) != 0;
    f.kept = (traits & kNamedLine) != 0;
    f.configLine = configLineOf(traits);
    f.readByLoad = (traits & kLoadReads) != 0;
    f.followsTheData = (traits & kFollowsTheData) != 0;
    f.help = help;
    f.group = group;
    return f;
}

}  // namespace

const std::vector<StateField>& stateFields() {
    using S = AppState;
    // Filled once, on the first call, and not changed afterwards, so the row pointers that
    // findStateField returns stay valid.
    static const std::vector<StateField> fields = [] {
        std::vector<StateField> rows;
        // Every declared setting, group by group.
#define GRIDTINT_SETTING_ROW(type, name, start, lowest, highest, traits, help) \
    rows.push_back(settingRow<type>(#name, &S::name, lowest, highest, traits, help, groupKey));
// The braces give each group its own groupKey, which the row macro picks up by name, since a list
// passes its entries without saying which group they belong to.
#define GRIDTINT_SETTING_GROUP_ROWS(Struct, LIST, key, title) \
    {                                                         \
        const char* groupKey = key;                           \
        LIST(GRIDTINT_SETTING_ROW)                            \
    }
        GRIDTINT_SETTING_GROUPS(GRIDTINT_SETTING_GROUP_ROWS)
#undef GRIDTINT_SETTING_GROUP_ROWS
#undef GRIDTINT_SETTING_ROW
        // Then what the stages built: listed by --state, not set by --set,
        // apart from the pick, which a test may place.
        for (StateField f : {intField("paletteCount", &S::paletteCount, false),
                             derivedIntField("dataLoaded", dataLoaded), derivedIntField("mapReady", mapReady),
                             derivedIntField("imageReady", imageReady), selector("repairFn"),
                             selector("sampleFn"), selector("colorFn"),
                             textField("loadedFileName", &S::loadedFileName, false),
                             intField("pickValid", &S::pickValid), intField("pickScreenX", &S::pickScreenX),
                             intField("pickScreenY", &S::pickScreenY), intField("pickMapX", &S::pickMapX),
                             intField("pickMapY", &S::pickMapY)})
            rows.push_back(f);
        return rows;
    }();
    return fields;
}

const std::vector<SettingGroup>& settingGroups() {
    static const std::vector<SettingGroup> groups{
#define GRIDTINT_SETTING_GROUP_NAME(Struct, LIST, key, title) {key, title},
        GRIDTINT_SETTING_GROUPS(GRIDTINT_SETTING_GROUP_NAME)
#undef GRIDTINT_SETTING_GROUP_NAME
    };
    return groups;
}

// The match is exact, case included; an unknown name gives null, which the caller has to test for.
const StateField* findStateField(const std::string& name) {
    for (const auto& f : stateFields())
        if (name == f.name) return &f;
    return nullptr;
}

bool fieldAccepts(const StateField& f, double v) {
    switch (f.type) {
        case FieldType::Int:
            // The bounds are narrowed to the range of int, so an open end becomes INT_MIN or
            // INT_MAX and 2147483648 is refused. A nan fails the first comparison; an infinity
            // passes it and fails at the bounds.
            return v == std::trunc(v) && v >= std::max<double>(f.min, INT_MIN) && v <= std::min<double>(f.max, INT_MAX);
        case FieldType::Double:
            // Decided before the range, because every comparison with nan is false and the last
            // line would refuse it even where it is allowed.
            if (std::isnan(v)) return !f.finite;
            if (std::isinf(v) && f.finite) return false;
            return v >= f.min && v <= f.max;
        case FieldType::ColorWord:
            return v == std::trunc(v) && v >= 0 && v <= 0xFFFFFF;
        case FieldType::Text:
        case FieldType::Selector:
            break;
    }
    return false;
}

// An infinite bound is left out of the wording: columnCount gives "a whole number", shadeAltitude
// "a finite number from 0 to 90".
std::string fieldWants(const StateField& f) {
    auto bound = [](double v) { return formatDouble17(v); };
    const bool low = std::isfinite(f.min), high = std::isfinite(f.max);
    switch (f.type) {
        case FieldType::Int:
            if (low && high) return "a whole number from " + bound(f.min) + " to " + bound(f.max);
            if (low) return "a whole number from " + bound(f.min);
            if (high) return "a whole number up to " + bound(f.max);
            return "a whole number";
        case FieldType::Double: {
            std::string what = f.finite ? "a finite number" : "a number";
            if (low && high) return what + " from " + bound(f.min) + " to " + bound(f.max);
            if (low) return what + " from " + bound(f.min);
            if (high) return what + " up to " + bound(f.max);
            return what;
        }
        case FieldType::ColorWord: return "a number from 0 to 0xFFFFFF";
        case FieldType::Text: return "a text";
        case FieldType::Selector: break;
    }
    return "nothing (it is set by the program)";
}

// The member is written only after the text has passed every check, so a false return leaves the
// state as it was.
bool setStateField(AppState& s, const StateField& f, const std::string& text) {
    if (!f.settable) return false;
    long long whole = 0;
    switch (f.type) {
        case FieldType::Int:
            // The long long is checked against the range of int before the cast. Base 10 means
            // "010" is ten here, unlike in a color.
            if (!parseWhole(text, 10, whole) || whole < INT_MIN || whole > INT_MAX) return false;
            if (!fieldAccepts(f, static_cast<double>(whole))) return false;
            s.*f.intField = static_cast<int>(whole);
            return true;
        case FieldType::ColorWord:
            // Base 0 lets strtoll take the 0x form, so "0xFF8000" and "16744448" are the same
            // color; a leading 0 alone means octal.
            if (!parseWhole(text, 0, whole) || whole < 0 || whole > 0xFFFFFF) return false;
            s.*f.colorField = static_cast<Color>(whole);
            return true;
        case FieldType::Double: {
            if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
            char* end = nullptr;
            // strtod also reads "nan" and "inf", and turns an overflow such as "1e999" into
            // infinity; fieldAccepts decides whether the field takes them.
            double v = std::strtod(text.c_str(), &end);
            if (!end || *end != '\0' || !fieldAccepts(f, v)) return false;
            s.*f.doubleField = v;
            return true;
        }
        case FieldType::Text:
            s.*f.textField = text;
            return true;
        case FieldType::Selector:
            break;
    }
    return false;
}

void appendDouble17(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "nan";
    } else if (std::isinf(v)) {
        out += v > 0 ? "inf" : "-inf";
    } else {
        // to_chars with a precision prints as printf's "%.17g" does, without
        // its format parsing and locale look-up.
        char digits[32];
        // 17 significant digits tell any two doubles apart, at the price of longer text: 0.1 comes
        // out as 0.10000000000000001. The longest result, such as -2.2250738585072014e-308, has 24
        // characters and fits the buffer, so the error code is not looked at.
        auto end = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::general, 17).ptr;
        out.append(digits, end);
    }
}

std::string formatDouble17(double v) {
    std::string out;
    appendDouble17(out, v);
    return out;
}

std::string stateJson(const AppState& s) {
    std::string out = "{\n";
    const auto& fields = stateFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const StateField& f = fields[i];
        out += "  " + jsonString(f.name) + ": ";
        switch (f.type) {
            case FieldType::Int: out += formatText("%d", intOf(s, f)); break;
            case FieldType::Double: out += jsonDouble(s.*f.doubleField); break;
            case FieldType::Text: out += jsonString(s.*f.textField); break;
            // Decimal, because JSON has no hexadecimal numbers: 0xFFFFFF is written as 16777215.
            case FieldType::ColorWord: out += formatText("%u", static_cast<unsigned>(s.*f.colorField)); break;
            case FieldType::Selector: out += jsonString(selectorName(s, f.name)); break;
        }
        // A comma after each entry but the last, where JSON allows none.
        out += i + 1 < fields.size() ? ",\n" : "\n";
    }
    return out + "}\n";
}

std::string fieldText(const AppState& s, const StateField& f) {
    switch (f.type) {
        case FieldType::Int: return formatText("%d", intOf(s, f));
        case FieldType::Double: {
            char digits[32];
            // Without a precision, to_chars writes the shortest text that
            // strtod reads back as the same double.
            return std::string(digits, std::to_chars(digits, digits + sizeof digits, s.*f.doubleField).ptr);
        }
        // The 0x is needed to read the color back: setStateField would take bare digits such as
        // 000010 for octal.
        case FieldType::ColorWord: return formatText("0x%06X", static_cast<unsigned>(s.*f.colorField));
        case FieldType::Text: {
            std::string out = "\"";
            for (char c : s.*f.textField) {
                switch (c) {
                    case '"': out += "\\\""; break;
                    case '\\': out += "\\\\"; break;
                    case '\t': out += "\\t"; break;
                    case '\n': out += "\\n"; break;
                    case '\r': out += "\\r"; break;
                    default:
                        // The cast matters where char is signed: a byte of 0x80 or more would be
                        // negative and count as a control character. Such bytes are kept as they
                        // are.
                        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                            out += formatText("\\x%02X", static_cast<unsigned char>(c));
                        else
                            out += c;
                }
            }
            return out + '"';
        }
        case FieldType::Selector: break;
    }
    return {};
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text between double quotes with fieldText's escapes undone; false
// for a text without its closing quote, with something after it, or with
// an escape fieldText does not write.
bool unquote(const std::string& text, std::string& out) {
    // The length is tested because a lone quote is both the first and the last character.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
    out.clear();
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        char c = text[i];
        // The loop ends before the closing quote, so a bare quote met here has text after it.
        if (c == '"') return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash right before the last quote escapes that quote and leaves the text unclosed.
        // In the four characters "a\" the backslash is at 2, i becomes 3, and 3 + 1 reaches the
        // size.
        if (++i + 1 >= text.size()) return false;
        switch (text[i]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 'x': {
                // Both digits must stand before the closing quote. In "\x41" the size is 6 and the
                // x is at 2, so 5 < 6 passes; 4 * 16 + 1 = 65 gives the letter A.
                if (i + 3 >= text.size()) return false;
                int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
                if (hi < 0 || lo < 0) return false;
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default: return false;
        }
    }
    return true;
}

}  // namespace

bool setFieldFromConfig(AppState& s, const StateField& f, const std::string& text) {
    // A text without an opening quote is taken literally, backslashes included. A quoted one is
    // first undone into a separate string, so a bad escape leaves the field unchanged.
    if (f.type != FieldType::Text || text.empty() || text.front() != '"') return setStateField(s, f, text);
    std::string plain;
    return unquote(text, plain) && setStateField(s, f, plain);
}

bool sameFieldValue(const AppState& a, const AppState& b, const StateField& f) {
    switch (f.type) {
        case FieldType::Int: return intOf(a, f) == intOf(b, f);
        case FieldType::Double:
            // Compared by bits, so a nan equals the same nan and 0.0 differs from -0.0; == would
            // answer both the other way.
            return std::bit_cast<std::uint64_t>(a.*f.doubleField) == std::bit_cast<std::uint64_t>(b.*f.doubleField);
        case FieldType::ColorWord: return a.*f.colorField == b.*f.colorField;
        case FieldType::Text: return a.*f.textField == b.*f.textField;
        // Selectors are not compared: two states count as the same in them.
        case FieldType::Selector: break;
    }
    return true;
}

void resetField(AppState& s, const StateField& f) {
    // A default-constructed state has the start values of the lists in its members. Derived and
    // selector rows have no pointer and are left alone, while fields that cannot be set by name
    // are reset too.
    static const AppState start;
    if (f.intField) s.*f.intField = start.*f.intField;
    if (f.doubleField) s.*f.doubleField = start.*f.doubleField;
    if (f.textField) s.*f.textField = start.*f.textField;
    if (f.colorField) s.*f.colorField = start.*f.colorField;
}

void copyNamedFields(const AppState& from, AppState& to, bool settableOnly) {
    for (const StateField& f : stateFields()) {
        if (settableOnly && !f.settable) continue;
        if (f.intField) to.*f.intField = from.*f.intField;
        if (f.doubleField) to.*f.doubleField = from.*f.doubleField;
        if (f.textField) to.*f.textField = from.*f.textField;
        if (f.colorField) to.*f.colorField = from.*f.colorField;
    }
    // Copied whatever settableOnly says: the loop skips the paletteCount row when it is true, and
    // the count has to go with the two arrays below.
    to.paletteCount = from.paletteCount;
    std::copy(std::begin(from.paletteValues), std::end(from.paletteValues), std::begin(to.paletteValues));
    std::copy(std::begin(from.paletteColors), std::end(from.paletteColors), std::begin(to.paletteColors));
}

std::string startText(const StateField& f) {
    static const AppState start;
    return fieldText(start, f);
}

std::string keptWhere(const StateField& f) {
    if (f.configLine != 0) return formatText("line %d", f.configLine);
    return f.kept ? "named line" : "not kept";
}

std::string settingsMarkdown() {
    // A table cell: its text with the pipes that would end it escaped.
    auto cell = [](const std::string& text) {
        // The help of takeLog has such pipes: |z| becomes \|z\| in the table.
        std::string out;
        for (char c : text) {
            if (c == '|') out += '\\';
            out += c;
        }
        return out;
    };
    std::string out;
    for (const SettingGroup& group : settingGroups()) {
        out += std::string(out.empty() ? "" : "\n") + "#### " + group.title + "\n\n";
        out += "| setting | takes | start | in the file | meaning |\n|---|---|---|---|---|\n";
        for (const StateField& f : stateFields()) {
            // Rows for what the stages built have no group and are left out. The std::string makes
            // the comparison one of text, not of addresses.
            if (!f.group || std::string(f.group) != group.key) continue;
            const std::string takes = f.settable ? fieldWants(f) : "set by the program";
            out += "| `" + std::string(f.name) + "` | " + cell(takes) + " | `" + cell(startText(f)) + "` | " +
                   keptWhere(f) + " | " + cell(f.help) + " |\n";
        }
    }
    return out;
}

}  // namespace gridtint
