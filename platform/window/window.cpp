#include "platform/window/window.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include <GLES3/gl3.h>
#include <SDL.h>

#include "platform/ads/ads.h"
#include "platform/scene/engine.h"
#include "platform/ads/ad_layout.h"
#include "platform/window/pointer.h"
#include "platform/input/input.h"
#include "platform/window/touch.h"
#include "platform/ui/ui.h"

namespace bf {

struct Window::Handles {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool videoInit = false;
  gfx::Pointer pointer;
  GLsync lastFrame = nullptr;  // set at the last swap; passed once that frame is drawn
  bool padInit = false;
  std::map<SDL_JoystickID, SDL_GameController*> pads;  // the open controllers, by instance id
};

namespace {

SDL_Window* createWindow(const WindowOptions& opts, Uint32 flags) {
  return SDL_CreateWindow(opts.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                          std::max(opts.width, 1), std::max(opts.height, 1), flags);
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& opts, std::string& error) {
  std::unique_ptr<Window> w(new Window());
  w->h_ = std::make_unique<Handles>();
  // The game catches SIGINT and SIGTERM itself and ends at the next frame (app/quit_signals.h).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Fingers come as touch events only: SDL's mouse made of the first finger would press the
  // interface a second time.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // Without a driver asked for, only the displays the environment names are tried: with none
  // there is nothing to open, and SDL's other drivers would print their own complaints first
  // (Wayland's about XDG_RUNTIME_DIR) before failing or falling back to drawing nowhere.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (!asked || !*asked) {
    auto set = [](const char* name) {
      const char* v = std::getenv(name);
      return v && *v;
    };
    const bool x11 = set("DISPLAY"), wayland = set("WAYLAND_DISPLAY");
    if (!x11 && !wayland) {
      error = "no display: no X11 or Wayland display to open a window on (neither DISPLAY nor "
              "WAYLAND_DISPLAY is set); set SDL_VIDEODRIVER=offscreen to run without one";
      return nullptr;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::string named;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
      const char* v = std::getenv(name);
      if (v && *v) named += (named.empty() ? "" : " or ") + std::string(name) + "=" + v;
    }
    error = "no display: ";
    if (asked && *asked) error += std::string("the video driver \"") + asked + "\" does not start (" + SDL_GetError() + ")";
    else error += "cannot open a window on " + named + " (" + SDL_GetError() + "); set SDL_VIDEODRIVER=offscreen to run without one";
    return nullptr;
  }
  w->h_->videoInit = true;
  // SDL falls back to its offscreen driver when there is no display; the game only runs offscreen
  // when asked to (SDL_VIDEODRIVER=offscreen), so a player without a display is told so.
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string current = driver ? driver : "";
  if ((current == "offscreen" || current == "dummy") && !(asked && current == asked)) {
    error = "no display: no X11 or Wayland display to open a window on (DISPLAY is " +
            std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "not set") +
            "); set SDL_VIDEODRIVER=offscreen to run without one";
    return nullptr;
  }
  // The display and GL drivers stay loaded for the life of the process once a window has opened:
  // a later window opens faster, and the drivers' own allocations are not orphaned by unloading
  // them (leak checkers then cannot tell whose they are).
  static bool pinned = false;
  if (!pinned && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    pinned = SDL_GL_LoadLibrary(nullptr) == 0;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (opts.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->h_->window = createWindow(opts, flags);
  if (!w->h_->window) {
    error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  w->h_->context = SDL_GL_CreateContext(w->h_->window);
  if (!w->h_->context) {
    error = std::string("no display: cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->h_->window, w->h_->context);
  // Game controllers: those plugged in already arrive as added events in the first poll. A
  // system without them plays on with the mouse and keys.
  w->h_->padInit = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  bool swapAccepted = SDL_GL_SetSwapInterval(opts.vsync ? 1 : 0) == 0;
  w->vsync_ = opts.vsync && swapAccepted && current != "offscreen" && current != "dummy";
  return w;
}

std::unique_ptr<Window> Window::open(Engine& engine, const WindowOptions& opts,
                                     std::string& error) {
  auto w = open(opts, error);
  if (!w) return nullptr;
  w->attach(engine);
  return w;
}

void Window::attach(Engine& engine) {
  engine.setScreenSize(width(), height());
  const char* driver = SDL_GetCurrentVideoDriver();
  engine.log().info(std::string("Window opened on the video driver ") + (driver ? driver : "(none)") +
                    ", " + std::to_string(width()) + "x" + std::to_string(height()));
}

Window::~Window() {
  if (!h_) return;
  if (h_->lastFrame) glDeleteSync(h_->lastFrame);
  for (auto& [id, pad] : h_->pads) SDL_GameControllerClose(pad);
  if (h_->padInit) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (h_->context) SDL_GL_DeleteContext(h_->context);
  if (h_->window) SDL_DestroyWindow(h_->window);
  if (h_->videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

double Window::refreshRate() const {
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(h_->window, &mode) != 0) return 0.0;
  return mode.refresh_rate > 0 ? mode.refresh_rate : 0.0;
}

bool Window::resize(Engine& engine, int width, int height, std::string& error) {
  if (SDL_GetWindowFlags(h_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP)
    SDL_SetWindowFullscreen(h_->window, 0);
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string_view(driver) == "offscreen") {
    // An offscreen surface keeps the size it was made with: a new one of the size asked for
    // takes the same context, so every texture and buffer stays as it was.
    const Uint32 flags = SDL_GetWindowFlags(h_->window) & (SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    WindowOptions opts;
    opts.width = width;
    opts.height = height;
    opts.title = SDL_GetWindowTitle(h_->window);
    SDL_Window* made = createWindow(opts, flags);
    if (!made || SDL_GL_MakeCurrent(made, h_->context) != 0) {
      error = std::string("cannot make an offscreen surface of ") + std::to_string(width) + "x" +
              std::to_string(height) + ": " + SDL_GetError();
      if (made) SDL_DestroyWindow(made);
      SDL_GL_MakeCurrent(h_->window, h_->context);
      return false;
    }
    SDL_DestroyWindow(h_->window);
    h_->window = made;
  } else {
    SDL_SetWindowSize(h_->window, width, height);
  }
  // A window manager answers a resize in its own time: a little of it, no more.
  for (int tries = 0; tries < 40 && (this->width() != width || this->height() != height); ++tries) {
    SDL_PumpEvents();
    SDL_Delay(5);
  }
  SDL_PumpEvents();
  if (this->width() != width || this->height() != height) {
    error = "the window stays " + std::to_string(this->width()) + "x" + std::to_string(this->height()) +
            ", not " + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  engine.setScreenSize(width, height);
  return true;
}

int Window::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(h_->window, &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(h_->window, &w, &h);
  return h;
}

void Window::swap() {
#ifdef __EMSCRIPTEN__
  // The browser presents the canvas when the animation frame returns, and paces the frames.
  SDL_GL_SwapWindow(h_->window);
  return;
#endif
  // One frame in flight at most: the frame before this one has been drawn before this one is
  // handed over. Where nothing presents (the offscreen driver, a driver without vsync) the swap
  // never waits, and a software rasteriser queues frames, and their memory, without end.
  if (h_->lastFrame) {
    glClientWaitSync(h_->lastFrame, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
    glDeleteSync(h_->lastFrame);
  }
  h_->lastFrame = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  SDL_GL_SwapWindow(h_->window);
}

void Window::toggleFullscreen() {
  bool full = (SDL_GetWindowFlags(h_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(h_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool Window::takeKey(std::string_view name) {
  auto it = std::find(keys_.begin(), keys_.end(), name);
  if (it == keys_.end()) return false;
  keys_.erase(it);
  return true;
}

namespace {

// The name the game's input knows a key by: "back" (Escape, a phone's back key), "pause", a
// letter; empty for a key the game does not use.
std::string gameKeyName(SDL_Keycode k) {
  if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) return "back";
  if (k == SDLK_PAUSE) return "pause";
  return k >= SDLK_a && k <= SDLK_z ? std::string(1, static_cast<char>(k)) : "";
}

}  // namespace

bool keyboardKey(Engine& engine, std::string_view name, bool down, bool repeat) {
  const SDL_Keycode k = SDL_GetKeyFromName(std::string(name).c_str());
  if (k == SDLK_UNKNOWN) return false;
  if (InputActions* in = inputOf(engine)) in->windowKey(gameKeyName(k), down, repeat);
  return true;
}

bool pressAdAt(Engine& engine, glm::vec2 pixel) {
  ads::AdsService* service = engine.services().find<ads::AdsService>();
  if (!service) return false;
  gfx::AdPress hit = gfx::adPressAt(service->bannersOnScreen(), service->fullScreen(),
                                    gfx::safeAreaOf(engine), pixel);
  switch (hit.kind) {
    case gfx::AdPress::Kind::None:
      return false;
    case gfx::AdPress::Kind::Close:
      service->close();
      return true;
    case gfx::AdPress::Kind::FullScreen:
      return true;
    case gfx::AdPress::Kind::Banner:
      service->tapBanner(hit.unit);
      return true;
  }
  return false;
}

void Window::fingerEvent(Engine& engine, const SDL_Event& e) {
  TouchInput* touch = touchOf(engine);
  if (!touch) return;
  // SDL names fingers by 64-bit ids; the game by small numbers, the lowest free one.
  const long long sdlId = static_cast<long long>(e.tfinger.fingerId);
  auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.first == sdlId; });
  FingerEvent f;
  f.kind = e.type == SDL_FINGERDOWN ? FingerEvent::Kind::Down
           : e.type == SDL_FINGERUP ? FingerEvent::Kind::Up
                                    : FingerEvent::Kind::Move;
  if (f.kind == FingerEvent::Kind::Down) {
    if (it != fingers_.end()) return;
    int id = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& g) { return g.second == id; }) ||
           touch->isDown(id))
      ++id;
    fingers_.push_back({sdlId, id});
    it = fingers_.end() - 1;
  } else if (it == fingers_.end()) {
    return;
  }
  f.id = it->second;
  // Normalised to the window, y down; the game's pixels are the drawable's, y up.
  const float w = static_cast<float>(width()), h = static_cast<float>(height());
  f.pixel = {std::clamp(e.tfinger.x, 0.0f, 1.0f) * w, (1.0f - std::clamp(e.tfinger.y, 0.0f, 1.0f)) * h};
  f.pixel = glm::min(f.pixel, glm::vec2(w - 0.5f, h - 0.5f));
  std::string why;
  touch->post(f, why);  // the platform's own fingers are always in order and on the screen
  if (f.kind == FingerEvent::Kind::Up) fingers_.erase(it);
}

void Window::pollEvents(Engine& engine) {
  // Window points to drawable pixels, y flipped to the interface's lower-left origin.
  auto toPixel = [this](int x, int y) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(h_->window, &ww, &wh);
    float sx = static_cast<float>(width()) / std::max(ww, 1);
    float sy = static_cast<float>(height()) / std::max(wh, 1);
    return glm::vec2{(x + 0.5f) * sx, (wh - y - 0.5f) * sy};
  };
  // The pointer is the game's (captured, relative) while a hunter hunts; then the mouse and keys
  // go to its actions, not to the interface.
  InputActions& in = engine.services().get<InputActions>();
  const bool captured = SDL_GetRelativeMouseMode() == SDL_TRUE;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) in.setFocus(false);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) in.setFocus(true);
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        in.setFocus(false);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        in.setFocus(true);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        fingerEvent(engine, e);
        break;
      case SDL_KEYDOWN: {
        SDL_Keycode k = e.key.keysym.sym;
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        if (k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && alt)) {
          if (!e.key.repeat) toggleFullscreen();
          break;
        }
        const std::string name = gameKeyName(k);
        if (!e.key.repeat && (name == "back" || name == "pause")) keys_.push_back(name);
        in.windowKey(name, true, e.key.repeat != 0);
        break;
      }
      case SDL_KEYUP:
        in.windowKey(gameKeyName(e.key.keysym.sym), false, false);
        break;
      case SDL_MOUSEBUTTONDOWN: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;  // a finger, taken as a touch
        if (captured) in.windowMouseButton(e.button.button, true);
        if (captured || e.button.button != SDL_BUTTON_LEFT) break;
        glm::vec2 pixel = toPixel(e.button.x, e.button.y);
        if (pressAdAt(engine, pixel)) break;
        h_->pointer.down(engine, pixel);
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        if (captured)
          in.windowMouseMotion(static_cast<float>(e.motion.xrel),
                               static_cast<float>(e.motion.yrel));
        if (!captured && h_->pointer.held())
          h_->pointer.move(engine, toPixel(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        in.windowMouseButton(e.button.button, false);
        if (e.button.button == SDL_BUTTON_LEFT) h_->pointer.up(engine, toPixel(e.button.x, e.button.y));
        break;
      case SDL_MOUSEWHEEL: {
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        float notches = static_cast<float>(e.wheel.y);
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches != 0.0f && captured) {
          in.windowWheel(notches);
        } else if (notches != 0.0f) {
          h_->pointer.wheel(engine, toPixel(mx, my), notches);
        }
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
          const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
          if (h_->pads.emplace(id, pad).second) {
            in.controllerPlugged(true);
          } else {
            SDL_GameControllerClose(pad);  // one already open (SDL opens a device once)
          }
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = h_->pads.find(e.cdevice.which); it != h_->pads.end()) {
          SDL_GameControllerClose(it->second);
          h_->pads.erase(it);
          in.controllerPlugged(false);
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        // Buttons the game does not use (guide, the sticks' clicks) are passed over.
        if (const char* name = SDL_GameControllerGetStringForButton(
                static_cast<SDL_GameControllerButton>(e.cbutton.button)))
          in.controllerButton(name, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (const char* name =
                SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis)))
          in.controllerAxis(name, std::max(e.caxis.value / 32767.0f, -1.0f));
        break;
      default:
        break;
    }
  }
  bool hunting = in.wantsPointerCaptured() && SDL_GetKeyboardFocus() == h_->window;
  if (hunting != captured) SDL_SetRelativeMouseMode(hunting ? SDL_TRUE : SDL_FALSE);
  // Size changes arrive as several events; the drawable size after them is what counts.
  int w = width(), h = height();
  if (w > 0 && h > 0 && (w != engine.screenWidth() || h != engine.screenHeight()))
    engine.setScreenSize(w, h);
}

}  // namespace bf
