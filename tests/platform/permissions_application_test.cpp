// The permission bridge (desktop, and the Android stand-in the tests play) and the application
// service: platform, quit, and opening only http and https addresses, as one argument, no shell.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/services/application.h"
#include "platform/scene/engine.h"
#include "platform/services/permissions.h"
#include "platform/scene/registry.h"
#include "tests/support/temp_dir.h"

namespace {

using ::testing::HasSubstr;

// Checks how permission requests get their answers, which addresses pass as web addresses, and
// what happens to those that are opened. The permission tests share one engine: a request or an
// answer only queues work, and the callbacks fill the answers list when frame() runs, so the list
// is examined before and after a frame. The address tests move outwards, from isWebAddress alone,
// through an Application with a recording opener, to a SystemUrlOpener that starts a real script
// in a temporary directory.
const std::string kWrite = "android.permission.WRITE_EXTERNAL_STORAGE";
const std::string kRead = "android.permission.READ_EXTERNAL_STORAGE";

class PermissionsTest : public ::testing::Test {
 protected:
  PermissionsTest() : engine(registry, log) { log.setEcho(false); }
  // The callbacks write into this fixture, so they must not run after it is gone. Both append to
  // one list, which lets a test check the order of the answers as well as their content.
  bf::PermissionBridge::Callbacks recorder() {
    return {[this](const std::string& p) { answers.push_back("granted " + p); },
            [this](const std::string& p) { answers.push_back("denied " + p); }};
  }
  void frame() { engine.frame(1.0 / 60.0); }

