#pragma once
// A walking assault rig built in code, as the hunt scene lays it out: the root carries the
// framework (event handler, inventory, damage handler, walking controller on a character
// controller, input) and the game's player components; a camera below it holds the weapon holder
// and its guns, one Gun on each.
#include <string>
#include <vector>

#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/player/first_person.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/player/shooter.h"

namespace bf::test {

struct AssaultRig {
  GameObject* root = nullptr;
  GameObject* camera = nullptr;
  FPPlayerEventHandler* handler = nullptr;
  FPPlayerInventory* inventory = nullptr;
  FPPlayerDamageHandler* damage = nullptr;
  FPController* walker = nullptr;
  FPInput* input = nullptr;
  WeaponHolder* holder = nullptr;
  std::vector<GameObject*> gunObjects;
  std::vector<Gun*> guns;

  // Builds the rig inactive; `DamageHandler` is the damage handler's type; `extra` adds the game's
  // components on the root before it is shown.
  template <class DamageHandler = FPPlayerDamageHandler>
  static AssaultRig build(Engine& engine, int gunCount = 1, glm::vec3 at = {0, 0, 0}) {
    AssaultRig r;
    r.root = engine.createObject("AssaultPlayer");
    r.root->setActive(false);
    r.root->setPosition(at);
    r.handler = addComponent<FPPlayerEventHandler>(*r.root);
    r.inventory = addComponent<FPPlayerInventory>(*r.root);
    r.inventory->unitTypes = {"Bullet"};
    r.inventory->unitCounts = {0};
    r.damage = addComponent<DamageHandler>(*r.root);
    auto* cc = addComponent<CharacterController>(*r.root);
    cc->center = {0, 1.0f, 0};
    r.walker = addComponent<FPController>(*r.root);
    r.input = addComponent<FPInput>(*r.root);
    r.camera = engine.createObject("Camera", r.root);
    r.camera->setLocalPosition({0, 1.6f, 0});
    addComponent<Camera>(*r.camera);
    GameObject* holderObject = engine.createObject("WeaponHolder", r.camera);
    r.holder = addComponent<WeaponHolder>(*holderObject);
    for (int i = 0; i < gunCount; ++i) {
      GameObject* g = engine.createObject("Gun" + std::to_string(i), holderObject);
      Gun* gun = addComponent<Gun>(*g);
      gun->magazine = 30;
      gun->ammo = 30;
      gun->reserve = 90;
      gun->useActionCamera = false;
      r.gunObjects.push_back(g);
      r.guns.push_back(gun);
      r.holder->guns.push_back(g->ref());
    }
    return r;
  }
};

}  // namespace bf::test
