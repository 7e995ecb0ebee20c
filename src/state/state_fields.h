// SPDX-License-Identifier: GPL-3.0-or-later
// The scalar fields of AppState by name: setting one from text within its
// range, and writing them all as JSON. The batch renderer's --set and
// --state use it, and the configuration file reads and writes the fields
// marked as kept there by the same table.
//
// It does not cover the grids or the palette tables. The readiness flags,
// paletteCount and the strategy selectors are listed but cannot be set:
// they describe what the stages built, and a false value would make the
// painting read grids or palette entries that do not exist.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "platform/color.h"

namespace gridtint {

struct AppState;

enum class FieldType { Int, Double, Text, ColorWord, Selector };

struct StateField {
    const char* name;
    FieldType type;
    bool settable;
    int AppState::*intField = nullptr;
    double AppState::*doubleField = nullptr;
    std::string AppState::*textField = nullptr;
    Color AppState::*colorField = nullptr;
    // An Int the program derives rather than holds (the readiness of the
    // products, from their stamps): written, never set.
    int (*derivedInt)(const AppState&) = nullptr;
    // The values the program works with (Int and Double): setStateField
    // refuses the rest, so that whatever can be set can also be saved and
    // read back. A Double that must be finite refuses nan and inf.
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool finite = false;
    // Saved by writeConfig when not at its start value, as a "name = value"
    // line after the seven lines, and read back by readConfig.
    bool kept = false;
    // The line of the seven that holds it (1 to 7), or 0.
    int configLine = 0;
    // Read by the grid load (undoing a change of it reads the file again);
    // where the view looks or which file is open, not a setting of the
    // user's that undo brings back.
    bool readByLoad = false;
    bool followsTheData = false;
    // A declared setting's group (SettingGroup::key) and one-sentence help;
    // null for what the stages built.
    const char* group = nullptr;
    const char* help = nullptr;
};

// Every declared setting (state/settings.h), group by group in the order
// declared, then the scalar fields the stages built.
const std::vector<StateField>& stateFields();

// The groups of the settings, in their order: the key a field's group
// names, and the title --help and the README give it.
struct SettingGroup {
    const char* key;
    const char* title;
};
const std::vector<SettingGroup>& settingGroups();

// Copies the fields the table names (only those --set may set, when told)
// and the palette from one state into another.
void copyNamedFields(const AppState& from, AppState& to, bool settableOnly);
// The field of that name, or null.
const StateField* findStateField(const std::string& name);

// Sets field f of s from text: an Int is a whole decimal number within the
// int range, a Double anything strtod takes in full (nan and inf included
// unless the field is finite only), a ColorWord a number 0 to 0xFFFFFF
// (decimal, or hexadecimal after 0x), a Text any text; Int and Double also
// within the field's range. False, with s unchanged, for a malformed value
// or a field that cannot be set.
bool setStateField(AppState& s, const StateField& f, const std::string& text);
// Whether a number is a value field f can hold (its range, finiteness and,
// for an Int, a whole number). Dialogs that read a field their own way ask
// this before they store it.
bool fieldAccepts(const StateField& f, double v);
// What setStateField wants for f, for messages: "a whole number from 1 to
// 49", "a finite number", "a number from 0 to 0xFFFFFF", ...
std::string fieldWants(const StateField& f);
// The field's value as the configuration file's "name = value" line holds
// it: an Int in decimal, a Double in the shortest text that reads back as
// the same double, a ColorWord as 0xRRGGBB-style hexadecimal, a Text in
// double quotes with \\, \", \t, \n, \r and \xHH escapes.
std::string fieldText(const AppState& s, const StateField& f);
// Sets f from such a text (a Text in quotes, or bare); as setStateField.
bool setFieldFromConfig(AppState& s, const StateField& f, const std::string& text);
// True when f holds the same value in a and b (doubles bit for bit).
bool sameFieldValue(const AppState& a, const AppState& b, const StateField& f);
// Sets f in s to its start value.
void resetField(AppState& s, const StateField& f);

// A declared setting's start value as the configuration file's named line
// writes it (fieldText of a fresh state).
std::string startText(const StateField& f);
// Where the configuration file keeps f: "line N" (of the seven), "named
// line", or "not kept".
std::string keptWhere(const StateField& f);
// The README's table of every declared setting: for each group a heading
// ("#### " and its title), then one Markdown table row a setting: name,
// what it takes, start value, where the configuration file keeps it, help.
std::string settingsMarkdown();

// A double with 17 significant digits, exactly as printf's "%.17g", or
// "nan", "inf", "-inf".
std::string formatDouble17(double v);
// The same appended to out, without a string of its own.
void appendDouble17(std::string& out, double v);

// One JSON object, one field a line, in stateFields() order. Doubles carry
// 17 significant digits; a NaN or infinite double, which JSON cannot hold as
// a number, is written as the string "nan", "inf" or "-inf". Selectors are
// strings naming the function in force ("none" before one is chosen).
// Strings are always valid UTF-8: control characters are escaped as \u00XX,
// and each byte of a text that is not part of a UTF-8 character (a file name
// in another encoding) is written as \u00XX of its value.
std::string stateJson(const AppState& s);

}  // namespace gridtint
