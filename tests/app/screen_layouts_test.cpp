// Every screen of the game on the phone and tablet shapes it is played on, with and without a
// display cut-out of 80 pixels at the left or the right or a gesture bar below, judged from what
// the drive protocol's `screenRect` and `visible` answer, headless: no text or control off the
// screen or outside the safe area, no text out of its box, no two controls a finger can reach
// overlapping, texts sized by the screen's height, the hunt's read-outs and buttons at their
// corners, banners and a full-screen ad's close inside the safe area and clear of the controls;
// and a phone held upright covered by the "turn your phone" screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/drive.h"
#include "app/program.h"
#include "platform/ads/ad_layout.h"
#include "platform/ui/labels.h"
#include "platform/window/pointer.h"
#include "platform/ui/ui.h"
#include "platform/render/ui_query.h"
#include "platform/ui/ui_widgets.h"
#include "tests/ads/ads_fixture.h"
#include "tests/support/game_state.h"

namespace bf {
namespace {

struct Size {
  int w, h;
};
// From 4:3 to 21:9; the first is the reference the others are compared with.
constexpr Size kSizes[] = {{1280, 720}, {2048, 1536}, {1920, 1080}, {2340, 1080}, {2400, 1080}, {2520, 1080}};

std::string sizeName(Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }
std::string describe(const Rect& r) {
  std::ostringstream o;
  o << "[" << r.min.x << "," << r.min.y << " - " << r.max.x << "," << r.max.y << "]";
  return o.str();
}
bool overlap(const Rect& a, const Rect& b) {
  return a.min.x + 1 < b.max.x && b.min.x + 1 < a.max.x && a.min.y + 1 < b.max.y && b.min.y + 1 < a.max.y;
}
bool inside(const Rect& r, const Rect& area) {
  return r.min.x >= area.min.x - 0.5f && r.min.y >= area.min.y - 0.5f && r.max.x <= area.max.x + 0.5f &&
         r.max.y <= area.max.y + 0.5f;
}
bool ancestor(const GameObject* a, const GameObject* b) {
  for (const GameObject* p = b->parent(); p; p = p->parent())
    if (p == a) return true;
  return false;
}

// What one element showed on one screen.
struct Seen {
  const GameObject* object = nullptr;
  std::string path;
  Rect rect;
  std::string text;  // a text's words
  bool control = false;
  bool inList = false;  // inside a scrolling list's viewport, which clips it
  bool hud = false;     // on the hunt's heads-up display
};

class ScreenLayoutsTest : public ::testing::TestWithParam<Engine::Insets> {
 protected:
  void start(const char* scene) {
    drive_.reset();
    program_.reset();
    test::resetGameConstants();
    test::resetAdState();
    ProgramOptions options;
    options.drive = true;
    options.memoryStore = true;
    options.scene = scene;
    options.safeArea = GetParam();
    std::string error;
    program_ = Program::create(options, error);
    ASSERT_NE(program_, nullptr) << error;
    program_->log.setEcho(false);
    ASSERT_TRUE(program_->loadStartScene(error)) << error;
    drive_ = std::make_unique<Drive>(*program_, options.frameStep);
    drive_->advance = [this] { program_->engine->frame(1.0 / 60.0); };
    ASSERT_EQ(ask("step"), "ok");
  }
  void TearDown() override {
    drive_.reset();
    program_.reset();
    test::resetGameConstants();
    test::resetAdState();
  }

  std::string ask(const std::string& line) {
    auto answer = drive_->handle(line);
    return answer ? *answer : std::string("(no answer)");
  }
  // A line that must be answered ok; one starting "? " may be refused (an ad that may be up).
  void must(const std::string& line) {
    if (line.rfind("? ", 0) == 0) {
      ask(line.substr(2));
      return;
    }
    std::string a = ask(line);
    ASSERT_EQ(a.rfind("ok", 0), 0u) << line << ": " << a;
  }
  Engine& engine() { return *program_->engine; }

