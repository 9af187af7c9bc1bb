#pragma once
// The story conversation: its records (a message, a conversation), the row a message is shown
// in, and the player that types a conversation into a scrolling list, a row a message, then
// tells the intro to offer its play button.
//
// The records are data the scene fills in: each is a component on an object of its own (the
// conversation's messages are children of the conversation), so a level designer edits them as
// any other scene value and the drive protocol reads them by name.
//
// Scene data of DialogCreatorObjSecript:
//   RightMessageObj, LeftMessageObj  templates of the rows of each side (required); a row
//                                    template carries messageRowSetterScript
//   contentToSetTo                   the scrolling list's content that receives the rows
//   char1, char2                     portrait pictures of the left and the right speaker
//   Message, Text                    clips played on the object's AudioSource: a message
//                                    begins, a character is typed (either may be empty: silent)
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/scene/object.h"
#include "platform/scene/sequence.h"
#include "platform/ui/ui.h"
#include "platform/scene/value.h"

class GameSceneManager;
// One message: what is said, by whom, and on which side (1 right, anything else left).
class MessageClass : public bf::Component {
 public:
  std::string Message;
  std::string name;
  int MessageNumber = 0;
};

// One conversation: its messages in the order they are shown.
class MessageClassList : public bf::Component {
 public:
  std::vector<bf::Ref<MessageClass>> MC1;
};

// A row of the conversation: the speaker's name, the message and the portrait.
class messageRowSetterScript : public bf::Component {
 public:
  bf::Ref<bf::Text> Name;
  bf::Ref<bf::Text> Message;
  bf::Ref<bf::Image> Character;

  bf::Ref<bf::Text> GetNameText();
  bf::Ref<bf::Text> GetMessageText();
  void setImage(std::string picture);
};

class DialogCreatorObjSecript : public bf::Component {
 public:
  bf::TemplateRef RightMessageObj;
  bf::TemplateRef LeftMessageObj;
  bf::Ref<bf::GameObject> contentToSetTo;
  std::vector<bf::Ref<MessageClass>> MC;
  std::string char1;
  std::string char2;
  std::string Message;
  std::string Text;

  static constexpr double kLeadIn = 2.0;  // seconds before each message, and after the last
  static constexpr double kCharacterWait = 0.08;

  // Plays the conversation and calls the intro's activatePlayButton at its end.
  void StartConversation(std::vector<bf::Ref<MessageClass>> messages,
                         bf::Ref<GameSceneManager> intro);

  static std::string validate(const DialogCreatorObjSecript& player);
  static void registerType(bf::Registry& registry);  // in story/register_types.cpp

 private:
  bf::Ref<GameSceneManager> GSM;  // the intro told at the end
  bf::Ref<bf::AudioSource> AS;    // the source on this object

  bf::Sequence conversation();
  // The new row of a message, shown and placed after the rows already there; null (logged) when
  // its template could not be copied.
  messageRowSetterScript* makeRow(const MessageClass& message);
  void play(const std::string& clip);
};
