#pragma once
// The renderer: a small forward renderer on OpenGL ES 3.0. It draws the 3D view through the
// active camera (ground, water, sky, flat-shaded meshes, instanced props, fog, weather; animated
// rigged meshes part by part, each part of all copies one instanced draw), then the user
// interface over it and last the frame's immediate labels (labels.h). It needs the window's GL context current, so make it after the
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
  // Waits until the GPU has finished the frame (for timing; a real frame does not need it).
  void finish();
  // Reads back the frame just drawn (call after drawFrame, before swap) and writes it as PNG.
  bool writeScreenshot(const std::string& pngPath, std::string& error);
  // The same frame encoded as PNG in memory.
  bool screenshotPng(std::vector<uint8_t>& png, std::string& error);
  // The same frame as RGBA bytes, rows from the bottom of the screen up.
  bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);

  struct Stats {
    int drawCalls = 0;
    int triangles = 0;
  };
  Stats lastFrameStats() const;
  // Wall-clock seconds from the start of the process to the end of the first drawFrame of any
  // renderer in it; negative until a frame has been drawn.
  static double firstFrameSeconds();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Wall-clock seconds since this process started (from the operating system's record of the
// start, so it includes loading the program and its libraries).
double secondsSinceProcessStart();

}  // namespace bf