  // The safe area on the screen now, from the insets the test started the program with.
  Rect safe() const {
    const Engine::Insets& in = GetParam();
    const float w = static_cast<float>(program_->engine->screenWidth());
    const float h = static_cast<float>(program_->engine->screenHeight());
    return {{float(in.left), float(in.bottom)}, {w - float(in.right), h - float(in.top)}};
  }

  // The element's drawn rectangle and whether it shows, as the protocol answers them; an element
  // whose path names another first (copies of one template) is asked by the same rules directly.
  bool query(const GameObject& o, const std::string& path, Rect& rect) {
    if (unique_.count(path) && unique_[path] == 1) {
      const std::string quoted = nlohmann::json(path).dump();
      std::string v = ask("get " + quoted + ".visible");
      if (v != "ok true") {
        EXPECT_EQ(v, "ok false") << path;
        return false;
      }
      std::string r = ask("get " + quoted + ".screenRect");
      float x, y, w, h;
      EXPECT_EQ(std::sscanf(r.c_str(), "ok [%f,%f,%f,%f]", &x, &y, &w, &h), 4) << path << ": " << r;
      rect = {{x, y}, {x + w, y + h}};
      return true;
    }
    if (!gfx::wouldBeDrawn(engine(), o)) return false;
    return gfx::drawnRect(engine(), o, rect);
  }

  // Every text and control shown now.
  std::vector<Seen> shown() {
    unique_.clear();
    std::vector<const GameObject*> all;
    std::vector<const GameObject*> stack;
    for (auto it = engine().roots().rbegin(); it != engine().roots().rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
      const GameObject* o = stack.back();
      stack.pop_back();
      ++unique_[o->path()];
      if (o->activeInHierarchy()) all.push_back(o);
      for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(it->get());
    }
    const glm::vec2 screen{float(engine().screenWidth()), float(engine().screenHeight())};
    std::vector<Seen> out;
    for (const GameObject* o : all) {
      if (!o->getComponent<UiRect>()) continue;
      auto* text = o->getComponent<Text>();
      auto* rich = o->getComponent<RichText>();
      const bool control = o->getComponent<Button>() || o->getComponent<Toggle>() || o->getComponent<Slider>() ||
                           o->getComponent<ScrollRect>();
      const bool words = (text && !text->text.empty()) || (rich && !rich->text.empty());
      if (!control && !words) continue;
      Seen s;
      s.object = o;
      s.path = o->path();
      if (!query(*o, s.path, s.rect)) continue;
      s.text = text ? text->text : rich ? rich->text : "";
      s.control = control;
      Rect clip;
      s.inList = gfx::clipRectOf(*o, screen, clip);
      for (const GameObject* p = o; p && !s.hud; p = p->parent())
        s.hud = p->name() == "HUD" || p->name() == "ControlCanvas";
      out.push_back(s);
    }
    return out;
  }

  // Whether a finger at the element's middle lands on it (or on the panel it sits on), not on
  // something drawn over it.
  bool inFront(const Seen& s) {
    const gfx::PointerTarget t = gfx::pointerTargetAt(engine(), (s.rect.min + s.rect.max) * 0.5f);
    if (!t.object) return true;
    return t.object == s.object || ancestor(t.object, s.object) || ancestor(s.object, t.object);
  }

