#pragma once
// Animation: procedural clips of the game's own low-poly rigs, played by two components.
//
//   Animation  the clip list: cross-fade, queued play, play and stop by clip name
//   Animator   a state machine: bool, int, float and trigger parameters choose its state through
//              transitions written in the template or scene
//
// Both advance once a frame in scaled time, in the frame's navigation-and-animation step (the
// AnimationService's hook in the frame loop), so nothing moves while the time scale is 0. Both can carry events:
// at a time in a clip they call a public operation by name on every component of their object,
// once per pass through that time. The renderer draws a rigged mesh in the pose of the nearest
// animation component on its object or above it (animatedPose).
//
// Template data (fields, all lists of short lines, checked at load):
//   Animation.clips        ["Walk", "Run", ...]; empty: every clip of the rig
//   Animation.clip         the clip it starts with (playAutomatically), then the one it last
//                          cross-faded to or plays
//   rig                    a rig of the registry's RigLibrary (the game's, or "ui"); empty: from
//                          the rigged mesh on the object or below, else "ui" on a user-interface
//                          element; without any, an Animator
//                          still runs its states (clips of any rig give their lengths) and poses
//                          nothing
//   events                 ["Walk at 0.5 call Step", "Death at 1 call Fallen 2"]
//   Animator.parameters    ["int anim = 2", "bool DeathCheck", "float speed", "trigger jump"]
//   Animator.states        ["Idle", "Walk", "Dead = Death Back"]: state, or state = clip; the
//                          first is where it starts
//   Animator.transitions   ["Idle -> Walk when anim == 1", "Any -> Dead when DeathCheck over 0.1",
//                          "Jump -> Idle after 1"]: conditions joined by "and" (name, !name,
//                          name == / != / > / < number); "after X" waits until the source state
//                          has played X times its clip's length; "over S" fades for S seconds
//                          (default 0.25). Any-state transitions never re-enter the state they
//                          lead to.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/object.h"
#include "platform/scene/value.h"

namespace bf {

class Engine;
class Registry;

// --- Rigs and clips ----------------------------------------------------------------------------

constexpr int kMaxRigParts = 16;

struct Pose;

enum class WrapMode {
  Loop,          // starts again at the end
  Once,          // stops and rewinds at the end
  ClampForever,  // holds its last pose and keeps playing (a death)
};

struct Clip {
  std::string name;
  double length = 1.0;  // seconds
  WrapMode wrap = WrapMode::Loop;
  // The pose at a time from 0 to length.
  void (*sample)(double t, Pose& out) = nullptr;
};

// Part 0 is the body; every other part hangs from an earlier part (the body unless it says) and
// turns about its own pivot (model space of the mesh: metres, y up, facing +z): a deer's shin
// hangs from its thigh, its head from its neck.
struct RigPart {
  std::string name;
  glm::vec3 pivot{0.0f};
  int parent = 0;
};

struct Rig {
  std::string name;
  std::vector<RigPart> parts;
  std::vector<Clip> clips;
  int part(std::string_view name) const;  // -1 when it has none of that name
};

// A part's turn and growth about its pivot and its shift, relative to its parent (the body's to
// the model).
struct PartPose {
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 offset{0.0f};
  float scale = 1.0f;
};

struct Pose {
  const Rig* rig = nullptr;
  std::array<PartPose, kMaxRigParts> local{};
  // Model-space transform of each part, from local (see compose).
  std::array<glm::mat4, kMaxRigParts> model{};
  void compose();
  void setRest();
};

// The one-part rig of a user-interface element: its clips ("Pulse", "Still") grow and shrink the
// element about the centre of its rectangle. The engine's own; every rig library has it.
const Rig& uiRig();

// The rigs a game registers at start-up (Registry::library<RigLibrary>()) beside the engine's
// user-interface rig, and which rig each rigged mesh is built for.
class RigLibrary {
 public:
  RigLibrary();
  // Adds a rig with its clips. Rigs are looked through in order for a clip of a state machine
  // without a rig; `before` names a rig already there that this one goes ahead of (empty: last).
  // A second rig of a name, or a `before` that is none, is a mistake of the game's set-up:
  // std::logic_error.
  void add(Rig rig, std::string_view before = {});
  // A rigged mesh's rig, by their names.
  void useForMesh(std::string mesh, std::string_view rig);

  const Rig* find(std::string_view name) const;
  // The rig a mesh is built for; null when the mesh is not rigged.
  const Rig* forMesh(std::string_view mesh) const;
  // The rigs' names, in the order they are looked through.
  const std::vector<std::string>& names() const { return names_; }
  // The clip of that name in any rig (for state machines without a rig of their own).
  const Clip* clipOfAnyRig(std::string_view name) const;

