#include "qt/qt_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

namespace gridtint::qt {
namespace {

// The override cursor now: Qt::ArrowCursor when none is set.
Qt::CursorShape cursorShape() {
    const QCursor* c = QApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

// Closes the next modal box once it is open, noting the cursor it shows.
void closeNextBox(Qt::CursorShape& seen) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &seen] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box) return;
        seen = cursorShape();
        box->done(0);
        poll->stop();
        poll->deleteLater();
    });
    poll->start(10);
}

// A box shown inside a stage must be usable: the arrow shows while it is
// open, and the wait cursor comes back after it until the outermost guard
// closes.
TEST(QtUi, BoxesInsideNestedGuardsShowTheArrow) {
    QtUi ui;
    ASSERT_EQ(cursorShape(), Qt::ArrowCursor);
    Qt::CursorShape whileOpen = Qt::WaitCursor;
    {
        BusyCursor chain(ui);
        {
            BusyCursor stage(ui);
            EXPECT_EQ(cursorShape(), Qt::WaitCursor);
            closeNextBox(whileOpen);
            ui.messageBox("a stage's message", Buttons::Ok);
            EXPECT_EQ(whileOpen, Qt::ArrowCursor);
            EXPECT_EQ(cursorShape(), Qt::WaitCursor);
        }
        EXPECT_EQ(cursorShape(), Qt::WaitCursor);
    }
    EXPECT_EQ(cursorShape(), Qt::ArrowCursor);
    // One override was pushed and popped: none is left on the stack.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace gridtint::qt
