/*
 * Describes the story's components to the registry: each class gets a type name, its fields, and
 * in most cases operations that can be called by name. registerStoryTypes makes the calls one
 * after another and reaches DialogCreatorObjSecript through its own registerType. Three of the
 * types also get a check of their data through validated. The strings are what scene data and
 * event calls name, so renaming one here without the data breaks the link.
 */
#include "story/types.h"

#include "level/gameLevelManagerScript.h"
#include "platform/scene/registry.h"
#include "story/DialogCreatorObjSecript.h"
#include "story/GameSceneManager.h"
#include "story/Level1ManagerScript.h"
#include "story/animResponserScriptPlayer.h"
#include "story/movetoApointScript.h"

namespace bf {

namespace {

// Installs T's static validate as the type's check. The stored function receives a plain
// Component, so it casts down to T; that holds because it is kept in the info of T's own builder.
// T must offer a validate callable with a const T&, or the template does not compile.
template <class T>
void validated(TypeBuilder<T>& b) {
  b.info().validate = [](const Component& c) { return T::validate(static_cast<const T&>(c)); };
}

}  // namespace

}  // namespace bf

// A member of the class, so it may take the addresses of GSM and AS whatever their access; these
// two go in through privateField.
void DialogCreatorObjSecript::registerType(bf::Registry& registry) {
  using D = DialogCreatorObjSecript;
  auto dialog = registry.component<D>("DialogCreatorObjSecript");
  dialog.field("RightMessageObj", &D::RightMessageObj)
      .field("LeftMessageObj", &D::LeftMessageObj)
      .field("contentToSetTo", &D::contentToSetTo)
      .field("MC", &D::MC)
      .field("char1", &D::char1)
      .field("char2", &D::char2)
      .privateField("GSM", &D::GSM)
      .privateField("AS", &D::AS)
      .field("Message", &D::Message)
      .field("Text", &D::Text)
      .op("StartConversation", &D::StartConversation);
  bf::validated(dialog);
}

namespace bf {

void registerStoryTypes(Registry& registry) {
  // The builder is held in a variable because validated takes it by reference, after the chain has
  // filled in the fields and operations.
  auto intro = registry.component<GameSceneManager>("GameSceneManager");
  intro.field("parashoot", &GameSceneManager::parashoot)
      .field("AeroPlane", &GameSceneManager::AeroPlane)
      .field("gameSpawners", &GameSceneManager::gameSpawners)
      .field("gameGoals", &GameSceneManager::gameGoals)
      .field("SkipButton", &GameSceneManager::SkipButton)
      .field("PlayButton", &GameSceneManager::PlayButton)
      .field("ScenePlayer", &GameSceneManager::ScenePlayer)
      .field("LevelObjects", &GameSceneManager::LevelObjects)
      .field("MC1", &GameSceneManager::MC1)
      .field("DCOS", &GameSceneManager::DCOS)
      .field("GLMS", &GameSceneManager::GLMS)
      .field("LevelText", &GameSceneManager::LevelText)
      .op("activatePlayButton", &GameSceneManager::activatePlayButton)
      .op("PlayButtonEvent", &GameSceneManager::PlayButtonEvent)
      .op("StartJump", &GameSceneManager::StartJump)
      .op("SkipButtonEvent", &GameSceneManager::SkipButtonEvent)
      .op("StartParashoot", &GameSceneManager::StartParashoot)
      .op("parachootReached", &GameSceneManager::parachootReached);
  validated(intro);
  // No validate is attached here, so the temporary builder of the chain is enough.
  registry.component<movetoApointScript>("movetoApointScript")
      .field("spawnpoint", &movetoApointScript::spawnpoint)
      .field("MoveToPoints", &movetoApointScript::MoveToPoints)
      .field("GSM", &movetoApointScript::GSM)
      .op("ObjectSetter", &movetoApointScript::ObjectSetter);

  registry.component<MessageClass>("MessageClass")
      .field("Message", &MessageClass::Message)
      .field("name", &MessageClass::name)
      .field("MessageNumber", &MessageClass::MessageNumber);
  registry.component<MessageClassList>("MessageClassList").field("MC1", &MessageClassList::MC1);
  registry.component<messageRowSetterScript>("messageRowSetterScript")
      .field("Name", &messageRowSetterScript::Name)
      .field("Message", &messageRowSetterScript::Message)
      .field("Character", &messageRowSetterScript::Character)
      .op("GetNameText", &messageRowSetterScript::GetNameText)
      .op("GetMessageText", &messageRowSetterScript::GetMessageText)
      .op("setImage", &messageRowSetterScript::setImage);

  DialogCreatorObjSecript::registerType(registry);

  using L = Level1ManagerScript;
  auto briefing = registry.component<L>("Level1ManagerScript");
  briefing.field("player", &L::player)
      .field("playerspawnpoint", &L::playerspawnpoint)
      .field("ObjectiveMenu", &L::ObjectiveMenu)
      .field("ObjectiveText", &L::ObjectiveText)
      .field("ObjectiveTextString", &L::ObjectiveTextString)
      .field("GameSounds", &L::GameSounds)
      .field("clickSound", &L::clickSound)
      .field("extracamera", &L::extracamera)
      .field("ObjectiveFinish", &L::ObjectiveFinish)
      .op("ActivateObjectiveScene", &L::ActivateObjectiveScene)
      .op("SkipEverything", &L::SkipEverything)
      .op("StartGame", &L::StartGame);
  validated(briefing);

  // SceneFinish has to be an operation so that the event at the end of the jump can call it.
  registry.component<animResponserScriptPlayer>("animResponserScriptPlayer")
      .field("GSM", &animResponserScriptPlayer::GSM)
      .op("SceneFinish", &animResponserScriptPlayer::SceneFinish);
}

}  // namespace bf
