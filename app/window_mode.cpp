#include <chrono>
#include <iostream>
#include <thread>

#include "app/drive.h"
#include "app/frame_pacer.h"
#include "app/front.h"
#include "app/quit_signals.h"
#include "platform/renderer.h"
#include "platform/window.h"

namespace bf {

namespace {

using Clock = std::chrono::steady_clock;

struct Front {
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  std::string pendingShot;
  std::string shotError;
  bool shotDone = false;
};

void closeFront(Program& program, Front& front);

// Takes the open window, makes the renderer, hooks them into the frame and loads the start scene.
bool openFront(Program& program, std::unique_ptr<Window> window, Front& front) {
  std::string error;
  front.window = std::move(window);
  Engine& engine = *program.engine;
  front.window->attach(engine);
  front.renderer = std::make_unique<Renderer>(engine);
  engine.pollEvents = [&front, &engine] { front.window->pollEvents(engine); };
  engine.render = [&front] {
    front.renderer->drawFrame();
    if (!front.pendingShot.empty()) {
      front.shotDone = front.renderer->writeScreenshot(front.pendingShot, front.shotError);
      front.pendingShot.clear();
    }
  };
  if (!program.loadStartScene(error)) {
    std::cerr << "brackenfell: " << error << std::endl;
    closeFront(program, front);
    return false;
  }
  return true;
}

void closeFront(Program& program, Front& front) {
  program.engine->pollEvents = nullptr;
  program.engine->render = nullptr;
  front.renderer.reset();
  front.window.reset();
}

}  // namespace

int runWindow(Program& program, std::unique_ptr<Window> window) {
  catchQuitSignals();
  Front front;
  if (!openFront(program, std::move(window), front)) return 1;
  FramePacer pacer(front.window->refreshRate(), front.window->vsync());
  auto last = Clock::now();
  long long frames = 0;
  while (!front.window->quitRequested()) {
    if (gameQuit(program)) break;  // the game's own exit
    if (int signal = quitSignal()) {
      program.log.info(std::string("Quitting on ") + signalName(signal));
      break;
    }
    auto now = Clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    program.engine->frame(dt);
    front.window->swap();
    auto wake = pacer.afterSwap(Clock::now());
    if (wake > Clock::now()) std::this_thread::sleep_until(wake);
    if (++frames == 1) {
      double ms = std::chrono::duration<double, std::milli>(Clock::now() - program.options.processStart).count();
      program.log.info("First frame shown " + formatDouble(static_cast<int>(ms * 10) / 10.0) +
                       " ms after the program started");
    }
    if (program.options.quitAfterFrames > 0 && frames >= program.options.quitAfterFrames) break;
  }
  closeFront(program, front);
  return 0;
}

int runDriveWithWindow(Program& program, std::unique_ptr<Window> window, std::istream& in, std::ostream& out) {
  Front front;
  if (!openFront(program, std::move(window), front)) return 1;
  Drive drive(program, program.options.frameStep);
  drive.advance = [&] {
    program.engine->frame(program.options.frameStep);
    front.window->swap();
  };
  drive.screenshot = [&](const std::string& file, std::string& why) {
    front.pendingShot = file;
    front.shotDone = false;
    front.shotError.clear();
    drive.advance();
    if (!front.shotDone) {
      why = front.shotError.empty() ? "no frame was rendered" : front.shotError;
      return false;
    }
    return true;
  };
  std::string line;
  while (!drive.quitRequested() && !gameQuit(program) && std::getline(in, line)) {
    if (auto answer = drive.handle(line)) out << *answer << std::endl;
  }
  closeFront(program, front);
  return 0;
}

}  // namespace bf
