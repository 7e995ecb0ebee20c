// Entry of the window program: builds the Qt application and its main
// window and runs the event loop. Returns the process exit status.
#pragma once

namespace gridtint::qt {

int runApplication(int argc, char** argv);

}  // namespace gridtint::qt
