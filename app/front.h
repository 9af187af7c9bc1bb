#pragma once
// The two front ends over the same frame function.
#include <chrono>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/window/window.h"

namespace bf {
class Renderer;
}

namespace bf {

// Drive mode: commands from in, answers to out. Returns the exit status.
int runDrive(Program& program, std::istream& in, std::ostream& out);
// Whether the game itself asked to end (the application service's quit).
bool gameQuit(const Program& program);
// Window mode (also drive mode with --window): the game in the program's window (opened by
// Program::create before the data directory is touched), driven by the real clock.
int runWindow(Program& program);
int runDriveWithWindow(Program& program, std::istream& in, std::ostream& out);

// The window (a service of the program's engine) with the renderer drawing into it.
struct WindowFront {
  Window* window = nullptr;
  Renderer* renderer = nullptr;
  bool shotPending = false;  // the next rendered frame is encoded into shot
  std::vector<uint8_t> shot;
  std::string shotError;
  bool shotDone = false;
};
// Makes the renderer for the program's window, plugs both into the frame loop and loads the start
// scene; false with the reason on standard error.
bool openFront(Program& program, WindowFront& front);
// The renderer and the window go before the rest of the program, as they came after it.
void closeFront(Program& program, WindowFront& front);

// Window mode's frames by the real clock, one a call, for whatever calls them: the desktop's loop,
// which sleeps between them, or a browser's animation frames.
class WindowTicks {
 public:
  using Clock = std::chrono::steady_clock;
  WindowTicks(Program& program, WindowFront& front);
  // Runs one frame, then betweenFrames (the desktop's pacing), and notes the first frame shown;
  // false, with no frame run, once the game is to end (the window closed, the game's own exit, a
  // quit signal), or after the frame that --quit-after-frames counts to.
  bool tick(const std::function<void()>& betweenFrames = {});
  long long frames() const { return frames_; }

 private:
  Program& program_;
  WindowFront& front_;
  Clock::time_point last_;
  long long frames_ = 0;
};

}  // namespace bf
