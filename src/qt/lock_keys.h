// The state of the Caps Lock, Num Lock and Scroll Lock keys, for the status
// bar's indicators.
//
// Qt has no call for it; on an X11 display the keyboard extension tells.
// Elsewhere (Wayland, no display) the state is unknown.
#pragma once

namespace gridtint::qt {

struct LockKeys {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// False when the platform cannot tell; keys is then left as it was.
bool readLockKeys(LockKeys& keys);

}  // namespace gridtint::qt
