#include "qt/offscreen_gui.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGlobal>

#include <cstdio>

namespace gridtint::qt {

namespace {

// Standard error carries the program's own lines only; Qt's notes about its
// environment (a missing runtime folder and the like) are dropped, and only
// its errors are passed on.
void qtMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtCriticalMsg && type != QtFatalMsg) return;
    std::fprintf(stderr, "gridtint-render: Qt: %s\n", text.toLocal8Bit().constData());
}

}  // namespace

struct OffscreenGui::Impl {
    QGuiApplication app;
    Impl(int& argc, char** argv) : app(argc, argv) {}
};

OffscreenGui::OffscreenGui(int& argc, char** argv) {
    // Must happen before the application object exists: it picks its
    // platform plugin when it is constructed.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    qInstallMessageHandler(qtMessage);
    impl_ = std::make_unique<Impl>(argc, argv);
}

OffscreenGui::~OffscreenGui() = default;

}  // namespace gridtint::qt
