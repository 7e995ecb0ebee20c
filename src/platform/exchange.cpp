// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/exchange.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/format.h"

namespace gridtint {

namespace {

// The box texts are cut to these lengths before they are scanned, as the
// fixed read buffers of the boxes hold no more.
constexpr std::size_t kIntegerTextLimit = 63;
constexpr std::size_t kRealTextLimit = 399;

// Appends a row and returns it so the caller can set the value pointer that matches the kind. The
// reference holds only until the next row is added, as growth may move the rows.
ExchangeEntry& addEntry(std::vector<ExchangeEntry>& entries, ControlKind kind, int id,
                        const std::string& name, unsigned flags, const std::string& label) {
    ExchangeEntry& e = entries.emplace_back();
    e.kind = kind;
    e.id = id;
    e.name = name;
    e.flags = flags;
    e.label = label;
    return e;
}

// Formats the bound value by kind and puts it into the control. The row is const but the value it
// points at is not, which lets a check box correct the dialog copy here.
void showEntry(const ExchangeEntry& e, Controls& c) {
    switch (e.kind) {
        case ControlKind::IntegerBox:
            c.setText(e.id, formatText("%d", *e.intValue));
            break;
        case ControlKind::RealBox:
            c.setText(e.id, showReal(*e.realValue));
            break;
        case ControlKind::TextBox:
            c.setText(e.id, *e.textValue);
            break;
        case ControlKind::CheckBox:
            if (*e.intValue < 0 || *e.intValue > 2) *e.intValue = 0;
            c.setCheckState(e.id, *e.intValue);
            break;
        case ControlKind::RadioGroup:
            // The value is a position in the group, not a control id: 1 turns on the second
            // button. A value outside the positions, such as -1, turns every button off.
            for (std::size_t i = 0; i < e.buttons.size(); ++i)
                c.setCheckState(e.buttons[i].id, static_cast<int>(i) == *e.intValue ? 1 : 0);
            break;
        // The integer box row before this one has already shown the value.
        case ControlKind::IntegerRange:
            break;
    }
}

// Reads one control; returns the message of its failure, or null.
const char* readEntry(const ExchangeEntry& e, Controls& c, std::string& message) {
    switch (e.kind) {
        case ControlKind::IntegerBox:
            if (!scanInteger(c.text(e.id), *e.intValue)) return kEnterInteger;
            break;
        case ControlKind::RealBox:
            if (!scanReal(c.text(e.id), *e.realValue)) return kEnterNumber;
            // "%lf" also accepts nan and inf, so scanReal succeeds on them and the flag has to be
            // tested separately.
            if ((e.flags & kFiniteOnly) && !std::isfinite(*e.realValue)) return kEnterNumber;
            break;
        case ControlKind::TextBox:
            *e.textValue = c.text(e.id);
            break;
        case ControlKind::CheckBox:
            *e.intValue = c.checkState(e.id) == 1 ? 1 : 0;
            break;
        case ControlKind::RadioGroup:
            *e.intValue = -1;
            // The first checked button in position order gives the value; with none checked it
            // stays -1.
            for (std::size_t i = 0; i < e.buttons.size(); ++i)
                if (c.checkState(e.buttons[i].id) == 1) {
                    *e.intValue = static_cast<int>(i);
                    break;
                }
            break;
        case ControlKind::IntegerRange:
            // No control is read here: the box row before this one has just stored the number,
            // which is why the range row must follow it.
            if (*e.intValue < e.minimum || *e.intValue > e.maximum) {
                // Kept in the caller's string, because the returned pointer must outlive this
                // function.
                message = rangeMessage(e.minimum, e.maximum);
                return message.c_str();
            }
            break;
    }
    return nullptr;
}

}  // namespace

// The row keeps the address of value, so the variable must outlive the table.
void ExchangeTable::integerBox(int id, const std::string& name, int& value, unsigned flags,
                               const std::string& label) {
    addEntry(entries_, ControlKind::IntegerBox, id, name, flags, label).intValue = &value;
}

void ExchangeTable::integerRange(int minimum, int maximum) {
    if (entries_.empty() || entries_.back().kind != ControlKind::IntegerBox) return;
    // The copy carries over the box's id, name and value pointer, so a range failure names the box
    // as the failing control. It is a separate object because push_back may move the rows.
    ExchangeEntry e = entries_.back();
    e.kind = ControlKind::IntegerRange;
    e.minimum = minimum;
    e.maximum = maximum;
    entries_.push_back(std::move(e));
}

void ExchangeTable::realBox(int id, const std::string& name, double& value, unsigned flags,
                            const std::string& label) {
    addEntry(entries_, ControlKind::RealBox, id, name, flags, label).realValue = &value;
}

void ExchangeTable::textBox(int id, const std::string& name, std::string& value, unsigned flags,
                            const std::string& label) {
    addEntry(entries_, ControlKind::TextBox, id, name, flags, label).textValue = &value;
}

void ExchangeTable::checkBox(int id, const std::string& name, int& value, unsigned flags,
                             const std::string& label) {
    addEntry(entries_, ControlKind::CheckBox, id, name, flags, label).intValue = &value;
}

void ExchangeTable::radioGroup(const std::string& name, int& value, std::vector<RadioButton> buttons) {
    // Read before the buttons are moved into the row below. The group's row goes by its first
    // button's id, or 0 when there are no buttons.
    int first = buttons.empty() ? 0 : buttons.front().id;
    ExchangeEntry& e = addEntry(entries_, ControlKind::RadioGroup, first, name, kNoFlags, {});
    e.intValue = &value;
    e.buttons = std::move(buttons);
}

// An integer box and its range row share a name, and the box is found because it was declared
// first. The pointer is into the table and ends with it.
const ExchangeEntry* ExchangeTable::findField(const std::string& name) const {
    for (const auto& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

const ExchangeEntry* ExchangeTable::findControl(int id) const {
    for (const auto& e : entries_) {
        if (e.id == id) return &e;
        for (const auto& b : e.buttons)
            if (b.id == id) return &e;
    }
    return nullptr;
}

// Looks up with find, since operator[] would insert an entry and cannot be used on a const map.
std::string MemoryControls::text(int id) const {
    auto it = texts_.find(id);
    return it == texts_.end() ? std::string() : it->second;
}

int MemoryControls::checkState(int id) const {
    auto it = checks_.find(id);
    return it == checks_.end() ? 0 : it->second;
}

std::string rangeMessage(int minimum, int maximum) {
    return formatText("Enter an integer between %d and %d.", minimum, maximum);
}

// Changes value only on success. For example " -12abc" gives -12, while "- 5" fails because a
// digit must follow the sign directly.
bool scanInteger(const std::string& text, int& value) {
    std::string t = text.substr(0, kIntegerTextLimit);
    std::size_t i = 0;
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    bool negative = false;
    // The index steps past either sign, but only a minus sets negative.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    if (i >= t.size() || !std::isdigit(static_cast<unsigned char>(t[i]))) return false;
    // Accumulated as a negative number so that INT_MIN itself fits; a number
    // beyond the int range is refused rather than wrapped.
    long long v = 0;
    for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) {
        // Each digit is subtracted: "12" takes v from 0 to -1 and then to -12.
        v = v * 10 - (t[i] - '0');
        // Tested after every digit, so v stays far inside the long long range however many digits
        // follow.
        if (v < INT_MIN) return false;
    }
    if (!negative) {
        // Without a minus sign, 2147483648 passes the test above as INT_MIN but is one more than
        // INT_MAX, so it is refused here.
        if (-v > INT_MAX) return false;
        v = -v;
    }
    value = static_cast<int>(v);
    return true;
}

bool scanReal(const std::string& text, double& value) {
    std::string t = text.substr(0, kRealTextLimit);
    double v = 0;
    // Scans into a local, so a failure leaves value as it was. Text after the number is ignored:
    // "1.5x" gives 1.5.
    if (std::sscanf(t.c_str(), "%lf", &v) != 1) return false;
    value = v;
    return true;
}

// Fifteen digits show 0.1 as "0.1", but a third becomes 0.333333333333333, so reading a shown
// value back can change its last bits.
std::string showReal(double value) { return formatText("%.*g", 15, value); }

bool runExchange(const ExchangeTable& table, Controls& controls, Exchange direction, Ui* ui,
                 int& failedId) {
    if (direction == Exchange::Show) {
        for (const auto& e : table.entries()) showEntry(e, controls);
        return true;
    }
    for (const auto& e : table.entries()) {
        // Declared outside the call because failure may point into it until the message has been
        // shown.
        std::string message;
        if (const char* failure = readEntry(e, controls, message)) {
            if (ui) showMessage(*ui, failure);
            // Set only on failure; callers must not use it after a successful run.
            failedId = e.id;
            return false;
        }
    }
    return true;
}

}  // namespace gridtint
