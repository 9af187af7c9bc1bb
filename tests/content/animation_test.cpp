// The clip-list animation and the animation state machine, advanced by real engine frames: cross-
// fades, queued play, clips that end, parameters and transitions, events, and scaled time.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/register_content.h"
#include "platform/animation/animation.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/drawables/drawables.h"
#include "tests/support/services.h"

namespace bf {
namespace {

// Counts the calls an animation event makes on it.
class Listener : public Component {
 public:
  int steps = 0;
  std::vector<int> landings;
  void Step() { ++steps; }
  // Keeps the argument of each call in order, so a test sees both how often the event came and
  // what it carried.
  void Landed(int how) { landings.push_back(how); }
  // Turns the animation of its object to another clip and gives it new events, as a game
  // component answering an event may.
  void Turn() {
    // Acts on whichever of the two components sits on the same object, so one listener type serves
    // the tests of both.
    if (auto* a = getComponent<Animation>()) {
      a->setEvents({"Run at 0.1 call Step"});
      a->setClips({"Run"});
      a->Play("Run");
    }
    if (auto* m = getComponent<Animator>()) {
      m->setStates({"Walk", "Idle"});
      m->SetBool("go", false);
    }
  }
};

class AnimationTest : public ::testing::Test {
 protected:
  // The types are registered before the engine is built on the registry. Listener's methods are
  // registered as operations because an animation event names its target by text.
  void SetUp() override {
    registerPlatformTypes(registry);
    registerContent(registry);
    registerAnimationTypes(registry);
    registry.component<Listener>("Listener")
        .op("Step", &Listener::Step)
        .op("Landed", &Listener::Landed)
        .op("Turn", &Listener::Turn);
    log.setEcho(false);
    engine = std::make_unique<Engine>(registry, log);
    bf::test::addWorldServices(*engine);
  }
  const RigLibrary& rigs() { return registry.library<RigLibrary>(); }

  // A deer-rigged object with a clip list, not yet playing anything.
  Animation* deer(std::vector<std::string> events = {}) {
    // Fields are set before create, as the scene loader sets them.
    GameObject* d = engine->createObject("Deer");
    // The object stays inactive until its component and listener are both in place, so it comes
    // alive with complete data.
    d->setActive(false);
    auto anim = std::make_unique<Animation>();
    anim->setRig("deer");
    anim->setEvents(std::move(events));
    // The object takes over ownership here; the raw pointer is for the test to work with and stays
    // valid while the object lives.
    auto* raw = static_cast<Animation*>(d->addComponent(std::move(anim), TypeOf<Animation>::info));
    // The fixture remembers just the latest listener. A test that makes a deer and then an
    // animator reads the animator's counts afterwards.
    listener = addComponent<Listener>(*d);
    d->setActive(true);
    return raw;
  }

  Animator* animator(std::vector<std::string> params, std::vector<std::string> states,
                     std::vector<std::string> transitions, std::vector<std::string> events = {}) {
    GameObject* o = engine->createObject("Walker");
    o->setActive(false);
    auto a = std::make_unique<Animator>();
    a->setRig("human");
    a->setParameters(std::move(params));
    a->setStates(std::move(states));
    a->setTransitions(std::move(transitions));
    a->setEvents(std::move(events));
    auto* raw = static_cast<Animator*>(o->addComponent(std::move(a), TypeOf<Animator>::info));
    listener = addComponent<Listener>(*o);
    o->setActive(true);
    // An empty text means the data is valid, so a typing slip in a test's own states or
    // transitions shows up here and not as a puzzling state later.
    EXPECT_EQ(Animator::check(*raw, rigs().find("human"), rigs()), "");
    return raw;
  }

  void run(double seconds, double step = 0.05) {
    // The small tolerance absorbs rounding: ten additions of 0.05 can end just below 0.5, which
    // would otherwise cost an eleventh frame. A time that is no multiple of the step is rounded up
    // to a whole frame.
    for (double t = 0.0; t + 1e-9 < seconds; t += step) engine->frame(step);
  }

  // Empties the log, lines of other levels included, and returns the errors. A second call
  // straight after therefore finds nothing.
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const LogLine& l : log.take()) {
      if (l.level == LogLevel::Error) out.push_back(l.text);
    }
    return out;
  }

  // The engine is built on the registry and the log, so both are declared before it and outlive
  // it.
  Registry registry;
  Log log;
  std::unique_ptr<Engine> engine;
  // Not owned: it belongs to the object made last by deer() or animator().
  Listener* listener = nullptr;
};

