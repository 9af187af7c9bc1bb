/*
 * Runs one hunting level from its first activation to a win or a failure. BeginLevel places the
 * hunter and starts two sequences that go on side by side: spawnSequence brings the deer out
 * through spawnOne, timerSequence counts LevelTimer down. Two counts are kept apart: counter grows
 * with the spawns and ends the spawning, counter1 grows with levelEnemyHit and ends the level.
 * Either end is passed to the level manager in GLMS, which lets one of them take effect. The
 * static checks, entered through validate, read the level's data and answer with the first problem
 * as text, or with an empty string.
 */
#include "level/HuntLevelScript.h"

#include <algorithm>
#include <cmath>

#include "actors/enemyNaviagtorScript.h"
#include "actors/walkingNodes.h"
#include "platform/scene/engine.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/drawables/drawables.h"
#include "state/GameConstants.h"

using bf::GameObject;

void HuntLevelScript::onStart() {
  // Under the intro the landing begins the hunt; without one, the first activation does.
  if (GLMS && GLMS->holdingForLanding()) return;
  BeginLevel();
}

void HuntLevelScript::BeginLevel() {
  // Both onStart and the manager's StartLevel can arrive here. The flag is set before any other
  // work, so a second arrival cannot start a second clock and a second run of spawns.
  if (levelStarted) return;
  levelStarted = true;
  GameConstants::setIndecators(0);
  GameConstants::setRunawayCall(0);
  GameObject* hunter = player().get();
  if (hunter && gameSpawners) {
    hunter->setPosition(gameSpawners->position());
    hunter->setRotation(gameSpawners->rotation());
  }
  if (hunter) hunter->setActive(true);
  if (controlCanvas) controlCanvas->setActive(true);
  // With both counts still at 0 either branch writes the full enemycount; the rule decides only
  // whether the text is written before or after the sequences are started.
  if (rules_.counterTextBeforeSequences) writeRemaining(enemycount - counter);
  startSequence(spawnSequence());
  startSequence(timerSequence());
  if (!rules_.counterTextBeforeSequences) writeRemaining(enemycount - counter1);
}

// Makes one run more than there are deer. With enemycount 3 the first three runs bring out a deer
// each; the fourth finds counter at 3, waits a last time, calls afterSpawnRun and ends. With
// enemycount 0 the first run is already the last.
bf::Sequence HuntLevelScript::spawnSequence() {
  while (true) {
    if (nodeCounter >= static_cast<int>(EnemySpawnpoint.size())) nodeCounter = 0;
    // Once every deer is out, the last pause is a shorter one.
    if (!WaveEnemySpawnerCheck && counter >= enemycount && enemystatecheck) {
      // Clearing the flag limits the cut to one time. With the assault rules and the default
      // range, spawnmin 5 and spawnMax 10 become 4 and 9.
      enemystatecheck = false;
      spawnMax -= rules_.speedUpMax;
      spawnmin -= rules_.speedUpMin;
    }
    int pause = engine().random().range(spawnmin, spawnMax);
    co_await bf::waitSeconds(pause);
    if (GameObject* hunter = player().get()) hunter->setActive(true);
    // Decided before spawnOne raises counter. Asked afterwards, the test would end the sequence on
    // the last deer's own run and the extra run would be lost.
    const bool spawns = counter < enemycount;
    if (spawns) spawnOne();
    afterSpawnRun();
    if (!spawns) co_return;
  }
}

