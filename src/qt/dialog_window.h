// SPDX-License-Identifier: GPL-3.0-or-later
// A modal dialog window for any Dialog: builds real widgets from the
// dialog's template and control table, and lets the exchange engine show
// and read them through the Controls interface.
//
// It holds no values of its own: the dialog copy lives in the Dialog, and
// every button, Escape and the close box go through the Dialog's handlers.
// A dialog without a template gets a plain form of its controls.
#pragma once

#include <deque>
#include <map>

#include <QDialog>

#include "platform/dialog.h"

class QAbstractButton;

namespace gridtint::qt {

class DialogWindow : public QDialog, public Controls {
public:
    DialogWindow(Dialog& dialog, Ui& ui, QWidget* parent);
    ~DialogWindow() override;

    // Opens the dialog (its copy is shown), runs it until a handler ends it
    // and returns how it ended.
    DialogResult run();
    // The first half of run(): attaches the dialog to these widgets and
    // shows its copy, without waiting (tests then drive the widgets).
    void start();

    // The widget of a control or button, for tests; null when there is none.
    QWidget* widget(int id) const;

    // Controls
    std::string text(int id) const override;
    void setText(int id, const std::string& text) override;
    int checkState(int id) const override;
    void setCheckState(int id, int state) override;
    void setFocus(int id) override;
    int focus() const override;

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFromTemplate(const DialogTemplate& t);
    void buildForm();
    QWidget* makeControl(const ExchangeEntry& e, int id);
    QAbstractButton* makeButton(int id, const QString& text, bool isDefault);
    void press(int id);
    void runHandler(int id);
    void radioClicked(int id);
    void showTabStop(const ExchangeEntry& group);
    bool radioArrow(int id, int key);
    int idOf(const QObject* w) const;

    Dialog& dialog_;
    Ui& ui_;
    ExchangeTable table_;
    std::map<int, QWidget*> widgets_;
    // Each radio button's group, an entry of table_.
    std::map<int, const ExchangeEntry*> radioGroups_;
    // A focus change we caused ourselves: the exchange engine notifies the
    // dialog of it, so the widget's own focus event must not do so again.
    int expectedFocus_ = 0;
    // The button presses to handle, the one under way first.
    std::deque<int> pending_;
};

}  // namespace gridtint::qt
