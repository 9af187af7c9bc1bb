// The clip-list component, what both animation components share (rig, events, blending), the
// engine's service that advances them in the frame's animation step, and their registration.
#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <utility>

#include "platform/animation/animation.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/drawables/drawables.h"
#include "platform/ui/ui.h"

namespace bf {

namespace {

// Splits on runs of white space, so no word is empty and extra spaces vanish when join() puts
// words back together.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Joins the words from `from` up to but not including `to`, with single spaces; a `to` past the
// end is harmless.
std::string join(const std::vector<std::string>& w, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to && i < w.size(); ++i) s += (s.empty() ? "" : " ") + w[i];
  return s;
}

// The quoted list used in error messages, such as "Idle", "Run"; empty for a rig with no clips.
std::string clipList(const Rig& rig) {
  std::string s;
  for (const Clip& c : clipsOf(rig)) s += (s.empty() ? "\"" : ", \"") + c.name + "\"";
  return s;
}

std::string rigList(const RigLibrary& rigs) {
  std::string s;
  for (const std::string& n : rigs.names()) s += (s.empty() ? "" : ", ") + n;
  return s;
}

// The first rigged mesh on the object or below it.
const Rig* meshRig(const RigLibrary& rigs, const GameObject& object) {
  // Depth first: the object's own mesh is tried before its children, and a child's whole branch
  // before the next child. A mesh without a rig does not end the search.
  if (auto* mr = object.getComponent<MeshRenderer>()) {
    if (const Rig* r = rigs.forMesh(mr->mesh)) return r;
  }
  for (const auto& child : object.children()) {
    if (const Rig* r = meshRig(rigs, *child)) return r;
  }
  return nullptr;
}

// The rig named by the field, else the rigged mesh's, else a user-interface element's.
const Rig* inferRig(const RigLibrary& rigs, const std::string& named, const GameObject& object) {
  // A name that is given settles it. If it is unknown the result is null and the object's mesh is
  // not tried, so a misspelt name shows up as an error instead of a different rig.
  if (!named.empty()) return rigs.find(named);
  if (const Rig* r = meshRig(rigs, object)) return r;
  return object.getComponent<UiRect>() ? &uiRig() : nullptr;
}

// A literal argument of an event: an integer, a real, or else text.
Value eventArgument(const std::string& text) {
  // "3" becomes an integer and "0.5" a real, while "left foot" stays text. An integer outside 32
  // bits is not cut down but passed on to the reading as a real.
  long long i = 0;
  if (readInteger(text, i) == NumberText::Ok && i >= INT32_MIN && i <= INT32_MAX)
    return static_cast<int>(i);
  double d = 0.0;
  if (readReal(text, d) == NumberText::Ok) return static_cast<float>(d);
  return text;
}

// Parses one event line: "CLIP at SECONDS call OPERATION [ARG]" (the clip name may have spaces).
std::string parseEvent(const std::string& line, const Rig* rig, std::string& clip,
                              double& time, std::string& op, std::vector<Value>& args) {
  // "Run Fast at 0.5 call Step left foot" gives the clip "Run Fast", the time 0.5, the operation
  // Step and one text argument "left foot". The return is an empty string on success, else the
  // message; the outputs count on success alone.
  std::vector<std::string> w = words(line);
  auto at = std::find(w.begin(), w.end(), "at");
  size_t a = static_cast<size_t>(at - w.begin());
  // The first word "at" ends the clip name. At least one word must stand before it and three after
  // it: the time, "call" and the operation.
  if (at == w.end() || a == 0 || a + 3 >= w.size() || w[a + 2] != "call")
    return "\"" + line + "\" is not of the form CLIP at SECONDS call OPERATION [ARGUMENT]";
  clip = join(w, 0, a);
  // With no rig known the clip name cannot be checked here and is accepted; checkBase() then looks
  // through every rig.
  if (rig && !findClip(*rig, clip))
    return "\"" + line + "\": the " + rig->name + " rig has no clip \"" + clip + "\" (it has " +
           clipList(*rig) + ")";
  if (readReal(w[a + 1], time) != NumberText::Ok || time < 0.0)
    return "\"" + line + "\": the time " + w[a + 1] + " is not a number of seconds from 0 up";
  op = w[a + 3];
  args.clear();
  // Whatever follows the operation is one argument, however many words it has.
  if (a + 4 < w.size()) args.push_back(eventArgument(join(w, a + 4, w.size())));
  return {};
}

}  // namespace

