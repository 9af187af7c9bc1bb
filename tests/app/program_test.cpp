// The program puts the game's services together once, in one order: every kind the game reaches is
// in the engine's table, their steps run in the frame in that order, and the store is the one the
// class-wide code uses while the program lives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/ads/ads.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/ui/labels.h"
#include "platform/navigation/navigation.h"
#include "platform/services/permissions.h"
#include "platform/physics/physics.h"
#include "tests/support/game_state.h"
#include "tests/support/temp_dir.h"

namespace bf {
namespace {

// Builds the program the tests below share, with no window and a store kept in memory. A failed
// start is recorded with EXPECT, since ASSERT cannot be used in a function that returns a value;
// the null pointer still reaches the caller, so each test asserts on it before going on.
std::unique_ptr<Program> headlessProgram() {
  ProgramOptions options;
  options.drive = true;
  options.memoryStore = true;
  std::string error;
  auto program = Program::create(options, error);
  EXPECT_NE(program, nullptr) << error;
  if (program) program->log.setEcho(false);
  return program;
}

TEST(ProgramTest, EveryServiceTheGameReachesIsInTheEnginesTableAndRunsInTheProgramsOrder) {
  test::resetGameConstants();
  auto program = headlessProgram();
  ASSERT_NE(program, nullptr);
  Services& services = program->engine->services();
  EXPECT_NE(services.find<Store>(), nullptr);
  EXPECT_NE(services.find<Settings>(), nullptr);
  EXPECT_NE(services.find<Application>(), nullptr);
  EXPECT_NE(services.find<remote::RemoteConfig>(), nullptr);
  // The service is looked up by its interface and then cast, so this fails both when no ads
  // service is in the table and when it is another implementation.
  EXPECT_NE(dynamic_cast<ads::HouseAds*>(services.find<ads::AdsService>()), nullptr) << "the desktop's ads";
  EXPECT_EQ(services.find<Window>(), nullptr) << "headless";
  AudioSystem* audio = findAudio(*program->engine);
  ASSERT_NE(audio, nullptr);
  EXPECT_FALSE(audio->mixing()) << "headless drive runs stay off the sound card";
  EXPECT_EQ(Prefs::current(), &program->store());

  // The frame's hooks, in the order the program added their services.
  const FrameLoop& loop = program->engine->frameLoop();
  // Each hook is known by its owner's address. Comparing whole vectors pins the count as well as
  // the order, so a service that adds a hook of its own must be added to the lists below.
  std::vector<const void*> fixed, advance;
  for (const auto& h : loop.fixedSteps) fixed.push_back(h.owner);
  for (const auto& h : loop.advances) advance.push_back(h.owner);
  EXPECT_EQ(fixed, std::vector<const void*>{physicsOf(*program->engine)});
  EXPECT_EQ(advance, (std::vector<const void*>{audio, navigationOf(*program->engine),
                                                services.find<AnimationService>(), inputOf(*program->engine)}));
  EXPECT_NE(services.find<Labels>(), nullptr);

  // The desktop's permission bridge asks nothing: granted at once, said in the next frame.
  PermissionBridge* bridge = services.find<PermissionBridge>();
  ASSERT_NE(bridge, nullptr) << "the program installs the bridge";
  EXPECT_TRUE(bridge->isGranted("android.permission.WRITE_EXTERNAL_STORAGE"));
  std::vector<std::string> granted;
  // The callback holds `granted` by reference and runs later, so the vector has to outlive the
  // frame that delivers the answers.
  bridge->request({"a", "b"}, {[&](const std::string& p) { granted.push_back(p); }, {}});
  // Still empty here: the answer must not come from inside request(). The single frame that
  // follows delivers both, "a" before "b".
  EXPECT_TRUE(granted.empty());
  program->engine->frame(1.0 / 60);
  EXPECT_EQ(granted, (std::vector<std::string>{"a", "b"}));

  // Destroyed by hand rather than at the end of the scope, so that the next line can see what is
  // left afterwards.
  program.reset();
  EXPECT_EQ(Prefs::current(), nullptr) << "the store goes with the program";
}

// The window opener is passed in, so a failure can be staged on any machine. It returns null and
// fills in `why`, which must come back unchanged as the program's error after exactly one attempt.
TEST(ProgramTest, AWindowThatDoesNotOpenRefusesTheStartBeforeTheDataDirectoryIsTouched) {
  test::TempDir tmp;
  ProgramOptions options;
  // A path inside the temporary directory that nothing has created yet; if it exists at the end,
  // the failed start made it.
  options.dataDir = tmp.path() / "data";
  std::string error;
  int asked = 0;
  auto program = Program::create(options, error, [&](std::string& why) -> std::unique_ptr<Window> {
    ++asked;
    why = "no display: none here";
    return nullptr;
  });
  EXPECT_EQ(program, nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(error, "no display: none here");
  EXPECT_FALSE(std::filesystem::exists(options.dataDir));
}

TEST(ProgramTest, AStorePutInThePlaceOfTheProgramsIsTheOneTheGameWritesTo) {
  test::resetGameConstants();
  auto program = headlessProgram();
  ASSERT_NE(program, nullptr);
  auto fresh = makeMemoryStore();
  // Taken before the move, which leaves `fresh` null; the checks below need the address.
  Store* raw = fresh.get();
  program->replaceStore(std::move(fresh));
  EXPECT_EQ(&program->store(), raw);
  EXPECT_EQ(Prefs::current(), raw);
  // Written through the class-wide Prefs and read back from the store itself: 12 arrives only if
  // both are the same object.
  Prefs::setInt("Cash", 12);
  EXPECT_EQ(raw->getInt("Cash"), 12);
}

}  // namespace
}  // namespace bf
