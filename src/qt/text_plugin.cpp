// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/text_plugin.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include <QByteArray>
#include <QGuiApplication>
#include <QtGlobal>

#include "qt/text_cell.h"

namespace {

static_assert(std::is_same_v<decltype(&gridtint_text_abi_version), GridtintTextAbiVersion>);
static_assert(std::is_same_v<decltype(&gridtint_text_size), GridtintTextSize>);
static_assert(std::is_same_v<decltype(&gridtint_text_draw), GridtintTextDraw>);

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

extern "C" {

int gridtint_text_abi_version(void) { return GRIDTINT_TEXT_ABI_VERSION; }

int gridtint_text_size(const char* utf8, size_t len, int* width, int* height) {
    if (!startQt()) return -1;
    gridtint::qt::textCellSize(std::string(utf8, len), *width, *height);
    return 0;
}

int gridtint_text_draw(const char* utf8, size_t len, unsigned char* ink, int stride, int width, int height) {
    if (!startQt()) return -1;
    gridtint::TextCell cell;
    gridtint::qt::drawTextCell(std::string(utf8, len), cell);
    if (cell.width != width || cell.height != height || stride < width) return -1;
    for (int row = 0; row < height; ++row)
        std::memcpy(ink + static_cast<std::size_t>(row) * stride,
                    cell.ink.data() + static_cast<std::size_t>(row) * width, static_cast<std::size_t>(width));
    return 0;
}

}  // extern "C"

namespace gridtint::qt {

const TextDrawer& qtTextDrawer() {
    static const TextDrawer drawer{gridtint_text_size, gridtint_text_draw};
    return drawer;
}

}  // namespace gridtint::qt