// --- the service ----------------------------------------------------------------------------

AnimationService::AnimationService(Engine& engine) : engine_(engine) {
  // Registered under `this`, which the destructor uses to take it off again. A step of no time is
  // skipped here, so it moves no clip.
  engine.frameLoop().onAdvance(this, [this](double seconds) {
    if (seconds > 0.0) advance(seconds);
  });
}

// The registered function captures this service, so it must not outlive it in the frame loop.
AnimationService::~AnimationService() { engine_.frameLoop().remove(this); }

void AnimationService::advance(double seconds) {
  // Components created by an event's operation join next frame; dead ones are let go.
  size_t n = members_.size();
  // Goes by index up to the count taken at the start, because an event's operation may add members
  // and move the vector's storage under an iterator.
  for (size_t i = 0; i < n; ++i) {
    AnimatedBase* c = members_[i].get();
    if (c && c->isActiveAndEnabled()) c->advance(seconds);
  }
  // Left until the loop is over: erasing earlier would shift the members still to be advanced.
  std::erase_if(members_, [](const Ref<AnimatedBase>& r) { return !r; });
}

// --- AnimatedBase ---------------------------------------------------------------------------

void AnimatedBase::onCreate() {
  auto* service = engine().services().need<AnimationService>(engine().log(), [this] {
    return "Animation on " + object().path() + ": the engine has no animation service, so nothing animates";
  });
  // Without the service the component is still built and can hold a pose; it just gets no steps
  // from the frame loop.
  if (service) service->add(*this);
  rebuild();
}

void AnimatedBase::setRig(std::string name) {
  rigName_ = std::move(name);
  fieldChanged();
}

void AnimatedBase::setEvents(std::vector<std::string> lines) {
  events_ = std::move(lines);
  fieldChanged();
}

void AnimatedBase::fieldChanged() {
  // Before creation a setter just stores its value, and onCreate() builds once from the final
  // fields.
  if (created()) rebuild();
}

void AnimatedBase::findArrivedRig() {
  // Covers a mesh that is given to the object after the component was created. A named rig is not
  // retried. It can rebuild the component, so call it before taking a pointer to any State.
  if (created() && !rig_ && rigName_.empty() && inferRig(rigsOf(*this), rigName_, object()))
    rebuild();
}

// Derives the rig, the pose and the parsed events again from the fields. A bad event line is
// logged and skipped, and the good ones still work.
void AnimatedBase::rebuild() {
  rig_ = inferRig(rigsOf(*this), rigName_, object());
  const std::string where = typeName() + " on " + object().path();
  if (!rig_ && !rigName_.empty())
    engine().log().error(where + ": rig \"" + rigName_ + "\" is not one of " +
                         rigList(rigsOf(*this)));
  // The rig is set before the rest pose is asked for, so that the pose is reset against the new
  // rig and not the old one.
  pose_.rig = rig_;
  pose_.setRest();
  if (rig_) pose_.compose();
  parsedEvents_.clear();
  for (const std::string& line : events_) {
    Event e;
    std::string error = parseEvent(line, rig_, e.clip, e.time, e.operation, e.args);
    if (!error.empty()) {
      engine().log().error(where + ": events: " + error);
      continue;
    }
    parsedEvents_.push_back(std::move(e));
  }
}

const Clip* AnimatedBase::clipNamed(std::string_view name) const {
  // With no rig a clip may come from any rig: it then runs its time and fires its events, but
  // there is no pose to move.
  return rig_ ? findClip(*rig_, name) : rigsOf(*this).clipOfAnyRig(name);
}

void AnimatedBase::logOnce(const std::string& key, const std::string& message) {
  // It is the key that is remembered, not the text, so a fault met on every frame is reported once
  // for this component.
  if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return;
  reported_.push_back(key);
  engine().log().error(typeName() + " on " + object().path() + ": " + message);
}

