// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/dialog_window.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "platform/chain_thread.h"
#include "qt/icons.h"

namespace gridtint::qt {

namespace {

// Turns a Dialog's template, or its control table alone, into Qt widgets and carries values, focus
// moves and button presses between the two. The constructor only builds the widgets; start()
// attaches them to the Dialog and opens it, and run() then waits in exec(). Widgets are found by
// control id through one map, which the exchange calls, the event filter and the radio logic
// share. Button presses, Escape and the close box join one queue, whose handlers run as chains
// that reach the widgets through a relay to the window's thread. The window closes once a handler
// has ended the Dialog.
QString fromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Template units to pixels at the dialog's font: a quarter of the average
// character width across, an eighth of the line height down.
struct Units {
    double x;
    double y;
    explicit Units(const QFont& font) {
        QFontMetricsF m(font);
        // If the 52 letters are 416 pixels wide together, a character averages 8 and a unit is 2
        // pixels, so an item 50 units wide takes 100.
        x = m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0 / 4.0;
        y = m.height() / 8.0;
    }
    QRect rect(const TemplateItem& it) const {
        return QRect(qRound(it.x * x), qRound(it.y * y), qRound(it.width * x), qRound(it.height * y));
    }
};

Qt::Alignment alignmentOf(Align a) {
    switch (a) {
        case Align::Right: return Qt::AlignRight | Qt::AlignTop;
        case Align::Centre: return Qt::AlignHCenter | Qt::AlignTop;
        case Align::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

// A widget whose text needs more room than its template place gets it,
// growing away from the side it is aligned to, so that nothing is cut off.
void fitText(QWidget* w, QRect r, Align align) {
    const QSize hint = w->sizeHint();
    if (hint.width() > r.width()) {
        // A place 40 wide at x 100 whose text needs 55 grows by 15. Right-aligned it starts at 85
        // and keeps its right edge; centred it gains 7 on the left and 8 on the right, the odd
        // pixel going right; left-aligned it stays at 100.
        const int grow = hint.width() - r.width();
        if (align == Align::Right)
            r.adjust(-grow, 0, 0, 0);
        else if (align == Align::Centre)
            r.adjust(-grow / 2, 0, grow - grow / 2, 0);
        else
            r.setWidth(hint.width());
    }
    if (hint.height() > r.height()) r.setHeight(hint.height());
    w->setGeometry(r);
}

}  // namespace

// The widgets are not yet attached to the dialog here; start() does that. radioGroups_ keeps
// pointers to entries of table_, so the table must not change once the widgets are built.
DialogWindow::DialogWindow(Dialog& dialog, Ui& ui, QWidget* parent)
    : QDialog(parent), dialog_(dialog), ui_(ui), table_(dialog.table()) {
    setModal(true);
    if (const DialogTemplate* t = dialog.dialogTemplate())
        buildFromTemplate(*t);
    else
        buildForm();
}

// The Dialog is only referenced and may live on, so it must not keep a pointer to these controls.
// After a bare start() nothing else detaches them.
DialogWindow::~DialogWindow() { dialog_.setControls(nullptr); }

QWidget* DialogWindow::widget(int id) const {
    auto it = widgets_.find(id);
    return it == widgets_.end() ? nullptr : it->second;
}

// Returns 0 for a widget that is not in the map and for null, so 0 stands for "no control"
// wherever an id is compared.
int DialogWindow::idOf(const QObject* w) const {
    for (const auto& [id, widget] : widgets_)
        if (widget == w) return id;
    return 0;
}

// Makes one widget and enters it under its id. A radio group comes here once per button, with the
// same entry and a different id. Null means an entry that has no widget of its own, and callers
// must expect it.
QWidget* DialogWindow::makeControl(const ExchangeEntry& e, int id) {
    QWidget* w = nullptr;
    switch (e.kind) {
        case ControlKind::IntegerBox:
        case ControlKind::RealBox:
        case ControlKind::TextBox: {
            auto* edit = new QLineEdit(this);
            if (e.flags & kReadOnly) edit->setReadOnly(true);
            // The pattern also accepts an empty box. It limits what the user types; text set by
            // the program is not filtered.
            if (e.flags & kDigitsOnly)
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
            if (e.flags & kCentred) edit->setAlignment(Qt::AlignHCenter);
            w = edit;
            break;
        }
        case ControlKind::CheckBox:
            w = new QCheckBox(fromUtf8(e.label), this);
            break;
        case ControlKind::RadioGroup: {
            std::string label;
            for (const auto& b : e.buttons)
                if (b.id == id) label = b.label;
            auto* radio = new QRadioButton(fromUtf8(label), this);
            // The group's exclusivity is ours: Qt's would keep one button
            // on, but a value outside the group must show none checked.
            radio->setAutoExclusive(false);
            // clicked comes from the user's clicks and not from setChecked(), so showing a value
            // does not report a click to the dialog.
            connect(radio, &QRadioButton::clicked, this, [this, id] { radioClicked(id); });
            radioGroups_[id] = &e;
            w = radio;
            break;
        }
        case ControlKind::IntegerRange:
            return nullptr;
    }
    if (e.flags & kNoTabStop) w->setFocusPolicy(Qt::ClickFocus);
    // Focus moves and arrow keys are seen through this filter. Push buttons do not get it, so
    // focus landing on one is not reported to the dialog.
    w->installEventFilter(this);
    widgets_[id] = w;
    if (e.kind == ControlKind::RadioGroup) showTabStop(e);
    return w;
}

// A group of radio buttons is one Tab stop, on its checked button (the
// first while none is): the arrow keys move within it.
void DialogWindow::showTabStop(const ExchangeEntry& group) {
    if (group.flags & kNoTabStop) return;
    int stop = 0;
    for (const auto& b : group.buttons) {
        auto* radio = qobject_cast<QRadioButton*>(widget(b.id));
        if (!radio) continue;
        // With buttons 11, 12 and 13 and 12 checked, stop is first 11, then 12. With none checked
        // it stays 11. Buttons not made yet are skipped, as this also runs while the group is
        // being built.
        if (stop == 0 || radio->isChecked()) stop = b.id;
        if (radio->isChecked()) break;
    }
    for (const auto& b : group.buttons)
        if (QWidget* w = widget(b.id)) w->setFocusPolicy(b.id == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

// An arrow key on a radio button moves to the next (Down, Right) or the
// previous (Up, Left) button of its group that can be used, round the
// end, and clicks it. False for any other key.
bool DialogWindow::radioArrow(int id, int key) {
    const int step = key == Qt::Key_Down || key == Qt::Key_Right ? 1 : key == Qt::Key_Up || key == Qt::Key_Left ? -1 : 0;
    auto group = radioGroups_.find(id);
    // Text boxes and unknown widgets (id 0) leave here too, so an edit keeps its arrow keys.
    if (step == 0 || group == radioGroups_.end()) return false;
    const auto& buttons = group->second->buttons;
    const int n = static_cast<int>(buttons.size());
    int at = 0;
    while (at < n && buttons[static_cast<std::size_t>(at)].id != id) ++at;
    for (int k = 1; k < n; ++k) {
        // The remainder of a negative number is negative in C++, hence the added n: from place 0
        // of 3, one step back gives -1, then 2, the last button. As k stays below n, the search
        // ends before it returns to the start.
        const int next = buttons[static_cast<std::size_t>(((at + step * k) % n + n) % n)].id;
        QWidget* w = widget(next);
        if (!w || !w->isEnabled() || !w->isVisible()) continue;
        // expectedFocus_ is left alone, so this counts as the user's move: the dialog hears of the
        // focus first and of the click after it.
        w->setFocus(Qt::TabFocusReason);
        radioClicked(next);
        return true;
    }
    // The key is used up even when no other button can take it; otherwise Qt's own arrow handling
    // could move the focus out of the group.
    return true;
}

QAbstractButton* DialogWindow::makeButton(int id, const QString& text, bool isDefault) {
    auto* b = new QPushButton(text, this);
    b->setDefault(isDefault);
    // In a QDialog a push button is auto-default unless told otherwise, and would take over the
    // Enter key while it has the focus.
    b->setAutoDefault(isDefault);
    connect(b, &QPushButton::clicked, this, [this, id] { press(id); });
    widgets_[id] = b;
    return b;
}

void DialogWindow::buildFromTemplate(const DialogTemplate& t) {
    setWindowTitle(fromUtf8(t.caption));
    const Units u(font());
    std::vector<QWidget*> tabOrder;
    std::vector<QWidget*> groups;
    for (const TemplateItem& it : t.items) {
        const QRect r = u.rect(it);
        switch (it.kind) {
            case ItemKind::Label: {
                auto* label = new QLabel(fromUtf8(it.text), this);
                // Without this QLabel guesses the format, and text that looks like markup would be
                // rendered as such.
                label->setTextFormat(Qt::PlainText);
                label->setAlignment(alignmentOf(it.align));
                fitText(label, r, it.align);
                break;
            }
            case ItemKind::GroupBox: {
                auto* group = new QGroupBox(fromUtf8(it.text), this);
                group->setGeometry(r);
                groups.push_back(group);
                break;
            }
            case ItemKind::Control: {
                const ExchangeEntry* e = table_.findControl(it.id);
                if (!e) break;
                QWidget* w = makeControl(*e, it.id);
                if (!w) break;
                // An edit's size hint is a general width, not that of its text, so fitText would
                // widen narrow number boxes. Only the height may grow: a place 14 high with a hint
                // of 22 gains 8.
                if (qobject_cast<QLineEdit*>(w))
                    w->setGeometry(r.adjusted(0, 0, 0, std::max(0, w->sizeHint().height() - r.height())));
                else
                    fitText(w, r, Align::Left);
                tabOrder.push_back(w);
                break;
            }
            case ItemKind::Button:
            case ItemKind::DefaultButton: {
                QAbstractButton* b = makeButton(it.id, fromUtf8(it.text), it.kind == ItemKind::DefaultButton);
                fitText(b, r, Align::Centre);
                tabOrder.push_back(b);
                break;
            }
            case ItemKind::Icon: {
                auto* icon = new QLabel(this);
                icon->setPixmap(programPixmap(32));
                icon->setGeometry(r.x(), r.y(), 32, 32);
                break;
            }
        }
    }
    // Group frames are drawn behind the controls they surround.
    for (QWidget* g : groups) g->lower();
    // Tab follows the order of the template's items. Radio buttons are in the chain as well, but
    // those with click focus only are passed over.
    for (std::size_t i = 1; i < tabOrder.size(); ++i) QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The window takes the template's size, or more where texts grew.
    QRect all(0, 0, qRound(t.width * u.x), qRound(t.height * u.y));
    for (QObject* child : children())
        if (auto* w = qobject_cast<QWidget*>(child)) all = all.united(w->geometry());
    const int margin = qRound(4 * u.x);
    if (all.left() < 0 || all.top() < 0) {
        // Text that grew to the left can start at a negative x. With the leftmost at -6 and a
        // margin of 8 everything moves right by 14, so that it starts at 8; the other direction
        // moves by at least the margin too.
        const QPoint shift(std::max(0, -all.left()) + margin, std::max(0, -all.top()) + margin);
        for (QObject* child : children())
            if (auto* w = qobject_cast<QWidget*>(child)) w->move(w->pos() + shift);
        all.translate(shift);
    }
    // right() is the last pixel inside the rectangle: 200 pixels from 0 end at 199, and a margin
    // of 8 makes the window 207 wide.
    setFixedSize(all.right() + margin, all.bottom() + margin);
}

void DialogWindow::buildForm() {
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    for (const ExchangeEntry& e : table_.entries()) {
        if (e.kind == ControlKind::RadioGroup) {
            auto* box = new QGroupBox(fromUtf8(e.name), this);
            auto* column = new QVBoxLayout(box);
            for (const auto& b : e.buttons) column->addWidget(makeControl(e, b.id));
            form->addRow(box);
        } else if (e.kind == ControlKind::CheckBox) {
            form->addRow(makeControl(e, e.id));
        } else if (QWidget* w = makeControl(e, e.id)) {
            form->addRow(fromUtf8(e.label.empty() ? e.name : e.label), w);
        }
    }
    auto* buttons = new QDialogButtonBox(this);
    // makeButton has already connected the click to press(). The roles only place the buttons; the
    // box's own accepted and rejected signals are not used.
    buttons->addButton(makeButton(kIdOk, tr("OK"), true), QDialogButtonBox::AcceptRole);
    buttons->addButton(makeButton(kIdCancel, tr("Cancel"), false), QDialogButtonBox::RejectRole);
    outer->addWidget(buttons);
}

void DialogWindow::start() {
    // The order matters: the mark of an earlier run is cleared first, and onOpen comes last
    // because it needs the controls and the Ui attached.
    dialog_.resetEnd();
    dialog_.attachUi(ui_);
    dialog_.setControls(this);
    dialog_.onOpen();
}

DialogResult DialogWindow::run() {
    start();
    exec();
    dialog_.setControls(nullptr);
    // A window that closed without a handler ending the dialog counts as cancelled.
    return dialog_.ended() ? dialog_.result() : DialogResult::Cancel;
}

namespace {

// This window's controls as a chain's thread reaches them: each look and
// change is made on the window's thread, the chain waiting for it.
class RelayedControls : public Controls {
public:
    RelayedControls(Controls& window, Ui& ui) : window_(window), ui_(ui) {}
    std::string text(int id) const override {
        std::string r;
        // Writing to the local r by reference works because the call returns only after the
        // window's thread has run it.
        onAskingThread(ui_, [&] { r = window_.text(id); });
        return r;
    }
    void setText(int id, const std::string& text) override {
        onAskingThread(ui_, [&] { window_.setText(id, text); });
    }
    int checkState(int id) const override {
        int r = 0;
        onAskingThread(ui_, [&] { r = window_.checkState(id); });
        return r;
    }
    void setCheckState(int id, int state) override {
        onAskingThread(ui_, [&] { window_.setCheckState(id, state); });
    }
    void setFocus(int id) override {
        onAskingThread(ui_, [&] { window_.setFocus(id); });
    }
    int focus() const override {
        int r = 0;
        onAskingThread(ui_, [&] { r = window_.focus(); });
        return r;
    }

private:
    Controls& window_;
    Ui& ui_;
};

}  // namespace

void DialogWindow::press(int id) {
    // A press that comes while a handler of this dialog runs (the window
    // serves the handler's chain meanwhile) waits for its end, as it would
    // behind a handler run on this thread.
    pending_.push_back(id);
    // The press under way stays at the front until its handler returns, so a nested call finds two
    // entries and leaves. If Cancel arrives during OK, the outer loop takes it next: it runs if OK
    // left the dialog open and is dropped if OK ended it.
    if (pending_.size() > 1) return;
    while (!pending_.empty()) {
        if (!dialog_.ended()) runHandler(pending_.front());
        pending_.pop_front();
    }
    if (dialog_.ended()) done(dialog_.result() == DialogResult::Ok ? Accepted : Rejected);
}

void DialogWindow::runHandler(int id) {
    // A button's handler may run a chain (the settings dialog's OK reads
    // the file, with this dialog open behind the next): it runs as a chain,
    // off this thread where the window runs one so, the dialog's controls
    // reached through this thread.
    ui_.runChain([&](Ui& chainUi) {
        RelayedControls controls(*this, chainUi);
        // Declared after controls and so destroyed before it: the dialog is back on the window and
        // its Ui before the relay goes, also when the handler throws.
        struct Attached {
            DialogWindow& w;
            ~Attached() {
                w.dialog_.setControls(&w);
                w.dialog_.attachUi(w.ui_);
            }
        } attached{*this};
        dialog_.attachUi(chainUi);
        dialog_.setControls(&controls);
        dialog_.press(id);
    });
}

// QDialog::reject() is not called, so the window stays open unless the Cancel handler ends the
// dialog.
void DialogWindow::reject() {
    // Escape and the close box are the dialog's Cancel.
    press(kIdCancel);
}

void DialogWindow::radioClicked(int id) {
    const ExchangeEntry* e = table_.findControl(id);
    if (!e) return;
    // With Qt's exclusivity off, a click on the checked button unchecks it. Setting the whole
    // group turns it on again and the others off.
    for (const auto& b : e->buttons) setCheckState(b.id, b.id == id ? 1 : 0);
    showTabStop(*e);
    dialog_.OnRadioClicked(id);
}

std::string DialogWindow::text(int id) const {
    if (auto* edit = qobject_cast<QLineEdit*>(widget(id))) return edit->text().toStdString();
    return {};
}

void DialogWindow::setText(int id, const std::string& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget(id))) {
        edit->setText(fromUtf8(text));
        edit->setCursorPosition(0);
    }
}

int DialogWindow::checkState(int id) const {
    if (auto* check = qobject_cast<QCheckBox*>(widget(id))) {
        switch (check->checkState()) {
            case Qt::Checked: return 1;
            case Qt::PartiallyChecked: return 2;
            case Qt::Unchecked: return 0;
        }
    }
    if (auto* radio = qobject_cast<QRadioButton*>(widget(id))) return radio->isChecked() ? 1 : 0;
    return 0;
}

void DialogWindow::setCheckState(int id, int state) {
    if (auto* check = qobject_cast<QCheckBox*>(widget(id))) {
        // Three states are allowed only while the third is shown; after 0 or 1 the user's clicks
        // switch between on and off.
        check->setTristate(state == 2);
        check->setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    } else if (auto* radio = qobject_cast<QRadioButton*>(widget(id))) {
        radio->setChecked(state == 1);
        if (auto group = radioGroups_.find(id); group != radioGroups_.end()) showTabStop(*group->second);
    }
}

void DialogWindow::setFocus(int id) {
    QWidget* w = widget(id);
    if (!w) return;
    // Noted only when the focus will really move. Without a focus event to clear it, the note
    // would later swallow the user's own move to this control.
    if (!w->hasFocus()) expectedFocus_ = id;
    w->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
}

int DialogWindow::focus() const { return idOf(QApplication::focusWidget()); }

bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) && radioArrow(idOf(watched), key->key()))
            return true;
    }
    if (event->type() == QEvent::FocusIn) {
        const int id = idOf(watched);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const bool ours = id == expectedFocus_;
        // The note serves for one focus event, whichever control that reaches.
        expectedFocus_ = 0;
        // Focus that returns because the window became active or a popup closed is no move by the
        // user.
        if (!ours && id != 0 && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // The user moved the focus here.
            dialog_.OnSetFocus(id);
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace gridtint::qt
