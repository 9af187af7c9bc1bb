#pragma once
// The game window: SDL2 with an OpenGL ES 3.0 context, and the player's pointer and keys.
// Create the Renderer after the window (it draws into the window's context) and destroy it first.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

union SDL_Event;

namespace bf {

class Engine;
class Button;

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  std::string title = "Brackenfell";
};

class Window {
 public:
  // Null with a one-line reason ("no display: ...") when no window or context can be made.
  // With SDL_VIDEODRIVER=offscreen it needs no X server. The engine form also sets the engine's
  // screen size and logs the video driver through the engine's log.
  static std::unique_ptr<Window> open(const WindowOptions& opts, std::string& error);
  static std::unique_ptr<Window> open(Engine& engine, const WindowOptions& opts,
                                      std::string& error);
  // What the engine form does for a window opened without one: the engine's screen size and
  // the log line naming the video driver.
  void attach(Engine& engine);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Pumps the platform's events: size changes reach engine.setScreenSize, closing the window
  // asks to quit, a left press presses the topmost button under the pointer (as the drive
  // protocol's tap does), Escape is remembered as the key "back", F11 and Alt+Enter toggle full
  // screen.
  void pollEvents(Engine& engine);
  bool quitRequested() const { return quit_; }
  // One remembered press of a named key ("back", "pause"); true once per press.
  bool takeKey(std::string_view name);
  void swap();
  void toggleFullscreen();
  // Makes the window that many pixels wide and high (a phone turned, a window dragged larger);
  // false with the reason when the platform keeps another size. The engine's screen follows.
  bool resize(Engine& engine, int width, int height, std::string& error);
  // The display's refresh rate in Hz, 0 when it does not say (offscreen, some virtual displays).
  double refreshRate() const;
  // Whether the swap waits for the display, as far as the driver says: false when the swap
  // interval was refused or the driver has no display (offscreen).
  bool vsync() const { return vsync_; }
  // Drawable size in pixels.
  int width() const;
  int height() const;

 private:
  Window() = default;
  struct Handles;
  std::unique_ptr<Handles> h_;
  bool quit_ = false;
  bool vsync_ = false;
  std::vector<std::string> keys_;
  std::vector<std::pair<long long, int>> fingers_;  // SDL's finger id, the game's
  void fingerEvent(Engine& engine, const ::SDL_Event& e);
};

// A keyboard key, by the name SDL gives it ("Escape", "W", "Space", "F11", "AC Back"), going down
// (repeat: held down, as a keyboard repeats) or up, handed to the game as the window's keyboard
// hands it; needs no window. False when no key has that name.
bool keyboardKey(Engine& engine, std::string_view name, bool down, bool repeat);

// A press at the pixel (origin lower-left) that the house ads drawn over the interface take: a
// banner's tap, a full-screen ad's close, or any press while a full-screen ad shows. False when
// no ad is there.
bool pressAdAt(Engine& engine, glm::vec2 pixel);

// The topmost button (last drawn) whose rectangle holds the pixel (origin lower-left), among
// objects active in the hierarchy; null when there is none or when a drawn image that belongs to
// no button lies over it (a panel shields what is under it).
Button* buttonAt(Engine& engine, glm::vec2 pixel);

}  // namespace bf
