#pragma once
// The intro of every hunt. When the hunt scene loads it writes the level caption and shows the
// level's own objects; on the first level (index 0) it then plays the story in the aeroplane (the
// skip button after 2 s, the conversation after 4 more, the play button once it has ended, the
// hunter's jump on play) and on every other level it starts the parachute descent at once. The
// descent lands the hunter at the level's start and starts the level: until then the level manager
// holds the level (its ground shows; no deer, clock or controls).
//
// Scene data:
//   parashoot                 the parachute with the hunter; carries movetoApointScript
//   AeroPlane, ScenePlayer    the aeroplane of the story and the hunter in it, whose Animator has
//                             the bool "complete" (the jump; its end calls SceneFinish of
//                             animResponserScriptPlayer)
//   gameSpawners, gameGoals   per level index: where the descent starts and what it flies to
//                             (the same number of each)
//   SkipButton, PlayButton    hidden at load
//   LevelObjects              per level index: the level's own scenery and objects
//   MC1                       the story conversations; element 0 is played
//   DCOS, GLMS, LevelText     the conversation player, the level manager, the level caption
#include <string>
#include <vector>

#include "platform/scene/object.h"
#include "platform/scene/sequence.h"
#include "platform/ui/ui.h"

class gameLevelManagerScript;
class DialogCreatorObjSecript;
class MessageClassList;

class GameSceneManager : public bf::Component {
 public:
  bf::Ref<bf::GameObject> parashoot;
  bf::Ref<bf::GameObject> AeroPlane;
  std::vector<bf::Ref<bf::GameObject>> gameSpawners;
  std::vector<bf::Ref<bf::GameObject>> gameGoals;
  bf::Ref<bf::GameObject> SkipButton;
  bf::Ref<bf::GameObject> PlayButton;
  bf::Ref<bf::GameObject> ScenePlayer;
  std::vector<bf::Ref<bf::GameObject>> LevelObjects;
  std::vector<bf::Ref<MessageClassList>> MC1;
  bf::Ref<DialogCreatorObjSecript> DCOS;
  bf::Ref<gameLevelManagerScript> GLMS;
  bf::Ref<bf::Text> LevelText;

  static constexpr double kSkipAfter = 2.0;          // seconds from load to the skip button
  static constexpr double kConversationAfter = 4.0;  // and from there to the conversation

  // The conversation has ended: the play button takes the skip button's place.
  void activatePlayButton();
  // The play button: the story ends and the hunter jumps.
  void PlayButtonEvent();
  void StartJump();
  // The skip button: the story ends and the descent starts.
  void SkipButtonEvent();
  // Hands the selected level's start and goal to the parachute's mover, then shows it.
  void StartParashoot();
  // The mover is within its arrival distance: the level starts and the parachute goes away.
  void parachootReached();

  static std::string validate(const GameSceneManager& intro);

 protected:
  void onCreate() override;

 private:
  bf::Sequence story();
  // The selected level has a parachute, a start and a goal to land it.
  bool canDescend() const;
  // The conversation player switched off and hidden: a conversation under way ends, none begins.
  void stopConversation();
  // Entry levelSelected of a per-level list, or null.
  static bf::Ref<bf::GameObject> entryFor(const std::vector<bf::Ref<bf::GameObject>>& list);
  // The same, with an error line naming the list when the level has none.
  bf::Ref<bf::GameObject> forLevel(const std::vector<bf::Ref<bf::GameObject>>& list,
                                   const char* field);

  bf::SequenceHandle story_;
};
