#pragma once
// The objective briefing: when it first becomes active it shows the objective panel and types the
// objective into it, a character at a time with a click, then brings in the player and puts the
// briefing camera away. Its skip control cuts the typing short.
//
// Scene data:
//   playerspawnpoint   the player in its start pose, shown when the game starts (player then
//                      refers to it)
//   ObjectiveMenu      the panel; ObjectiveText the text typed into (nothing clears it first)
//   ObjectiveTextString the objective; empty: the game starts after the 2 s lead-in
//   GameSounds, clickSound  the source and clip of the click (an empty clip is silent)
//   extracamera        the briefing camera, hidden when the game starts
#include <string>

#include "platform/audio/audio.h"
#include "platform/scene/object.h"
#include "platform/scene/sequence.h"
#include "platform/ui/ui.h"

class Level1ManagerScript : public bf::Component {
 public:
  bf::Ref<bf::GameObject> player;
  bf::Ref<bf::GameObject> playerspawnpoint;
  bf::Ref<bf::GameObject> ObjectiveMenu;
  bf::Ref<bf::Text> ObjectiveText;
  std::string ObjectiveTextString;
  bf::Ref<bf::AudioSource> GameSounds;
  std::string clickSound;
  bf::Ref<bf::GameObject> extracamera;
  bool ObjectiveFinish = true;

  static constexpr double kLeadIn = 2.0;
  static constexpr double kCharacterWait = 0.09;

  void ActivateObjectiveScene();
  // The typing stops at its next step (within one character's wait) and the game starts then.
  void SkipEverything();
  void StartGame();

  static std::string validate(const Level1ManagerScript& briefing);

 protected:
  void onStart() override;

 private:
  bf::Sequence typing(std::string objective);
};
