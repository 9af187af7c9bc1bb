// The engine's lifecycle, timed-sequence, delayed-call, destroy and scene-load rules, checked in
// small scenes built from JSON documents.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_loader.h"

namespace {

using bf::Engine;
using bf::GameObject;
using bf::Json;

// Where probes write their events. The fixture points it at its own list, and the scene-load test,
// which has no fixture, at a local one; while it is null, events are dropped.
std::vector<std::string>* gEvents = nullptr;

// An entry is the object's name, a dot and the event, such as "A.create". Two probes on one object
// write identical entries, so a test can count them but not tell them apart.
void record(const bf::Component& c, const std::string& what) {
  if (gEvents) gEvents->push_back(c.object().name() + "." + what);
}

// Records every callback it gets; its operations start sequences and copies.
class Probe : public bf::Component {
 public:
  // Set from the scene document through the registered field; it asks for a single copy, made in
  // the next update.
  bool copyOnUpdate = false;
  int updates = 0;
  int pings = 0;
  std::string sequenceStep;

  // Registered as an operation, so the delayed-call test can reach it by name.
  void Ping() {
    ++pings;
    record(*this, "ping");
  }
  // Runs the sequence up to its wait before returning, so the begin event is recorded inside this
  // call if the sequence may start at all.
  void StartWait(double seconds, bool real) { startSequence(waitThenMark(seconds, real)); }
  void StartFrameWait() { startSequence(frameThenMark()); }

 protected:
  void onCreate() override { record(*this, "create"); }
  void onEnable() override { record(*this, "enable"); }
  void onStart() override { record(*this, "start"); }
  void onUpdate() override {
    ++updates;
    record(*this, "update");
    if (copyOnUpdate) {
      // Cleared before the copy is made, so later updates of this probe make no more.
      copyOnUpdate = false;
      engine().instantiate(bf::TemplateRef{"Copy"}, {}, glm::quat(1, 0, 0, 0));
    }
  }
  void onLateUpdate() override { record(*this, "late"); }
  void onDisable() override { record(*this, "disable"); }
  void onDestroy() override { record(*this, "destroy"); }

 private:
  // Leaves one event on each side of the wait. A begin with no end means the sequence was stopped
  // or is still waiting; neither event means the body did not run. The arguments are taken by
  // value, so they live on in the coroutine while it waits.
  bf::Sequence waitThenMark(double seconds, bool real) {
    record(*this, "seq-begin");
    if (real)
      co_await bf::waitRealSeconds(seconds);
    else
      co_await bf::waitSeconds(seconds);
    record(*this, "seq-end");
  }
  bf::Sequence frameThenMark() {
    co_await bf::nextFrame();
    record(*this, "seq-frame");
  }
};

// Holds one engine with the registry, log and library it works with, plus the list the probes
// write to. A test builds a scene with load, steps it with frame and compares what take returns.
// Table-driven tests call TearDown and SetUp themselves for each case, to start from a new engine.
class EngineTest : public ::testing::Test {
 public:
  // The event list is not emptied here, so a test that repeats SetUp has to take the events of one
  // case before the next begins.
  void SetUp() override {
    bf::registerPlatformTypes(registry);
    registry.component<Probe>("Probe")
        .field("copyOnUpdate", &Probe::copyOnUpdate)
        .op("Ping", &Probe::Ping)
        .op("StartWait", &Probe::StartWait)
        .op("StartFrameWait", &Probe::StartFrameWait);
    log.setEcho(false);
    engine = std::make_unique<Engine>(registry, log);
    // The directory is not meant to exist: scenes come from JSON text through load, and templates
    // are added in code.
    library = std::make_unique<bf::SceneLibrary>("/nonexistent", registry);
    // The engine gets a bare pointer, so the library has to stay in place while the engine uses
    // it; TearDown drops the engine first, which lets a repeated SetUp replace both.
    engine->setSceneLibrary(library.get());
    gEvents = &events;
  }
  void TearDown() override {
    // The engine goes while the event list is still connected, so callbacks run by its teardown
    // would have somewhere to write.
    engine.reset();
    gEvents = nullptr;
  }

