// A Qt GUI application without a screen, for the batch renderer: fonts and
// images work, no window is ever shown and no display is needed.
//
// It does not run an event loop. Keep the object alive while Qt services
// (text rendering) are used.
#pragma once

#include <memory>

namespace gridtint::qt {

class OffscreenGui {
public:
    // Selects the "offscreen" platform, whatever the environment says, and
    // creates the application object. argc and argv must outlive it.
    OffscreenGui(int& argc, char** argv);
    ~OffscreenGui();
    OffscreenGui(const OffscreenGui&) = delete;
    OffscreenGui& operator=(const OffscreenGui&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace gridtint::qt
