/*
 * Checks the path providers against a real folder tree and the URL opener against recorded process
 * starts. The fixture gives each test its own persistent folder and fixed names for the shipped
 * and data folders, which need not exist because those paths are merely compared as text. Upgrade
 * copies are real files, since their presence decides which path comes back. Most tests build a
 * provider directly, while two go through PlatformInterface::instance() to check which provider it
 * makes and that it keeps it.
 */
#include "core/custom_interfaces.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/platform_interface.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/process.h"

namespace Mox::Dravel {
namespace {

namespace fs = std::filesystem;
using engine::Application;

// Application paths and the provider instance are shared by the whole process, so the fixture sets
// them up before a test and resets them after it.
class CustomInterfacesTest : public ::testing::Test {
 protected:
  CustomInterfacesTest() {
    root = fs::absolute(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted earlier run may have left; an old upgrade copy would change the
    // results.
    fs::remove_all(root);
    fs::create_directories(root / "persistent" / "upgrade");
    Application::SetPersistentDataPath((root / "persistent").string());
    Application::SetStreamingAssetsPath("/shipped");
    Application::SetDataPath("/app/Data");
    // Comes after the paths are set, so that the next instance() call builds a provider that reads
    // these values.
    PlatformInterface::ResetForTests();
  }
  ~CustomInterfacesTest() override {
    PlatformInterface::ResetForTests();
    Application::Reset();
    fs::remove_all(root);
  }

  // An output stream does not create folders, so the parent is made first. The temporary stream
  // closes at the end of its statement, and the file is then complete. Its content is irrelevant,
  // as the lookups ask whether it exists.
  void PutUpgradeCopy(const std::string& relative) {
    fs::create_directories((upgrade() / relative).parent_path());
    std::ofstream(upgrade() / relative) << "new";
  }
  fs::path upgrade() const { return root / "persistent" / "upgrade"; }

  // Members are built in this order before the constructor body runs and destroyed in reverse, so
  // the log capture exists for the engine's whole life.
  engine::LogCapture log;
  engine::Engine engine;
  fs::path root;
};

// The C++ literal holds a single backslash, so the input is User\Abc.JSON and one call covers both
// the separator and the upper-case letters.
TEST_F(CustomInterfacesTest, AndroidWritePathLowerCasesAndUsesSlashes) {
  Android::CustomInterface android;
  android.Init();
  EXPECT_EQ(android.GetWritePath("User\\Abc.JSON"),
            (root / "persistent").string() + "/data/user/abc.json");
}

// One row of the path table. The provider's name labels failures and also decides the expected
// IsFileUpdate answer; make builds a fresh provider for the row.
struct PathCase {
  const char* provider;
  std::function<std::unique_ptr<PlatformInterface>()> make;
  bool upgradeCopy;
  std::function<std::string(PlatformInterface&)> read;
  std::string expectedAfterRoot;  // "<u>" stands for the upgrade folder
};

TEST_F(CustomInterfacesTest, PathsPreferTheUpgradeCopyAndFallBackToTheShippedOne) {
  auto android = [] { return std::make_unique<Android::CustomInterface>(); };
  auto ios = [] { return std::make_unique<iOS::CustomInterface>(); };
  auto standalone = [] { return std::make_unique<Standalone::CustomInterface>(); };
  auto editor = [] { return std::make_unique<Editor::CustomInterface>(); };
  // The mixed-case input makes each row check the lower-casing too.
  auto getPath = [](PlatformInterface& p) { return p.GetPath("Cfg/A.bytes"); };
  auto bundlePath = [](PlatformInterface& p) { return p.GetBundlePath("Cfg/A.bytes"); };
  const PathCase cases[] = {
      {"android", android, false, getPath, "/shipped/data/cfg/a.bytes"},
      {"android", android, true, getPath, "<u>/cfg/a.bytes"},
      {"android", android, false, bundlePath, "/shipped/data/cfg/a.bytes"},
      {"android", android, true, bundlePath, "file://<u>/cfg/a.bytes"},
      {"ios", ios, false, getPath, "file:///shipped/data/cfg/a.bytes"},
      {"ios", ios, true, getPath, "<u>/cfg/a.bytes"},
      {"ios", ios, true, bundlePath, "file://<u>/cfg/a.bytes"},
      {"standalone", standalone, false, getPath, "/app/Data/../data/cfg/a.bytes"},
      {"standalone", standalone, false, bundlePath, "file:///app/Data/../data/cfg/a.bytes"},
      {"standalone", standalone, true, bundlePath, "file:///<u>/cfg/a.bytes"},
      {"editor", editor, false, getPath, "/app/Data/../../test/data/cfg/a.bytes"},
      {"editor", editor, true, bundlePath, "file:///<u>/cfg/a.bytes"},
  };
  for (const auto& c : cases) {
    // Rows share one upgrade folder. Without this, the copy made for the second android row would
    // still be there for the third, which expects the shipped path.
    fs::remove_all(upgrade() / "cfg");
    if (c.upgradeCopy) PutUpgradeCopy("cfg/a.bytes");
    auto provider = c.make();
    provider->Init();
    std::string expected = c.expectedAfterRoot;
    if (auto at = expected.find("<u>"); at != std::string::npos) {
      expected.replace(at, 3, upgrade().string());
    }
    EXPECT_EQ(c.read(*provider), expected) << c.provider << " upgrade copy " << c.upgradeCopy;
    // Only the two mobile providers report an update, and only when the copy exists. Wrapping the
    // literals in std::string compares the text; two const char pointers would compare addresses.
    EXPECT_EQ(
        provider->IsFileUpdate("Cfg/A.bytes"),
        c.upgradeCopy && (c.provider == std::string("android") || c.provider == std::string("ios")))
        << c.provider;
  }
}

TEST_F(CustomInterfacesTest, FirstReadOfInstanceLogsTheTwoStartLinesOnce) {
  PlatformInterface* first = PlatformInterface::instance();
  PlatformInterface* second = PlatformInterface::instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_NE(dynamic_cast<Android::CustomInterface*>(first), nullptr);
  int startLines = 0;
  for (const auto& entry : log.entries()) {
    // The prefix matches both lines that one Init writes, the short one and the one listing the
    // folders, so a second Init would raise the count to 4.
    if (entry.text.starts_with("Init Platform Android")) ++startLines;
  }
  EXPECT_EQ(startLines, 2);
  // Also shows that the upgrade path is filled in by the time Init logs it.
  EXPECT_TRUE(log.Contains(
      "Init Platform Android Data Native Path: /shipped Data Update Path: " + upgrade().string() +
      " Document Path: " + (root / "persistent").string()));
}

TEST_F(CustomInterfacesTest, TheWebGLPlayerGetsNoProvider) {
  // Has to come before the first instance() call of the test, which is where the platform is
  // turned into a provider.
  Application::SetPlatform(engine::RuntimePlatform::WebGLPlayer);
  EXPECT_EQ(PlatformInterface::instance(), nullptr);
}

// Bare overrides nothing, so the call reaches the base class's Init, which must both log and
// throw.
TEST_F(CustomInterfacesTest, TheBaseInitLogsAndRefusesToRun) {
  class Bare : public PlatformInterface {};
  Bare bare;
  EXPECT_THROW(bare.Init(), std::invalid_argument);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, PlatformInterface::kInitError));
}

TEST_F(CustomInterfacesTest, OpenUrlStartsOnlyWebAddressesAndWithoutAShell) {
  // Turned on before the first OpenUrl so that the calls appear in started(), which is compared
  // below.
  engine::Process::Record(true);
  Standalone::CustomInterface standalone;
  standalone.OpenUrl("https://example.com/help?a=1&b=2");
  standalone.OpenUrl("HTTP://example.com");
  // The entries fail for different reasons: a scheme other than http or https, no scheme at all,
  // spaces in the text, a missing host, and a text shaped like a command-line option.
  for (const char* refused : {"file:///etc/passwd", "calc.exe", "https://a.com/x; rm -rf ~",
                              "javascript:alert(1)", "http://", "-help"}) {
    standalone.OpenUrl(refused);
  }
  std::vector<engine::ProcessStartRecord> expected = {
      {"xdg-open", {"https://example.com/help?a=1&b=2"}},
      {"xdg-open", {"HTTP://example.com"}},
  };
  // Comparing the whole list proves that no refused text was started. It also shows that the "&"
  // stays inside one argument and that the upper-case scheme is passed on unchanged.
  EXPECT_EQ(engine::Process::started(), expected);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Standalone.OpenUrl: Refused URL / calc.exe"));

  Editor::CustomInterface editor;
  editor.OpenUrl("ftp://example.com");
  EXPECT_TRUE(
      log.Contains(engine::LogType::Error, "Editor.OpenUrl: Refused URL / ftp://example.com"));
}

TEST_F(CustomInterfacesTest, AFailedStartIsLogged) {
  engine::Process::Record(true);
  engine::ProcessResult failed;
  failed.error = "no such program";
  // The result leaves started at its default, which has to be false for the start-failed branch to
  // be the one that logs.
  engine::Process::SetRecordedResult(failed);
  Standalone::CustomInterface standalone;
  standalone.OpenUrl("https://example.com");
  EXPECT_TRUE(log.Contains(engine::LogType::Error,
                           "Standalone.OpenUrl: Process start failed / no such program"));
}

}  // namespace
}  // namespace Mox::Dravel
