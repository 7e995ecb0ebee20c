#include "qt/text_plugin.h"

#include <cstdio>
#include <string>

#include <QByteArray>
#include <QGuiApplication>
#include <QtGlobal>

#include "qt/text_cell.h"

namespace {

// Standard error carries the renderer's own lines; of Qt's only its errors
// are passed on.
void qtMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtCriticalMsg && type != QtFatalMsg) return;
    std::fprintf(stderr, "gridtint-render: Qt: %s\n", text.toLocal8Bit().constData());
}

bool startQt() {
    if (QCoreApplication::instance() != nullptr) return true;
    // The application object lives until the process ends: the renderer
    // may draw several texts, and Qt must not be torn down while the
    // program's statics are.
    static int argc = 1;
    static char name[] = "gridtint-render";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    qInstallMessageHandler(qtMessage);
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return app != nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool gridtint_qt_text_cell(const char* text, std::size_t size,
                                                                              gridtint::TextCell* cell) {
    static_assert(std::is_same_v<decltype(&gridtint_qt_text_cell), GridtintQtTextCell>);
    if (!startQt()) return false;
    gridtint::qt::drawTextCell(std::string(text, size), *cell);
    return true;
}
