#pragma once
// The renderer: a small forward renderer on OpenGL ES 3.0. It draws the 3D view through the
// active camera (ground, water, sky, flat-shaded meshes, instanced props, fog, weather) and then
// the user interface over it. It needs the window's GL context current, so make it after the
// Window and destroy it before.
//
// Each frame of the window front end:
//   renderer.drawFrame();                 // inside Engine::render, step 11 of the frame
//   renderer.writeScreenshot(path, err);  // optional: the frame just drawn, before the swap
//   window.swap();
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bf {

class Engine;

class Renderer {
 public:
  explicit Renderer(Engine& engine);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // False (with the reason, also logged) when the shaders or the atlas could not be made;
  // drawFrame then only clears the screen.
  bool ok() const;
  const std::string& error() const;

  void drawFrame();
  // Reads back the frame just drawn (call after drawFrame, before swap) and writes it as PNG.
  bool writeScreenshot(const std::string& pngPath, std::string& error);
  // The same frame as RGBA bytes, rows from the bottom of the screen up.
  bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);

  struct Stats {
    int drawCalls = 0;
    int triangles = 0;
  };
  Stats lastFrameStats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bf