void AnimatedBase::queueEvents(const Clip& clip, double from, double to, bool fresh) {
  // Just the stretch of time is noted here; firePending() calls the operations once the
  // component's own state is settled.
  if (!parsedEvents_.empty() && to >= from) pending_.push_back({&clip, from, to, fresh});
}

void AnimatedBase::firePending() {
  std::vector<Passage> passages;
  // Swapped out first, because an operation may play or queue clips on this same component and so
  // reach this method again. The inner call then finds none of these passages and cannot fire them
  // twice.
  passages.swap(pending_);
  for (const Passage& p : passages) fireEvents(*p.clip, p.from, p.to, p.fresh);
}

void AnimatedBase::fireEvents(const Clip& clip, double from, double to, bool fresh) {
  // A copy: an operation called may change the component's events.
  const std::vector<Event> events = parsedEvents_;
  for (size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    if (e.clip != clip.name) continue;
    // Passes through the event's time on the clip's own timeline: every loop passes it again.
    int passes = 0;
    // The start of a stretch is left out and its end included, so an event at 0.5 fires in the
    // step 0.4 to 0.5 and not again in 0.5 to 0.6. A fresh clip includes its start, or an event at
    // 0 would be missed.
    auto crossed = [&](double at) { return (fresh ? from <= at : from < at) && at <= to; };
    if (clip.wrap == WrapMode::Loop && clip.length > 0.0) {
      // Finds the loop to begin at. With length 2, an event at 0.5 and a step from 1.0 to 4.6, it
      // starts at loop 0: 0.5 is not crossed, 2.5 and 4.5 are, and 6.5 ends the search, so the
      // event fires twice.
      double first = std::floor((from - e.time) / clip.length);
      // Loops before the first do not exist, hence the floor of 0. A long step calls the operation
      // once for each loop it passes.
      for (double k = std::max(first, 0.0); e.time + k * clip.length <= to; k += 1.0) {
        if (crossed(e.time + k * clip.length)) ++passes;
      }
    } else if (e.time <= clip.length && crossed(e.time)) {
      passes = 1;
    }
    for (int p = 0; p < passes; ++p) {
      // Keyed by the event's index, so each event can report an unsuitable argument once and a
      // missing receiver once.
      auto refused = [&](const Component& c, const std::string& error) {
        logOnce("arg" + std::to_string(i), "event " + e.operation + " of clip \"" + clip.name +
                                               "\": its argument does not suit " + c.typeName() +
                                               "." + e.operation + ": " + error);
      };
      int called = sendMessage(object(), e.operation, e.args, refused);
      if (called == 0)
        logOnce("none" + std::to_string(i),
                "event " + e.operation + " of clip \"" + clip.name + "\" has no receiver: no " +
                    "component of the object has a public operation " + e.operation + " with " +
                    std::to_string(e.args.size()) + " argument" + (e.args.size() == 1 ? "" : "s"));
    }
  }
}

