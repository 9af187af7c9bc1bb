#pragma once
// Immediate labels: texts that components put on the screen for one frame (a score in the
// corner, a pop-up in the middle), drawn by the renderer over the 3D view and the user interface.
// The list is a service of its engine (services.h) and holds only the current frame's labels: the
// first label of a new frame clears what the last frame left, and the renderer clears the list
// once it has drawn it.
//
//   if (auto* labels = bf::Labels::of(engine()))
//     labels->gui({20, 20, 300, 40}, "SCORE 10", 35, {0, 0, 0, 1}, "middle-left");
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/ui/ui.h"

namespace bf {

class Engine;

// The immediate GUI's width and height in points (1280x720 on a 16:9 screen of at least that size;
// wider on a wider one).
glm::vec2 guiSize(const Engine& engine);

class Labels {
 public:
  explicit Labels(Engine& engine) : engine_(&engine) {}
  // The engine's list; null, after one error line the first time, when the engine has none.
  static Labels* of(Engine& engine);

  // A label in screen pixels, x to the right and y upwards from the lower-left corner.
  void add(ImmediateLabel label);
  // A label placed as immediate GUIs place them: x, y of the top-left corner from the top-left of
  // the safe area (the screen less the platform's insets), width, height, and the font's size, in
  // points: the interface's 1280x720 reference fitted inside the safe area (a pixel a point on
  // a smaller screen), so that a score in the
  // corner keeps clear of a cut-out and is sized by the screen's height as the interface's texts. Alignment as texts take it ("middle-left", "center", "upper-right").
  void gui(glm::vec4 xywh, std::string text, int fontSize, glm::vec4 color,
           std::string alignment = "upper-left");
  // The labels of the frame running now (empty when they are from an earlier frame).
  const std::vector<ImmediateLabel>& current() const;
  void clear() { labels_.clear(); }

 private:
  void freshen();
  Engine* engine_;
  long long frame_ = -1;
  std::vector<ImmediateLabel> labels_;
};

}  // namespace bf
