// The animation state machine: parameters, states and transitions read from three lists of short
// lines (the grammar is in animation.h), checked once at load and parsed again at create.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/animation/animation.h"
#include "platform/scene/engine.h"

namespace bf {

namespace {

// Only the outer spaces and tabs go, so " Death Back " gives "Death Back". A blank or empty line
// gives an empty string, which the callers turn into a message of their own.
std::string trim(std::string_view s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
}

// Splits at whitespace alone, so operators must stand apart from names: "anim == 1" is three
// words, while "anim==1" is one and would be looked up as a parameter's name.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

const char* kindName(Animator::ParamKind k) {
  switch (k) {
    case Animator::ParamKind::Bool: return "bool";
    case Animator::ParamKind::Int: return "int";
    case Animator::ParamKind::Float: return "float";
    case Animator::ParamKind::Trigger: return "trigger";
  }
  return "?";
}

// These words end the destination's name in a transition, so a state whose name contains one of
// them as a separate word cannot be reached by "->".
bool isKeyword(const std::string& w) { return w == "when" || w == "after" || w == "over"; }

// With a rig, only that rig is searched and there is no falling back to the others: a clip that
// exists elsewhere still counts as missing.
const Clip* clipAnywhere(const RigLibrary& rigs, const Rig* rig, const std::string& name) {
  return rig ? findClip(*rig, name) : rigs.clipOfAnyRig(name);
}

}  // namespace

// Fills m and returns an empty string, or stops at the first bad line and returns a message
// quoting it, with m holding what was read up to there. The order matters: transitions refer to
// parameters and states by index, so both lists must be complete before the third is read.
std::string Animator::parse(const Animator& a, const Rig* rig, const RigLibrary& rigs, Machine& m) {
  m = {};
  for (const std::string& line : a.parameters()) {
    std::vector<std::string> w = words(line);
    auto bad = [&](const std::string& why) { return "parameters: \"" + line + "\": " + why; };
    if (w.size() != 2 && w.size() != 4)
      return bad("expected KIND NAME [= VALUE], KIND one of bool, int, float, trigger");
    Param p;
    p.name = w[1];
    if (w[0] == "bool") p.kind = ParamKind::Bool;
    else if (w[0] == "int") p.kind = ParamKind::Int;
    else if (w[0] == "float") p.kind = ParamKind::Float;
    else if (w[0] == "trigger") p.kind = ParamKind::Trigger;
    else return bad("\"" + w[0] + "\" is not one of bool, int, float, trigger");
    if (std::any_of(m.params.begin(), m.params.end(), [&](const Param& q) { return q.name == p.name; }))
      return bad("a second parameter named " + p.name);
    if (w.size() == 4) {
      if (w[2] != "=") return bad("expected = before the starting value");
      // A trigger may have a starting value too, written like a bool's; one that starts true is
      // already set at the first step.
      if (p.kind == ParamKind::Bool || p.kind == ParamKind::Trigger) {
        if (w[3] != "true" && w[3] != "false") return bad("a bool starts true or false");
        p.value = w[3] == "true" ? 1.0 : 0.0;
      } else if (p.kind == ParamKind::Int) {
        // Read into a wider type first, so that a number outside 32 bits is caught by the range
        // check and not cut down. The double it is kept in holds every 32-bit integer exactly.
        long long i = 0;
        if (readInteger(w[3], i) != NumberText::Ok || i < INT32_MIN || i > INT32_MAX)
          return bad("\"" + w[3] + "\" is not a 32-bit integer");
        p.value = static_cast<double>(i);
      } else if (readReal(w[3], p.value) != NumberText::Ok) {
        return bad("\"" + w[3] + "\" is not a number");
      }
    }
    m.params.push_back(p);
  }

  for (const std::string& line : a.states()) {
    auto bad = [&](const std::string& why) { return "states: \"" + line + "\": " + why; };
    State s;
    // The first = splits the line: "Dead = Death Back" is state "Dead" playing clip "Death Back".
    // Without one, the whole trimmed line is both the state's name and its clip's.
    size_t eq = line.find('=');
    s.name = trim(line.substr(0, eq));
    s.clipName = eq == std::string::npos ? s.name : trim(line.substr(eq + 1));
    if (s.name.empty() || s.clipName.empty()) return bad("expected STATE or STATE = CLIP");
    if (std::any_of(m.states.begin(), m.states.end(), [&](const State& q) { return q.name == s.name; }))
      return bad("a second state named " + s.name);
    // The pointer is borrowed from the rig. A state enters the machine only with a clip found, so
    // a parsed state never has a null one.
    s.clip = clipAnywhere(rigs, rig, s.clipName);
    if (!s.clip)
      return bad(rig ? "the " + rig->name + " rig has no clip \"" + s.clipName + "\""
                     : "no rig has a clip \"" + s.clipName + "\"");
    m.states.push_back(s);
  }
  // No states and no transitions is accepted: such a machine has parameters that can be set and
  // read, but no current state.
  if (m.states.empty() && !a.transitions().empty())
    return "states: none, but transitions name some";

  auto stateIndex = [&](const std::string& name) {
    for (size_t i = 0; i < m.states.size(); ++i) {
      if (m.states[i].name == name) return static_cast<int>(i);
    }
    return -1;
  };
  for (const std::string& line : a.transitions()) {
    auto bad = [&](const std::string& why) { return "transitions: \"" + line + "\": " + why; };
    size_t arrow = line.find("->");
    if (arrow == std::string::npos) return bad("expected FROM -> TO [when CONDITIONS] [after X] [over S]");
    Transition t;
    std::string from = trim(line.substr(0, arrow));
    // "Any" as a source leaves from at -1, even if a state has that name; as a destination it is
    // an ordinary state name.
    if (from != "Any") {
      t.from = stateIndex(from);
      if (t.from < 0) return bad("no state named \"" + from + "\"");
    }
    std::vector<std::string> w = words(line.substr(arrow + 2));
    size_t i = 0;
    std::string to;
    // The words up to the first keyword are joined again with single spaces, so "Idle -> Death
    // Back when x" leads to "Death Back".
    for (; i < w.size() && !isKeyword(w[i]); ++i) to += (to.empty() ? "" : " ") + w[i];
    t.to = stateIndex(to);
    if (t.to < 0) return bad("no state named \"" + to + "\"");
    // The clauses may come in any order. A repeated after or over replaces the earlier number,
    // while a further when clause adds its conditions to those already there.
    while (i < w.size()) {
      const std::string key = w[i++];
      if (key == "when") {
        std::vector<std::string> cond;
        // Turns the words gathered in cond into one condition of t and empties cond for the next.
        // With no words, as after a trailing "and" or a bare "when", it falls through to the
        // message about the expected form.
        auto finish = [&]() -> std::string {
          Condition c;
          std::string name = cond.empty() ? "" : cond[0];
          bool negated = false;
          // "not NAME" is accepted as another way to write "!NAME".
          if (cond.size() == 2 && cond[0] == "not") {
            name = cond[1];
            negated = true;
          } else if (cond.size() == 1 && name.size() > 1 && name[0] == '!') {
            name = name.substr(1);
            negated = true;
          } else if (cond.size() != 1 && cond.size() != 3) {
            return "a condition is NAME, !NAME or NAME OP NUMBER";
          }
          auto p = std::find_if(m.params.begin(), m.params.end(), [&](const Param& q) { return q.name == name; });
          if (p == m.params.end()) return "no parameter named \"" + name + "\"";
          c.param = static_cast<int>(p - m.params.begin());
          if (cond.size() == 3) {
            const std::string& op = cond[1];
            if (op == "==") c.op = Condition::Equal;
            else if (op == "!=") c.op = Condition::NotEqual;
            else if (op == ">") c.op = Condition::Greater;
            else if (op == "<") c.op = Condition::Less;
            else return "\"" + op + "\" is not one of ==, !=, >, <";
            if (p->kind == ParamKind::Trigger) return "trigger " + name + " is tested by its name alone";
            if (p->kind == ParamKind::Bool) {
              // The range test relies on the order of Condition::Op: Greater and Less come after
              // NotEqual, so a bool is left with == and != only.
              if ((cond[2] != "true" && cond[2] != "false") || c.op > Condition::NotEqual)
                return "bool " + name + " compares with == or != to true or false";
              // Ints and floats share this path, so an int may be compared with a fraction: "anim
              // > 1.5" holds from 2 up.
              c.value = cond[2] == "true" ? 1.0 : 0.0;
            } else if (readReal(cond[2], c.value) != NumberText::Ok) {
              return "\"" + cond[2] + "\" is not a number";
            }
          } else {
            if (p->kind != ParamKind::Bool && p->kind != ParamKind::Trigger)
              return std::string(kindName(p->kind)) + " " + name + " needs a comparison";
            if (negated && p->kind == ParamKind::Trigger) return "trigger " + name + " cannot be negated";
            c.op = negated ? Condition::IsFalse : Condition::IsTrue;
          }
          t.conditions.push_back(c);
          cond.clear();
          return {};
        };
        // Each "and" closes the condition before it; the last one has no "and" behind it and is
        // closed by the call after the loop.
        for (; i < w.size() && w[i] != "after" && w[i] != "over"; ++i) {
          if (w[i] == "and") {
            if (std::string e = finish(); !e.empty()) return bad(e);
          } else {
            cond.push_back(w[i]);
          }
        }
        if (std::string e = finish(); !e.empty()) return bad(e);
      } else if (key == "after" || key == "over") {
        double v = 0.0;
        // Negative numbers are refused because a negative exitTime marks a transition without one.
        // "after 0" is therefore a real exit time, met as soon as the state is entered.
        if (i >= w.size() || readReal(w[i], v) != NumberText::Ok || v < 0.0)
          return bad("\"" + key + "\" needs a number from 0 up");
        ++i;
        (key == "after" ? t.exitTime : t.duration) = v;
      } else {
        return bad("\"" + key + "\" is not one of when, after, over");
      }
    }
    // With neither, the transition would hold at every check and leave its source state at once.
    if (t.conditions.empty() && t.exitTime < 0.0)
      return bad("a transition needs conditions or an exit time (after X)");
    m.transitions.push_back(std::move(t));
  }
  return {};
}

// Parses into a machine that is thrown away, so the animator's running state is untouched.
std::string Animator::check(const Animator& a, const Rig* rig, const RigLibrary& rigs) {
  Machine m;
  return parse(a, rig, rigs, m);
}

void Animator::onCreate() {
  AnimatedBase::onCreate();
  // Poses the current state now, so that there is a pose to draw before the first step of time.
  updatePose();
}

void Animator::setParameters(std::vector<std::string> lines) {
  parameters_ = std::move(lines);
  fieldChanged();
}

void Animator::setStates(std::vector<std::string> lines) {
  states_ = std::move(lines);
  fieldChanged();
}

void Animator::setTransitions(std::vector<std::string> lines) {
  transitions_ = std::move(lines);
  fieldChanged();
}

// The base goes first because the states' clips are looked up in rig_, which it finds.
void Animator::rebuild() {
  AnimatedBase::rebuild();
  // Parameters and the state that are still there keep their values.
  Machine before = std::move(machine_);
  // Remembered by name, since indices may shift: an animator in "Walk" at index 1 of Idle, Walk
  // goes on in "Walk" at index 0 of Walk, Run.
  std::string current = state_ >= 0 && state_ < static_cast<int>(before.states.size()) ? before.states[state_].name : "";
  machine_ = {};
  ready_ = false;
  state_ = -1;
  // These indices belong to the old lists. A fade under way is dropped, and its destination, if it
  // is still listed, goes on alone at full weight.
  transition_ = from_ = -1;
  std::string error = parse(*this, rig_, rigsOf(*this), machine_);
  if (!error.empty()) {
    // The parameters read before the error stay in machine_, but ready_ is false and state_ is -1,
    // so advance and updatePose do nothing until a later rebuild succeeds.
    logOnce("parse:" + error, error);
    return;
  }
  ready_ = true;
  // A kept value wins over the starting value in the new list. A parameter whose kind changed
  // starts afresh, as its old number may not suit the new kind.
  for (Param& p : machine_.params) {
    for (const Param& old : before.params) {
      if (old.name == p.name && old.kind == p.kind) p.value = old.value;
    }
  }
  if (machine_.states.empty()) return;
  int keep = 0;
  for (size_t i = 0; i < machine_.states.size(); ++i) {
    if (machine_.states[i].name == current) keep = static_cast<int>(i);
  }
  // keep is also 0 when nothing matched, so the name is compared again to tell "found at index 0"
  // from "gone, start at the first state".
  if (current.empty() || machine_.states[keep].name != current) {
    enter(keep);
  } else {
    state_ = keep;  // same state: its time goes on
  }
}

// Overwrites state_ and time_, so a caller that fades out of the old state must save both
// beforehand. fresh_ lets events at time 0 of the clip fire in the next step.
void Animator::enter(int s) {
  state_ = s;
  time_ = 0.0;
  fresh_ = true;
}

// The lookup behind the Set and Get operations; op names the caller in the log. The rig search
// comes before the loop because a rebuild replaces machine_, and for the same reason the returned
// pointer must not be kept beyond the operation.
Animator::Param* Animator::param(std::string_view name, ParamKind kind, const char* op) {
  findArrivedRig();
  for (Param& p : machine_.params) {
    if (p.name != name) continue;
    if (p.kind == kind) return &p;
    // The key is the operation and the name, so a script that repeats the same mistake every frame
    // is reported once.
    logOnce(std::string(op) + ":" + std::string(name),
            std::string(op) + "(\"" + std::string(name) + "\"): the parameter is a " + kindName(p.kind));
    return nullptr;
  }
  logOnce(std::string(op) + ":" + std::string(name),
          std::string(op) + "(\"" + std::string(name) + "\"): no parameter of that name");
  return nullptr;
}

void Animator::SetBool(const std::string& name, bool value) {
  if (Param* p = param(name, ParamKind::Bool, "SetBool")) p->value = value ? 1.0 : 0.0;
}
void Animator::SetInteger(const std::string& name, int value) {
  if (Param* p = param(name, ParamKind::Int, "SetInteger")) p->value = value;
}
void Animator::SetFloat(const std::string& name, float value) {
  if (Param* p = param(name, ParamKind::Float, "SetFloat")) p->value = value;
}
// The trigger stays set until a transition that tests it is chosen or ResetTrigger clears it. One
// set during a fade thus waits for the fade to end, and setting it twice before then counts once.
void Animator::SetTrigger(const std::string& name) {
  if (Param* p = param(name, ParamKind::Trigger, "SetTrigger")) p->value = 1.0;
}
void Animator::ResetTrigger(const std::string& name) {
  if (Param* p = param(name, ParamKind::Trigger, "ResetTrigger")) p->value = 0.0;
}
// Also answers for triggers. They are looked for first because param would log them as being of
// the wrong kind.
bool Animator::GetBool(const std::string& name) {
  findArrivedRig();
  for (const Param& p : machine_.params) {
    if (p.name == name && p.kind == ParamKind::Trigger) return p.value != 0.0;
  }
  Param* p = param(name, ParamKind::Bool, "GetBool");
  return p && p->value != 0.0;
}
// An unknown name or another kind gives 0, after the message from param.
int Animator::GetInteger(const std::string& name) {
  Param* p = param(name, ParamKind::Int, "GetInteger");
  return p ? static_cast<int>(p->value) : 0;
}
float Animator::GetFloat(const std::string& name) {
  Param* p = param(name, ParamKind::Float, "GetFloat");
  return p ? static_cast<float>(p->value) : 0.0f;
}

// Being const, it neither looks for a newly arrived rig nor logs; a trigger reads as a bool that
// tells whether it is still set.
std::optional<Value> Animator::parameter(std::string_view name) const {
  for (const Param& p : machine_.params) {
    if (p.name != name) continue;
    switch (p.kind) {
      case ParamKind::Bool:
      case ParamKind::Trigger: return Value(p.value != 0.0);
      case ParamKind::Int: return Value(static_cast<int>(p.value));
      case ParamKind::Float: return Value(static_cast<float>(p.value));
    }
  }
  return std::nullopt;
}

// Unlike the Set operations it reports through error instead of the log, and error is written only
// when the answer is false.
bool Animator::setParameter(std::string_view name, const Value& value, std::string& error) {
  findArrivedRig();
  for (Param& p : machine_.params) {
    if (p.name != name) continue;
    if (p.kind == ParamKind::Bool || p.kind == ParamKind::Trigger) {
      const bool* b = value.as<bool>();
      if (!b) {
        error = "params." + std::string(name) + " is a " + kindName(p.kind) + ": expected true or false";
        return false;
      }
      p.value = *b ? 1.0 : 0.0;
    } else if (p.kind == ParamKind::Int) {
      const int* i = value.as<int>();
      if (!i) {
        error = "params." + std::string(name) + " is an int: expected an integer";
        return false;
      }
      p.value = *i;
    } else {
      if (!value.isNumber()) {
        error = "params." + std::string(name) + " is a float: expected a number";
        return false;
      }
      // Narrowed to float as in SetFloat, so both ways of setting store the same number.
      p.value = static_cast<float>(value.number());
    }
    return true;
  }
  error = "the animator of " + object().path() + " has no parameter " + std::string(name);
  return false;
}

std::vector<std::string> Animator::parameterNames() const {
  std::vector<std::string> out;
  for (const Param& p : machine_.params) out.push_back(p.name);
  return out;
}

const std::string& Animator::currentState() const {
  static const std::string none;
  // The empty name is static because a reference is returned; it is the answer while no state is
  // entered.
  return state_ >= 0 ? machine_.states[state_].name : none;
}

// Needs a valid state_, which advance checks first. The source, the exit time and every condition
// must agree; for an any-state transition the exit time is measured on whichever state is playing.
bool Animator::holds(const Transition& t) const {
  if (t.from >= 0 && t.from != state_) return false;
  if (t.from < 0 && t.to == state_) return false;  // any-state never re-enters its own target
  if (t.exitTime >= 0.0) {
    const Clip* c = machine_.states[state_].clip;
    // time_ is not wrapped at the clip's end, so X may exceed 1: with a 2 second clip, "after 1.5"
    // holds from 3 seconds on. The epsilon keeps rounding in the summed steps from delaying it by
    // a frame.
    if (time_ + kTimeEpsilon < t.exitTime * (c ? c->length : 0.0)) return false;
  }
  for (const Condition& c : t.conditions) {
    double v = machine_.params[c.param].value;
    bool ok = false;
    switch (c.op) {
      case Condition::IsTrue: ok = v != 0.0; break;
      case Condition::IsFalse: ok = v == 0.0; break;
      case Condition::Equal: ok = v == c.value; break;
      case Condition::NotEqual: ok = v != c.value; break;
      case Condition::Greater: ok = v > c.value; break;
      case Condition::Less: ok = v < c.value; break;
    }
    if (!ok) return false;
  }
  return true;
}

// One step: choose a transition, move the clocks, queue the events passed, pose, then call the
// events. Written as !(seconds > 0.0), the test also turns away a NaN.
void Animator::advance(double seconds) {
  findArrivedRig();
  if (!ready_ || state_ < 0 || !(seconds > 0.0)) return;
  // Transitions are chosen from the parameters as they stand, one at a time; the triggers a
  // transition used are spent once it is chosen.
  if (transition_ < 0) {
    // The order of the list is the priority: the first transition that holds is taken and the rest
    // wait. While a fade runs none is looked at, so a fade cannot be interrupted by another.
    for (size_t i = 0; i < machine_.transitions.size(); ++i) {
      const Transition& t = machine_.transitions[i];
      if (!holds(t)) continue;
      // Only the triggers this transition tests are cleared; others stay set for a later one.
      for (const Condition& c : t.conditions) {
        if (machine_.params[c.param].kind == ParamKind::Trigger) machine_.params[c.param].value = 0.0;
      }
      // Saved before enter resets them, so the old clip fades out from the point it had reached.
      from_ = state_;
      fromTime_ = time_;
      enter(t.to);
      // Without a duration the switch is a plain cut. transition_ therefore never refers to a zero
      // duration, by which updatePose would divide.
      if (t.duration > 0.0) {
        transition_ = static_cast<int>(i);
        elapsed_ = 0.0;
      } else {
        from_ = -1;
      }
      break;
    }
  }
  // A state entered just above gets this whole step: with 0.02 seconds its clip runs from 0 to
  // 0.02, with events at 0 included.
  double start = time_;
  time_ += seconds;
  bool fresh = fresh_;
  fresh_ = false;
  if (const Clip* c = machine_.states[state_].clip) queueEvents(*c, start, time_, fresh);
  if (transition_ >= 0) {
    double fromStart = fromTime_;
    fromTime_ += seconds;
    // The clip being faded out keeps running, so its events still fire until the fade ends.
    if (const Clip* c = machine_.states[from_].clip) queueEvents(*c, fromStart, fromTime_, false);
    elapsed_ += seconds;
    // The step that chose the transition counts towards it: "over 0.1" in steps of 0.02 shows the
    // new state at 0.2, 0.4, 0.6 and 0.8, and the fifth step ends the fade. The epsilon covers a
    // sum that lands just below 0.1.
    if (elapsed_ + kTimeEpsilon >= machine_.transitions[transition_].duration) {
      transition_ = -1;
      from_ = -1;
    }
  }
  updatePose();
  // Last, because an operation called here may set a list and rebuild the machine, after which the
  // indices used above would no longer fit.
  firePending();
}

// Without a rig the states and events still run, but there is nothing to pose.
void Animator::updatePose() {
  if (!rig_ || state_ < 0) return;
  std::vector<Layer> layers;
  float w = 1.0f;
  if (transition_ >= 0) {
    // The two weights add up to 1, so the rest pose has no share: 0.05 seconds into a 0.25 second
    // fade the new state has 0.2 and the old one 0.8.
    w = static_cast<float>(std::clamp(elapsed_ / machine_.transitions[transition_].duration, 0.0, 1.0));
    layers.push_back({machine_.states[from_].clip, fromTime_, 1.0f - w});
  }
  layers.push_back({machine_.states[state_].clip, time_, w});
  blend(layers);
}

}  // namespace bf
