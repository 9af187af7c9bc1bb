#pragma once
// The shot's screen overlays, drawn over the 3D view and under the user interface: the sniper
// scope's round mask and reticle while the view is zoomed through it, and the blood-hit filter's
// red veil by its intensity. Both come from the active camera's object; one draw for both.
#include <string>

#include "platform/render/gl.h"

namespace bf {
class Camera;
class Engine;
}  // namespace bf

namespace bf::gfx {

class ShotPass {
 public:
  ShotPass() = default;
  ~ShotPass();
  ShotPass(const ShotPass&) = delete;
  ShotPass& operator=(const ShotPass&) = delete;

  bool init(std::string& error);
  void draw(Engine& engine, const Camera* camera, FrameStats& stats);

  // What the overlays of a camera are this frame: scope shown (0 or 1) and the veil's strength.
  struct Overlays {
    bool scope = false;
    float blood = 0.0f;
  };
  static Overlays overlaysOf(const Camera* camera);

 private:
  GLuint program_ = 0, vao_ = 0;
  GLint uScreen_ = -1, uScope_ = -1, uBlood_ = -1;
};

}  // namespace bf::gfx