  // Builds a document as a scene and attaches it the way a scene load does.
  void load(const char* json) {
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string error;
    // A failed ASSERT returns from this helper only; the calling test carries on without the
    // scene.
    ASSERT_TRUE(library->buildDocument(*engine, Json::parse(json), "test.json", roots, error)) << error;
    std::vector<GameObject*> added;
    for (auto& r : roots) {
      // The bare pointer is kept because the next line gives the object's ownership to the engine.
      added.push_back(r.get());
      engine->attachRoot(std::move(r), false);
    }
    // Activation waits until every root is attached, so a create callback in the first root can
    // already find the others.
    for (GameObject* r : added) engine->activateTree(*r);
  }
  void frame(int n = 1) {
    // The fixed step makes the arithmetic of the tests simple: 0.1 s is 6 frames, 0.25 s is 15 and
    // 0.5 s is 30.
    for (int i = 0; i < n; ++i) engine->frame(1.0 / 60.0);
  }
  GameObject* at(const char* path) { return engine->findByPath(path); }
  // The path must lead to an existing object, since the lookup is not checked before use.
  Probe* probe(const char* path) { return at(path)->getComponent<Probe>(); }
  // Hands over the list and leaves an empty one, so each call returns only the events since the
  // one before.
  std::vector<std::string> take() { return std::exchange(events, {}); }

  bf::Registry registry;
  bf::Log log;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<bf::SceneLibrary> library;
  std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// Joins a fixed beginning to a generated rest, for an expected list too long to write out.
Events operator+(Events a, const Events& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(EngineTest, SceneLoadCreatesEverythingBeforeAnyStart) {
  load(R"({"objects": [
    {"name": "A", "components": [{"type": "Probe"}], "children": [{"name": "B", "components": [{"type": "Probe"}]}]},
    {"name": "C", "components": [{"type": "Probe"}, {"type": "Probe"}]}]})");
  // Each component is enabled right after its own create, before the next component is created;
  // parents come before children and roots keep document order. The two probes on C give its pair
  // twice.
  EXPECT_EQ(take(), (Events{"A.create", "A.enable", "B.create", "B.enable", "C.create", "C.enable", "C.create",
                            "C.enable"}));
  frame();
  Events f = take();
  // Starts first, then updates, then late updates.
  ASSERT_EQ(f.size(), 12u);
  // Four probes give four events per phase. Dropping two characters strips the object's name and
  // dot, which works because the names here are single letters.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f[i].substr(2), "start") << f[i];
  for (int i = 4; i < 8; ++i) EXPECT_EQ(f[i].substr(2), "update") << f[i];
  for (int i = 8; i < 12; ++i) EXPECT_EQ(f[i].substr(2), "late") << f[i];
}

TEST_F(EngineTest, ActivationRules) {
  struct Case {
    const char* name;
    const char* scene;
    std::function<void(EngineTest&)> act;
    Events expected;
  };
  // The parent is inactive while the child's own flag is on, so activating the parent alone brings
  // both to life.
  const char* parentChild = R"({"objects": [{"name": "P", "active": false, "components": [{"type": "Probe"}],
      "children": [{"name": "K", "components": [{"type": "Probe"}]}]}]})";
  std::vector<Case> cases = {
      {"an inactive object gets nothing", parentChild, [](EngineTest&) {}, {}},
      {"activating runs create and enable parent first", parentChild,
       [](EngineTest& t) { t.at("/P")->setActive(true); },
       {"P.create", "P.enable", "K.create", "K.enable"}},
      {"a child activated under an inactive parent only stores its flag", parentChild,
       [](EngineTest& t) {
         t.at("/P/K")->setActive(false);
         t.at("/P/K")->setActive(true);
       },
       {}},
      {"deactivating disables the subtree, reactivating enables without a second create", parentChild,
       [](EngineTest& t) {
         // The first activation and frame use up create and start, and their events are thrown
         // away; what follows shows that neither comes a second time.
         t.at("/P")->setActive(true);
         t.frame();
         t.take();
         t.at("/P")->setActive(false);
         t.at("/P")->setActive(true);
         t.frame();
       },
       {"P.disable", "K.disable", "P.enable", "K.enable", "P.update", "K.update", "P.late", "K.late"}},
      {"setting the same flag does nothing", parentChild,
       [](EngineTest& t) {
         t.at("/P")->setActive(true);
         t.take();
         t.at("/P")->setActive(true);
       },
       {}},
      {"a disabled component is created but neither enabled nor started", R"({"objects": [{"name": "D",
          "components": [{"type": "Probe", "enabled": false}]}]})",
       [](EngineTest& t) { t.frame(); },
       {"D.create"}},
      {"enabling it later enables at once and starts before its first update", R"({"objects": [{"name": "D",
          "components": [{"type": "Probe", "enabled": false}]}]})",
       [](EngineTest& t) {
         t.frame();
         t.probe("/D")->setEnabled(true);
         t.frame();
       },
       {"D.create", "D.enable", "D.start", "D.update", "D.late"}},
      // Start comes only to a component that is live when the start phase reaches it; one that
      // was live for a moment still gets its start once it is live at a start phase.
      {"enabled and disabled in one frame it gets no start, and starts once when enabled again",
       R"({"objects": [{"name": "D", "components": [{"type": "Probe", "enabled": false}]}]})",
       [](EngineTest& t) {
         // No start comes from this frame, as the component is still disabled.
         t.frame();
         t.probe("/D")->setEnabled(true);
         t.probe("/D")->setEnabled(false);
         t.frame();
         t.probe("/D")->setEnabled(true);
         // Two frames, to show that start comes in the first of them and is not repeated in the
         // second.
         t.frame(2);
       },
       {"D.create", "D.enable", "D.disable", "D.enable", "D.start", "D.update", "D.late", "D.update", "D.late"}},
      {"shown and hidden in one frame it gets no start, and starts once when shown again",
       R"({"objects": [{"name": "L", "active": false, "components": [{"type": "Probe"}]}]})",
       [](EngineTest& t) {
         t.at("/L")->setActive(true);
         t.at("/L")->setActive(false);
         t.frame();
         t.at("/L")->setActive(true);
         t.frame(2);
       },
       {"L.create", "L.enable", "L.disable", "L.enable", "L.start", "L.update", "L.late", "L.update", "L.late"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework runs these two only once around the whole test, so each case asks for its own
    // new engine.
    TearDown();
    SetUp();
    // The load's events are not dropped, so the expected lists begin with the create and enable it
    // causes.
    load(c.scene);
    c.act(*this);
    EXPECT_EQ(take(), c.expected);
  }
}

