#pragma once
// Walking nodes: invisible trigger volumes, each of one kind, linked to a next and a previous
// node. A deer passing through one is told where to go next and how; the network is the deer's
// whole route logic. WalkingNode<Deer> differs between the modes only in the deer class it
// messages. Scene-data checks: a node whose kind needs a neighbour or a civilian it lacks sends
// nothing, and the loader says so once (validate).
#include <string>

#include "actors/DearAiScript.h"
#include "actors/walkingStateScript.h"
#include "platform/scene/engine.h"
#include "platform/scene/object.h"
#include "platform/physics/physics.h"

template <class Deer>
class WalkingNode : public bf::Component, public bf::TriggerListener {
 public:
  int State = 0;
  bf::Ref<bf::GameObject> NextNode;
  bf::Ref<bf::GameObject> PreviousNode;
  bf::Ref<bf::GameObject> Civilian;

  static constexpr const char* kDeerTag = "Deer";

  void onTriggerEnter(bf::Collider& other) override {
    bf::GameObject* entering = other.gameObject();
    if (!entering || !other.compareTag(kDeerTag)) return;
    if (NextNode && PreviousNode) {
      auto* walking = entering->getComponent<walkingStateScript>();
      if (!walking) {
        engine().log().error(object().path() + ": " + entering->path() +
                             " is tagged Deer but has no walkingStateScript; nothing sent");
        return;
      }
      tempTrans = walking->GetWalkingState() ? NextNode : PreviousNode;
    }
    auto* deer = entering->getComponent<Deer>();
    if (!deer) {
      engine().log().error(object().path() + ": " + entering->path() +
                           " is tagged Deer but has no deer behaviour; nothing sent");
      return;
    }
    bf::Ref<bf::GameObject> send;
    switch (State) {
      case 1: case 6: send = NextNode; break;
      case 2: case 7: send = PreviousNode; break;
      case 3: case 10: send = NextNode && PreviousNode ? tempTrans : bf::Ref<bf::GameObject>(); break;
      case 4: case 8: case 9: send = object().ref(); break;
      case 5: send = Civilian; break;
      default: return;  // an inert node
    }
    if (!send) return;  // the object its kind needs is missing
    deer->messageFromNodeToTarget(send, State);
  }

  // The neighbour the last deer's walking direction chose (kinds 3 and 10 send it).
  bf::GameObject* chosen() const { return tempTrans.get(); }

  // Registers Node, the mode's node type, under its name (actors/register_types.cpp).
  template <class Node>
  static void registerAs(bf::Registry& registry, const char* name);

  // What a node of this kind lacks, or "" when it has what it needs.
  static std::string missing(const WalkingNode& node) {
    switch (node.State) {
      case 1: case 6: return node.NextNode ? "" : "NextNode";
      case 2: case 7: return node.PreviousNode ? "" : "PreviousNode";
      case 3: case 10: return node.NextNode && node.PreviousNode ? "" : "NextNode and PreviousNode";
      case 5: return node.Civilian ? "" : "Civilian";
      default: return "";
    }
  }

 private:
  bf::Ref<bf::GameObject> tempTrans;
};

class CivilianWalkingNodeScript : public WalkingNode<DearAiScript> {};
class civilianwalkingNodeAssaultScript : public WalkingNode<DearAiAssaultScript> {};