TEST_F(AnimationTest, CrossFadeMovesTheWeightsOverTheFadeThenStopsTheOldClip) {
  struct Case {
    float fade;
    double after;
    float walk, run;
    bool walkPlaying;
  };
  // During the fade the new clip's weight is elapsed time over fade time and the old clip has the
  // rest: 0.1 s into 0.3 s gives 1/3 and 2/3. Once the fade is over, the old clip is no longer
  // playing.
  const Case cases[] = {
      {0.3f, 0.1, 2.0f / 3.0f, 1.0f / 3.0f, true},
      {0.3f, 0.2, 1.0f / 3.0f, 2.0f / 3.0f, true},
      {0.3f, 0.3, 0.0f, 1.0f, false},
      {0.3f, 0.6, 0.0f, 1.0f, false},
      {0.5f, 0.25, 0.5f, 0.5f, true},
      {0.0f, 0.05, 0.0f, 1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("fade " + std::to_string(c.fade) + " after " + std::to_string(c.after));
    Animation* a = deer();
    a->Play("Walk");
    // Half a second of Walk leaves its time away from 0, so the later check that it was rewound
    // has something to prove.
    run(0.5);
    // Cases whose fade equals the default leave the argument out, which covers the call with one
    // argument as well.
    if (c.fade == Animation::kDefaultFade) {
      a->CrossFade("Run");
    } else {
      a->CrossFade("Run", c.fade);
    }
    // The current clip's name changes with the call itself; the weights need frames.
    EXPECT_EQ(a->clip, "Run");
    run(c.after);
    EXPECT_NEAR(a->weight("Walk"), c.walk, 1e-3);
    EXPECT_NEAR(a->weight("Run"), c.run, 1e-3);
    EXPECT_EQ(a->IsPlaying("Walk"), c.walkPlaying);
    EXPECT_TRUE(a->IsPlaying("Run"));
    if (!c.walkPlaying) {
      EXPECT_EQ(a->time("Walk"), 0.0) << "a clip faded out is rewound";
    }
  }
}

TEST_F(AnimationTest, CrossFadeFromRestFadesInAndToThePlayingClipChangesNothing) {
  Animation* a = deer();
  a->CrossFade("Idle");
  run(0.15);
  // Half of the default fade has passed: 0.15 of 0.3 s.
  EXPECT_NEAR(a->weight("Idle"), 0.5f, 1e-3) << "fades in from the rest pose";
  run(0.15);
  double t = a->time("Idle");
  a->CrossFade("Idle");
  run(0.1);
  EXPECT_FLOAT_EQ(a->weight("Idle"), 1.0f);
  EXPECT_NEAR(a->time("Idle"), t + 0.1, 1e-9) << "the playing clip goes on, not from the start";
}

TEST_F(AnimationTest, NonLoopingClipStopsAndRewindsAtItsEndOthersGoOn) {
  Animation* a = deer();
  a->Play("Look");  // 2 s, once
  run(1.0);
  EXPECT_TRUE(a->IsPlaying("Look"));
  EXPECT_NEAR(a->time("Look"), 1.0, 1e-9);
  // This brings the total to 2.05 s, just past the clip's end.
  run(1.05);
  EXPECT_FALSE(a->IsPlaying("Look"));
  EXPECT_EQ(a->time("Look"), 0.0);
  EXPECT_FALSE(a->isPlaying());

  a->Play("Walk");  // loops
  run(3.5);
  EXPECT_TRUE(a->IsPlaying("Walk"));
  a->Play("Death");  // holds its last pose
  run(3.0);
  // A clip that holds its last pose still counts as playing, unlike Look, which stopped at its
  // end.
  EXPECT_TRUE(a->IsPlaying("Death"));
  EXPECT_FALSE(a->IsPlaying("Walk")) << "Play stops the others";
}

TEST_F(AnimationTest, QueuedClipStartsOnlyOnceTheOthersHaveStopped) {
  Animation* a = deer();
  a->Play("Look");
  a->PlayQueued("Idle");
  run(1.5);
  EXPECT_FALSE(a->IsPlaying("Idle"));
  EXPECT_EQ(a->clip, "Look");
  // 1.5 + 0.55 = 2.05 s: Look ends at 2 s and the queued clip takes over with full weight, without
  // a fade.
  run(0.55);
  EXPECT_FALSE(a->IsPlaying("Look"));
  EXPECT_TRUE(a->IsPlaying("Idle"));
  EXPECT_EQ(a->clip, "Idle");
  EXPECT_FLOAT_EQ(a->weight("Idle"), 1.0f);

  // Behind a looping clip it waits for good; with nothing playing it starts at once.
  a->Play("Walk");
  a->PlayQueued("Eat");
  run(5.0);
  EXPECT_FALSE(a->IsPlaying("Eat"));
  EXPECT_EQ(a->queued(), 1u);
  a->Stop();
  EXPECT_EQ(a->queued(), 0u) << "stop drops the queue";
  a->CrossFadeQueued("Eat");
  // No frame runs between the call and this check, so the start happens inside the call.
  EXPECT_TRUE(a->IsPlaying("Eat"));
}

TEST_F(AnimationTest, UnknownClipIsReportedOnceAndChangesNothing) {
  Animation* a = deer();
  a->Play("Walk");
  // Clears what was logged so far, so that the count below covers the unknown clip alone.
  log.take();
  for (int i = 0; i < 5; ++i) a->CrossFade("Gallop");
  std::vector<std::string> e = errors();
  ASSERT_EQ(e.size(), 1u) << "a flee step cross-fades every frame: one line, not a flood";
  EXPECT_NE(e[0].find("Gallop"), std::string::npos);
  EXPECT_NE(e[0].find("/Deer"), std::string::npos);
  EXPECT_EQ(a->clip, "Walk");
  EXPECT_TRUE(a->IsPlaying("Walk"));
}

TEST_F(AnimationTest, NothingAdvancesWhileTheTimeScaleIsZero) {
  Animation* a = deer();
  a->Play("Walk");
  Animator* m = animator({"bool go"}, {"Idle", "Walk"}, {"Idle -> Walk when go"});
  run(0.2);
  engine->setTimeScale(0.0);
  run(0.05);  // the new scale counts from the next frame
  // The times are read after the frame that still ran at the old scale, so from here on they must
  // stand exactly still.
  double t = a->time("Walk");
  a->CrossFade("Run");
  m->SetBool("go", true);
  double mt = m->stateTime();
  run(2.0);
  EXPECT_EQ(a->time("Walk"), t);
  // The fade was asked for but has gained no weight, and below, the transition waits as well
  // although its condition is already true.
  EXPECT_EQ(a->weight("Run"), 0.0f);
  EXPECT_EQ(m->currentState(), "Idle");
  EXPECT_EQ(m->stateTime(), mt);
  engine->setTimeScale(1.0);
  // Two frames are needed: the first still runs at scale zero, and the second moves the fade and
  // takes the transition.
  run(0.1);
  EXPECT_EQ(m->currentState(), "Walk");
  EXPECT_GT(a->weight("Run"), 0.0f);
}

TEST_F(AnimationTest, AnimatorFollowsBoolAndIntParameters) {
  // The walker of the level: "anim" 1 walk, 2 stand, 3 run; "DeathCheck" lays it down for good.
  Animator* m = animator({"int anim = 2", "bool DeathCheck"}, {"Idle", "Walk", "Run", "Dead = Death Back"},
                         {"Any -> Dead when DeathCheck over 0.1", "Any -> Walk when anim == 1 and !DeathCheck",
                          "Any -> Idle when anim == 2 and !DeathCheck", "Any -> Run when anim == 3 and !DeathCheck"});
  // Without any frame run, the animator is in the first state listed, which also agrees with the
  // starting value of anim.
  EXPECT_EQ(m->currentState(), "Idle");
  struct Step {
    const char* param;
    int value;
    const char* state;
  };
  // The steps build on each other. The value 7 matches no transition, so Run stays. After
  // DeathCheck is set, anim 1 no longer leads to Walk, because the other transitions ask for
  // !DeathCheck.
  const Step steps[] = {{"anim", 1, "Walk"}, {"anim", 3, "Run"}, {"anim", 3, "Run"},    {"anim", 7, "Run"},
                        {"anim", 2, "Idle"}, {"DeathCheck", 1, "Dead"}, {"anim", 1, "Dead"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.param) + " " + std::to_string(s.value));
    if (std::string(s.param) == "anim") {
      m->SetInteger("anim", s.value);
    } else {
      m->SetBool("DeathCheck", s.value != 0);
    }
    run(0.5);
    EXPECT_EQ(m->currentState(), s.state);
  }
  double lying = m->stateTime();
  run(0.5);
  // The condition for Dead stays true all the while, so a restart would have thrown the state's
  // time back to zero.
  EXPECT_NEAR(m->stateTime(), lying + 0.5, 1e-6) << "an any-state transition does not restart its own state";
  EXPECT_EQ(m->GetInteger("anim"), 1);
  EXPECT_TRUE(m->GetBool("DeathCheck"));
  EXPECT_EQ(m->parameter("anim")->number(), 1.0);
  EXPECT_FALSE(m->parameter("speed").has_value());
  std::string error;
  // A value of the wrong type is refused with a message that names the declared type, and one of
  // the right type is taken below.
  EXPECT_FALSE(m->setParameter("anim", Value(true), error));
  EXPECT_NE(error.find("int"), std::string::npos) << error;
  EXPECT_TRUE(m->setParameter("DeathCheck", Value(false), error));
  EXPECT_FALSE(m->GetBool("DeathCheck"));
}