 private:
  std::vector<std::unique_ptr<Rig>> owned_;
  std::vector<const Rig*> rigs_;  // in the order of names_
  std::vector<std::string> names_;
  std::map<std::string, const Rig*, std::less<>> meshes_;
};

// The rig library of the registry that the component's engine is made with.
const RigLibrary& rigsOf(const Component& component);

const Clip* findClip(const Rig& rig, std::string_view name);
const std::vector<Clip>& clipsOf(const Rig& rig);
// Samples a clip at a time on its own timeline (loops wrap, the others clamp).
void sampleClip(const Clip& clip, double time, Pose& out);

// --- Components -------------------------------------------------------------------------------

// What Animation and Animator share: the rig, the current pose, the events.
//
// The lists they are built from are set through setters (the registry's fields use them too, so
// the scene loader and the drive protocol set them the same way): before create they are only
// kept, after it the component is built again at once from what it now holds, clips and states
// that are still there keeping their time (code that sets several lists after create sets the
// rig first: each list is checked against the rig as it stands).
class AnimatedBase : public Component {
 public:
  const std::string& rigName() const { return rigName_; }
  void setRig(std::string name);
  const std::vector<std::string>& events() const { return events_; }
  void setEvents(std::vector<std::string> lines);

  // The rig in use once the component is created (null before, or when none was found).
  const Rig* activeRig() const { return rig_; }
  // The pose drawn now; null without a rig.
  const Pose* pose() const { return rig_ ? &pose_ : nullptr; }
  // One step of scaled time (the frame's animation step calls it; tests may too).
  virtual void advance(double seconds) = 0;

 protected:
  void onCreate() override;
  // Builds again from the fields, once created: what a setter calls.
  void fieldChanged();
  // A rigged mesh put on the object after create counts as much as one that was there: the
  // operations and the frame's step look for it while the component has none.
  void findArrivedRig();
  // Finds the rig and parses the events; the components add their own parts.
  virtual void rebuild();
  // A clip by name: the rig's, or any rig's without one.
  const Clip* clipNamed(std::string_view name) const;
  // Notes that a clip's time went from `from` to `to` on its own timeline (a fresh start includes
  // `from` itself); firePending then calls the events passed. They are called once the step is
  // done, so an operation they call may use this component again.
  void queueEvents(const Clip& clip, double from, double to, bool fresh);
  void firePending();
  // Blends the given clips with their weights (the rest pose fills up to a total of 1).
  struct Layer {
    const Clip* clip;
    double time;
    float weight;
  };
  void blend(const std::vector<Layer>& layers);
  void logOnce(const std::string& key, const std::string& message);

  const Rig* rig_ = nullptr;
  Pose pose_;

 private:
  struct Event {
    std::string clip;
    double time = 0.0;
    std::string operation;
    std::vector<Value> args;
  };
  struct Passage {
    const Clip* clip;
    double from, to;
    bool fresh;
  };
  void fireEvents(const Clip& clip, double from, double to, bool fresh);
  std::string rigName_;
  std::vector<std::string> events_;
  std::vector<Event> parsedEvents_;
  std::vector<Passage> pending_;
  std::vector<std::string> reported_;
};

class Animation : public AnimatedBase {
 public:
  const std::vector<std::string>& clips() const { return clips_; }
  void setClips(std::vector<std::string> names);
  // Read as they stand: nothing is built from them.
  std::string clip;
  bool playAutomatically = true;

  static constexpr float kDefaultFade = 0.3f;

  // Fades the clip in over `fade` seconds while every other clip fades out and then stops.
  void CrossFade(const std::string& name) { CrossFade(name, kDefaultFade); }
  void CrossFade(const std::string& name, float fade);
  // Starts the clip once every other clip has stopped (a looping one never does by itself).
  void PlayQueued(const std::string& name) { queue(name, 0.0f); }
  void CrossFadeQueued(const std::string& name) { queue(name, kDefaultFade); }
  // Plays the clip at once at full weight and stops the others; false for an unknown clip.
  bool Play(const std::string& name);
  bool Play() { return Play(clip); }
  void Stop();
  void Stop(const std::string& name);
  bool IsPlaying(const std::string& name);
  bool isPlaying() const;

  // State of one held clip (0 when it is not held).
  float weight(std::string_view name) const;
  double time(std::string_view name) const;
  size_t queued() const { return queue_.size(); }

  void advance(double seconds) override;

 protected:
  void onCreate() override;
  void rebuild() override;

