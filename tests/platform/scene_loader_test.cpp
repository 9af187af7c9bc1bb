// The scene loader's checks: a broken scene is refused whole, with one message that names the
// file, the object path and the field, and never replaces the running scene.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/ui.h"
#include "tests/support/platform_registry.h"
#include "tests/support/scene_probe.h"
#include "tests/support/temp_dir.h"

namespace {

using bf::GameObject;
using bf::Json;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The templates are added in memory.
class SceneLoaderTest : public bf::test::SceneProbe {
 protected:
  SceneLoaderTest() : SceneProbe(bf::test::platformRegistry(), "/nonexistent") {}
};

TEST_F(SceneLoaderTest, BrokenFilesNameTheFileAndTheByte) {
  bf::test::TempDir dir;
  const std::string broken = R"({"objects": [{"name": "A",}]})";
  // find gives the zero-based offset of the comma, 25 here, and the stray brace comes right after
  // it. Adding 2 turns that into the brace's one-based position, so the message must say "at byte
  // 27".
  const std::string at = "at byte " + std::to_string(broken.find(",}") + 2);
  dir.write(
      "build.json",
      R"({"scenes": [{"name": "Bad", "file": "bad.json"}, {"name": "UsesBad", "file": "uses.json"}]})");
  dir.write("bad.json", broken);
  dir.write("uses.json", R"({"objects": [{"template": "BadTemplate", "name": "T"}]})");
  dir.write("templates/BadTemplate.json", broken);
  bf::SceneLibrary library(dir.path(), bf::test::platformRegistry());
  std::string error;
  ASSERT_TRUE(library.loadBuildList(error)) << error;
  engine.setSceneLibrary(&library);

  EXPECT_FALSE(engine.loadSceneNow(0));
  ASSERT_FALSE(errors().empty());
  EXPECT_THAT(errors().back(), AllOf(HasSubstr("bad.json"), HasSubstr(at)));
  EXPECT_FALSE(engine.loadSceneNow(1));
  // The fault lies in the template, yet the message has to lead back to the scene and to the
  // object /T that asked for it, as well as to the byte in the template.
  EXPECT_THAT(errors().back(), AllOf(HasSubstr("uses.json"), HasSubstr("/T"),
                                     HasSubstr("BadTemplate.json"), HasSubstr(at)));

  dir.write("build.json", R"({"scenes": [{"name": "Bad", "file": "bad.json"},]})");
  EXPECT_FALSE(library.loadBuildList(error));
  EXPECT_THAT(error, HasSubstr("build.json"));
}

// Following a template that leads back to itself would not end, so the loader has to notice the
// loop. Each case closes the loop in another way, but the message must name the object in the
// scene that started it, /Pen/O.
TEST_F(SceneLoaderTest, TemplateThatUsesItselfIsRefused) {
  struct Case {
    const char* name;
    const char* file;
    const char* content;
  };
  const Case cases[] = {
      {"as its own base", "templates/Ouroboros.json",
       R"({"template": "Ouroboros", "name": "Ouroboros"})"},
      {"as its own child", "templates/Ouroboros.json",
       R"({"name": "Ouroboros", "children": [{"template": "Ouroboros", "name": "Again"}]})"},
      {"through another template", "templates/Ouroboros.json",
       R"({"template": "Serpent", "name": "Ouroboros"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bf::test::TempDir dir;
    dir.write("build.json", R"({"scenes": [{"name": "Loop", "file": "loop.json"}]})");
    dir.write(
        "loop.json",
        R"({"objects": [{"name": "Pen", "children": [{"template": "Ouroboros", "name": "O"}]}]})");
    // Written for each case, though only the third gets here: Ouroboros takes Serpent as its base,
    // and Serpent's child uses Ouroboros again.
    dir.write("templates/Serpent.json",
              R"({"name": "Serpent", "children": [{"template": "Ouroboros"}]})");
    dir.write(c.file, c.content);
    bf::SceneLibrary library(dir.path(), bf::test::platformRegistry());
    std::string error;
    ASSERT_TRUE(library.loadBuildList(error)) << error;
    engine.setSceneLibrary(&library);

    EXPECT_FALSE(engine.loadSceneNow(0));
    ASSERT_FALSE(errors().empty());
    EXPECT_THAT(errors().back(),
                AllOf(HasSubstr("loop.json"), HasSubstr("/Pen/O"), HasSubstr("Ouroboros")));
    EXPECT_FALSE(library.checkAll(engine).empty());
    // The engine belongs to the fixture and outlives this pass, while the library dies at the
    // closing brace, so the engine has to let go of it first.
    engine.setSceneLibrary(nullptr);
  }
}

// Nesting is refused before anything recurses over it, with a message that says what nests;
// without the limits each of these ran the loader out of stack.
TEST_F(SceneLoaderTest, DeepNestingIsRefusedBeforeAnyRecursion) {
  // Builds the text in loops rather than by recursion, so the helper itself copes with tens of
  // thousands of levels. nested(2, "[", "0", "]") gives [[0]].
  auto nested = [](int depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
  };
  // Objects each the only child of the one above: n levels below a root named R.
  auto children = [&](int n, const std::string& innermost) {
    // R already holds the first child list, so n - 1 wrappers put innermost n levels below it:
    // children(3, x) is R, C, C, x.
    return R"({"name": "R", "children": [)" + nested(n - 1, R"({"name": "C", "children": [)", innermost, "]}") +
           "]}";
  };
  constexpr const char* kField = R"({"objects": [{"name": "A", "position": )";
  // The prefix is 39 bytes long, so the field's first bracket sits at offset 39. Three levels are
  // open before it, which makes the 126th bracket the 129th level, at offset 39 + 125 = 164. The
  // message gives that as the byte, counted from zero, and as column 165, counted from one.
  const std::size_t kFieldAt = std::string_view(kField).size();
  struct Case {
    const char* name;
    std::string scene;  // scene.json
    std::string tmpl;   // templates/Deep.json, when the case has one
    std::string expected;
  };
  // The first two cases break the limit on nesting in the text, the third the limit on objects. In
  // the third neither file is too deep alone: an object with a child list opens two levels, so the
  // scene reaches 2 + 100 + 1 = 103 and the template 120 + 1 = 121, both under 128. Put together,
  // D stands 50 below the scene's root and End 60 below D, which is past 100.
  const Case cases[] = {
      // The scene's own object and list hold the first three levels: the 129th opens 125 into the field.
      {"60000 lists in a field", std::string(kField) + nested(60000, "[", "0", "]") + "}]}", "",
       "scene.json: lists and objects nest more than 128 deep at line 1, column " + std::to_string(kFieldAt + 126) +
           " (byte " + std::to_string(kFieldAt + 125) + ")"},
      {"40000 children in children", R"({"objects": [)" + children(40000, R"({"name": "End"})") + "]}", "",
       "scene.json: lists and objects nest more than 128 deep at line 1, column "},
      {"objects through a template", R"({"objects": [)" + children(50, R"({"template": "Deep", "name": "D"})") + "]}",
       children(60, R"({"name": "End"})"), "objects nest more than 100 deep (children inside children, templates included)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bf::test::TempDir dir;
    dir.write("build.json", R"({"scenes": [{"name": "Deep", "file": "scene.json"}]})");
    dir.write("scene.json", c.scene);
    if (!c.tmpl.empty()) dir.write("templates/Deep.json", c.tmpl);
    bf::SceneLibrary library(dir.path(), bf::test::platformRegistry());
    std::string error;
    ASSERT_TRUE(library.loadBuildList(error)) << error;
    std::vector<std::unique_ptr<GameObject>> roots;
    EXPECT_FALSE(library.buildScene(engine, 0, roots, error));
    EXPECT_THAT(error, HasSubstr(c.expected));
    EXPECT_THAT(error, ::testing::Not(HasSubstr("too deeply")));
  }

  // A document held in memory is walked before it is copied.
  Json deep = 0;
  // Each pass wraps deep in one more list, so it ends 100000 lists deep. The moves hand the nest
  // over whole; copying would walk the growing nest on every pass.
  for (int i = 0; i < 100000; ++i) {
    Json list = Json::array();
    list.push_back(std::move(deep));
    deep = std::move(list);
  }
  Json doc = {{"objects", Json::array()}};
  doc["objects"].push_back({{"name", "A"}, {"position", std::move(deep)}});
  std::vector<std::unique_ptr<GameObject>> roots;
  std::string error;
  EXPECT_FALSE(real.buildDocument(engine, doc, "probe.json", roots, error));
  // Compared whole: a document without text has no line, column or byte to point at, so the
  // message ends after the limit.
  EXPECT_EQ(error, "probe.json: lists and objects nest more than 128 deep");

  // Templates that use other templates, each a different one, as far as the limit.
  for (int i = 0; i < 20; ++i) {
    const std::string name = "Chain" + std::to_string(i);
    real.addTemplate(name, i == 19 ? Json::parse(R"({"name": "Last"})")
                                   : Json{{"template", "Chain" + std::to_string(i + 1)}, {"name", name}});
  }
  // Counting from Chain0, Chain16 is the seventeenth template in the row, one more than the limit
  // allows, so the uses listed in the message end there.
  EXPECT_THAT(refusal(R"({"objects": [{"template": "Chain0", "name": "C"}]})"),
              AllOf(HasSubstr("probe.json: /C"), HasSubstr("templates use templates more than 16 deep (Chain0 uses "),
                    HasSubstr("Chain15 uses Chain16)")));
  // Chain4 to Chain19 is exactly 16 templates, the deepest row still accepted.
  EXPECT_THAT(build(R"({"objects": [{"template": "Chain4", "name": "C"}]})"), ::testing::SizeIs(1));
}

// Scene files are read as regular files of a bounded size: a build list naming a device, a pipe
// or a huge file is refused with a message, not read until memory runs out.
TEST_F(SceneLoaderTest, OnlyRegularFilesOfABoundedSizeAreRead) {
  bf::test::TempDir dir;
  dir.write("huge.json", "{}");
  // One byte over the limit. Resizing extends the file with zeros, so the test need not write 16
  // MiB itself.
  std::filesystem::resize_file(dir.path() / "huge.json", 16 * 1024 * 1024 + 1);
  std::filesystem::create_directories(dir.path() / "folder.json");
  // Opening a pipe for reading normally blocks until someone opens it for writing, so a loader
  // that opened first and checked the kind later would hang this test.
  ASSERT_EQ(mkfifo((dir.path() / "pipe.json").c_str(), 0644), 0);
  dir.write("build.json", R"({"scenes": [{"name": "Zero", "file": "/dev/zero"}, {"name": "Huge", "file": "huge.json"},
      {"name": "Folder", "file": "folder.json"}, {"name": "Pipe", "file": "pipe.json"},
      {"name": "Missing", "file": "missing.json"}]})");
  bf::SceneLibrary library(dir.path(), bf::test::platformRegistry());
  std::string error;
  ASSERT_TRUE(library.loadBuildList(error)) << error;
  const std::string at = dir.path().string() + "/";
  // Matched to the scenes by index, so the entries must keep the order of the build list. A scene
  // added there without an entry here would read past the end.
  const std::vector<std::string> expected = {
      "/dev/zero: not a regular file",
      at + "huge.json: larger than 16 MiB, which no scene or template comes near",
      at + "folder.json: not a regular file (a directory)",
      at + "pipe.json: not a regular file",
      at + "missing.json: cannot be read: No such file or directory",
  };
  for (int i = 0; i < library.sceneCount(); ++i) {
    SCOPED_TRACE(library.sceneName(i));
    std::vector<std::unique_ptr<GameObject>> roots;
    EXPECT_FALSE(library.buildScene(engine, i, roots, error));
    EXPECT_EQ(error, expected[i]);
  }
}

TEST_F(SceneLoaderTest, RefusedSceneLeavesTheRunningSceneUntouched) {
  struct Case {
    const char* name;
    const char* next;
  };
  // Each next scene starts with a valid object, so a loader that built as it read would show it.
  const Case cases[] = {
      {"broken JSON", R"({"objects": [{"name": "New"}, {"name": "Half", )"},
      {"unknown field further down", R"({"objects": [{"name": "New"}, {"name": "Bad", "children": [
         {"name": "Deep", "components": [{"type": "Text", "txt": "oops"}]}]}]})"},
      {"missing template",
       R"({"objects": [{"name": "New"}, {"template": "Nothing", "name": "X"}]})"},
      {"unresolved reference", R"({"objects": [{"name": "New"}, {"name": "Bad", "components": [
         {"type": "WeaponHolder", "guns": ["/New", "/Old"]}]}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bf::test::TempDir dir;
    dir.write(
        "build.json",
        R"({"scenes": [{"name": "Good", "file": "good.json"}, {"name": "Next", "file": "next.json"}]})");
    dir.write("good.json", R"({"objects": [{"name": "Old", "children": [
      {"name": "Label", "components": [{"type": "Text", "text": "still here"}]}]}]})");
    dir.write("next.json", c.next);
    bf::SceneLibrary library(dir.path(), bf::test::platformRegistry());
    std::string error;
    ASSERT_TRUE(library.loadBuildList(error)) << error;
    // Each case gets its own engine, declared after the library so that it is destroyed first and
    // does not outlive the library it points to. It shares the fixture's log, which errors()
    // reports on.
    bf::Engine e(bf::test::platformRegistry(), log);
    e.setSceneLibrary(&library);
    ASSERT_TRUE(e.loadSceneNow(0));
    e.frame(1.0 / 60);
    // Kept to compare later: the same address at the same path is the sign that the object was
    // left alone, not rebuilt with equal content.
    GameObject* label = e.findByPath("/Old/Label");
    ASSERT_NE(label, nullptr);

    // Emptied so that the count below covers the refused load only.
    log.take();
    EXPECT_FALSE(e.loadSceneNow(1));
    EXPECT_THAT(errors(), ::testing::SizeIs(1));
    // A deferred load of it fails the same way at the next frame.
    EXPECT_TRUE(e.loadScene(1));
    // loadScene only accepts the request and returns true; the refusal comes inside this frame, so
    // the checks below cover both ways of loading.
    e.frame(1.0 / 60);
    EXPECT_EQ(e.activeSceneIndex(), 0);
    EXPECT_EQ(e.findByPath("/New"), nullptr);
    EXPECT_EQ(e.roots().size(), 1u);
    ASSERT_EQ(e.findByPath("/Old/Label"), label);
    EXPECT_TRUE(label->activeInHierarchy());
    EXPECT_EQ(label->getComponent<bf::Text>()->text, "still here");
  }
}

