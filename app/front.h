#pragma once
// The two front ends over the same frame function.
#include <istream>
#include <memory>
#include <ostream>

#include "app/program.h"
#include "platform/window/window.h"

namespace bf {

// Drive mode: commands from in, answers to out. Returns the exit status.
int runDrive(Program& program, std::istream& in, std::ostream& out);
// Whether the game itself asked to end (the application service's quit).
bool gameQuit(const Program& program);
// Window mode (also drive mode with --window): the game in the program's window (opened by
// Program::create before the data directory is touched), driven by the real clock.
int runWindow(Program& program);
int runDriveWithWindow(Program& program, std::istream& in, std::ostream& out);

}  // namespace bf