// Sets the pose to the weighted mean of the layers. An empty list gives the rest pose.
void AnimatedBase::blend(const std::vector<Layer>& layers) {
  if (!rig_) return;
  const size_t n = rig_->parts.size();
  float total = 0.0f;
  // Negative weights count as 0 here and again below, so they cannot cancel out another layer.
  for (const Layer& l : layers) total += std::max(l.weight, 0.0f);
  std::array<glm::vec4, kMaxRigParts> rot{};
  std::array<glm::vec3, kMaxRigParts> off{};
  std::array<float, kMaxRigParts> scale{};
  // The rest pose makes up whatever the clips leave short of full weight.
  float rest = std::max(0.0f, 1.0f - total);
  // Weights are scaled down when they exceed 1 but not up when they fall short: two layers of 1
  // each count half, while one layer of 0.25 is mixed with 0.75 of the rest pose.
  float norm = total > 1.0f ? 1.0f / total : 1.0f;
  for (size_t i = 0; i < n; ++i) {
    // The rest pose's share: no rotation, no offset and a scale of 1, each times `rest`. The
    // offsets need no entry because they start at zero.
    rot[i] = glm::vec4(0, 0, 0, rest);  // identity, stored x y z w
    scale[i] = rest;
  }
  Pose sample;
  sample.rig = rig_;
  for (const Layer& l : layers) {
    float w = std::max(l.weight, 0.0f) * norm;
    if (w <= 0.0f || !l.clip) continue;
    sampleClip(*l.clip, l.time, sample);
    for (size_t i = 0; i < n; ++i) {
      glm::quat q = sample.local[i].rotation;
      glm::vec4 v(q.x, q.y, q.z, q.w);
      // Quaternions on the same side, so the blend takes the short way round.
      if (glm::dot(v, rot[i]) < 0.0f) v = -v;
      rot[i] += v * w;
      off[i] += sample.local[i].offset * w;
      scale[i] += sample.local[i].scale * w;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    glm::vec4 v = rot[i];
    float len = glm::length(v);
    // A weighted sum of unit quaternions is shorter than 1 and must be brought back to unit
    // length. If opposing rotations cancel to almost nothing, dividing would blow up, so the part
    // gets no rotation.
    pose_.local[i].rotation = len > 1e-6f ? glm::quat(v.w / len, v.x / len, v.y / len, v.z / len)
                                          : glm::quat(1, 0, 0, 0);
    pose_.local[i].offset = off[i];
    pose_.local[i].scale = scale[i];
  }
  pose_.compose();
}

// --- Animation ------------------------------------------------------------------------------

void Animation::onCreate() {
  // The base comes first: the clip states must have been built before Play() can find the clip.
  AnimatedBase::onCreate();
  if (playAutomatically && !clip.empty()) Play(clip);
  updatePose();
}

void Animation::setClips(std::vector<std::string> names) {
  clips_ = std::move(names);
  fieldChanged();
}

void Animation::rebuild() {
  AnimatedBase::rebuild();
  // Clips held before keep their state.
  std::vector<State> before = std::move(states_);
  states_.clear();
  // An empty list means every clip of the rig; a list limits the component to the clips named in
  // it.
  if (clips_.empty()) {
    if (rig_) {
      for (const Clip& c : clipsOf(*rig_)) states_.push_back({&c});
    }
  } else {
    for (const std::string& name : clips_) {
      if (const Clip* c = clipNamed(name)) {
        states_.push_back({c});
      } else {
        logOnce("clip:" + name, "clips: " + (rig_ ? "the " + rig_->name + " rig has" : std::string("no rig has")) +
                                    " no clip \"" + name + "\"" +
                                    (rig_ ? " (it has " + clipList(*rig_) + ")" : std::string()));
      }
    }
  }
  for (State& s : states_) {
    for (const State& old : before) {
      // Matched by name but given the new clip pointer, since a clip of the same name may now come
      // from another rig.
      if (old.clip->name == s.clip->name) s = {s.clip, old.time, old.weight, old.target, old.rate, old.playing, old.fresh};
    }
  }
  updatePose();
}

Animation::State* Animation::state(std::string_view name, bool report) {
  // May rebuild `states_`, so it has to run before the search. The pointer returned holds until
  // the next rebuild.
  findArrivedRig();
  for (State& s : states_) {
    if (s.clip->name == name) return &s;
  }
  if (report && states_.empty() && !rig_) {
    // Shares its key with the message in rebuild(), so a missing clip already reported there is
    // not reported again when played.
    logOnce("clip:" + std::string(name),
            "no clip \"" + std::string(name) + "\" to play: it has no rig (set rig to one of " +
                rigList(rigsOf(*this)) + ", or give its object a rigged mesh) and no clips");
  } else if (report) {
    std::string held;
    for (const State& s : states_) held += (held.empty() ? "\"" : ", \"") + s.clip->name + "\"";
    logOnce("clip:" + std::string(name), "no clip \"" + std::string(name) + "\" to play (it holds " +
                                             (held.empty() ? std::string("none") : held) + ")");
  }
  return nullptr;
}

// Neither logs nor looks for a new rig, so the const queries can use it without changing the
// component.
const Animation::State* Animation::state(std::string_view name) const {
  for (const State& s : states_) {
    if (s.clip->name == name) return &s;
  }
  return nullptr;
}

void Animation::start(State& s) {
  // A clip that is already playing keeps its time: playing it again does not restart it.
  if (!s.playing) {
    s.playing = true;
    s.time = 0.0;
    s.fresh = true;
  }
}

// Rewinds as well as stops, so the next start() begins at 0 with its weight still to be set.
void Animation::stopState(State& s) {
  s.playing = false;
  s.time = 0.0;
  s.weight = 0.0f;
  s.target = 0.0f;
  s.rate = 0.0f;
  s.fresh = false;
}

void Animation::CrossFade(const std::string& name, float fade) {
  State* s = state(name, true);
  if (!s) return;
  clip = name;
  start(*s);
  // No fade time, a negative one or a NaN switches at once, which also keeps the division below
  // away from zero.
  if (!(fade > 0.0f)) {
    for (State& o : states_) {
      if (&o != s && o.playing) stopState(o);
    }
    s->weight = s->target = 1.0f;
    updatePose();
    return;
  }
  // Weight per second: a fade of 0.5 s gives a rate of 2, so a step of 0.1 s moves the weight by
  // 0.2. advance() does the moving.
  const float rate = 1.0f / fade;
  s->target = 1.0f;
  s->rate = rate;
  for (State& o : states_) {
    // Clips that fade out go on playing until their weight reaches 0, so both sides of the fade
    // move and fire events.
    if (&o == s || !o.playing) continue;
    o.target = 0.0f;
    o.rate = rate;
  }
}

bool Animation::Play(const std::string& name) {
  State* s = state(name, true);
  if (!s) return false;
  clip = name;
  // The others stop at once rather than fade. Clips waiting in the queue stay there.
  for (State& o : states_) {
    if (&o != s && o.playing) stopState(o);
  }
  start(*s);
  s->weight = s->target = 1.0f;
  // Ends a fade this clip was in the middle of; otherwise advance() would go on treating it as
  // one.
  s->rate = 0.0f;
  updatePose();
  return true;
}

void Animation::Stop() {
  findArrivedRig();
  for (State& s : states_) stopState(s);
  // Without this the next advance() would find nothing playing and start the queued clips.
  queue_.clear();
  updatePose();
}

void Animation::Stop(const std::string& name) {
  // Leaves the queue alone: if this was the last clip playing, the next queued one starts on the
  // next advance().
  if (State* s = state(name, true)) stopState(*s);
  updatePose();
}

bool Animation::IsPlaying(const std::string& name) {
  findArrivedRig();
  // as_const picks the lookup that logs nothing, so asking about a clip the component does not
  // hold is simply false.
  const State* s = std::as_const(*this).state(name);
  return s && s->playing;
}

bool Animation::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const State& s) { return s.playing; });
}

