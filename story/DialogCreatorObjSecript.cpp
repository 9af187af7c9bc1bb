/*
 * Shows a conversation as a growing list of rows, typed out a character at a time.
 * StartConversation stores the messages and the intro and starts the conversation() sequence,
 * which has makeRow copy and fill a template for a message and then appends the text to that row
 * itself. The clips and the closing call to the intro rest on AS and GSM, which StartConversation
 * sets.
 */
#include "story/DialogCreatorObjSecript.h"

#include "platform/scene/engine.h"
#include "story/GameSceneManager.h"
#include "story/typewriter.h"

bf::Ref<bf::Text> messageRowSetterScript::GetNameText() {
  return Name;
}

bf::Ref<bf::Text> messageRowSetterScript::GetMessageText() {
  return Message;
}

void messageRowSetterScript::setImage(std::string picture) {
  if (Character) Character->picture = std::move(picture);
}

void DialogCreatorObjSecript::StartConversation(std::vector<bf::Ref<MessageClass>> messages,
                                                bf::Ref<GameSceneManager> intro) {
  auto* source = getComponent<bf::AudioSource>();
  AS = source ? source->refAs<bf::AudioSource>() : bf::Ref<bf::AudioSource>();
  MC = std::move(messages);
  // Hidden (the intro's skip came first): the conversation is not to begin, and that is no fault.
  if (object().activeInHierarchy()) {
    startSequence(conversation());
  } else {
    engine().log().info("The conversation on " + object().path() +
                        " does not begin: its object is hidden");
  }
  // Set after the sequence has started, yet in time: even with an empty list conversation() waits
  // kLeadIn once before it reads GSM.
  GSM = intro;
}

// An empty result means the data is accepted, otherwise the text names the first problem found.
// Unset clips pass, since play() skips them.
std::string DialogCreatorObjSecript::validate(const DialogCreatorObjSecript& p) {
  if (p.RightMessageObj.empty())
    return "RightMessageObj is not set: a message of side 1 has no row to copy";
  if (p.LeftMessageObj.empty())
    return "LeftMessageObj is not set: a message of the left side has no row to copy";
  for (const auto* clip : {&p.Message, &p.Text}) {
    if (!clip->empty() && !story::clipKnown(p, *clip))
      return std::string(clip == &p.Message ? "Message" : "Text") + " names the clip \"" + *clip +
             "\", which the game does not have";
  }
  return {};
}

void DialogCreatorObjSecript::play(const std::string& clip) {
  if (AS && !clip.empty()) AS->PlayOneShot(clip);
}

messageRowSetterScript* DialogCreatorObjSecript::makeRow(const MessageClass& message) {
  const bool right = message.MessageNumber == 1;
  // Side 1 takes the right template and char2; 0, 2 or -1 all take the left template and char1.
  const bf::TemplateRef& row = right ? RightMessageObj : LeftMessageObj;
  bf::GameObject* copy = engine().instantiate(row, contentToSetTo.get());
  if (!copy) {
    engine().log().error("DialogCreatorObjSecript on " + object().path() + ": the row template \"" +
                         row.name + "\" could not be copied; the message of " + message.name +
                         " is not shown");
    // On null conversation() still spends the typing time and plays the clicks, so later messages
    // and the play button are reached as usual.
    return nullptr;
  }
  auto* setter = copy->getComponent<messageRowSetterScript>();
  if (!setter) {
    engine().log().error("DialogCreatorObjSecript on " + object().path() + ": the row template \"" +
                         row.name + "\" has no messageRowSetterScript, so its texts cannot be set");
  } else {
    if (bf::Ref<bf::Text> name = setter->GetNameText()) name->text = message.name;
    setter->setImage(right ? char2 : char1);
  }
  copy->setActive(true);
  if (setter) {
    // The typing appends, so text left in the template would otherwise stand before the message.
    if (bf::Ref<bf::Text> text = setter->GetMessageText()) text->text.clear();
  }
  return setter;
}

bf::Sequence DialogCreatorObjSecript::conversation() {
  // The list as it was given: the scene may change MC meanwhile without upsetting this run.
  const std::vector<bf::Ref<MessageClass>> messages = MC;
  for (size_t i = 0; i < messages.size(); ++i) {
    co_await bf::waitSeconds(kLeadIn);
    const MessageClass* message = messages[i].get();
    if (!message) {
      engine().log().error("DialogCreatorObjSecript on " + object().path() + ": message " +
                           std::to_string(i) + " of the conversation is gone");
      continue;
    }
    // Copied: the record may go while its row is being typed.
    const std::string said = message->Message;
    play(Message);
    // No wait lies between fetching the record and this call, so the raw pointer still holds;
    // after the next co_await only the copy is used.
    messageRowSetterScript* setter = makeRow(*message);
    bf::Ref<bf::Text> typed = setter ? setter->GetMessageText() : bf::Ref<bf::Text>();
    // The index moves by whole characters, so n must be at least 1 for the loop to end. Ten
    // characters take ten waits of 0.08 s, 0.8 s in all.
    for (size_t at = 0; at < said.size();) {
      const size_t n = story::characterLength(said, at);
      if (typed) typed->text.append(said, at, n);
      at += n;
      play(Text);
      co_await bf::waitSeconds(kCharacterWait);
    }
  }
  co_await bf::waitSeconds(kLeadIn);
  if (GSM) GSM->activatePlayButton();
}