// Abstract, so a scene cannot create one, but a field may ask for it and take a component derived
// from it.
class Listener : public bf::Component {
 public:
  virtual int heard() const = 0;
};
class Ear : public Listener {
 public:
  int heard() const override { return 1; }
};
class Speaker : public bf::Component {
 public:
  bf::Ref<Listener> to;
};

TEST_F(SceneLoaderTest, AnInterfaceFieldTakesWhatImplementsItAndRefusesTheRest) {
  {
    // The test's types go into a registry of its own, which leaves the shared platform one as it
    // was. The inner braces end its life before the last check.
    bf::Registry local;
    bf::registerPlatformTypes(local);
    local.component<Ear>("Ear");
    local.component<Speaker>("Speaker").field("to", &Speaker::to);
    local.interfaceType<Listener>("Listener");
    EXPECT_EQ(local.find("Listener"), nullptr) << "no type a scene could make";
    bf::Engine e(local, log);
    bf::test::TempDir dir;
    bf::SceneLibrary library(dir.path(), local);
    auto doc = [](const char* target) {
      return Json::parse(std::string(R"({"objects": [
        {"name": "Speaker", "components": [{"type": "Speaker", "to": ")") + target + R"("}]},
        {"name": "Ear", "components": [{"type": "Ear"}]},
        {"name": "Label", "components": [{"type": "Text"}]}]})");
    };
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string error;
    ASSERT_TRUE(library.buildDocument(e, doc("/Ear"), "probe.json", roots, error)) << error;
    // Speaker comes before Ear in the document, so its reference can be filled only once the later
    // object exists.
    EXPECT_EQ(roots[0]->getComponent<Speaker>()->to.get(), roots[1]->getComponent<Ear>());
    roots.clear();
    // Label exists and its path resolves, but its component is a Text, which is no Listener, so
    // the refusal is about the type.
    EXPECT_FALSE(library.buildDocument(e, doc("/Label"), "probe.json", roots, error));
    EXPECT_THAT(error, AllOf(HasSubstr("probe.json"), HasSubstr("Speaker.to"),
                             HasSubstr("the object /Label has no Listener")));
  }
  // info is static and would outlast the registry, so it has to be null once the registry that
  // knew the interface is gone.
  EXPECT_EQ(bf::TypeOf<Listener>::info, nullptr);
}