TEST_F(AnimationTest, TransitionFadesBetweenTheTwoStates) {
  Animator* m = animator({"bool go"}, {"Idle", "Walk"}, {"Idle -> Walk when go over 0.4"});
  m->SetBool("go", true);
  run(0.05);
  // The target counts as the current state as soon as the transition begins, while the two poses
  // are still blending.
  EXPECT_EQ(m->currentState(), "Walk");
  EXPECT_TRUE(m->inTransition());
  // With the first frame this makes 0.45 s, past the fade of 0.4 s.
  run(0.4);
  EXPECT_FALSE(m->inTransition());
}

TEST_F(AnimationTest, TriggerIsSpentByTheTransitionThatUsesIt) {
  Animator* m = animator({"trigger jump"}, {"Idle", "Jump"}, {"Idle -> Jump when jump over 0", "Jump -> Idle after 1 over 0"});
  m->SetTrigger("jump");
  // Setting a trigger makes it read as true at once; it stays so until a transition spends it.
  EXPECT_TRUE(m->GetBool("jump"));
  run(0.05);
  EXPECT_EQ(m->currentState(), "Jump");
  EXPECT_FALSE(m->GetBool("jump")) << "consumed by the transition";
  // Set while no transition from here uses it: it waits until one does.
  m->SetTrigger("jump");
  run(0.5);
  EXPECT_EQ(m->currentState(), "Jump");
  EXPECT_TRUE(m->GetBool("jump"));
  run(0.6);  // the jump's clip has played once: back to Idle, and at once the waiting trigger
  EXPECT_EQ(m->currentState(), "Jump");
  // The state's name is the same as before, so the spent trigger is what shows that the animator
  // went through Idle and jumped again.
  EXPECT_FALSE(m->GetBool("jump"));
  m->ResetTrigger("jump");
  // With no trigger waiting, the end of the second jump leads back to Idle and stays there.
  run(1.1);
  EXPECT_EQ(m->currentState(), "Idle");
}

