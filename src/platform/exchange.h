// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog exchange engine: a settings dialog declares its controls in
// exchange order, each bound to one value of the dialog copy, and the engine
// moves the values into the controls (show) or reads them back with the
// kind's parsing and validation (read).
//
// It knows no window system. Controls are reached through the abstract
// Controls set: MemoryControls keeps their texts and check states in memory
// (tests, the batch renderer); a window layer supplies widgets behind the
// same interface and can lay them out from the same table. It does not run
// a dialog or decide what a failed read means for it (dialog.h does).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace gridtint {

enum class ControlKind { IntegerBox, RealBox, TextBox, CheckBox, RadioGroup, IntegerRange };

// Box attributes. Digits-only boxes take only 0-9 from the keyboard;
// read-only boxes cannot be typed into. The other two only shape a window.
enum ControlFlag : unsigned {
    kNoFlags = 0,
    kDigitsOnly = 1u << 0,
    kReadOnly = 1u << 1,
    kNoTabStop = 1u << 2,
    kCentred = 1u << 3,
    // A real box whose value must be finite: nan and inf are refused as
    // text that is not a number.
    kFiniteOnly = 1u << 4,
};

struct RadioButton {
    int id;
    std::string label;
};

// One row of a control table. Exactly one of the value pointers is set,
// matching the kind; an IntegerRange row points at the value of the integer
// box declared just before it and carries the same id.
struct ExchangeEntry {
    ControlKind kind = ControlKind::TextBox;
    int id = 0;
    std::string name;   // the field of the dialog copy
    std::string label;  // the text beside the control (a window shows it)
    unsigned flags = kNoFlags;
    int* intValue = nullptr;
    double* realValue = nullptr;
    std::string* textValue = nullptr;
    std::vector<RadioButton> buttons;  // RadioGroup: its buttons in position order
    int minimum = 0;                   // IntegerRange
    int maximum = 0;
};

// A control table, filled by a dialog's DoDataExchange in exchange order.
class ExchangeTable {
public:
    void integerBox(int id, const std::string& name, int& value, unsigned flags = kNoFlags,
                    const std::string& label = {});
    // A range check on the integer box declared just before (ignored when
    // the previous row is not an integer box).
    void integerRange(int minimum, int maximum);
    void realBox(int id, const std::string& name, double& value, unsigned flags = kNoFlags,
                 const std::string& label = {});
    void textBox(int id, const std::string& name, std::string& value, unsigned flags = kNoFlags,
                 const std::string& label = {});
    void checkBox(int id, const std::string& name, int& value, unsigned flags = kNoFlags,
                  const std::string& label = {});
    void radioGroup(const std::string& name, int& value, std::vector<RadioButton> buttons);

    const std::vector<ExchangeEntry>& entries() const { return entries_; }
    // The first row bound to field name, or the row of control id (a radio
    // group row answers for each of its buttons); null when there is none.
    const ExchangeEntry* findField(const std::string& name) const;
    const ExchangeEntry* findControl(int id) const;

private:
    std::vector<ExchangeEntry> entries_;
};

// The state of a dialog's controls, as the exchange sees it.
class Controls {
public:
    virtual ~Controls() = default;
    virtual std::string text(int id) const = 0;
    virtual void setText(int id, const std::string& text) = 0;
    // 0 unchecked, 1 checked, 2 indeterminate (check boxes and radio buttons).
    virtual int checkState(int id) const = 0;
    virtual void setCheckState(int id, int state) = 0;
    // Puts the input focus into the control with its text selected.
    virtual void setFocus(int id) = 0;
    // The control holding the focus, 0 for none.
    virtual int focus() const = 0;
};

// Controls kept in memory; a control never set reads as empty and unchecked.
class MemoryControls : public Controls {
public:
    std::string text(int id) const override;
    void setText(int id, const std::string& text) override { texts_[id] = text; }
    int checkState(int id) const override;
    void setCheckState(int id, int state) override { checks_[id] = state; }
    void setFocus(int id) override { focus_ = id; }
    int focus() const override { return focus_; }

private:
    std::map<int, std::string> texts_;
    std::map<int, int> checks_;
    int focus_ = 0;
};

enum class Exchange { Show, Read };

// The kinds' messages.
inline constexpr const char* kEnterInteger = "Enter an integer.";
inline constexpr const char* kEnterNumber = "Enter a number.";
// "Enter an integer between %1 and %2." with the bounds put in.
std::string rangeMessage(int minimum, int maximum);

// Integer box read: the first 63 characters scanned like "%d" (leading
// white space and a sign accepted, text after the digits ignored). False
// when no number starts there, or when it does not fit in an int.
bool scanInteger(const std::string& text, int& value);
// Real box read: the first 399 characters scanned with "%lf". False when no
// number starts there.
bool scanReal(const std::string& text, double& value);
// Real box show: "%.*g" with 15 significant digits.
std::string showReal(double value);

// Runs the table one way. Show writes every value into its control (a check
// box value below 0 or above 2 is first set to 0 in the copy) and always
// succeeds. Read takes every control into its value in table order; at the
// first failure it shows the kind's message through ui (when given), stops
// with later values untouched, sets failedId to that control and returns
// false. Moving the focus there is left to the caller, which owns the focus
// notifications.
bool runExchange(const ExchangeTable& table, Controls& controls, Exchange direction, Ui* ui,
                 int& failedId);

}  // namespace gridtint
