// Links in a text opening their addresses, and the small pieces of the menu's wiring: the header
// that follows the balance, the settings toggles, the upgrade shop's alert and the notice line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/HrefManager.h"
#include "menus/MainMenu.h"
#include "menus/menuHelpers.h"
#include "platform/services/application.h"
#include "platform/ui/ui_widgets.h"
#include "tests/menus/menu_fixture.h"

namespace {

using bf::GameObject;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives the link manager and the small menu helpers on hand-made objects, and reads the results
// from what they leave behind: recorded addresses, log lines, texts and active flags. The link
// fixture builds the text, the manager and its entries under a hidden holder, then shows it so
// that the manager joins the text's clicks. The recorder and the log are emptied as they are read,
// so a check sees just what happened since the one before. The helper tests put their values in
// the store or in static fields first, then enable or call the component that reads them.
class HyperlinkTest : public bf::test::MenuFixture {
 public:
  HyperlinkTest()
      : app(engine.services().add(
            std::make_unique<bf::Application>(state.log, std::make_unique<bf::RecordingUrlOpener>()))) {
    // Created hidden, so that the text, the manager and its list of entries are in place before
    // anything is enabled.
    holder = obj("Terms", nullptr, false);
    rich = bf::addComponent<bf::RichText>(*holder);
    rich->text =
        "Read the <link=\"privacy\">privacy notice</link>, the <link=\"Terms\">terms</link> "
        "and the <link=\"terms\">rules</link>.";
    links = bf::addComponent<HrefManager>(*holder);
    link("privacy", "https://a.example/privacy");
    // The same name a second time with another address, so that the click test can tell the first
    // match from the last.
    link("privacy", "https://b.example/privacy");
    link("terms", "https://a.example/terms");
    holder->setActive(true);
    frames(1);  // first active: the manager joins the text's notification
    // Drops what the set-up logged; the tests compare the whole log with the one line of a click.
    state.log.take();
  }
  // The entries are matched in the order of these calls, and a repeated name is kept as a further
  // entry.
  void link(const std::string& name, const std::string& url) {
    auto* d = bf::addComponent<HyperLinkDetails>(*obj(name, holder));
    d->hyperlinkName = name;
    d->hyperlinkURL = url;
    links->hyperLinkDetails.push_back(d->refAs<HyperLinkDetails>());
  }
  std::vector<std::string> opened() {
    // The cast holds because the constructor gave the Application a RecordingUrlOpener.
    auto& o = static_cast<bf::RecordingUrlOpener&>(app.opener()).opened;
    std::vector<std::string> out = o;
    // Emptied after the copy, so that the next call returns just the addresses opened since this
    // one.
    o.clear();
    return out;
  }

  bf::Application& app;
  GameObject* holder;
  bf::RichText* rich;
  HrefManager* links;
};

TEST_F(HyperlinkTest, AClickOpensTheFirstEntryOfExactlyThatName) {
  struct Case {
    const char* link;
    std::vector<std::string> opened;
  };
  const std::vector<Case> cases = {
      {"privacy", {"https://a.example/privacy"}},  // two entries of the name: the first
      {"terms", {"https://a.example/terms"}},
      {"Terms", {}},  // differs only in case: no entry
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    // True for "Terms" as well, which is a link of the text but has no entry: the result does not
    // say that an address was opened.
    EXPECT_TRUE(rich->clickLink(c.link));
    EXPECT_EQ(opened(), c.opened);
    // The click is logged whether or not an entry matches.
    EXPECT_THAT(takeLog(), ElementsAre(std::string("Click on the ") + c.link));
  }
}

// Joining and leaving the click notification must pair up. If closing left the listener behind,
// the second opening would count two and one click would open the address twice.
TEST_F(HyperlinkTest, TheLinksWorkAtEveryOpeningOfTheirPanel) {
  EXPECT_EQ(rich->linkClickListeners(), 1u);
  // Starts at 2 because the fixture's constructor has already made the first opening.
  for (int opening = 2; opening <= 4; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening));
    holder->setActive(false);
    // Closed, a click reaches no one.
    EXPECT_EQ(rich->linkClickListeners(), 0u);
    holder->setActive(true);
    frames(1);
    EXPECT_EQ(rich->linkClickListeners(), 1u);
    rich->clickLink("privacy");
    EXPECT_THAT(opened(), ElementsAre("https://a.example/privacy"));
    EXPECT_THAT(takeLog(), ElementsAre("Click on the privacy"));
  }
  // The manager switched off alone, on a shown text, leaves it too.
  links->setEnabled(false);
  EXPECT_EQ(rich->linkClickListeners(), 0u);
  links->setEnabled(true);
  EXPECT_EQ(rich->linkClickListeners(), 1u);
}

class HelpersTest : public bf::test::MenuFixture {};

