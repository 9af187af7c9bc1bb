#pragma once
// The frame loop: the parts of the engine's one frame (Engine::frame, engine.cpp) that services
// and the platform bring. A service hooks its work into the fixed steps (step 5: physics) or the
// advance step (step 8: navigation, animation, sound, the end of the input's frame) when it is
// made, and takes it out when it goes. A front end plugs in its event source (step 2), its drawing
// (step 11) and the showing of the drawn frame (after step 12: the window's swap).
//
// What drives frames calls Engine::frame once a frame and decides when the next one comes: the
// desktop window's loop (app/window_mode.cpp, paced to the display), the drive protocol's commands
// (app/drive.cpp), and next a browser's animation-frame callback. Nothing here waits: a front end
// that must wait does it between frames.
#include <deque>
#include <functional>

namespace bf {

class FrameLoop {
 public:
  using Step = std::function<void(double seconds)>;
  struct Hook {
    const void* owner;  // who added it, for remove()
    Step run;
  };

  // Each fixed step, with the step's scaled seconds, after the components' fixed steps.
  void onFixedStep(const void* owner, Step step) { fixedSteps.push_back({owner, std::move(step)}); }
  // Once a frame in step 8, with the frame's scaled seconds.
  void onAdvance(const void* owner, Step step) { advances.push_back({owner, std::move(step)}); }
  // Takes out every hook of the owner.
  void remove(const void* owner);

  // The front end's parts; empty when there is none (drive mode without a window, tests).
  std::function<void()> pollEvents;  // step 2, before the main-thread queue
  std::function<void()> render;      // step 11
  std::function<void()> present;     // once the frame is over

  // For Engine::frame. Walked by index: a hook added while they run (a service made inside a
  // frame) joins at the end, and the running one does not move (a deque keeps its elements).
  void runFixedStep(double seconds) {
    for (size_t i = 0; i < fixedSteps.size(); ++i) fixedSteps[i].run(seconds);
  }
  void runAdvance(double seconds) {
    for (size_t i = 0; i < advances.size(); ++i) advances[i].run(seconds);
  }

  // In the order added: the program's order of start-up.
  std::deque<Hook> fixedSteps;
  std::deque<Hook> advances;
};

}  // namespace bf