  // The rules of one screen at one size; the texts' heights are kept for the comparison across
  // sizes.
  void checkScreen(const std::string& where, const std::vector<Seen>& seen) {
    SCOPED_TRACE(where);
    const Rect area = safe();
    const glm::vec2 screen{float(engine().screenWidth()), float(engine().screenHeight())};
    const Rect whole{{0, 0}, screen};
    std::vector<const Seen*> reachable;
    for (const Seen& s : seen) {
      const bool fills = s.rect.min.x <= 0.5f && s.rect.min.y <= 0.5f && s.rect.max.x >= screen.x - 0.5f &&
                         s.rect.max.y >= screen.y - 0.5f;
      if (fills) continue;  // a press anywhere on a backdrop: it has no place to keep to
      if (!s.inList) {
        EXPECT_TRUE(inside(s.rect, area)) << s.path << " at " << describe(s.rect)
                                          << (inside(s.rect, whole) ? " is outside the safe area " : " leaves the screen ")
                                          << describe(area);
      }
      if (!s.text.empty() && !s.control) {
        // A text keeps to its own box, or it runs into its neighbours.
        const auto* rect = s.object->getComponent<UiRect>();
        Rect box = rect->screenRect(screen);
        const float slack = 2.0f + 0.1f * box.size().y;
        EXPECT_TRUE(s.rect.min.x >= box.min.x - slack && s.rect.max.x <= box.max.x + slack &&
                    s.rect.min.y >= box.min.y - slack && s.rect.max.y <= box.max.y + slack)
            << "the text \"" << s.text << "\" of " << s.path << " spills out of its box " << describe(box) << " to "
            << describe(s.rect);
      }
      if (!s.control) continue;
      std::string why;
      for (const auto& c : s.object->components()) {
        if (dynamic_cast<Button*>(c.get()) || dynamic_cast<Toggle*>(c.get()) || dynamic_cast<Slider*>(c.get())) {
          if (gfx::fingerReaches(engine(), *c, why)) reachable.push_back(&s);
          break;
        }
      }
    }
    for (size_t i = 0; i < reachable.size(); ++i) {
      for (size_t j = i + 1; j < reachable.size(); ++j) {
        const Seen& a = *reachable[i];
        const Seen& b = *reachable[j];
        if (ancestor(a.object, b.object) || ancestor(b.object, a.object)) continue;
        EXPECT_FALSE(overlap(a.rect, b.rect))
            << a.path << " " << describe(a.rect) << " overlaps " << b.path << " " << describe(b.rect);
      }
    }
    // The frame's immediate labels (the hunt's score in its corner) inside the safe area too.
    if (const auto* labels = engine().services().find<Labels>()) {
      for (const ImmediateLabel& l : labels->current())
        EXPECT_TRUE(inside(l.rect, area)) << "the label \"" << l.text << "\" at " << describe(l.rect);
    }
    // The ads on screen: banners inside the safe area and clear of every text and control; a
    // full-screen ad's close inside the safe area.
    const auto* ads = engine().services().find<ads::AdsService>();
    if (!ads) return;
    const Rect adArea = gfx::safeAreaOf(engine());
    for (const auto& banner : ads->bannersOnScreen()) {
      const Rect r = gfx::bannerRect(banner.size, banner.position, adArea);
      EXPECT_TRUE(inside(r, area)) << "the banner " << banner.unit << " at " << describe(r);
      if (ads->fullScreen()) continue;
      for (const Seen& s : seen) {
        if (s.rect.size().x >= screen.x - 1 && s.rect.size().y >= screen.y - 1) continue;
        if (!inFront(s)) continue;  // under an open dialog's dimmer: the banner may cover it
        EXPECT_FALSE(overlap(r, s.rect)) << s.path << " " << describe(s.rect) << " lies under the banner "
                                         << banner.unit << " " << describe(r);
      }
    }
    if (ads->fullScreen()) {
      const Rect close = gfx::adCloseRect(adArea);
      EXPECT_TRUE(inside(close, area)) << "the full-screen ad's close at " << describe(close);
    }
  }