  // The engine is constructed from registry and log, and members are built in declaration order,
  // so these two must stay above it.
  bf::Registry registry;
  bf::Log log;
  bf::Engine engine;
  std::vector<std::string> answers;
};

TEST_F(PermissionsTest, TheDesktopGrantsEverythingInALaterFrame) {
  bf::DesktopPermissions desktop(engine);
  EXPECT_TRUE(desktop.isGranted(kWrite));
  desktop.request({kWrite, kRead}, recorder());
  EXPECT_TRUE(answers.empty());
  frame();
  // One frame delivers both answers, in the order the request named them.
  EXPECT_EQ(answers, (std::vector<std::string>{"granted " + kWrite, "granted " + kRead}));
}

TEST_F(PermissionsTest, TheAndroidStandInAnswersLaterAsThePlayerDid) {
  bf::FakeAndroidBridge android(engine);
  EXPECT_FALSE(android.isGranted(kWrite));
  EXPECT_FALSE(android.answer(true)) << "nothing asked yet";

  android.request({kWrite, kRead}, recorder());
  // kRead is now in two open requests, so an answer that settled the wrong one, or both, would
  // show up below.
  android.request({kRead}, recorder());
  EXPECT_EQ(android.requests(), (std::vector<std::vector<std::string>>{{kWrite, kRead}, {kRead}}));
  EXPECT_EQ(android.unanswered(), 2);
  EXPECT_TRUE(answers.empty()) << "a request never blocks for, or carries, its answer";

  ASSERT_TRUE(android.answer({{kWrite, true}}));  // write granted, read (unnamed) denied
  EXPECT_TRUE(answers.empty()) << "the answer arrives in the next frame";
  // The grant itself changes as soon as answer() is called; only the callbacks wait for the frame.
  EXPECT_TRUE(android.isGranted(kWrite));
  EXPECT_FALSE(android.isGranted(kRead));
  frame();
  EXPECT_EQ(answers, (std::vector<std::string>{"granted " + kWrite, "denied " + kRead}));

  answers.clear();
  // The first answer went to the older request, so this one settles {kRead} and yields a single
  // denial.
  ASSERT_TRUE(android.answer(false));
  frame();
  EXPECT_EQ(answers, (std::vector<std::string>{"denied " + kRead}));
  EXPECT_EQ(android.unanswered(), 0);

  // Callbacks left empty, and a bridge gone before its answers arrive: nothing breaks.
  {
    bf::FakeAndroidBridge gone(engine);
    gone.request({kWrite}, {});
    gone.answer(true);
  }
  // There is nothing to expect here beyond the frame finishing, although the bridge that queued
  // the answer has been destroyed.
  frame();

  android.setGranted(kWrite, false);
  EXPECT_FALSE(android.isGranted(kWrite));
}

TEST(WebAddressTest, OnlyWellFormedHttpAndHttpsAddressesPass) {
  // Covers an upper-case scheme, a bracketed IPv6 host with a port, a percent escape, and
  // punctuation that is legal in a URL though special to a shell.
  const std::vector<std::string> accepted = {
      "https://example.com",
      "http://example.com:8080/a/b?c=d&e=f#g",
      "HTTPS://EXAMPLE.COM/Policy",
      "https://[::1]:8443/x",
      "https://example.com/%7Euser/;p=1?q='a'(b)*!$",
  };
  for (const std::string& url : accepted) {
    std::string why;
    EXPECT_TRUE(bf::isWebAddress(url, &why)) << url << ": " << why;
  }
  // why is a fragment the reported reason must contain, so the wording around it is free to
  // change.
  struct Refused {
    std::string url;
    std::string why;
  };
  // In the row with an explicit length, 20 characters of address plus the control byte make 21.
  const std::vector<Refused> refused = {
      {"", "empty"},
      {"file:///etc/passwd", "scheme \"file\""},
      {"javascript:alert(1)", "scheme \"javascript\""},
      {"ftp://example.com/", "scheme \"ftp\""},
      {"httpx://example.com/", "scheme \"httpx\""},
      {"-https://example.com/", "scheme \"-https\""},
      {"example.com", "no scheme"},
      {"https:example.com", "not followed by //"},
      {"https://", "no host"},
      {"https:///path", "no host"},
      {"https://:443/", "no host"},
      {"https://host:0/", "port \"0\""},
      {"https://host:http/", "port \"http\""},
      {"https://host:/", "port \"\""},
      {"https://user:pw@host/", "credentials"},
      {" https://example.com", "space"},
      {"https://exa mple.com", "space"},
      {"https://example.com/\n", "control"},
      {std::string("https://example.com/\x01", 21), "control"},
      {"https://ex\xc3\xa9.com/", "non-ASCII"},
      {"https://example.com/\"quoted\"", "'\"'"},
      {"https://example.com/a|b", "'|'"},
      {"https://example.com/a\\b", "'\\'"},
      {"https://example.com/`id`", "'`'"},
      {"https://example.com/%zz", "two hex digits"},
      {"https://example.com/%4", "two hex digits"},
      {"https://" + std::string(3000, 'a') + ".com", "longer than"},
  };
  for (const Refused& r : refused) {
    // Fresh for each row, so a reason left from the previous address cannot satisfy the check.
    std::string why;
    EXPECT_FALSE(bf::isWebAddress(r.url, &why)) << r.url;
    EXPECT_THAT(why, HasSubstr(r.why)) << r.url;
  }
}

TEST(ApplicationTest, OpensWebAddressesAndRefusesTheRestWithOneLine) {
  bf::Log log;
  log.setEcho(false);
  auto opener = std::make_unique<bf::RecordingUrlOpener>();
  // Taken before the opener is moved into the application. The move hands over ownership without
  // relocating the object, so the pointer holds for as long as app keeps its opener.
  auto* opened = &opener->opened;
  bf::Application app(log, std::move(opener), bf::Platform::Linux);
  EXPECT_TRUE(app.openURL("https://example.com/privacy"));
  EXPECT_TRUE(log.take().empty());
  EXPECT_FALSE(app.openURL("file:///etc/passwd"));
  EXPECT_FALSE(app.openURL("https://example.com/\nrm -rf"));
  // Refused addresses must never reach the opener, so only the first one is recorded.
  EXPECT_EQ(*opened, (std::vector<std::string>{"https://example.com/privacy"}));
  auto lines = log.take();
  ASSERT_EQ(lines.size(), 2u) << "one line a refusal";
  EXPECT_EQ(lines[0].level, bf::LogLevel::Error);
  EXPECT_THAT(lines[0].text, HasSubstr("file:///etc/passwd"));
  EXPECT_THAT(lines[0].text, HasSubstr("is not http or https"));
  // The newline is shown as a question mark, which keeps the refusal on one line of the log.
  EXPECT_THAT(lines[1].text, HasSubstr("https://example.com/?rm -rf"))
      << "control characters are not echoed";
}

TEST(ApplicationTest, PlatformAndQuit) {
  bf::Log log;
  // Holds only in a Linux build. The desktop application below is given no platform and must
  // report the same one.
  EXPECT_EQ(bf::buildPlatform(), bf::Platform::Linux);
  bf::Application desktop(log, std::make_unique<bf::RecordingUrlOpener>());
  EXPECT_EQ(desktop.platformName(), "Linux");
  EXPECT_FALSE(desktop.isAndroid());
  bf::Application android(log, std::make_unique<bf::RecordingUrlOpener>(), bf::Platform::Android);
  EXPECT_EQ(android.platformName(), "Android");
  EXPECT_TRUE(android.isAndroid());

  int quits = 0;
  desktop.onQuit = [&] { ++quits; };
  EXPECT_FALSE(desktop.quitRequested());
  desktop.quit();
  // The second call must not run onQuit again: the request stays set and the count stays at 1.
  desktop.quit();
  EXPECT_TRUE(desktop.quitRequested());
  EXPECT_EQ(quits, 1);
}

// The system opener runs a program with the address as its one argument, through no shell.
TEST(SystemUrlOpenerTest, HandsTheAddressOverAsOneArgumentWithoutAShell) {
  bf::test::TempDir dir;
  // The script opens this file as descriptor 3 and leaves its standard output as the opener set
  // it, so its last echo reveals where that output leads.
  const auto out = dir.path() / "args.txt";
  // Stands in for xdg-open: writes how many arguments it got, each one, and where its standard
  // output and error go.
  const auto script = dir.write("fake-opener",
                                "#!/bin/sh\n"
                                "exec 3> '" +
                                    out.string() +
                                    "'\n"
                                    "echo \"$#\" >&3\n"
                                    "for a in \"$@\"; do printf '%s\\n' \"$a\" >&3; done\n"
                                    "echo written-to-stdout\n");
  ::chmod(script.c_str(), 0755);
  // Waiting for the exit means both files are complete by the time they are read below.
  bf::SystemUrlOpener opener(script.string(), /*waitForExit=*/true);
  // A shell would split this at the semicolon and ampersand, run the $(id) part and strip the
  // quotes, so any shell on the way would change what the script receives.
  const std::string url = "https://example.com/p;q?a=1&b=$(id)*'x'`";
  std::string error;
  // Our standard error goes to a file while the opener runs.
  const auto errFile = dir.path() / "stderr.txt";
  // Keeps the real standard error so it can be put back right after open(), before an assertion
  // can leave the test early.
  const int savedErr = ::dup(2);
  const int errFd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(errFd, 2);
  ::close(errFd);
  // A backtick is not a URL character: the application would refuse it; the opener alone passes
  // whatever it is given, verbatim.
  const bool opened = opener.open(url, error);
  ::dup2(savedErr, 2);
  ::close(savedErr);
  ASSERT_TRUE(opened) << error;
  std::ifstream in(out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The script prints the count and then one line per argument, so a single argument gives exactly
  // two lines.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(lines[1], url);
  std::ifstream err(errFile);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string errText((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_EQ(errText, "written-to-stdout\n")
      << "its standard output goes to our standard error, keeping the drive's answers clean";

  // Nothing was created at this path, so the start fails, and open() must report that through both
  // its result and error.
  bf::SystemUrlOpener missing((dir.path() / "no-such-opener").string(), true);
  EXPECT_FALSE(missing.open("https://example.com", error));
  EXPECT_THAT(error, HasSubstr("could not start"));
}

}  // namespace