// Moving an object to another parent (or to the root) is a change of the hierarchy: it gets the
// callbacks that activating or deactivating an ancestor would give it.
TEST_F(EngineTest, ReparentingAppliesActivationRules) {
  struct Case {
    const char* name;
    const char* moved;  // the events of this object are compared
    std::function<void(EngineTest&)> act;
    Events expected;
    bool activeAfter;
  };
  std::vector<Case> cases = {
      {"from an inactive parent to the root: create and enable at once, start next frame", "C",
       [](EngineTest& t) {
         // A null parent means the root, and the path changes with the move: from here on the
         // object is /C.
         t.at("/Off/C")->setParent(nullptr);
         t.frame();
         // Switching off and on after the move shows that create has been used up: only disable
         // and enable follow, with no update because no frame comes after.
         t.at("/C")->setActive(false);
         t.at("/C")->setActive(true);
       },
       {"C.create", "C.enable", "C.start", "C.update", "C.late", "C.disable", "C.enable"}, true},
      {"from an inactive parent to the root, itself inactive: nothing until it is activated", "Shut",
       [](EngineTest& t) {
         t.at("/Off/Shut")->setParent(nullptr);
         t.frame();
         EXPECT_FALSE(t.at("/Shut")->activeInHierarchy());
         // Also catches a create that came too early: it would be dropped here, and the list
         // compared would then lack it.
         t.take();
         t.at("/Shut")->setActive(true);
       },
       {"Shut.create", "Shut.enable"}, true},
      {"from an inactive parent to an active one", "C",
       [](EngineTest& t) {
         t.at("/Off/C")->setParent(t.at("/On"));
         t.frame();
       },
       {"C.create", "C.enable", "C.start", "C.update", "C.late"}, true},
      {"from an active object to an inactive parent: disable, and its sequences stop for good", "On",
       [](EngineTest& t) {
         // The wait is due after 6 frames. It is given 20 while the object is inactive and 20 more
         // once it is active again, and the expected list still has no end event.
         t.probe("/On")->StartWait(0.1, false);
         t.at("/On")->setParent(t.at("/Off"));
         t.frame(20);
         t.at("/Off")->setActive(true);
         t.frame(20);
       },
       Events{"On.seq-begin", "On.disable", "On.enable"} + [] {
         Events e;
         // One update and one late update for each of the 20 frames after reactivation; there is
         // no start, since the object had its own before the move.
         for (int i = 0; i < 20; ++i) e.insert(e.end(), {"On.update", "On.late"});
         return e;
       }(),
       true},
      {"from an active parent to the root: nothing changes", "Kid",
       [](EngineTest& t) {
         t.at("/On/Kid")->setParent(nullptr);
         t.frame();
       },
       {"Kid.update", "Kid.late"}, true},
      {"between inactive parents: nothing runs", "C",
       [](EngineTest& t) { t.at("/Off/C")->setParent(t.at("/Off/Shut")); },
       {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    load(R"({"objects": [
      {"name": "On", "components": [{"type": "Probe"}], "children": [{"name": "Kid", "components": [{"type": "Probe"}]}]},
      {"name": "Off", "active": false, "components": [{"type": "Probe"}], "children": [
        {"name": "C", "components": [{"type": "Probe"}]},
        {"name": "Shut", "active": false, "components": [{"type": "Probe"}]}]}]})");
    frame();
    // Start is already behind the active objects when the case acts, and the events of the load
    // and first frame are dropped.
    take();
    c.act(*this);
    Events got;
    // The dot ends the name, so an object whose name merely begins the same way would not match.
    std::string prefix = std::string(c.moved) + ".";
    for (const auto& e : take()) {
      if (e.starts_with(prefix)) got.push_back(e);
    }
    EXPECT_EQ(got, c.expected);
    GameObject* moved = nullptr;
    // Searches by name because the case has changed the path; the names in this scene are unique.
    engine->visit([&](GameObject& o) {
      if (o.name() == c.moved) moved = &o;
    });
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->activeInHierarchy(), c.activeAfter);
  }
}