TEST_F(HelpersTest, TheHeaderFollowsTheBalance) {
  state.store.setInt("Cash", 120);
  auto* header = text("Header");
  auto* follower = bf::addComponent<HeaderCashFollower>(header->object());
  follower->HeaderCash = header->refAs<bf::Text>();
  // The follower was added to a shown object before HeaderCash was set. Off and on again enables
  // it with the field in place, and the text reads 120 without a frame being run.
  header->object().setActive(false);
  header->object().setActive(true);
  EXPECT_EQ(header->text, "120");
  GameConstants::DecrementCash(20);
  frames(1);
  EXPECT_EQ(header->text, "100");
}

TEST_F(HelpersTest, ASettingsToggleShowsTheStoredSetting) {
  GameObject* panel = obj("Settings", nullptr, false);
  GameObject* o = obj("Music", panel);
  auto* toggle = bf::addComponent<bf::Toggle>(*o);
  auto* script = bf::addComponent<SettingToggleScript>(*o);
  script->toggle = toggle->refAs<bf::Toggle>();
  for (float stored : {0.0f, 1.0f, 0.0f}) {
    state.store.setFloat("game Music", stored);
    // Sound gets the opposite of Music (0 against 1, then 1 against 0), so a toggle that reads the
    // wrong key fails on the first value.
    state.store.setFloat("game Sound", 1.0f - stored);
    panel->setActive(true);
    EXPECT_EQ(toggle->isOn, stored != 0.0f);
    panel->setActive(false);
  }
  // The loop ended with Music at 0 and Sound at 1, so a toggle that turns on here has read the
  // Sound key.
  script->SoundCheck = false;
  panel->setActive(true);
  EXPECT_TRUE(toggle->isOn);  // "game Sound" is 1
}

TEST_F(HelpersTest, TheUpgradeAlertOpensOnlyWhenTheUpgradeWasRefused) {
  GameObject* dialog = obj("AlertDialog", nullptr, false);
  auto* alert = bf::addComponent<UpgradeAlertScript>(*obj("UpgradeButton"));
  alert->AlertDialog = dialog->ref();
  state.store.setInt("Cash", 500);
  alert->NoteBalance();
  // The balance noted was 500 and is now 200; the difference tells the alert that the upgrade was
  // paid.
  GameConstants::DecrementCash(300);  // paid
  alert->AlertIfUnpaid();
  EXPECT_FALSE(shown(dialog));
  alert->NoteBalance();  // refused: the balance stays
  alert->AlertIfUnpaid();
  EXPECT_TRUE(shown(dialog));
  // Without a note first, nothing opens.
  dialog->setActive(false);
  // The note of 200 was used up by the check before, so the unchanged balance no longer counts as
  // a refusal.
  alert->AlertIfUnpaid();
  EXPECT_FALSE(shown(dialog));
}

TEST_F(HelpersTest, TheAlertDialogShowsTheMessageSetBeforeItOpens) {
  GameObject* dialog = obj("AlertDialog", nullptr, false);
  auto* message = text("Message", dialog);
  auto* c = bf::addComponent<AlertDialogController>(*dialog);
  c->Text = message->refAs<bf::Text>();
  // Two messages in turn show that the text is read again at each opening, not kept from the
  // first.
  for (const char* m : {"Not Enough Coins! Please watch Reward Video.", "Another"}) {
    AlertDialogController::MessageText = m;
    dialog->setActive(true);
    EXPECT_EQ(message->text, m);
    dialog->setActive(false);
  }
}

TEST_F(HelpersTest, TheNoticeSaysSoWhenNoVideoIsLoadedAndGoesByItself) {
  GameObject* holder = obj("Notice");
  GameObject* box = obj("Box", holder, false);
  auto* message = text("Message", box);
  auto* notice = bf::addComponent<MenuNotice>(*holder);
  notice->Box = box->ref();
  notice->Message = message->refAs<bf::Text>();
  notice->seconds = 2.0f;
  // Nothing loaded: the press is answered on screen.
  notice->ShowIfNoVideo("No video yet");
  EXPECT_TRUE(shown(box));
  EXPECT_EQ(message->text, "No video yet");
  // 1.9 s is just short of the 2 s set above; the 0.2 s that follow bring it to 2.1 s, past the
  // end.
  seconds(1.9);
  EXPECT_TRUE(shown(box));
  seconds(0.2);
  EXPECT_FALSE(shown(box));
  // A video loaded: the press plays it, and nothing is said.
  plugin->requestRewardedVideo(MediationSettings::rewardedAdUnitId);
  settle();
  ASSERT_TRUE(plugin->rewardedAvailable());
  notice->ShowIfNoVideo("No video yet");
  EXPECT_FALSE(shown(box));
  // A second line restarts the time.
  notice->Show("One");
  seconds(1.5);
  notice->Show("Two");
  // 3 s after "One" but 1.5 s after "Two": the box is still up because the second line began a new
  // 2 s.
  seconds(1.5);
  EXPECT_TRUE(shown(box));
  EXPECT_EQ(message->text, "Two");
}

}  // namespace