// Controls that open and close panels: SetActive bound to an object.
TEST_F(SceneLoaderTest, AControlShowsAndHidesTheObjectsItIsBoundTo) {
  bf::test::TempDir dir;
  dir.write("build.json", R"({"scenes": [{"name": "Menu", "file": "menu.json"}]})");
  // The first call shows Shop, which starts inactive; the second hides Main, the parent of the
  // very button being pressed. Both have to take effect within that one press.
  dir.write("menu.json", R"({"objects": [
    {"name": "Main", "children": [
      {"name": "Open", "components": [{"type": "Button", "onClick": [
        {"call": "/Shop.SetActive", "args": [true]}, {"call": "/Main.SetActive", "args": [false]}]}]}]},
    {"name": "Shop", "active": false}]})");
  bf::SceneLibrary library(dir.path(), bf::test::platformRegistry());
  std::string error;
  ASSERT_TRUE(library.loadBuildList(error)) << error;
  bf::Engine e(bf::test::platformRegistry(), log);
  e.setSceneLibrary(&library);
  ASSERT_TRUE(e.loadSceneNow(0)) << ::testing::PrintToString(errors());
  e.frame(1.0 / 60);
  auto* button = e.findByPath("/Main/Open")->getComponent<bf::Button>();
  ASSERT_TRUE(button->press(error)) << error;
  EXPECT_TRUE(e.findByPath("/Shop")->activeSelf());
  EXPECT_FALSE(e.findByPath("/Main")->activeSelf());
  // The hidden control can no longer be pressed.
  EXPECT_FALSE(button->press(error));
}

}  // namespace
