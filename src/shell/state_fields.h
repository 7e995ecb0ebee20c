// The scalar fields of AppState by name: setting one from text, and writing
// them all as JSON. The batch renderer's --set and --state use it.
//
// It does not cover the grids or the palette tables. The readiness flags,
// paletteCount and the strategy selectors are listed but cannot be set:
// they describe what the stages built, and a false value would make the
// painting read grids or palette entries that do not exist.
#pragma once

#include <string>
#include <vector>

#include "state/app_state.h"

namespace gridtint {

enum class FieldType { Int, Double, Text, ColorWord, Selector };

struct StateField {
    const char* name;
    FieldType type;
    bool settable;
    int AppState::*intField = nullptr;
    double AppState::*doubleField = nullptr;
    std::string AppState::*textField = nullptr;
    Color AppState::*colorField = nullptr;
};

// Every scalar field, in the order of the state record.
const std::vector<StateField>& stateFields();

// Copies the fields the table names (only those --set may set, when told)
// and the palette from one state into another.
void copyNamedFields(const AppState& from, AppState& to, bool settableOnly);
// The field of that name, or null.
const StateField* findStateField(const std::string& name);

// Sets field f of s from text: an Int is a whole decimal number within the
// int range, a Double anything strtod takes in full (nan and inf included),
// a ColorWord a number 0 to 0xFFFFFF (decimal, or hexadecimal after 0x), a Text
// any text. False, with s unchanged, for a malformed value or a field that
// cannot be set.
bool setStateField(AppState& s, const StateField& f, const std::string& text);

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