 private:
  struct State {
    const Clip* clip = nullptr;
    double time = 0.0;
    float weight = 0.0f;
    float target = 0.0f;
    float rate = 0.0f;  // weight per second towards target
    bool playing = false;
    bool fresh = false;  // started since the last step: events at its start time still fire
  };
  struct Queued {
    std::string name;
    float fade = 0.0f;
  };
  State* state(std::string_view name, bool report);
  const State* state(std::string_view name) const;
  void start(State& s);
  void stopState(State& s);
  void queue(const std::string& name, float fade);
  void updatePose();

  std::vector<std::string> clips_;
  std::vector<State> states_;
  std::vector<Queued> queue_;
};

class Animator : public AnimatedBase {
 public:
  const std::vector<std::string>& parameters() const { return parameters_; }
  void setParameters(std::vector<std::string> lines);
  const std::vector<std::string>& states() const { return states_; }
  void setStates(std::vector<std::string> lines);
  const std::vector<std::string>& transitions() const { return transitions_; }
  void setTransitions(std::vector<std::string> lines);

  enum class ParamKind { Bool, Int, Float, Trigger };

  void SetBool(const std::string& name, bool value);
  void SetInteger(const std::string& name, int value);
  void SetFloat(const std::string& name, float value);
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool GetBool(const std::string& name);
  int GetInteger(const std::string& name);
  float GetFloat(const std::string& name);

  // For the drive protocol's params.NAME: the value (bool, int or float), or nullopt.
  std::optional<Value> parameter(std::string_view name) const;
  // Sets a parameter from a value of its kind; false with a message naming the problem.
  bool setParameter(std::string_view name, const Value& value, std::string& error);
  std::vector<std::string> parameterNames() const;

  // The state playing now (the destination during a transition), and whether one is under way.
  const std::string& currentState() const;
  bool inTransition() const { return transition_ >= 0; }
  double stateTime() const { return time_; }

  void advance(double seconds) override;

  // Checks the three lists; an empty answer means they are good. Used at load and at create.
  static std::string check(const Animator& a, const Rig* rig, const RigLibrary& rigs);

 protected:
  void onCreate() override;
  void rebuild() override;

 public:
  // Parsed form (public for the checker; not part of the component's interface).
  struct Param {
    std::string name;
    ParamKind kind = ParamKind::Bool;
    double value = 0.0;  // bools and triggers as 0 or 1
  };
  struct State {
    std::string name;
    std::string clipName;
    const Clip* clip = nullptr;
  };
  struct Condition {
    int param = -1;
    enum Op { IsTrue, IsFalse, Equal, NotEqual, Greater, Less } op = IsTrue;
    double value = 0.0;
  };
  struct Transition {
    int from = -1;  // -1: any state
    int to = 0;
    std::vector<Condition> conditions;
    double exitTime = -1.0;  // in lengths of the source clip; < 0: none
    double duration = 0.25;
  };
  struct Machine {
    std::vector<Param> params;
    std::vector<State> states;
    std::vector<Transition> transitions;
  };
  static std::string parse(const Animator& a, const Rig* rig, const RigLibrary& rigs, Machine& out);

 private:
  Param* param(std::string_view name, ParamKind kind, const char* op);
  bool holds(const Transition& t) const;
  void enter(int state);
  void updatePose();

  std::vector<std::string> parameters_, states_, transitions_;
  Machine machine_;
  bool ready_ = false;
  int state_ = -1;
  double time_ = 0.0;
  bool fresh_ = false;
  int from_ = -1;          // the state faded out during a transition
  double fromTime_ = 0.0;
  int transition_ = -1;    // index into machine_.transitions while one runs
  double elapsed_ = 0.0;
};

// Every animation component of one engine, advanced once a frame (a service of the engine,
// services.h). Components join it when they are created.
class AnimationService {
 public:
  explicit AnimationService(Engine& engine);
  ~AnimationService();
  AnimationService(const AnimationService&) = delete;
  AnimationService& operator=(const AnimationService&) = delete;

  void add(AnimatedBase& component) { members_.push_back(component.refAs<AnimatedBase>()); }
  void advance(double seconds);

 private:
  Engine& engine_;
  std::vector<Ref<AnimatedBase>> members_;
};

// The nearest animation component with that rig on the object or its ancestors, and its pose;
// null when none animates it.
const AnimatedBase* animatorOf(const GameObject& object, const Rig& rig);
const Pose* animatedPose(const GameObject& object, const Rig& rig);

void registerAnimationTypes(Registry& registry);

}  // namespace bf
