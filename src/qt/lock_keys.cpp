#include "qt/lock_keys.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <X11/XKBlib.h>

namespace gridtint::qt {

namespace {

bool indicator(Display* display, const char* name, bool& on) {
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None) return false;
    Bool state = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &state, nullptr, nullptr)) return false;
    on = state != False;
    return true;
}

}  // namespace

bool readLockKeys(LockKeys& keys) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return false;
    LockKeys read;
    bool any = indicator(display, "Caps Lock", read.caps);
    any = indicator(display, "Num Lock", read.num) || any;
    any = indicator(display, "Scroll Lock", read.scroll) || any;
    if (any) keys = read;
    return any;
}

}  // namespace gridtint::qt
