#include "qt/application.h"

#include <QApplication>
#include <QMainWindow>

namespace gridtint::qt {

int runApplication(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("gridtint");
    QMainWindow frame;
    frame.setWindowTitle("gridtint");
    frame.showMaximized();
    return QApplication::exec();
}

}  // namespace gridtint::qt
