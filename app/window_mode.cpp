/*
 * Runs the game in a desktop window, either in real time or moved by text commands read from a
 * stream. Opening the front hooks the window and renderer into the engine's frame loop, so one
 * engine frame polls, draws and swaps through them; closing it unhooks them and removes both
 * services. Real-time play repeats a tick that checks for quitting, then runs a frame with the
 * measured time. Screenshots pass through flags in the shared front, which the render hook
 * answers.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <thread>
#include <vector>

#include "app/drive.h"
#include "app/frame_pacer.h"
#include "app/front.h"
#include "app/quit_signals.h"
#include "platform/render/renderer.h"
#include "platform/window/window.h"

namespace bf {

namespace {

using Clock = std::chrono::steady_clock;

// `screenshot FILE`: the file is made (under a temporary name beside it) before the frame moves,
// so that a name that cannot be written is refused with nothing changed; the picture then takes
// the name once it is written whole.
bool takeScreenshot(WindowFront& front, const std::function<void()>& advance, const std::string& file,
                    std::string& why) {
  namespace fs = std::filesystem;
  if (file.empty()) {
    why = "screenshot needs a file name";
    return false;
  }
  std::error_code ec;
  const fs::path target(file);
  if (fs::is_directory(target, ec)) {
    why = "cannot write the screenshot to " + jsonQuote(file) + ": it is a directory";
    return false;
  }
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  // The temporary file sits in the target's own directory so that the rename stays on one
  // filesystem: shots/a.png gives shots/.a.png.XXXXXX, whose X's mkstemp replaces in place.
  std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    why = "cannot write the screenshot to " + jsonQuote(file) + ": " + std::strerror(errno);
    return false;
  }
  // mkstemp creates the file readable by its owner alone, and the umask can be read only by
  // setting it. With a mask of 022 the picture gets 0644, as an ordinary new file would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  // The request must stand before the frame moves, because the render hook looks at it after
  // drawing. If no frame is rendered, shotDone stays false and the command fails.
  front.shotPending = true;
  front.shotDone = false;
  front.shotError.clear();
  advance();
  front.shotPending = false;
  bool written = front.shotDone;
  if (!written) why = front.shotError.empty() ? "no frame was rendered" : front.shotError;
  for (size_t at = 0; written && at < front.shot.size();) {
    ssize_t n = ::write(fd, front.shot.data() + at, front.shot.size() - at);
    if (n <= 0) {
      why = "cannot write the screenshot to " + jsonQuote(file) + ": " + std::strerror(errno);
      written = false;
    }
    at += n > 0 ? static_cast<size_t>(n) : 0;
  }
  // Some write errors surface only at close, so its result counts too, but an earlier reason is
  // kept.
  if (::close(fd) != 0 && written) {
    why = "cannot write the screenshot to " + jsonQuote(file) + ": " + std::strerror(errno);
    written = false;
  }
  if (written && ::rename(temp.c_str(), file.c_str()) != 0) {
    why = "cannot write the screenshot to " + jsonQuote(file) + ": " + std::strerror(errno);
    written = false;
  }
  if (!written) ::unlink(temp.c_str());
  front.shot.clear();
  return written;
}

}  // namespace

// The front must outlive the hooks, which capture it by reference. On failure it has already been
// closed, so callers just return.
bool openFront(Program& program, WindowFront& front) {
  std::string error;
  Engine& engine = *program.engine;
  front.window = &engine.services().get<Window>();
  front.window->attach(engine);
  front.renderer = &engine.services().add(std::make_unique<Renderer>(engine));
  FrameLoop& loop = engine.frameLoop();
  loop.pollEvents = [&front, &engine] { front.window->pollEvents(engine); };
  loop.render = [&front] {
    front.renderer->drawFrame();
    if (front.shotPending) {
      front.shotDone = front.renderer->screenshotPng(front.shot, front.shotError);
      front.shotPending = false;
    }
  };
  loop.present = [&front] { front.window->swap(); };
  if (!program.loadStartScene(error)) {
    std::cerr << "brackenfell: " << error << std::endl;
    closeFront(program, front);
    return false;
  }
  return true;
}

// The hooks go first because they use the window and renderer removed next, in the reverse order
// of opening.
void closeFront(Program& program, WindowFront& front) {
  FrameLoop& loop = program.engine->frameLoop();
  loop.pollEvents = nullptr;
  loop.render = nullptr;
  loop.present = nullptr;
  program.engine->services().remove<Renderer>();
  program.engine->services().remove<Window>();
  front.renderer = nullptr;
  front.window = nullptr;
}

WindowTicks::WindowTicks(Program& program, WindowFront& front)
    : program_(program), front_(front), last_(Clock::now()) {}

// False ends the loop. A quit found at the top runs no further frame, while a frame limit of 3
// still runs the third before returning false.
bool WindowTicks::tick(const std::function<void()>& betweenFrames) {
  if (front_.window->quitRequested()) return false;
  if (gameQuit(program_)) return false;  // the game's own exit
  if (int signal = quitSignal()) {
    program_.log.info(std::string("Quitting on ") + signalName(signal));
    return false;
  }
  auto now = Clock::now();
  double dt = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  program_.engine->frame(dt);
  if (betweenFrames) betweenFrames();
  if (++frames_ == 1) {
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - program_.options.processStart).count();
    // Cuts to one decimal: 123.47 becomes 1234, then 123.4.
    program_.log.info("First frame shown " + formatDouble(static_cast<int>(ms * 10) / 10.0) +
                      " ms after the program started");
  }
  return !(program_.options.quitAfterFrames > 0 && frames_ >= program_.options.quitAfterFrames);
}

int runWindow(Program& program) {
  catchQuitSignals();
  WindowFront front;
  if (!openFront(program, front)) return 1;
  FramePacer pacer(front.window->refreshRate(), front.window->vsync());
  WindowTicks ticks(program, front);
  // The frame never waits; the loop waits between frames, when the display does not.
  const auto pace = [&pacer] {
    auto wake = pacer.afterSwap(Clock::now());
    if (wake > Clock::now()) std::this_thread::sleep_until(wake);
  };
  while (ticks.tick(pace)) {
  }
  closeFront(program, front);
  return 0;
}

int runDriveWithWindow(Program& program, std::istream& in, std::ostream& out) {
  WindowFront front;
  if (!openFront(program, front)) return 1;
  Drive drive(program, program.options.frameStep);
  drive.screenshot = [&](const std::string& file, std::string& why) {
    return takeScreenshot(front, drive.advance, file, why);
  };
  drive.resize = [&](int width, int height, std::string& why) {
    return front.window->resize(*program.engine, width, height, why);
  };
  std::string line;
  // Quitting is tested before reading, so a quit command ends the loop without waiting for another
  // line.
  while (!drive.quitRequested() && !gameQuit(program) && std::getline(in, line)) {
    if (auto answer = drive.handle(line)) out << *answer << std::endl;
  }
  closeFront(program, front);
  return 0;
}

}  // namespace bf