TEST_F(EngineTest, ReparentingUnderItsOwnSubtreeIsRefused) {
  load(R"({"objects": [{"name": "A", "children": [{"name": "B", "children": [{"name": "C"}]}]}]})");
  GameObject* a = at("/A");
  GameObject* b = at("/A/B");
  GameObject* c = at("/A/B/C");
  // Clears the log, so each refused move can be held to exactly one line.
  log.take();
  struct Case {
    const char* name;
    GameObject* moved;
    GameObject* under;
  };
  // The three pointers are reused for the second move, which relies on the first having changed
  // nothing.
  for (const Case& k : {Case{"under a grandchild", a, c}, Case{"under itself", b, b}}) {
    SCOPED_TRACE(k.name);
    k.moved->setParent(k.under);
    auto lines = log.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, bf::LogLevel::Error);
    // The error must name the refused parent by its full path: /A/B/C for the first move and /A/B
    // for the second.
    EXPECT_NE(lines[0].text.find(k.under->path()), std::string::npos) << lines[0].text;
    // Checked one move at a time: a cycle would leave no way back to the root.
    ASSERT_EQ(at("/A/B/C"), c) << "the hierarchy is as it was";
    ASSERT_EQ(engine->roots().size(), 1u);
  }
}

TEST_F(EngineTest, CopyRunsCreateAndEnableInsideTheCallAndStartsNextFrame) {
  library->addTemplate("Copy", Json::parse(R"({"name": "Copy", "components": [{"type": "Probe"}]})"));
  library->addTemplate("Hidden", Json::parse(R"({"name": "Hidden", "active": false, "components": [{"type": "Probe"}]})"));
  load(R"({"objects": [{"name": "S", "components": [{"type": "Probe", "copyOnUpdate": true}]}]})");
  // S starts and updates here, and that update makes the copy. Its create and enable are dropped
  // by the take below, as would be a start that came too early, which the later list would then
  // lack.
  frame();
  take();
  frame();
  // The copy made during the first update was created and enabled in it; it starts and updates
  // only in the next frame.
  Events f = take();
  // S was there first, so it updates before its copy in each phase, but the start phase has run
  // for the copy before either updates.
  EXPECT_EQ(f, (Events{"Copy.start", "S.update", "Copy.update", "S.late", "Copy.late"}));

  GameObject* hidden = engine->instantiate(bf::TemplateRef{"Hidden"}, {1, 2, 3}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->activeSelf());
  // The position given to the call is in place even though the copy is inactive.
  EXPECT_EQ(hidden->position(), glm::vec3(1, 2, 3));
  EXPECT_TRUE(take().empty()) << "an inactive copy gets no callbacks";
  hidden->setActive(true);
  EXPECT_EQ(take(), (Events{"Hidden.create", "Hidden.enable"}));
}

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheUpdateLoop) {
  load(R"({"objects": [{"name": "A", "components": [{"type": "Probe"}], "children": [
      {"name": "B", "components": [{"type": "Probe"}]},
      {"name": "Never", "active": false, "components": [{"type": "Probe"}]}]}]})");
  frame();
  take();
  // Checked handles, not pointers: they turn false once the object is gone, while a plain pointer
  // would dangle after the frame.
  bf::Ref<GameObject> a = at("/A")->ref();
  bf::Ref<GameObject> child = at("/A/B")->ref();
  engine->destroy(a.get());
  EXPECT_TRUE(a) << "still valid until the destroy phase";
  frame();
  EXPECT_FALSE(a);
  EXPECT_FALSE(child) << "children go with their parent";
  Events f = take();
  // It still updated in its last frame; the never-active child gets no destroy.
  EXPECT_EQ(f, (Events{"A.update", "B.update", "A.late", "B.late", "A.disable", "B.disable", "A.destroy",
                       "B.destroy"}));
}