TEST_F(AnimationTest, EventFiresOncePerPassAndCallsTheOperationByName) {
  Animation* a = deer({"Walk at 0.5 call Step", "Death at 1 call Landed 2"});
  a->Play("Walk");  // 1 s loop
  struct Step {
    double seconds;
    int steps;
  };
  // The clip is advanced directly, without frames. The totals are 0.45, 0.55, 0.85 and 1.55 s, and
  // the event is passed at 0.5 and 1.5, so the counts are 0, 1, 1 and 2.
  for (Step s : {Step{0.45, 0}, Step{0.1, 1}, Step{0.3, 1}, Step{0.7, 2}}) {
    a->advance(s.seconds);
    EXPECT_EQ(listener->steps, s.steps) << "after " << s.seconds;
  }
  // From 1.55 to 3.55 s the event's time is passed at 2.5 and 3.5, and both passes count.
  a->advance(2.0);  // one long step passes the time twice
  EXPECT_EQ(listener->steps, 4);

  a->Play("Death");  // holds at its end: the event at its last moment comes once
  for (int i = 0; i < 10; ++i) a->advance(0.3);
  // The 2 comes from the event's text, where it follows the operation's name. Three seconds of
  // advancing on a held clip give no second call.
  EXPECT_EQ(listener->landings, std::vector<int>{2});
  EXPECT_TRUE(errors().empty());
}

TEST_F(AnimationTest, EventOperationMayRebuildTheComponentThatCalledIt) {
  // Both events fall at the same moment and Turn comes first, replacing the event list and the
  // clips while the old list is still being worked through.
  Animation* a = deer({"Walk at 0.2 call Turn", "Walk at 0.2 call Step"});
  a->Play("Walk");
  run(0.25);
  EXPECT_TRUE(a->IsPlaying("Run"));
  // Step, second in the old list, was still called although Turn had already replaced that list.
  EXPECT_EQ(listener->steps, 1) << "the events of the step were those it started with";
  run(0.3);
  // Run lasts 0.55 s, so in about 0.3 s its new event at 0.1 s is passed a single time.
  EXPECT_EQ(listener->steps, 2) << "then the new ones";

  Animator* m = animator({"bool go"}, {"Idle", "Walk"}, {"Idle -> Walk when go over 0.5"}, {"Walk at 0.1 call Turn"});
  m->SetBool("go", true);
  run(0.5);
  // Turn swapped the order of the states and cleared the parameter during a transition; the
  // animator keeps its place by name and does not fall back to the first state.
  EXPECT_EQ(m->currentState(), "Walk");
  EXPECT_FALSE(m->GetBool("go"));
  EXPECT_TRUE(errors().empty());
}

