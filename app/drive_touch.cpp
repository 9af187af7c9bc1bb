// The drive protocol's `touch` and `focus` rows: fingers handed to the same touch input as the
// window's own touch events, and the app's focus as the platform reports it.
#include <cmath>

#include "app/drive.h"
#include "platform/scene/value.h"
#include "platform/input/input.h"
#include "platform/window/touch.h"
#include "platform/scene/engine.h"

namespace bf {

namespace {

std::string err(const std::string& m) { return "error " + m; }

// The most fingers a screen tells apart; a phone's is about ten.
constexpr int kFingers = 10;

// Leaves out untouched on failure. Negative positions pass, as the screen's bounds are not checked
// here; the 1e7 limit keeps whole pixels exact in a float, which holds every integer up to
// 16777216.
bool pixelWord(const std::string& word, float& out, std::string& error) {
  double d = 0.0;
  NumberText n = readReal(word, d);
  if (n != NumberText::Ok || !std::isfinite(d) || std::abs(d) > 1e7) {
    error = jsonQuote(word) + " is not a pixel position";
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

// The word is read as a real and must then be whole: 9 passes, 2.5 and 10 do not, and NaN fails
// the floor comparison. The range is checked before the cast, so the conversion to int is always
// defined.
bool fingerWord(const std::string& word, int& out, std::string& error) {
  double d = 0.0;
  if (readReal(word, d) != NumberText::Ok || d != std::floor(d) || d < 0 || d >= kFingers) {
    error = jsonQuote(word) + " is no finger (0 to " + std::to_string(kFingers - 1) + ")";
    return false;
  }
  out = static_cast<int>(d);
  return true;
}

}  // namespace

// The down, move and up rows post one event and return without running a frame. The tap, swipe and
// pinch rows call advance() between their events, so frames have already run by the time they
// answer.
std::string Drive::cmdTouch(const std::vector<std::string>& w) {
  std::string sub, error;
  if (w.size() < 2) return usageError("touch");
  if (!wordText(w[1], sub, error)) return err(error);
  if (auto e = checkWords(w, "touch", sub); !e.empty()) return e;
  TouchInput* touch = touchOf(engine_);
  if (!touch) return err("the engine has no touch input");
  auto post = [&](FingerEvent::Kind kind, int id, glm::vec2 at) {
    return touch->post({kind, id, at}, error);
  };
  // Reads two neighbouring words as x and y, stopping at the first bad one so that error names it.
  auto point = [&](size_t at, glm::vec2& p) {
    return pixelWord(w[at], p.x, error) && pixelWord(w[at + 1], p.y, error);
  };
  // A line's points are all checked before any finger moves, so that an error changes nothing.
  auto onScreen = [&](glm::vec2 p) {
    // The far edges are exclusive: on a 1280x720 screen x = 1279.5 is accepted and x = 1280 is
    // not.
    if (p.x >= 0 && p.y >= 0 && p.x < engine_.screenWidth() && p.y < engine_.screenHeight()) return true;
    error = "(" + formatFloat(p.x) + ", " + formatFloat(p.y) + ") is off the screen (" +
            std::to_string(engine_.screenWidth()) + "x" + std::to_string(engine_.screenHeight()) + ")";
    return false;
  };
  int id = 0;
  glm::vec2 p{0.0f};
  if (sub == "down" || sub == "move") {
    // Words 2 and 3 are the point, and a fifth word names the finger; without it id stays 0.
    if (!point(2, p) || (w.size() == 5 && !fingerWord(w[4], id, error))) return err(error);
    return post(sub == "down" ? FingerEvent::Kind::Down : FingerEvent::Kind::Move, id, p) ? "ok" : err(error);
  }
  if (sub == "up") {
    if (w.size() == 3 && !fingerWord(w[2], id, error)) return err(error);
    // The row gives no position for a lift, so p is still (0, 0) here.
    return post(FingerEvent::Kind::Up, id, p) ? "ok" : err(error);
  }
  if (sub == "tap") {
    if (!point(2, p)) return err(error);
    while (id < kFingers && touch->isDown(id)) ++id;
    // The search takes the lowest finger that is up, so reaching kFingers means that 0 to 9 are
    // all down.
    if (id == kFingers) return err("every finger is down");
    if (!post(FingerEvent::Kind::Down, id, p)) return err(error);
    // Running a frame here keeps the press and the lift from being posted within the same frame.
    advance();
    post(FingerEvent::Kind::Up, id, p);
    return "ok";
  }
  if (sub == "swipe") {
    glm::vec2 q{0.0f};
    double seconds = 0.0;
    long long frames = 0;
    // The checks run left to right: parseSeconds() must fill seconds before framesFor() turns it
    // into a frame count, and the optional finger is read last.
    if (!point(2, p) || !point(4, q) || !parseSeconds(w[6], seconds, error) ||
        !framesFor(w[6], seconds, frames, error) || (w.size() == 8 && !fingerWord(w[7], id, error)))
      return err(error);
    // Unlike a tap, a swipe does not look for a free finger: it uses the one named, or 0, and
    // refuses if that one is busy.
    if (touch->isDown(id)) return err("finger " + std::to_string(id) + " is already down");
    if (!onScreen(p) || !onScreen(q)) return err(error);
    // Down in the first of the frames, at the second point as they end; the last move and the
    // lift are taken in the frame after them, as any finger's next event.
    post(FingerEvent::Kind::Down, id, p);
    // Each step moves an equal share of the way. From x = 100 to 300 in 4 frames the moves go to
    // 150, 200, 250 and 300, each posted after its frame has run.
    for (long long i = 1; i <= frames; ++i) {
      advance();
      post(FingerEvent::Kind::Move, id, p + (q - p) * (static_cast<float>(i) / static_cast<float>(frames)));
    }
    // With no frames the loop never runs, so the move to the second point has to be posted here.
    if (frames == 0) post(FingerEvent::Kind::Move, id, q);
    post(FingerEvent::Kind::Up, id, q);
    return "ok";
  }
  if (sub == "pinch") {
    float d1 = 0, d2 = 0;
    double seconds = 0.0;
    long long frames = 0;
    if (!point(2, p) || !pixelWord(w[4], d1, error) || !pixelWord(w[5], d2, error) ||
        !parseSeconds(w[6], seconds, error) || !framesFor(w[6], seconds, frames, error))
      return err(error);
    if (d1 < 0 || d2 < 0) return err("a pinch's distances are 0 or more");
    int a = 0;
    while (a < kFingers && touch->isDown(a)) ++a;
    // The search for b starts above a, so the two always differ: with finger 0 down, a is 1 and b
    // is 2. If no finger was free for a, b starts past kFingers and the one test below catches
    // both cases.
    int b = a + 1;
    while (b < kFingers && touch->isDown(b)) ++b;
    if (b >= kFingers) return err("a pinch needs two fingers that are not down");
    // Puts a finger half the distance to one side of the centre, at the same height: centre x 640
    // and d = 200 give 540 and 740.
    auto at = [&](float d, float side) { return p + glm::vec2(side * d * 0.5f, 0.0f); };
    // Checking the two end distances is enough, as every distance in between puts the fingers
    // between points already checked.
    for (float d : {d1, d2}) {
      if (!onScreen(at(d, -1)) || !onScreen(at(d, 1))) return err(error);
    }
    post(FingerEvent::Kind::Down, a, at(d1, -1));
    post(FingerEvent::Kind::Down, b, at(d1, 1));
    for (long long i = 1; i <= frames; ++i) {
      advance();
      const float d = d1 + (d2 - d1) * (static_cast<float>(i) / static_cast<float>(frames));
      post(FingerEvent::Kind::Move, a, at(d, -1));
      post(FingerEvent::Kind::Move, b, at(d, 1));
    }
    post(FingerEvent::Kind::Up, a, at(d2, -1));
    post(FingerEvent::Kind::Up, b, at(d2, 1));
    return "ok";
  }
  return unknownSubCommand("touch", sub);
}

std::string Drive::cmdFocus(const std::vector<std::string>& w) {
  std::string state, error;
  if (!wordText(w[1], state, error)) return err(error);
  // Once this has passed, a state that is not "gained" can only be "lost", which the call below
  // relies on.
  if (state != "lost" && state != "gained") return err(jsonQuote(state) + " is neither lost nor gained");
  engine_.services().get<InputActions>().setFocus(state == "gained");
  return "ok";
}

}  // namespace bf