void HuntLevelScript::spawnOne() {
  auto& log = engine().log();
  if (gorillaEnemy.empty() || EnemySpawnpoint.empty()) {
    // Refused at load; a level changed at run time still must not crash.
    log.error(typeName() + " on " + object().path() + " has no deer templates or no spawn points");
    // Counted although no deer came out: otherwise counter would never reach enemycount and the
    // spawn sequence would not end.
    ++counter;
    return;
  }
  // The list's size is passed as the upper end, so the index relies on range leaving that end out.
  const bf::TemplateRef& tmpl =
      gorillaEnemy[engine().random().range(0, static_cast<int>(gorillaEnemy.size()))];
  GameObject* point = EnemySpawnpoint[nodeCounter].get();
  if (!point)
    log.error(typeName() + " on " + object().path() + ": spawn point " +
              std::to_string(nodeCounter) + " is gone");
  // The order matters: targets through handOver, then the indicators, then setActive, so that
  // whatever the copy does on activation finds both in place.
  GameObject* deer = placeDeer(tmpl, point);
  if (deer) handOver(*deer);
  ++counter;
  GameObject* on = engine().instantiate(OnscreenImage, parentOfIndicators.get());
  GameObject* off = engine().instantiate(OffScreenImage, parentOfIndicators.get());
  if (deer) {
    if (auto* ens = deer->getComponent<enemyNaviagtorScript>()) {
      // An indicator that could not be made is handed on as an empty reference, not dereferenced.
      ens->setIndicators(on ? on->ref() : bf::Ref<GameObject>(),
                         off ? off->ref() : bf::Ref<GameObject>(), cameraPPP);
    } else {
      log.error("The deer copy " + deer->path() + " has no enemyNaviagtorScript");
    }
    deer->setActive(true);
  }
  // Spawn points are used in turn: with three of them, the first four deer come out at 0, 1, 2 and
  // 0.
  ++nodeCounter;
  if (nodeCounter >= static_cast<int>(EnemySpawnpoint.size())) nodeCounter = 0;
}

// Tests before it subtracts: from LevelTimer 2 the text shows 1 and then 0 after the first two
// waits, and the failure follows after the third. Winning does not stop this loop; a failure it
// reports afterwards is turned away by the manager's levelendcheck.
bf::Sequence HuntLevelScript::timerSequence() {
  while (true) {
    co_await bf::waitSeconds(1);
    if (LevelTimer <= 0) {
      if (GLMS) GLMS->LevelFailActivator(gameLevelManagerScript::kTime);
      hideControls();
      co_return;
    }
    LevelTimer -= 1;
    if (timerText) timerText->text = std::to_string(LevelTimer);
  }
}

void HuntLevelScript::hideControls() {
  if (controlCanvas) controlCanvas->setActive(false);
}

void HuntLevelScript::writeRemaining(int remaining) {
  if (LevelEnemyCounterText) LevelEnemyCounterText->text = std::to_string(remaining);
}

void HuntLevelScript::levelEnemyHit() {
  counter1 += 1;
  // Equality, not "at least": the completion starts on the kill that makes the counts meet, and a
  // further hit does not start it again.
  if (counter1 == enemycount) {
    LevelComplete();
    hideControls();
  }
  writeRemaining(enemycount - counter1);
}

void HuntLevelScript::LevelComplete() {
  hideControls();
  if (GLMS) GLMS->LevelCompleteActivator(player(), LevelCompleteCoins, enemycount);
}

// Only the deer behaviour calls this, when a deer reaches a fail node.
void HuntLevelScript::LevelFail() {
  hideControls();
  if (GLMS) GLMS->LevelFailActivator(gameLevelManagerScript::kEscape);
}

void HuntLevelScript::LevelFailDeactivateController() {
  hideControls();
}

