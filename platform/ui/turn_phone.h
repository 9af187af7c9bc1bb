#pragma once
// The screen a phone held upright shows: the game is laid out for landscape only, so a portrait
// screen is covered by one message until the phone is turned. It lives across scene loads.
#include "platform/scene/object.h"

namespace bf {

class Engine;
class Registry;

// Shows its first child while the screen is taller than it is wide, hides it otherwise.
class PortraitGuard : public Component {
 public:
  void onUpdate() override;
  // Shows or hides the covering screen for the engine's screen size now.
  void follow();
};

// Adds the covering screen ("/TurnYourPhone/Screen", hidden while the screen is landscape) as a
// root that survives every load; call once, before the first scene loads.
GameObject& addTurnPhoneScreen(Engine& engine);

void registerTurnPhoneTypes(Registry& registry);

}  // namespace bf
