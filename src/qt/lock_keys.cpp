// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/lock_keys.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>
// The C header names a field "explicit", a keyword of C++; it is renamed
// while the header is read, after every other header.
#define explicit explicit_field
#include <xcb/xkb.h>
#undef explicit

namespace gridtint::qt {

namespace {

constexpr const char* kIndicatorNames[3] = {"Caps Lock", "Num Lock", "Scroll Lock"};

xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// xcb hands out replies allocated with malloc.
template <class T>
std::unique_ptr<T, decltype(&std::free)> owned(T* reply) {
    return {reply, &std::free};
}

bool* field(LockKeys& keys, int k) {
    bool* fields[3] = {&keys.caps, &keys.num, &keys.scroll};
    return fields[k];
}

}  // namespace

LockKeyWatch::LockKeyWatch(std::function<void(const LockKeys&)> onChange) : onChange_(std::move(onChange)) {
    following_ = lookUp();
    if (following_) QCoreApplication::instance()->installNativeEventFilter(this);
}

LockKeyWatch::~LockKeyWatch() {
    if (following_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool LockKeyWatch::lookUp() {
    xcb_connection_t* c = x11Connection();
    if (!c) return false;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xkb_id);
    if (!ext || !ext->present) return false;
    // Qt has enabled the extension on its connection; asking again only
    // confirms that the server speaks this version.
    auto use = owned(xcb_xkb_use_extension_reply(
        c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
    if (!use || !use->supported) return false;
    xkbEvent_ = ext->first_event;

    // Changes are asked for before the state is read, so that none falls
    // between the two. Only this event type is touched: Qt's own selection
    // of the extension's events stays as it is.
    const xcb_xkb_select_events_details_t noDetails{};
    const std::uint16_t which = XCB_XKB_EVENT_TYPE_INDICATOR_STATE_NOTIFY;
    auto refused = owned(xcb_request_check(
        c, xcb_xkb_select_events_aux_checked(c, XCB_XKB_ID_USE_CORE_KBD, which, 0, which, 0, 0, &noDetails)));
    if (refused) return false;

    // Every request goes out before the first reply is awaited.
    xcb_intern_atom_cookie_t atomCookies[3];
    for (int k = 0; k < 3; ++k)
        atomCookies[k] = xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(kIndicatorNames[k])),
                                         kIndicatorNames[k]);
    xcb_xkb_get_named_indicator_cookie_t named[3];
    bool asked[3] = {false, false, false};
    for (int k = 0; k < 3; ++k) {
        auto atom = owned(xcb_intern_atom_reply(c, atomCookies[k], nullptr));
        if (!atom || atom->atom == XCB_ATOM_NONE) continue;
        named[k] = xcb_xkb_get_named_indicator(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_LED_CLASS_DFLT_XI_CLASS,
                                               XCB_XKB_ID_DFLT_XI_ID, atom->atom);
        asked[k] = true;
    }
    bool any = false;
    for (int k = 0; k < 3; ++k) {
        if (!asked[k]) continue;
        auto reply = owned(xcb_xkb_get_named_indicator_reply(c, named[k], nullptr));
        if (!reply || !reply->found || reply->ndx >= 32) continue;
        index_[static_cast<std::size_t>(k)] = reply->ndx;
        *field(keys_, k) = reply->on != 0;
        any = true;
    }
    return any;
}

void LockKeyWatch::apply(std::uint32_t indicatorState) {
    LockKeys now = keys_;
    for (int k = 0; k < 3; ++k) {
        const int ndx = index_[static_cast<std::size_t>(k)];
        if (ndx >= 0) *field(now, k) = ((indicatorState >> ndx) & 1u) != 0;
    }
    if (now == keys_) return;
    keys_ = now;
    if (onChange_) onChange_(keys_);
}

bool LockKeyWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The extension's events share one code; their second byte tells them
    // apart. The top bit of the first marks events sent by another client.
    if ((event->response_type & 0x7f) != xkbEvent_) return false;
    const auto* notify = reinterpret_cast<const xcb_xkb_indicator_state_notify_event_t*>(event);
    if (notify->xkbType != XCB_XKB_INDICATOR_STATE_NOTIFY) return false;
    apply(notify->state);
    // Not consumed: Qt may have its own use for the event.
    return false;
}

}  // namespace gridtint::qt