float Animation::weight(std::string_view name) const {
  const State* s = state(name);
  return s ? s->weight : 0.0f;
}

double Animation::time(std::string_view name) const {
  const State* s = state(name);
  return s ? s->time : 0.0;
}

void Animation::queue(const std::string& name, float fade) {
  // Checked now, so an unknown name is reported by the call that asked for it and does not enter
  // the queue.
  if (!state(name, true)) return;
  queue_.push_back({name, fade});
  // With nothing playing it starts at once.
  if (!isPlaying()) advance(0.0);
}

// Moves times and weights, starts queued clips, sets the pose and lastly fires events. Events come
// last because their operations may play, stop or rebuild, which would change `states_` in the
// middle of the loop.
void Animation::advance(double seconds) {
  findArrivedRig();
  if (seconds > 0.0) {
    for (State& s : states_) {
      if (!s.playing) continue;
      double from = s.time;
      s.time += seconds;
      bool fresh = s.fresh;
      s.fresh = false;
      // The clip's events up to its end; a clip that ends stops and rewinds.
      double to = s.clip->wrap == WrapMode::Once ? std::min(s.time, s.clip->length) : s.time;
      queueEvents(*s.clip, from, to, fresh);
      if (s.rate > 0.0f) {
        float step = static_cast<float>(seconds) * s.rate;
        // min and max stop the weight at its target, so a long frame cannot overshoot it.
        s.weight = s.weight < s.target ? std::min(s.target, s.weight + step)
                                       : std::max(s.target, s.weight - step);
        // Steps of a frame's length add up to the fade time only within rounding.
        if (std::fabs(s.weight - s.target) < 1e-4f) s.weight = s.target;
        if (s.weight == s.target) {
          s.rate = 0.0f;
          // Faded right out: it stops and rewinds.
          if (s.target <= 0.0f) {
            stopState(s);
            continue;
          }
        }
      }
      // The overrun past the end is dropped: a queued clip starts at 0, not at the 0.05 left over.
      if (s.clip->wrap == WrapMode::Once && s.time >= s.clip->length) stopState(s);
    }
  }
  // Queued clips wait until everything else has stopped.
  while (!queue_.empty() && !isPlaying()) {
    // Copied out, since the entry is erased before its name is used.
    Queued q = queue_.front();
    queue_.erase(queue_.begin());
    if (q.fade > 0.0f) {
      CrossFade(q.name, q.fade);
    } else {
      Play(q.name);
    }
  }
  updatePose();
  firePending();
}