TEST_F(AnimationTest, EventAtTheStartFiresWhenTheClipStartsAndEveryLoop) {
  Animation* a = deer({"Run at 0 call Step"});
  a->Play("Run");  // 0.55 s loop
  // The event at 0 belongs to the very first frame. The totals then run to 0.5 s, still in the
  // first pass, and to 0.6 s, past the loop at 0.55 s.
  run(0.05);
  EXPECT_EQ(listener->steps, 1);
  run(0.45);
  EXPECT_EQ(listener->steps, 1);
  run(0.1);
  EXPECT_EQ(listener->steps, 2);
}

TEST_F(AnimationTest, AnimatorEventsAndMissingReceiversAreReportedOnce) {
  Animator* m = animator({"bool go"}, {"Idle", "Walk"}, {"Idle -> Walk when go over 0"},
                         {"Walk at 0.2 call Step", "Walk at 0.3 call Vanish"});
  m->SetBool("go", true);
  run(2.25, 0.05);  // Walk: 1.1 s a loop, two passes through 0.2 and 0.3
  // Step is passed at 0.2 and 1.3 s; the next would be at 2.4 s, after the run has ended.
  EXPECT_EQ(listener->steps, 2);
  std::vector<std::string> e = errors();
  // Vanish was also due twice, at 0.3 and 1.4 s, but gives one line.
  ASSERT_EQ(e.size(), 1u);
  EXPECT_NE(e[0].find("Vanish"), std::string::npos);
  EXPECT_NE(e[0].find("no receiver"), std::string::npos);
}

TEST_F(AnimationTest, DisabledAnimatorHoldsItsState) {
  Animator* m = animator({"bool go"}, {"Idle", "Walk"}, {"Idle -> Walk when go"});
  m->setEnabled(false);
  // A disabled animator still accepts parameters. The value is kept, and the first frame after
  // enabling acts on it.
  m->SetBool("go", true);
  run(0.5);
  EXPECT_EQ(m->currentState(), "Idle");
  m->setEnabled(true);
  run(0.05);
  EXPECT_EQ(m->currentState(), "Walk");
}

TEST_F(AnimationTest, BadTemplateDataIsRefusedNamingTheFieldAndTheLine) {
  struct Case {
    std::vector<std::string> params, states, transitions, events;
    std::string rig;
    const char* expected;
  };
  // Each row breaks one rule and names a piece of the message expected for it. With an empty rig,
  // clip names are looked up in all rigs; with a named one, in that rig alone.
  const Case cases[] = {
      {{"integer anim"}, {}, {}, {}, "", "parameters: \"integer anim\""},
      {{"int anim = x"}, {}, {}, {}, "", "not a 32-bit integer"},
      {{"bool a", "int a"}, {}, {}, {}, "", "a second parameter named a"},
      {{}, {"Idle", "Fly"}, {}, {}, "", "states: \"Fly\": no rig has a clip \"Fly\""},
      {{}, {"Idle = Eat"}, {}, {}, "human", "the human rig has no clip \"Eat\""},
      {{"int anim"}, {"Idle", "Walk"}, {"Idle => Walk when anim == 1"}, {}, "", "expected FROM -> TO"},
      {{"int anim"}, {"Idle", "Walk"}, {"Idle -> Swim when anim == 1"}, {}, "", "no state named \"Swim\""},
      {{"int anim"}, {"Idle", "Walk"}, {"Idle -> Walk when speed > 1"}, {}, "", "no parameter named \"speed\""},
      {{"int anim"}, {"Idle", "Walk"}, {"Idle -> Walk when anim"}, {}, "", "int anim needs a comparison"},
      {{"int anim"}, {"Idle", "Walk"}, {"Idle -> Walk when anim >= 1"}, {}, "", "\">=\" is not one of"},
      {{"int anim"}, {"Idle", "Walk"}, {"Idle -> Walk"}, {}, "", "needs conditions or an exit time"},
      {{"int anim"}, {"Idle", "Walk"}, {"Idle -> Walk when anim == 1 over fast"}, {}, "", "\"over\" needs a number"},
      {{}, {}, {}, {"Walk at soon call Step"}, "", "events: \"Walk at soon call Step\""},
      {{}, {}, {}, {"Walk call Step"}, "", "is not of the form CLIP at SECONDS call OPERATION"},
      {{}, {}, {}, {"Attack Boxing at 0.2 call Hit"}, "deer", "the deer rig has no clip \"Attack Boxing\""},
      {{}, {}, {}, {}, "horse", "rig: \"horse\" is not one of deer, human"},
  };
  const TypeInfo* type = registry.find("Animator");
  ASSERT_TRUE(type && type->validate);
  for (const Case& c : cases) {
    // The component is never put on an object: validation works from its fields alone.
    Animator a;
    a.setParameters(c.params);
    a.setStates(c.states);
    a.setTransitions(c.transitions);
    a.setEvents(c.events);
    a.setRig(c.rig);
    std::string error = type->validate(a);
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
  }
  Animator good;
  // The counterpart to the rows above: all four parameter types, state names with spaces, a state
  // that names another clip, both ways to write a negation or truth test, an exit time and an
  // event with an argument must pass together.
  good.setParameters({"int anim = 2", "bool DeathCheck", "float speed = 0.5", "trigger jump"});
  good.setStates({"Idle", "Dead = Death Back", "Attack Boxing"});
  good.setTransitions({"Any -> Dead when DeathCheck == true over 0.1", "Idle -> Attack Boxing when speed > 0.5 and jump",
                       "Attack Boxing -> Idle after 2", "Dead -> Idle when not DeathCheck"});
  good.setEvents({"Attack Boxing at 0.4 call Hit 10"});
  EXPECT_EQ(type->validate(good), "");

  const TypeInfo* clips = registry.find("Animation");
  Animation list;
  list.setClips({"Walk", "Canter"});
  EXPECT_NE(clips->validate(list).find("clips: \"Canter\" is no clip of any rig"), std::string::npos);
  list.setClips({"Walk", "Run"});
  // Idle is a real clip, but the list does not hold it. The check is about the list, not the rig.
  list.clip = "Idle";
  EXPECT_NE(clips->validate(list).find("clip: \"Idle\" is not among its clips"), std::string::npos);
}

