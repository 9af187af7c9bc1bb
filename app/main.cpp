// Brackenfell: the game program. With no option it opens the game window; --drive reads the
// automation protocol from standard input.
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/front.h"
#include "app/program.h"

// Turns the command line into ProgramOptions, creates the program and hands it to one of three
// front ends, whose result becomes the exit status. An option value refused by the checks here
// exits with 2; a program or start scene that fails to come up exits with 1. Messages go to
// standard error, as standard output carries the drive answers.
int main(int argc, char** argv) {
  bf::ProgramOptions options;  // notes the process start, for the first-frame figure
  CLI::App app{"Brackenfell: a first-person hunting game on the fells"};
  // These are read as plain text and copied into options only when not empty, so an option left
  // out keeps its default.
  std::string dataDir, scenesDir, size, safeArea;
  unsigned seed = 0;
  app.add_flag("--drive", options.drive, "read drive-protocol commands from standard input");
  app.add_flag("--window", options.window, "with --drive: also open the game window and render each frame");
  app.add_option("--data-dir", dataDir, "where the persistent store lives (default: the user's data directory)");
  // The option's handle is kept because the value alone cannot tell `--seed 0` from no seed at
  // all.
  auto* seedOpt = app.add_option("--seed", seed, "seed of the game's random numbers (default 1 in drive mode)");
  app.add_option("--frame-step", options.frameStep, "real seconds one frame lasts in drive mode")
      ->check(CLI::Range(0.001, 0.1));  // default exactly 1/60, kept in options
  app.add_option("--scene", options.scene, "the scene to start in: build index or name");
  app.add_option("--remote-config", options.remoteConfig,
                 "where the remote configuration is fetched from (http://, https:// or file://)");
  app.add_option("--scenes-dir", scenesDir, "where the scene files are (default: found beside the program)");
  app.add_option("--quit-after-frames", options.quitAfterFrames,
                 "window mode: quit after this many frames (for start-up measurements)");
  app.add_option("--size", size, "the screen size WxH in pixels, as a phone held in landscape (default 1280x720)");
  app.add_option("--safe-area", safeArea,
                 "insets L,T,R,B in pixels the platform reserves (a cut-out, rounded corners); default 0,0,0,0");
  // This macro returns from main by itself on a parse error and also after printing --help.
  CLI11_PARSE(app, argc, argv);
  {
    std::string why;
    if (!size.empty() && !bf::parseScreenSize(size, options.width, options.height, why)) {
      std::cerr << "brackenfell: --size: " << why << std::endl;
      return 2;
    }
    if (!safeArea.empty() && !bf::parseSafeArea(safeArea, options.safeArea, why)) {
      std::cerr << "brackenfell: --safe-area: " << why << std::endl;
      return 2;
    }
    // Runs after both options are parsed, since insets fit or not only against the final size. On
    // a 1280 pixel wide screen left plus right may reach 960 (4 * 960 = 3 * 1280), but 961 is
    // refused.
    why = bf::safeAreaMisfit(options.safeArea, options.width, options.height);
    if (!why.empty()) {
      std::cerr << "brackenfell: --safe-area: " << why << std::endl;
      return 2;
    }
  }
  if (!dataDir.empty()) options.dataDir = dataDir;
  if (!scenesDir.empty()) options.scenesDir = scenesDir;
  // Tests whether the option was given, not its value; otherwise options.seed stays unset and
  // Program::create() picks one.
  if (*seedOpt) options.seed = seed;
  if (!options.remoteConfig.empty()) {
    const std::string& u = options.remoteConfig;
    if (u.rfind("http://", 0) != 0 && u.rfind("https://", 0) != 0 && u.rfind("file://", 0) != 0) {
      std::cerr << "brackenfell: --remote-config must be an http://, https:// or file:// address, not \"" << u << "\""
                << std::endl;
      return 2;
    }
  }

  std::string error;
  // The window opens once the options are checked and before the data directory is touched.
  const bool windowed = !options.drive || options.window;
  // Stays empty for a drive run without a window, and Program::create() then skips the window
  // step.
  bf::Program::WindowOpener openWindow;
  if (windowed) {
    // Holds options by reference, which is sound because Program::create() calls it before
    // returning, while options is still alive in main.
    openWindow = [&options](std::string& why) {
      bf::WindowOptions window;
      window.width = options.width;
      window.height = options.height;
      return bf::Window::open(window, why);
    };
  }
  auto program = bf::Program::create(options, error, openWindow);
  if (!program) {
    std::cerr << "brackenfell: " << error << std::endl;
    return 1;
  }
  if (!windowed) {
    // runDrive() only reads and answers commands, so the start scene must be loaded before it is
    // called.
    if (!program->loadStartScene(error)) {
      std::cerr << "brackenfell: " << error << std::endl;
      return 1;
    }
    return bf::runDrive(*program, std::cin, std::cout);
  }
  if (options.drive) return bf::runDriveWithWindow(*program, std::cin, std::cout);
  return bf::runWindow(*program);
}
