// SPDX-License-Identifier: GPL-3.0-or-later
// The state of the Caps Lock, Num Lock and Scroll Lock keys, for the status
// bar's indicators.
//
// Qt has no call for it. On an X11 display the keyboard extension tells:
// the three indicators are looked up once, and from then on the server
// reports every change of their state as an event, which a native event
// filter picks up. Nothing is polled. Elsewhere (Wayland, offscreen, a
// server without the extension or without any of the three indicators) the
// state is unknown and nothing is followed.
//
// It runs on the GUI thread only: Qt hands native events to filters there.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QAbstractNativeEventFilter>

namespace gridtint::qt {

struct LockKeys {
    bool caps = false;
    bool num = false;
    bool scroll = false;
    bool operator==(const LockKeys&) const = default;
};

class LockKeyWatch : public QAbstractNativeEventFilter {
public:
    // Looks the indicators up and, where the server can tell, starts
    // following them. onChange is called with each new state, not with the
    // one found at the start (keys() holds that).
    explicit LockKeyWatch(std::function<void(const LockKeys&)> onChange);
    ~LockKeyWatch() override;
    LockKeyWatch(const LockKeyWatch&) = delete;
    LockKeyWatch& operator=(const LockKeyWatch&) = delete;

    // True when the server tells the state and its changes are followed.
    bool following() const { return following_; }
    // The state as last reported; all off while nothing is followed.
    const LockKeys& keys() const { return keys_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool lookUp();
    void apply(std::uint32_t indicatorState);

    std::function<void(const LockKeys&)> onChange_;
    bool following_ = false;
    std::uint8_t xkbEvent_ = 0;  // the extension's event code on Qt's connection
    // Indicator numbers of Caps, Num and Scroll Lock; -1 where the server
    // has no indicator of that name.
    std::array<int, 3> index_{-1, -1, -1};
    LockKeys keys_;
};

}  // namespace gridtint::qt