  // Opens nothing: looks at what is on screen now at every size, then goes back to the first.
  void atEverySize(const std::string& name) {
    std::map<std::string, float> referenceHeight;  // text path: ink height over safe height
    std::map<std::string, std::string> referenceText;
    std::map<std::string, glm::vec4> referenceGaps;  // HUD element: its gaps over its height
    for (Size size : kSizes) {
      const std::string where = name + " at " + sizeName(size);
      ASSERT_NO_FATAL_FAILURE(must("screen " + std::to_string(size.w) + " " + std::to_string(size.h)));
      ASSERT_NO_FATAL_FAILURE(must("step"));
      const std::vector<Seen> seen = shown();
      const auto* ads = engine().services().find<ads::AdsService>();
      if (!ads || !ads->fullScreen()) {
        ASSERT_FALSE(seen.empty()) << where << ": nothing shows; " << ask("ads showing");
      }
      checkScreen(where, seen);
      const Rect area = safe();
      const bool reference = size.w == kSizes[0].w && size.h == kSizes[0].h;
      // Square-ish screens (4:3) are sized by their width, so that everything fits.
      const bool wide = area.size().x / area.size().y >= 16.0f / 9.0f - 0.01f;
      for (const Seen& s : seen) {
        SCOPED_TRACE(where + ": " + s.path);
        const float h = s.rect.size().y;
        if (!s.text.empty() && h > 0.0f) {
          const float ratio = h / area.size().y;
          if (reference) {
            referenceHeight[s.path] = ratio;
            referenceText[s.path] = s.text;
          } else if (referenceText.count(s.path) && referenceText[s.path] == s.text) {
            const float want = referenceHeight[s.path];
            // A pixel of rounding either way in the font's size, of the reference's few lines.
            const float slack = 0.08f * want + 3.0f / area.size().y;
            if (wide)
              EXPECT_NEAR(ratio, want, slack) << "the text \"" << s.text << "\" is not sized by the screen's height";
            else
              EXPECT_LE(ratio, want + slack) << "the text \"" << s.text << "\" grows past the screen's height";
          }
        }
        if (!s.hud || h <= 0.0f || s.inList) continue;
        // Where it sits, in its own heights: from the safe area's left or right edge, or from its
        // middle, whichever third of the reference screen it is in; the same up and down. An
        // element anchored to its corner (or the middle of an edge) keeps those.
        const glm::vec2 mid = (s.rect.min + s.rect.max) * 0.5f;
        const glm::vec2 centre = (area.min + area.max) * 0.5f;
        const glm::vec4 at{(s.rect.min.x - area.min.x) / h, (area.max.x - s.rect.max.x) / h, (mid.x - centre.x) / h,
                           0.0f};
        const glm::vec4 up{(s.rect.min.y - area.min.y) / h, (area.max.y - s.rect.max.y) / h, (mid.y - centre.y) / h,
                           0.0f};
        if (reference) {
          const glm::vec2 third = area.size() / 3.0f;
          const int x = mid.x < area.min.x + third.x ? 0 : mid.x > area.max.x - third.x ? 1 : 2;
          const int y = mid.y < area.min.y + third.y ? 0 : mid.y > area.max.y - third.y ? 1 : 2;
          referenceGaps[s.path] = {float(x), at[x], float(y), up[y]};
          continue;
        }
        auto ref = referenceGaps.find(s.path);
        if (ref == referenceGaps.end()) continue;
        const glm::vec4 g0 = ref->second;
        const int x = int(g0.x), y = int(g0.z);
        EXPECT_NEAR(at[x], g0.y, 0.15f + 0.05f * std::abs(g0.y)) << "moved off its place sideways";
        EXPECT_NEAR(up[y], g0.w, 0.15f + 0.05f * std::abs(g0.w)) << "moved off its place up or down";
      }
    }
    ASSERT_NO_FATAL_FAILURE(must("screen 1280 720"));
    ASSERT_NO_FATAL_FAILURE(must("step"));
  }

