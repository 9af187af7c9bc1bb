// Brackenfell in a browser page (web/index.html). The options come from the page's address
// (?drive=1&seed=N&size=WxH&safe-area=L,T,R,B&scene=N&frame-step=S&remote-config=URL&data-dir=/NAME);
// the frame runs from the browser's animation frames, or, with drive=1, only when a drive command
// moves it.
// The page drives it through bf_drive (window.brackenfell.drive in the page's script).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "app/drive.h"
#include "app/front.h"
#include "app/program.h"
#include "platform/scene/value.h"
#include "platform/scene/frame_loop.h"
#include "platform/input/input.h"

extern "C" void bf_sdl_page_needs();  // platform/web/sdl_page.js

namespace bf {
namespace {

struct Page {
  std::unique_ptr<Program> program;
  WindowFront front;
  std::unique_ptr<WindowTicks> ticks;
  std::unique_ptr<Drive> drive;
  bool driven = false;
  bool closed = false;
  // Driven, the browser shows the canvas only once a command has returned: of the frames a
  // command moves, only the last is drawn (and a screenshot's). What the game answers does not
  // depend on drawing.
  std::function<void()> render, present;
  bool moved = false;
};

Page& page() {
  static Page* p = new Page();  // lives as long as the page
  return *p;
}

// The page's query string, without the '?'.
EM_JS(char*, js_query, (), {
  const search = typeof location !== "undefined" ? location.search : "";
  const q = search.startsWith("?") ? search.substring(1) : search;
  const size = lengthBytesUTF8(q) + 1;
  const out = _malloc(size);
  stringToUTF8(q, out, size);
  return out;
});

// The drawable size the page's canvas wants: its laid-out size in device pixels.
EM_JS(int, js_canvas_pixels, (int wantWidth), {
  const c = Module.canvas;
  const r = c ? c.getBoundingClientRect() : { width: 1280, height: 720 };
  const dpr = window.devicePixelRatio || 1;
  return Math.max(1, Math.round((wantWidth ? r.width : r.height) * dpr));
});

// A size asked for in the address: the canvas laid out at that many device pixels, in the middle
// of the page, whatever the page's own size (SDL sizes its drawable from the canvas's layout).
EM_JS(void, js_fix_canvas, (int width, int height), {
  const c = Module.canvas;
  const dpr = window.devicePixelRatio || 1;
  c.style.width = (width / dpr) + "px";
  c.style.height = (height / dpr) + "px";
  c.style.margin = "auto";
});

// Whether the page is on a touch screen (a phone, a tablet): the first hints then speak of fingers
// before the first finger has come down.
EM_JS(int, js_touch_screen, (), {
  return (navigator.maxTouchPoints > 0 || (window.matchMedia && matchMedia("(pointer: coarse)").matches)) ? 1 : 0;
});

EM_JS(void, js_report, (const char* what, const char* text), {
  if (Module.bfReport) Module.bfReport(UTF8ToString(what), UTF8ToString(text));
});

std::string decodeQueryPart(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::map<std::string, std::string> queryOptions() {
  char* raw = js_query();
  std::string q(raw);
  std::free(raw);
  std::map<std::string, std::string> out;
  size_t at = 0;
  while (at <= q.size()) {
    size_t amp = q.find('&', at);
    if (amp == std::string::npos) amp = q.size();
    std::string part = q.substr(at, amp - at);
    if (!part.empty()) {
      size_t eq = part.find('=');
      out[decodeQueryPart(part.substr(0, eq))] = eq == std::string::npos ? "" : decodeQueryPart(part.substr(eq + 1));
    }
    at = amp + 1;
  }
  return out;
}

// The options of the page's address, checked as the desktop's command line checks its own;
// false with the reason.
bool readOptions(const std::map<std::string, std::string>& query, ProgramOptions& options, WindowOptions& window,
                 std::string& error) {
  for (const auto& [name, value] : query) {
    if (name == "drive") {
      if (value != "1" && value != "0") {
        error = "drive=" + value + ": drive is 1 or 0";
        return false;
      }
      options.drive = value == "1";
    } else if (name == "seed") {
      long long n = 0;
      if (readInteger(value, n) != NumberText::Ok || n < 0 || n > 4294967295LL) {
        error = "seed=" + value + ": the seed is a whole number from 0 to 4294967295";
        return false;
      }
      options.seed = static_cast<unsigned>(n);
    } else if (name == "frame-step") {
      double s = 0;
      if (readReal(value, s) != NumberText::Ok || s < 0.001 || s > 0.1) {
        error = "frame-step=" + value + ": the frame step is from 0.001 to 0.1 seconds";
        return false;
      }
      options.frameStep = s;
    } else if (name == "scene") {
      options.scene = value;
    } else if (name == "remote-config") {
      options.remoteConfig = value;
    } else if (name == "data-dir") {
      if (value.empty() || value[0] != '/') {
        error = "data-dir=" + value + ": the data directory is an absolute name, as /data";
        return false;
      }
      options.dataDir = value;
    } else if (name == "size") {
      std::string why;
      if (!parseScreenSize(value, options.width, options.height, why)) {
        error = "size=" + value + ": " + why;
        return false;
      }
      window.width = options.width;
      window.height = options.height;
    } else if (name == "safe-area") {
      std::string why;
      if (!parseSafeArea(value, options.safeArea, why)) {
        error = "safe-area=" + value + ": " + why;
        return false;
      }
    } else {
      error = "\"" + name +
              "\" is no option of the game (drive, seed, size, safe-area, scene, frame-step, remote-config, data-dir)";
      return false;
    }
  }
  if (std::string why = safeAreaMisfit(options.safeArea, window.width, window.height); !why.empty()) {
    error = "safe-area: " + why;
    return false;
  }
  return true;
}

void frameTick() {
  Page& p = page();
  if (p.closed || p.driven) return;
  if (!p.ticks->tick()) {
    p.closed = true;
    closeFront(*p.program, p.front);
    emscripten_cancel_main_loop();
    js_report("closed", "");
  }
}

// The answer to `screenshot`: the next frame's picture as a data URL, the drive's own checks of
// the window aside (the page always has one).
std::string screenshotAnswer() {
  Page& p = page();
  p.front.shotPending = true;
  p.front.shotDone = false;
  p.front.shotError.clear();
  p.drive->advance();
  p.moved = false;  // the picture's frame was drawn
  p.front.shotPending = false;
  if (!p.front.shotDone) {
    return "error " + (p.front.shotError.empty() ? std::string("no frame was rendered") : p.front.shotError);
  }
  static const char* b64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::vector<uint8_t>& d = p.front.shot;
  std::string out = "data:image/png;base64,";
  for (size_t i = 0; i < d.size(); i += 3) {
    const unsigned n = (d[i] << 16) | ((i + 1 < d.size() ? d[i + 1] : 0) << 8) | (i + 2 < d.size() ? d[i + 2] : 0);
    out += b64[(n >> 18) & 63];
    out += b64[(n >> 12) & 63];
    out += i + 1 < d.size() ? b64[(n >> 6) & 63] : '=';
    out += i + 2 < d.size() ? b64[n & 63] : '=';
  }
  p.front.shot.clear();
  return "ok " + jsonQuote(out);
}

// Commands that only read, which the page answers while it plays in real time.
bool readsOnly(const std::vector<std::string>& w) {
  if (w.empty()) return true;
  const std::string& c = w[0];
  if (c == "get" || c == "scene" || c == "time" || c == "log" || c == "find" || c == "help") return true;
  if (c == "pref") return w.size() >= 2 && (w[1] == "get" || w[1] == "getf" || w[1] == "gets" || w[1] == "has");
  if (c == "ads") return w.size() >= 2 && w[1] == "showing";
  return false;
}

// The frames a command moved are drawn once, as the last of them.
void drawLastFrame() {
  Page& p = page();
  if (!p.moved || p.closed || !p.render) return;
  p.moved = false;
  p.render();
  if (p.present) p.present();
}

char* copyOut(const std::string& s) {
  char* out = static_cast<char*>(std::malloc(s.size() + 1));
  std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

}  // namespace
}  // namespace bf

using namespace bf;

// One drive line: its answer (malloc'd, for bf_free), or null when it has none (a blank or
// comment line) or when it is pending (bf_drive_pending), for bf_drive_poll to give later.
extern "C" EMSCRIPTEN_KEEPALIVE char* bf_drive(const char* line) {
  Page& p = page();
  if (!p.drive || p.closed) return copyOut("error the game has ended");
  std::vector<std::string> words;
  std::string error;
  if (splitWords(line, words, error) && !words.empty()) {
    if (!p.driven && !readsOnly(words)) {
      return copyOut("error the page plays in real time: only get, scene, time, pref get|getf|gets|has, log, find, "
                     "ads showing and help are answered; open it with ?drive=1 to drive it");
    }
    if (words[0] == "screenshot") {
      if (words.size() != 2) return copyOut("error usage: screenshot FILE");
      return copyOut(oneLine(screenshotAnswer()));
    }
  }
  std::optional<std::string> answer = p.drive->handle(line);
  drawLastFrame();
  if (p.drive->quitRequested() || gameQuit(*p.program)) {
    p.closed = true;
    closeFront(*p.program, p.front);
    js_report("closed", "");
  }
  return answer ? copyOut(*answer) : nullptr;
}

extern "C" EMSCRIPTEN_KEEPALIVE int bf_drive_pending() {
  return page().drive && page().drive->pending() ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE char* bf_drive_poll() {
  Page& p = page();
  if (!p.drive) return nullptr;
  std::optional<std::string> answer = p.drive->pollPending();
  if (answer) drawLastFrame();
  return answer ? copyOut(*answer) : nullptr;
}

extern "C" EMSCRIPTEN_KEEPALIVE void bf_free(char* text) { std::free(text); }

int main() {
  bf_sdl_page_needs();
  // Where the page's data file puts the scenes and the levels' navigation meshes.
  setenv("BRACKENFELL_SCENES", "/scenes", 0);
  setenv("BF_NAVMESH_DIR", "/navmesh", 0);
  // The page is the display; the window asks for a driver by name, as the offscreen runs do.
  setenv("SDL_VIDEODRIVER", "emscripten", 0);
  ProgramOptions options;
  options.dataDir = "/data";
  WindowOptions windowOptions;
  windowOptions.width = js_canvas_pixels(1);
  windowOptions.height = js_canvas_pixels(0);
  std::string error;
  const auto query = queryOptions();
  if (!readOptions(query, options, windowOptions, error)) {
    std::cerr << "brackenfell: " << error << std::endl;
    js_report("error", error.c_str());
    return 1;
  }
  if (!options.remoteConfig.empty()) {
    const std::string& u = options.remoteConfig;
    if (u.rfind("http://", 0) != 0 && u.rfind("https://", 0) != 0 && u.rfind("file://", 0) != 0) {
      error = "remote-config must be an http://, https:// or file:// address, not \"" + u + "\"";
      std::cerr << "brackenfell: " << error << std::endl;
      js_report("error", error.c_str());
      return 1;
    }
  }
  if (query.count("size")) js_fix_canvas(windowOptions.width, windowOptions.height);
  // Driven, the page still has its window, as the desktop's --drive --window.
  options.window = options.drive;
  Page& p = page();
  p.driven = options.drive;
  p.program = Program::create(options, error, [&](std::string& why) { return Window::open(windowOptions, why); });
  if (!p.program || !openFront(*p.program, p.front)) {
    if (error.empty()) error = "the start scene could not be loaded";
    std::cerr << "brackenfell: " << error << std::endl;
    js_report("error", error.c_str());
    return 1;
  }
  if (options.drive) {
    FrameLoop& loop = p.program->engine->frameLoop();
    p.render = loop.render;
    p.present = loop.present;
    loop.render = [&p] {
      p.moved = true;
      if (p.front.shotPending) p.render();
    };
    loop.present = nullptr;
  }
  if (!options.drive && js_touch_screen()) {
    if (InputActions* input = inputOf(*p.program->engine)) input->setDevice(InputActions::Device::Touch);
  }
  p.drive = std::make_unique<Drive>(*p.program, options.frameStep);
  p.drive->waitsOnEventLoop = true;
  p.ticks = std::make_unique<WindowTicks>(*p.program, p.front);
  js_report("started", options.drive ? "driven" : "playing");
  // The browser's animation frames run the game; main returns and the page lives on.
  emscripten_set_main_loop(frameTick, 0, 0);
  return 0;
}