// The order of the checks matters: null spawn points are ruled out before the navigation loop
// dereferences them. Empty lists are accepted when enemycount is 0, and spawnmin may equal
// spawnMax.
std::string HuntLevelScript::validate(const HuntLevelScript& s, const char* playerField) {
  if (!s.player()) return std::string(playerField) + " is not set: the level has no player";
  if (!s.GLMS) return "GLMS is not set: the level has no level manager";
  if (s.enemycount < 0) return "enemycount is negative (" + std::to_string(s.enemycount) + ")";
  if (s.enemycount > 0 && s.EnemySpawnpoint.empty())
    return "EnemySpawnpoint is empty: the level has no spawn points";
  if (s.enemycount > 0 && s.gorillaEnemy.empty())
    return "gorillaEnemy is empty: the level has no deer templates";
  for (size_t i = 0; i < s.EnemySpawnpoint.size(); ++i) {
    if (!s.EnemySpawnpoint[i]) return "EnemySpawnpoint[" + std::to_string(i) + "] is null";
  }
  for (size_t i = 0; i < s.gorillaEnemy.size(); ++i) {
    if (s.gorillaEnemy[i].empty())
      return "gorillaEnemy[" + std::to_string(i) + "] names no template";
  }
  if (s.spawnmin > s.spawnMax)
    return "spawnmin (" + std::to_string(s.spawnmin) + ") is above spawnMax (" +
           std::to_string(s.spawnMax) + ")";
  // A deer copied at a spawn point off the ground's mesh would stand where no agent can walk.
  for (size_t i = 0; i < s.EnemySpawnpoint.size(); ++i) {
    std::string off = bf::offNavMesh(*s.EnemySpawnpoint[i]);
    if (!off.empty()) return "EnemySpawnpoint[" + std::to_string(i) + "] " + off;
  }
  if (std::string ground = startOnGround(s); !ground.empty()) return ground;
  return runAwayClearOfFailNodes(s);
}

namespace {

// The level's ground under a point, from the first Terrain of the level's subtree.
const bf::Terrain* levelGround(const GameObject& level) { return level.getComponentInChildren<bf::Terrain>(); }

template <class Node>
void collectNodes(const GameObject& o, std::vector<const Node*>& out) {
  // An object's own components are taken before its children's, and nothing here asks whether an
  // object is active.
  for (const auto& c : o.components()) {
    if (auto* n = dynamic_cast<const Node*>(c.get())) out.push_back(n);
  }
  for (const auto& child : o.children()) collectNodes(*child, out);
}

// The walking nodes of the level in either mode.
std::vector<const bf::Component*> walkingNodes(const GameObject& level, std::vector<int>* kinds) {
  // kinds is filled in step with the returned list, so kinds[i] is the State of entry i. The
  // caller must pass an empty vector, or the indices would not line up.
  std::vector<const CivilianWalkingNodeScript*> sniper;
  std::vector<const civilianwalkingNodeAssaultScript*> assault;
  collectNodes(level, sniper);
  collectNodes(level, assault);
  std::vector<const bf::Component*> out;
  for (auto* n : sniper) {
    out.push_back(n);
    kinds->push_back(n->State);
  }
  for (auto* n : assault) {
    out.push_back(n);
    kinds->push_back(n->State);
  }
  return out;
}

// Whether a segment in x and z passes through a box's footprint, widened by a margin.
bool crossesFootprint(glm::vec3 a, glm::vec3 b, const bf::Bounds& box, float margin) {
  const float lo[2] = {box.min().x - margin, box.min().z - margin};
  const float hi[2] = {box.max().x + margin, box.max().z + margin};
  const float p[2] = {a.x, a.z}, d[2] = {b.x - a.x, b.z - a.z};
  // t0 and t1 bound the part of the segment that is inside on the axes seen so far; once they pass
  // each other there is no such part. For a box from 0 to 2 on both axes with margin 0.6, the
  // segment from x -3 to x 1 at z 1 gives 0.6 and 1.4 on x, cut to 0.6 and 1, and so crosses.
  // Height plays no part, and touching the edge counts as crossing.
  float t0 = 0.0f, t1 = 1.0f;
  for (int k = 0; k < 2; ++k) {
    // Parallel to this axis the division would be by nearly zero, so the start alone decides.
    if (std::abs(d[k]) < 1e-6f) {
      if (p[k] < lo[k] || p[k] > hi[k]) return false;
      continue;
    }
    float u = (lo[k] - p[k]) / d[k], v = (hi[k] - p[k]) / d[k];
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
    if (t0 > t1) return false;
  }
  return true;
}

// The fail node's trigger a fleeing deer would enter.
const bf::BoxCollider* triggerOf(const bf::Component& node) {
  auto* box = node.object().getComponent<bf::BoxCollider>();
  return box && box->isTrigger ? box : nullptr;
}

}  // namespace