TEST_F(EngineTest, DelayedDestroyCountsScaledTime) {
  load(R"({"objects": [{"name": "A"}]})");
  bf::Ref<GameObject> a = at("/A")->ref();
  engine->destroy(a.get(), 0.5);
  // The delay is 30 frames long. After 29 the object remains, 100 frames at scale 0 add nothing,
  // and one more at normal scale finishes the count, so the time already passed was kept.
  frame(29);
  EXPECT_TRUE(a);
  engine->setTimeScale(0.0);
  frame(100);
  EXPECT_TRUE(a) << "time scale 0 holds it";
  engine->setTimeScale(1.0);
  frame(1);
  EXPECT_FALSE(a);
}

struct SequenceCase {
  const char* name;
  double seconds;
  bool real;
  double timeScale;
  int framesBeforeEnd;  // frames after the start frame that must pass; -1: never within 600
};

TEST_F(EngineTest, TimedSequenceWaits) {
  std::vector<SequenceCase> cases = {
      {"wait 0 resumes the next frame", 0.0, false, 1.0, 1},
      {"wait 1 s at 60 fps resumes after 60 frames", 1.0, false, 1.0, 60},
      {"wait 1 s at half speed takes 120 frames", 1.0, false, 0.5, 120},
      {"a scaled wait never resumes at time scale 0", 1.0, false, 0.0, -1},
      {"a real wait ignores time scale 0", 1.0, true, 0.0, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    load(R"({"objects": [{"name": "S", "components": [{"type": "Probe"}]}]})");
    frame();
    engine->setTimeScale(c.timeScale);
    // Started between frames, after the scene's first one, so the next frame counts as 1. At half
    // speed a frame adds 1/120 s of game time, which is why 1 s takes 120 frames.
    probe("/S")->StartWait(c.seconds, c.real);
    take();
    // The loop stops at the expected frame, so a sequence that ends late leaves -1 and one that
    // ends early leaves a smaller number; both fail the comparison. For a wait that must not end,
    // 600 frames are tried.
    int limit = c.framesBeforeEnd < 0 ? 600 : c.framesBeforeEnd;
    int endedAt = -1;
    for (int f = 1; f <= limit && endedAt < 0; ++f) {
      frame();
      for (const auto& e : take()) {
        if (e == "S.seq-end") endedAt = f;
      }
    }
    EXPECT_EQ(endedAt, c.framesBeforeEnd);
  }
}

TEST_F(EngineTest, SequenceRunsToItsFirstWaitAtOnceAndFrameWaitResumesBeforeLateUpdate) {
  load(R"({"objects": [{"name": "S", "components": [{"type": "Probe"}]}]})");
  frame();
  take();
  probe("/S")->StartWait(5, false);
  // No frame has run since the call, so the event can only come from inside it.
  EXPECT_EQ(take(), (Events{"S.seq-begin"}));
  probe("/S")->StartFrameWait();
  frame();
  // The 5 s wait begun above is still pending and adds nothing; the frame wait resumes between
  // update and late update.
  EXPECT_EQ(take(), (Events{"S.update", "S.seq-frame", "S.late"}));
}

TEST_F(EngineTest, SequenceStopRules) {
  struct Case {
    const char* name;
    std::function<void(EngineTest&)> act;
    bool ends;
  };
  std::vector<Case> cases = {
      {"disabling the component does not stop it", [](EngineTest& t) { t.probe("/P/S")->setEnabled(false); }, true},
      {"deactivating an ancestor stops it for good",
       [](EngineTest& t) {
         // Reactivated at once, so the object is active when the wait would end: a missing end
         // event then comes from the stop and not from the object being inactive.
         t.at("/P")->setActive(false);
         t.at("/P")->setActive(true);
       },
       false},
      {"destroying the object stops it", [](EngineTest& t) { t.engine->destroy(t.at("/P/S")); }, false},
      {"stop-all stops it", [](EngineTest& t) { t.probe("/P/S")->stopAllSequences(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    load(R"({"objects": [{"name": "P", "children": [{"name": "S", "components": [{"type": "Probe"}]}]}]})");
    frame();
    probe("/P/S")->StartWait(0.1, false);
    c.act(*this);
    // The wait needs 6 frames; 20 leave ample room for one that should end.
    frame(20);
    bool ended = false;
    for (const auto& e : take()) ended |= e == "S.seq-end";
    EXPECT_EQ(ended, c.ends);
  }
}

TEST_F(EngineTest, StartingASequenceOnAnInactiveObjectFailsWithAnError) {
  load(R"({"objects": [{"name": "S", "components": [{"type": "Probe"}]}]})");
  frame();
  Probe* p = probe("/S");
  at("/S")->setActive(false);
  take();
  log.take();
  // Called straight on the component, which still exists while its object is inactive. Not even
  // the begin event may appear.
  p->StartWait(0, false);
  EXPECT_TRUE(take().empty()) << "the body never runs";
  auto lines = log.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, bf::LogLevel::Error);
  EXPECT_NE(lines[0].text.find("/S"), std::string::npos) << lines[0].text;
}

TEST_F(EngineTest, DelayedCalls) {
  load(R"({"objects": [{"name": "S", "components": [{"type": "Probe"}]}]})");
  frame();
  Probe* p = probe("/S");
  p->invoke("Ping", 0.5);
  frame(29);
  EXPECT_EQ(p->pings, 0);
  // Both switches go off one frame before the call is due, so it has to fire from a component that
  // is disabled and inactive.
  p->setEnabled(false);
  at("/S")->setActive(false);
  frame(1);
  EXPECT_EQ(p->pings, 1) << "fires while disabled and inactive";
  at("/S")->setActive(true);

  p->invokeRepeating("Ping", 0.0, 0.25);
  engine->setTimeScale(0.0);
  // Even a call with no first delay has to wait while game time stands still.
  frame(60);
  EXPECT_EQ(p->pings, 1) << "time scale 0 holds it";
  engine->setTimeScale(1.0);
  frame(60);
  // The calls fall due at 0, 0.25, 0.5, 0.75 and 1 s. The 60 frames cover 1 s, so both ends count
  // and five are added to the earlier one.
  EXPECT_EQ(p->pings, 1 + 5) << "first at once, then every quarter second";
  p->cancelInvoke("Ping");
  frame(60);
  EXPECT_EQ(p->pings, 6);

  log.take();
  // The unknown name is reported inside the call: the log is read with no frame run, well before
  // the 0.1 s are up.
  p->invoke("NoSuchOperation", 0.1);
  auto lines = log.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, bf::LogLevel::Error);
}

TEST_F(EngineTest, TimeRules) {
  load(R"({"objects": []})");
  // One real second in a single frame, longer than the maximum delta, so the two clocks part: game
  // time moves by the cap, real time by the whole second.
  engine->frame(1.0);
  EXPECT_DOUBLE_EQ(engine->time().deltaTime, engine->time().maximumDeltaTime) << "delta is capped";
  EXPECT_DOUBLE_EQ(engine->time().realtimeSinceStartup, 1.0) << "real time is not";
  engine->setTimeScale(-2.0);
  EXPECT_EQ(engine->time().timeScale, 1.0) << "negative scales are ignored";
  engine->setTimeScale(0.0);
  double before = engine->time().time;
  // A real tenth of a second passes, yet at scale 0 the clock must stay exactly where it was,
  // hence the comparisons without tolerance.
  engine->frame(0.1);
  EXPECT_EQ(engine->time().time, before);
  EXPECT_EQ(engine->time().deltaTime, 0.0);
}

TEST_F(EngineTest, UpdatesStillRunAtTimeScaleZero) {
  load(R"({"objects": [{"name": "S", "components": [{"type": "Probe"}]}]})");
  // Set before the first frame, so starting the component also has to work with game time standing
  // still.
  engine->setTimeScale(0.0);
  frame(3);
  EXPECT_EQ(probe("/S")->updates, 3);
}

TEST_F(EngineTest, CheckedHandlesAndFinding) {
  load(R"({"tags": ["Deer"], "objects": [{"name": "A", "tag": "Deer", "children": [{"name": "Same"}, {"name": "Same",
      "components": [{"type": "Probe"}]}]}, {"name": "Off", "active": false, "components": [{"type": "Probe"}]}]})");
  EXPECT_EQ(engine->findWithTag("Deer"), at("/A"));
  EXPECT_EQ(engine->find("Off"), nullptr) << "find sees active objects only";
  EXPECT_NE(at("/Off"), nullptr) << "paths see inactive ones too";
  // One probe sits on the second "Same" and one on the inactive "Off"; the flag decides whether
  // the inactive one is counted.
  EXPECT_EQ(engine->componentsOfType(*bf::TypeOf<Probe>::info, true).size(), 2u);
  EXPECT_EQ(engine->componentsOfType(*bf::TypeOf<Probe>::info, false).size(), 1u);
  // Only the second of the two carries a probe, so a null result shows that the path led to the
  // first.
  EXPECT_EQ(at("/A/Same")->getComponent<Probe>(), nullptr) << "the first of two same-named objects";
  log.take();
  EXPECT_FALSE(at("/A")->compareTag("Undeclared"));
  EXPECT_EQ(log.take().size(), 1u) << "an undeclared tag is an error";
}