  std::unique_ptr<Program> program_;
  std::unique_ptr<Drive> drive_;
  std::map<std::string, int> unique_;
};

TEST_P(ScreenLayoutsTest, EveryMenuScreenFitsEveryPhone) {
  ASSERT_NO_FATAL_FAILURE(start("0"));
  ASSERT_NO_FATAL_FAILURE(must("run 0.5"));
  atEverySize("the consent question");
  must("tap /Canvas/TermsPanel/YesButton");
  must("run 0.5");
  atEverySize("the splash");
  must("run 7");
  ASSERT_EQ(ask("scene"), "ok 1 \"MainMenu\"");
  must("pref set Cash 1850");
  must("pref set SniperLevel 3");
  must("run 1.2");
  atEverySize("the main menu");
  struct Step {
    const char* name;
    std::vector<const char*> lines;
  };
  const std::vector<Step> road = {
      {"the mode menu", {"tap /Canvas/MainPanel/PlayButton", "run 1.2"}},
      {"the sniper levels", {"tap /Canvas/ModeMenu/SniperButton", "run 1.2"}},
      {"the assault levels", {"call MainMenu.Back", "tap /Canvas/ModeMenu/AssaultButton", "run 1.2"}},
      {"the weapons shop", {"call MainMenu.Back", "call MainMenu.Back", "tap /Canvas/MainPanel/WeaponsButton", "run 1"}},
      {"the weapons shop's interstitial", {"tap /Canvas/WeaponsMenu/AssaultTab", "run 1.2"}},
      {"the weapons shop's alert", {"ads close", "tap /Canvas/WeaponsMenu/SniperTab", "tap /Canvas/WeaponsMenu/SniperTiles/Gun3",
                                    "run 1.3", "? ads close", "step", "tap /Canvas/WeaponsMenu/BuyButton", "run 0.3"}},
      {"the upgrade shop", {"tap /Canvas/WeaponsAlert/Box/OkButton", "tap /Canvas/WeaponsMenu/SniperTiles/Gun0",
                            "tap /Canvas/WeaponsMenu/UpgradeButton", "run 0.8"}},
      {"the settings", {"tap /Canvas/UpgradesMenu/BackButton", "tap /Canvas/Header/SettingsButton", "run 0.3"}},
      {"the privacy question", {"tap /Canvas/Settings/Box/PrivacyButton", "run 0.3"}},
      {"the exit question", {"tap /Canvas/TermsPanel/YesButton", "tap /Canvas/Settings/Box/CloseButton",
                             "tap /Canvas/MainPanel/ExitButton", "run 1.2"}},
      {"the rewarded video", {"tap /Canvas/ExitConfirm/Box/NoButton", "tap /Canvas/MainPanel/FreeCoinsButton", "run 1.2"}},
  };
  for (const Step& step : road) {
    for (const char* line : step.lines) ASSERT_NO_FATAL_FAILURE(must(line)) << step.name;
    atEverySize(step.name);
  }
  std::string showing = ask("ads showing");
  EXPECT_NE(showing.find("\"kind\":\"rewarded\""), std::string::npos) << showing;
}

TEST_P(ScreenLayoutsTest, EveryHuntScreenFitsEveryPhoneInBothModes) {
  ASSERT_NO_FATAL_FAILURE(start("0"));
  must("tap /Canvas/TermsPanel/YesButton");
  must("run 7");
  for (int mode : {0, 1}) {
    const std::string m = mode == 0 ? "sniper " : "assault ";
    const std::string level = mode == 0 ? "sniperLevelScript#1" : "assaultLevelPlayerScript#1";
    must("? ads close");
    must("set GameConstants.modeSelected " + std::to_string(mode));
    must("set GameConstants.levelSelected 0");
    must("load \"GamePlay Brackenfell\"");
    must("step");
    if (mode == 0) {
      must("run 3");
      atEverySize("the intro's story");
      must("run 17");
      atEverySize("the intro's conversation");
    }
    must("call GameSceneManager.SkipButtonEvent");
    must("until gameLevelManagerScript.heldForLanding false 40");
    must("run 2");
    atEverySize(m + "hunting, with the game banner");
    if (mode == 0) {
      must("input zoom on");
      must("run 0.5");
      atEverySize(m + "scoped");
      must("input zoom off");
    }
    if (mode == 1) {
      must("set /AssaultPlayer/HUD/AmmoPopup.active true");
      atEverySize(m + "ammunition popup");
      must("set /AssaultPlayer/HUD/AmmoPopup.active false");
    }
    must("? ads close");
    must("call gameLevelManagerScript.ActivatePause");
    must("run 1.2");
    atEverySize(m + "pause panel and its banners");
    must("tap /Canvas/LevelPause/AdBreakButton");
    must("run 1.2");
    atEverySize(m + "interstitial");
    must("ads close");
    must("call gameLevelManagerScript.DeActivatePause");
    must("run 0.5");
    must("call gameLevelManagerScript.LevelFailActivator");
    must("run 2.5");
    ask("ads close");
    atEverySize(m + "failure panel");
    // A later level's descent, with its objective briefing.
    must("set GameConstants.levelSelected 3");
    must("pref set SniperLevelSelected 3");
    must("pref set AssaultLevelSelected 3");
    must("load \"GamePlay Brackenfell\"");
    must("step");
    must("run 3.6");
    atEverySize(m + "objective briefing");
    must("set GameConstants.levelSelected 1");
    must("pref set SniperLevelSelected 1");
    must("pref set AssaultLevelSelected 1");
    must("load \"GamePlay Brackenfell\"");
    must("step");
    must("until gameLevelManagerScript.heldForLanding false 40");
    must("run 2");
    for (int k = 0; k < 4; ++k) must("call " + level + ".levelEnemyHit");
    must("run 2.5");
    ask("ads close");
    must("until gameLevelManagerScript.LevelComplete.active true 5");
    atEverySize(m + "completion panel");
  }
}

TEST_P(ScreenLayoutsTest, APhoneHeldUprightIsAskedToTurnUntilItIs) {
  ASSERT_NO_FATAL_FAILURE(start("1"));
  must("run 1");
  ASSERT_EQ(ask("get /Canvas/MainPanel/PlayButton.visible"), "ok true");
  for (Size upright : {Size{1080, 2400}, Size{720, 1280}, Size{1536, 2048}}) {
    SCOPED_TRACE(sizeName(upright));
    must("screen " + std::to_string(upright.w) + " " + std::to_string(upright.h));
    must("step");
    EXPECT_EQ(ask("get /TurnYourPhone/Screen/Message.visible"), "ok true");
    EXPECT_EQ(ask("get /Canvas/MainPanel/PlayButton.visible"), "ok false");
    EXPECT_EQ(ask("tap /Canvas/MainPanel/PlayButton").rfind("error ", 0), 0u) << "a press through it";
    const std::vector<Seen> seen = shown();
    ASSERT_EQ(seen.size(), 2u) << "the message and its hint, and nothing else";
    checkScreen("upright", seen);
  }
  must("screen 2400 1080");
  must("step");
  EXPECT_EQ(ask("get /TurnYourPhone/Screen/Message.visible"), "ok false");
  EXPECT_EQ(ask("get /Canvas/MainPanel/PlayButton.visible"), "ok true");
  must("tap /Canvas/MainPanel/PlayButton");
  must("step");
  EXPECT_EQ(ask("get /Canvas/ModeMenu.activeInHierarchy"), "ok true");
}

std::string insetsName(const ::testing::TestParamInfo<Engine::Insets>& info) {
  const Engine::Insets& in = info.param;
  if (in.left) return "CutOutLeft";
  if (in.right) return "CutOutRight";
  if (in.bottom) return "GestureBarBelow";
  if (in.top) return "CutOutAbove";
  return "WholeScreen";
}

INSTANTIATE_TEST_SUITE_P(SafeAreas, ScreenLayoutsTest,
                         ::testing::Values(Engine::Insets{}, Engine::Insets{80, 0, 0, 0}, Engine::Insets{0, 0, 80, 0},
                                           Engine::Insets{0, 0, 0, 80}),
                         insetsName);

}  // namespace
}  // namespace bf