// Without a start point or a terrain there is nothing to compare, which counts as no problem. The
// distance is taken both ways: over ground at 2.00 a start at 2.10 passes, one at 2.20 or 1.80 is
// reported.
std::string HuntLevelScript::startOnGround(const HuntLevelScript& s) {
  if (!s.gameSpawners) return {};
  const bf::Terrain* ground = levelGround(s.object());
  if (!ground) return {};
  const glm::vec3 p = s.gameSpawners->position();
  const float h = ground->heightAt(p.x, p.z);
  if (std::abs(p.y - h) <= kStartOnGroundWithin) return {};
  char buf[160];
  std::snprintf(buf, sizeof buf, " stands at height %.2f where its ground is at %.2f: the hunter must stand on the ground",
                static_cast<double>(p.y), static_cast<double>(h));
  return "gameSpawners (" + s.gameSpawners->path() + ")" + buf;
}

std::string HuntLevelScript::runAwayClearOfFailNodes(const HuntLevelScript& s) {
  const GameObject* runAway = s.RunAwayNode.get();
  if (!runAway) return {};
  const std::string where = "RunAwayNode (" + runAway->path() + ")";
  // Deer are sent to the mesh straight under or over it, as to a walking node.
  if (std::string off = bf::offNavMesh(*runAway, bf::NavMeshReach{1.5f, 40.0f, 40.0f}); !off.empty())
    return "RunAwayNode " + off;
  std::vector<int> kinds;
  const auto nodes = walkingNodes(s.object(), &kinds);
  std::vector<const bf::Component*> fails;
  for (size_t i = 0; i < nodes.size(); ++i) {
    // Keeping only nodes that have a trigger is what allows the loops below to use triggerOf
    // without a null test.
    if (kinds[i] == kFailKind && triggerOf(*nodes[i])) fails.push_back(nodes[i]);
  }
  if (fails.empty()) return {};
  const glm::vec3 goal = runAway->position();
  for (const bf::Component* f : fails) {
    // A segment from the goal to itself has no length, so this asks whether the point lies inside
    // the rectangle.
    if (crossesFootprint(goal, goal, triggerOf(*f)->bounds(), 0.0f))
      return where + " lies inside the trigger of the fail node " + f->object().path() +
             ": fleeing deer would fail the level";
  }
  // Every place a deer may be when the flight begins: where it came out, or a node of its walk.
  std::vector<const GameObject*> from;
  for (const auto& p : s.EnemySpawnpoint) {
    if (p) from.push_back(p.get());
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (kinds[i] != kFailKind) from.push_back(&nodes[i]->object());
  }
  std::vector<glm::vec3> path;
  for (const GameObject* start : from) {
    // A start with no path to the goal is passed over, not reported.
    if (!bf::navPath(s.object(), start->position(), goal, path)) continue;
    // Written as k + 1 because size() - 1 would wrap round on an empty path.
    for (size_t k = 0; k + 1 < path.size(); ++k) {
      for (const bf::Component* f : fails) {
        // The margin stands for the deer's width: a leg that passes 0.5 beside a trigger is
        // reported too.
        if (crossesFootprint(path[k], path[k + 1], triggerOf(*f)->bounds(), kDeerRadius))
          return "the way from " + start->path() + " to " + where + " crosses the trigger of the fail node " +
                 f->object().path() + ": fleeing deer would fail the level";
      }
    }
  }
  return {};
}

void HuntLevelScript::logMissing(GameObject& deer, const char* what) {
  engine().log().error("The deer copy " + deer.path() + " has no " + what);
}
