#pragma once
// What a GL test does on a machine where no GL context opens: on a developer's machine it skips;
// under CI (which sets CI=true) it fails, so that a runner without a renderer cannot pass them all.
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/render/renderer.h"
#include "platform/window/window.h"

namespace bf::test {

inline bool glRequired() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

// Opens a window of width x height (no vsync) on the engine and a renderer in it: empty when
// both are ready, else why not. The caller skips or fails on the answer as glRequired says.
inline std::string openRenderer(Engine& engine, int width, int height, std::unique_ptr<Window>& window,
                                std::unique_ptr<Renderer>& renderer) {
  WindowOptions opts;
  opts.width = width;
  opts.height = height;
  opts.vsync = false;
  std::string error;
  window = Window::open(engine, opts, error);
  if (!window) return std::string("no GL context ") + (glRequired() ? "under CI=true" : "here") + ": " + error;
  renderer = std::make_unique<Renderer>(engine);
  return renderer->ok() ? std::string() : "the renderer did not start: " + renderer->error();
}

}  // namespace bf::test