// An engine knows its own tags and those declared on the registry it is made with, and no
// other: a game's tags come with its content, not with the engine.
TEST(EngineTagsTest, BuiltInOnesAndTheRegistrysOnly) {
  bf::Log log;
  log.setEcho(false);
  struct Case {
    const char* name;
    std::vector<std::string> declared;  // on the registry
    std::vector<std::string> known, unknown;
  };
  const Case cases[] = {
      {"an engine's own",
       {},
       {"Untagged", "MainCamera", "Player", "GameController"},
       {"Deer", "Ground"}},
      {"and a game's",
       {"Deer", "Ground", "Deer"},
       {"Untagged", "Player", "Deer", "Ground"},
       {"Enemy", "deer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bf::Registry registry;
    for (const std::string& t : c.declared) registry.declareTag(t);
    // "Deer" is declared twice in the second case and must be listed once; where it is not
    // declared, the count must be 0.
    EXPECT_EQ(std::count(registry.tags().begin(), registry.tags().end(), "Deer"),
              std::count(c.declared.begin(), c.declared.end(), "Deer") ? 1 : 0)
        << "each tag once";
    // Built after the tags are declared, since it is the registry it is made with that supplies
    // them. Tags are case-sensitive: "deer" stays unknown beside "Deer".
    Engine engine(registry, log);
    for (const std::string& t : c.known) EXPECT_TRUE(engine.tagDeclared(t)) << t;
    for (const std::string& t : c.unknown) EXPECT_FALSE(engine.tagDeclared(t)) << t;
  }
}

TEST(SceneLoadTest, TakesEffectAtTheNextFrameAndKeepsSurvivors) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("bf-scenes-" + std::to_string(::getpid()));
  fs::create_directories(dir / "templates");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // library reads it.
  auto write = [&](const char* name, const char* text) { std::ofstream(dir / name) << text; };
  write("build.json", R"({"scenes": [{"name": "First", "file": "a.json"}, {"name": "Second", "file": "b.json"}]})");
  write("a.json", R"({"objects": [{"name": "Keeper", "dontDestroyOnLoad": true, "components": [{"type": "Probe"}]},
                                  {"name": "Old", "components": [{"type": "Probe"}]}]})");
  write("b.json", R"({"objects": [{"name": "New", "components": [{"type": "Probe"}]}]})");

  bf::Registry registry;
  bf::registerPlatformTypes(registry);
  registry.component<Probe>("Probe");
  bf::Log log;
  log.setEcho(false);
  std::vector<std::string> events;
  // Set by hand, as there is no fixture here. The engine lives in the inner block, so it is gone
  // before the pointer is cleared and the list goes out of scope.
  gEvents = &events;
  {
    Engine engine(registry, log);
    bf::SceneLibrary lib(dir, registry);
    std::string error;
    ASSERT_TRUE(lib.loadBuildList(error)) << error;
    engine.setSceneLibrary(&lib);
    ASSERT_TRUE(engine.loadSceneNow(0));
    engine.frame(1.0 / 60);
    // Drops the survivor's first create and start, so any counted below would be repeats.
    events.clear();
    EXPECT_TRUE(engine.loadScene("Second"));
    EXPECT_NE(engine.findByPath("/Old"), nullptr) << "nothing changes inside the call";
    EXPECT_EQ(engine.activeSceneIndex(), 0);
    engine.frame(1.0 / 60);
    EXPECT_EQ(engine.activeSceneIndex(), 1);
    EXPECT_EQ(engine.findByPath("/Old"), nullptr);
    ASSERT_NE(engine.findByPath("/New"), nullptr);
    ASSERT_NE(engine.findByPath("/Keeper"), nullptr);
    // The survivor gets no new create or start; the old scene's objects are disabled then destroyed.
    EXPECT_EQ(std::count(events.begin(), events.end(), "Keeper.create"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Keeper.start"), 0);
    // An event that did not occur gets the position past the end of the list. A lost destroy
    // therefore fails the second comparison, since no event can come later than that.
    auto pos = [&](const char* e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
    EXPECT_LT(pos("Old.disable"), pos("Old.destroy"));
    EXPECT_LT(pos("Old.destroy"), pos("New.create"));
    // The build list holds two scenes, at indexes 0 and 1; a request for any other is refused in
    // the call itself.
    EXPECT_FALSE(engine.loadScene(7)) << "not in the build list";
    EXPECT_FALSE(engine.loadScene("Nowhere"));
  }
  gEvents = nullptr;
  fs::remove_all(dir);
}

}  // namespace