// --- poses ---

glm::vec3 at(const Pose& p, int part, glm::vec3 point) { return glm::vec3(p.model[part] * glm::vec4(point, 1.0f)); }

// How far a part is turned against the part it hangs from, in degrees.
float bend(const Pose& p, int part) {
  // The rotation is local to the parent, so this measures the joint itself, whatever the rest of
  // the body does. It gives the size of the turn, not its direction.
  return glm::degrees(glm::angle(p.local[part].rotation));
}

TEST_F(AnimationTest, WalkingDeerSwingsItsJointedLegsAndADeadOneLiesDown) {
  const Rig& rig = *rigs().find("deer");
  const int leg = rig.part("legFL"), shin = rig.part("shinFL"), shinR = rig.part("shinFR");
  const int hind = rig.part("shinBL"), body = rig.part("body");
  ASSERT_GE(shin, 0);
  ASSERT_EQ(rig.parts[shin].parent, leg) << "the shin hangs from the thigh";
  ASSERT_EQ(rig.parts[rig.part("head")].parent, rig.part("neck"));
  // The hooves, at the foot of the shins.
  const glm::vec3 hoof(-0.095f, 0.02f, 0.41f), hoofR(0.095f, 0.02f, 0.41f), back(0.0f, 1.2f, 0.0f);
  Animation* a = deer();
  ASSERT_TRUE(a->pose());
  // In the rest pose a part leaves its points where the model has them, so the hoof is found at
  // its own coordinates.
  EXPECT_NEAR(at(*a->pose(), shin, hoof).z, hoof.z, 1e-5) << "rest pose before anything plays";
  a->Play("Walk");
  std::vector<float> zs;
  float kneeMost = 0.0f, hockMost = 0.0f, lowest = 1.0f;
  for (int i = 0; i <= 20; ++i) {  // a second in twentieths
    // Samples at 0, 0.25, 0.5, 0.75 and 1 s: the first and the last are one whole stride apart and
    // must agree.
    if (i % 5 == 0) zs.push_back(at(*a->pose(), shin, hoof).z);
    kneeMost = std::max(kneeMost, bend(*a->pose(), shin));
    hockMost = std::max(hockMost, bend(*a->pose(), hind));
    lowest = std::min(lowest, at(*a->pose(), shin, hoof).y);
    // 21 poses are looked at but 20 steps run, so the loop ends exactly at one second.
    if (i < 20) run(0.05);
  }
  float lo = *std::min_element(zs.begin(), zs.end()), hi = *std::max_element(zs.begin(), zs.end());
  EXPECT_GT(hi - lo, 0.4f) << "the hoof swings back and forth over a stride";
  EXPECT_NEAR(zs[0], zs[4], 1e-3) << "one stride a second";
  EXPECT_GT(kneeMost, 30.0f) << "the knee folds as the foreleg comes forward";
  EXPECT_GT(hockMost, 30.0f) << "and so does the hock of the hind leg";
  EXPECT_GT(lowest, -0.02f) << "no hoof goes into the ground";
  run(0.25);
  // Each factor is a hoof's offset from its rest position. The product is negative just when one
  // hoof is ahead and the other behind.
  EXPECT_LT((at(*a->pose(), shin, hoof).z - hoof.z) * (at(*a->pose(), shinR, hoofR).z - hoofR.z), 0.0f)
      << "left and right front legs swing opposite ways";

  a->CrossFade("Run", 0.0f);
  // Cleared so that the walk's largest bend cannot stand in for the gallop's.
  kneeMost = 0.0f;
  // Eleven steps of 0.05 s cover the gallop's full loop of 0.55 s.
  for (int i = 0; i < 11; ++i) {
    kneeMost = std::max(kneeMost, bend(*a->pose(), shin));
    run(0.05);
  }
  EXPECT_GT(kneeMost, 50.0f) << "at the gallop the forelegs fold right up";
  EXPECT_GT(glm::degrees(glm::angle(a->pose()->local[rig.part("tail")].rotation)), 45.0f)
      << "and the tail is up";

  // Follows a point on the deer's back, which has height 1.2 in the model, from the gallop to the
  // end of the fall.
  float standing = at(*a->pose(), body, back).y;
  a->CrossFade("Death");
  run(2.0);
  float lying = at(*a->pose(), body, back).y;
  EXPECT_GT(standing, 1.1f);
  EXPECT_LT(lying, 0.7f) << "the body comes down to the ground";
  EXPECT_GT(at(*a->pose(), shin, hoof).y, 0.0f) << "and stays above it";
}