void Animation::updatePose() {
  // With a rig but nothing playing the layers are empty, and blend() returns the parts to rest.
  if (!rig_) return;
  std::vector<Layer> layers;
  for (const State& s : states_) {
    if (s.playing) layers.push_back({s.clip, s.time, s.weight});
  }
  blend(layers);
}

// --- the renderer's view ----------------------------------------------------------------------

const AnimatedBase* animatorOf(const GameObject& object, const Rig& rig) {
  // Goes from the object up through its parents, so the nearest component wins. One that drives a
  // different rig is passed over, and the search goes on above it.
  for (const GameObject* o = &object; o; o = o->parent()) {
    for (const auto& c : o->components()) {
      if (auto* a = dynamic_cast<const AnimatedBase*>(c.get()); a && a->activeRig() == &rig) return a;
    }
  }
  return nullptr;
}

const Pose* animatedPose(const GameObject& object, const Rig& rig) {
  const AnimatedBase* a = animatorOf(object, rig);
  // Null when no component on the object or above it drives this rig.
  return a ? a->pose() : nullptr;
}

// --- registration ---------------------------------------------------------------------------

namespace {

std::string checkBase(const RigLibrary& rigs, const AnimatedBase& a, const Rig*& rig) {
  rig = nullptr;
  // Works from the fields alone, without looking at the object's mesh. `rig` comes back null when
  // none is named, and callers then accept clips of any rig.
  if (!a.rigName().empty()) {
    rig = rigs.find(a.rigName());
    if (!rig) return "rig: \"" + a.rigName() + "\" is not one of " + rigList(rigs);
  }
  // The first bad line ends the check, whereas rebuild() reports every bad line and carries on
  // with the rest.
  for (const std::string& line : a.events()) {
    std::string clip, op;
    double t = 0.0;
    std::vector<Value> args;
    // Without a named rig the clip is checked against every rig.
    std::string error = parseEvent(line, rig, clip, t, op, args);
    if (error.empty() && !rig) {
      bool known = false;
      for (const std::string& r : rigs.names()) known = known || findClip(*rigs.find(r), clip);
      if (!known) error = "\"" + line + "\": no rig has a clip \"" + clip + "\"";
    }
    if (!error.empty()) return "events: " + error;
  }
  return {};
}

using Lines = std::vector<std::string>;

// The rig and events of either component, set through its setters so that a write builds it
// again.
template <class T>
void registerBase(TypeBuilder<T>& type) {
  type.template property<std::string>(
          "rig", [](const T& a) { return a.rigName(); },
          [](T& a, const std::string& name) { a.setRig(name); })
      .template property<Lines>(
          "events", [](const T& a) { return a.events(); },
          [](T& a, const Lines& lines) { a.setEvents(lines); });
}

}  // namespace

