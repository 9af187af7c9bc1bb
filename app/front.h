#pragma once
// The two front ends over the same frame function.
#include <istream>
#include <memory>
#include <ostream>

#include "app/program.h"
#include "platform/window.h"

namespace bf {

// Drive mode: commands from in, answers to out. Returns the exit status.
int runDrive(Program& program, std::istream& in, std::ostream& out);
// Whether the game itself asked to end (the application service's quit).
bool gameQuit(const Program& program);
// Window mode (also drive mode with --window): the game in a window, driven by the real clock.
// The window is opened before the program touches the data directory (Program::create's
// beforeStore), so that a machine without a display is told so first and left as it was.
int runWindow(Program& program, std::unique_ptr<Window> window);
int runDriveWithWindow(Program& program, std::unique_ptr<Window> window, std::istream& in, std::ostream& out);

}  // namespace bf