// The attacker's clips on the bear's own rig: it runs on all fours, rears up to strike and falls.
TEST_F(AnimationTest, TheBearRunsRearsToStrikeAndFalls) {
  const Rig* rig = rigs().find("bear");
  ASSERT_NE(rig, nullptr);
  // The rig can be reached by its own name or by the mesh name, and both lead to the same one.
  EXPECT_EQ(rigs().forMesh("bear"), rig);
  GameObject* o = engine->createObject("Bear");
  o->setActive(false);
  auto anim = std::make_unique<Animation>();
  anim->setRig("bear");
  anim->setClips({"Idle", "Run", "Attack Boxing", "Death Back"});
  auto* a = static_cast<Animation*>(o->addComponent(std::move(anim), TypeOf<Animation>::info));
  o->setActive(true);
  const int head = rig->part("head"), body = rig->part("body");
  const glm::vec3 snout(0.0f, 0.78f, 1.2f), hump(0.0f, 1.2f, 0.28f);
  // Taken before any clip plays, so the strike below is measured against the rest pose.
  const float standingHead = at(*a->pose(), head, snout).y;
  a->CrossFade("Run", 0.0f);
  float swing = 0.0f;
  for (int i = 0; i < 12; ++i) {
    run(0.05);
    swing = std::max(swing, bend(*a->pose(), rig->part("legFL")));
  }
  EXPECT_GT(swing, 20.0f) << "the forelegs reach out at the run";
  a->CrossFade("Attack Boxing", 0.0f);
  // Looked at partway through the strike; the zero fade means that none of the run is mixed into
  // the pose.
  run(0.3);
  EXPECT_GT(at(*a->pose(), head, snout).y, standingHead + 0.6f) << "up on its hind legs to strike";
  a->CrossFade("Death Back", 0.0f);
  run(2.0);
  EXPECT_LT(at(*a->pose(), body, hump).y, 0.75f) << "lying on the ground";
}

TEST_F(AnimationTest, RigIsFoundFromTheMeshBelowTheAnimatedObject) {
  GameObject* root = engine->createObject("Walker");
  root->setActive(false);
  GameObject* body = engine->createObject("Body", root);
  addComponent<MeshRenderer>(*body)->mesh = "civilian";
  auto anim = std::make_unique<Animation>();
  anim->clip = "Walk";
  auto* a = static_cast<Animation*>(root->addComponent(std::move(anim), TypeOf<Animation>::info));
  root->setActive(true);
  // No rig was named: it was found from the mesh on the child object.
  ASSERT_EQ(a->activeRig(), rigs().find("human"));
  EXPECT_TRUE(a->IsPlaying("Walk")) << "plays its clip automatically";
  // Asked from the child that carries the mesh, the search reaches the animation on its parent.
  // With a different rig it gives null, so a mesh is not posed with another rig's parts.
  EXPECT_EQ(animatedPose(*body, *rigs().find("human")), a->pose());
  EXPECT_EQ(animatedPose(*body, *rigs().find("deer")), nullptr);

  GameObject* bare = engine->createObject("Bare");
  log.take();
  auto* none = static_cast<Animation*>(bare->addComponent(std::make_unique<Animation>(), TypeOf<Animation>::info));
  EXPECT_EQ(none->pose(), nullptr);
  EXPECT_TRUE(errors().empty()) << "its fields may still come";
  // Using the component is what brings the error, and the second call adds no second line.
  none->CrossFade("Walk");
  none->CrossFade("Walk");
  std::vector<std::string> e = errors();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_NE(e[0].find("it has no rig"), std::string::npos) << e[0];
}