void registerAnimationTypes(Registry& registry) {
  // Overloads are registered under one name, each picked by a cast to its exact signature. `clip`
  // and `playAutomatically` are plain fields, so writing them rebuilds nothing.
  auto anim = registry.component<Animation>("Animation");
  registerBase(anim);
  anim.property<Lines>(
          "clips", [](const Animation& a) { return a.clips(); },
          [](Animation& a, const Lines& names) { a.setClips(names); })
      .field("clip", &Animation::clip)
      .field("playAutomatically", &Animation::playAutomatically)
      .op("CrossFade", static_cast<void (Animation::*)(const std::string&)>(&Animation::CrossFade))
      .op("CrossFade",
          static_cast<void (Animation::*)(const std::string&, float)>(&Animation::CrossFade))
      .op("PlayQueued", &Animation::PlayQueued)
      .op("CrossFadeQueued", &Animation::CrossFadeQueued)
      .op("Play", static_cast<bool (Animation::*)(const std::string&)>(&Animation::Play))
      .op("Play", static_cast<bool (Animation::*)()>(&Animation::Play))
      .op("Stop", static_cast<void (Animation::*)()>(&Animation::Stop))
      .op("Stop", static_cast<void (Animation::*)(const std::string&)>(&Animation::Stop))
      .op("IsPlaying", &Animation::IsPlaying);
  // The rigs of the registry the type is in: a component is checked before it is on an engine.
  const RigLibrary& rigs = registry.library<RigLibrary>();
  // The library is captured by reference, so it has to live as long as this check can be called.
  anim.info().validate = [&rigs](const Component& c) {
    const auto& a = static_cast<const Animation&>(c);
    const Rig* rig = nullptr;
    std::string error = checkBase(rigs, a, rig);
    if (!error.empty()) return error;
    for (const std::string& name : a.clips()) {
      bool known = false;
      for (const std::string& r : rigs.names()) {
        const Rig* each = rigs.find(r);
        // With a named rig a clip must belong to that one; without a name, one rig that has it is
        // enough.
        if ((!rig || rig == each) && findClip(*each, name)) known = true;
      }
      if (!known)
        return "clips: \"" + name + "\" is no clip of " +
               (rig ? "the " + rig->name + " rig (it has " + clipList(*rig) + ")"
                    : std::string("any rig"));
    }
    // Checked when both are given. With no list the component holds all clips of its rig, and an
    // unknown `clip` is reported when it is played.
    if (!a.clip.empty() && !a.clips().empty() &&
        std::find(a.clips().begin(), a.clips().end(), a.clip) == a.clips().end())
      return "clip: \"" + a.clip + "\" is not among its clips";
    return std::string();
  };

  auto animator = registry.component<Animator>("Animator");
  registerBase(animator);
  animator
      .property<Lines>(
          "parameters", [](const Animator& a) { return a.parameters(); },
          [](Animator& a, const Lines& lines) { a.setParameters(lines); })
      .property<Lines>(
          "states", [](const Animator& a) { return a.states(); },
          [](Animator& a, const Lines& lines) { a.setStates(lines); })
      .property<Lines>(
          "transitions", [](const Animator& a) { return a.transitions(); },
          [](Animator& a, const Lines& lines) { a.setTransitions(lines); })
      .op("SetBool", &Animator::SetBool)
      .op("SetInteger", &Animator::SetInteger)
      .op("SetFloat", &Animator::SetFloat)
      .op("SetTrigger", &Animator::SetTrigger)
      .op("ResetTrigger", &Animator::ResetTrigger)
      .op("GetBool", &Animator::GetBool)
      .op("GetInteger", &Animator::GetInteger)
      .op("GetFloat", &Animator::GetFloat);
  // Registered with a getter and no setter: the current state follows from the transitions and is
  // there to be read.
  animator.property<std::string>("state", [](const Animator& a) { return a.currentState(); });
  animator.info().validate = [&rigs](const Component& c) {
    const auto& a = static_cast<const Animator&>(c);
    const Rig* rig = nullptr;
    std::string error = checkBase(rigs, a, rig);
    if (!error.empty()) return error;
    // Receives the rig found by checkBase(), null when the component names none, together with the
    // library to look in.
    return Animator::check(a, rig, rigs);
  };
}

}  // namespace bf