TEST_F(AnimationTest, FieldsSetAfterCreateAreTakenUpAtTheNextUse) {
  // Added to a live object first, given its data after, as code (not the scene loader) does it.
  GameObject* o = engine->createObject("Deer");
  // The object is already active, so the component is live before it has a rig or clips and must
  // pick them up when they are first needed.
  auto* a = addComponent<Animation>(*o);
  a->setRig("deer");
  a->setClips({"Walk", "Run"});
  a->CrossFade("Walk", 0.0f);
  EXPECT_EQ(a->clip, "Walk");
  EXPECT_TRUE(a->IsPlaying("Walk"));
  run(0.5);
  a->setClips({"Walk", "Run", "Death"});
  EXPECT_NEAR(a->time("Walk"), 0.5, 1e-9) << "a clip still held keeps playing";
  a->CrossFade("Death");
  EXPECT_TRUE(a->IsPlaying("Death"));

  GameObject* p = engine->createObject("Walker");
  auto* m = addComponent<Animator>(*p);
  m->setRig("human");
  m->setParameters({"int anim"});
  m->setStates({"Idle", "Walk"});
  m->setTransitions({"Idle -> Walk when anim == 1"});
  // Set before any frame has run: the parameter list given just above already has to be known
  // here.
  m->SetInteger("anim", 1);
  EXPECT_EQ(m->GetInteger("anim"), 1);
  run(0.1);
  EXPECT_EQ(m->currentState(), "Walk");
  m->setParameters({"int anim", "bool DeathCheck"});
  EXPECT_EQ(m->GetInteger("anim"), 1) << "a parameter still there keeps its value";
  EXPECT_EQ(m->currentState(), "Walk") << "and the state its place";

  // Written through the registry, as the drive protocol and the scene loader write: at once,
  // without an operation or a frame in between.
  const FieldInfo* params = TypeOf<Animator>::info->field("parameters");
  ASSERT_TRUE(params && params->settable);
  const Value lines = ValueList{std::string("int anim"), std::string("float speed = 2")};
  params->set(m, lines);
  ASSERT_TRUE(m->parameter("speed").has_value());
  EXPECT_EQ(m->parameter("speed")->number(), 2.0);
  // Reading the field gives back the lines as written, so what a script sets is also what it gets.
  EXPECT_TRUE(valuesEqual(params->get(m), lines));
  // The new list drops Walk and Run but keeps Death, which the cross-fade above had started.
  TypeOf<Animation>::info->field("clips")->set(a, ValueList{std::string("Death")});
  EXPECT_FALSE(a->IsPlaying("Walk")) << "a clip no longer held";
  EXPECT_TRUE(a->IsPlaying("Death")) << "one still held plays on";
  EXPECT_TRUE(errors().empty());
}

TEST_F(AnimationTest, AnimatorWithoutARigStillRunsItsStates) {
  // The hunter in the aeroplane or a level button: the parameters and states matter, the pose not.
  GameObject* o = engine->createObject("ScenePlayer");
  o->setActive(false);
  auto a = std::make_unique<Animator>();
  a->setParameters({"bool complete"});
  a->setStates({"Idle", "Jump"});
  a->setTransitions({"Idle -> Jump when complete over 0", "Jump -> Idle after 1 over 0"});
  auto* m = static_cast<Animator*>(o->addComponent(std::move(a), TypeOf<Animator>::info));
  o->setActive(true);
  // A missing rig is no error for an animator that nobody asks for a pose; the pose is just null.
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(m->pose(), nullptr);
  m->SetBool("complete", true);
  run(0.05);
  EXPECT_EQ(m->currentState(), "Jump");
  // Cleared while the jump runs, since a condition still true would send the animator from Idle
  // straight into another jump.
  m->SetBool("complete", false);
  run(1.05);  // the jump's clip lasts a second
  EXPECT_EQ(m->currentState(), "Idle");
}

}  // namespace
}  // namespace bf
