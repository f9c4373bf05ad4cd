/*
 * Exercises the process-wide settings that describe the device: application, screen, system
 * information, clipboard and profiler statistics. The fixture puts all five back to their defaults
 * before each test, so the tests can run in any order. Most checks set a value and read it back;
 * the others cover derived flags, restored defaults and the validity of recorders.
 */
#include "platform/engine/application.h"

#include <thread>

#include <gtest/gtest.h>

#include "platform/engine/clipboard.h"
#include "platform/engine/profiler_recorder.h"
#include "platform/engine/screen.h"
#include "platform/engine/system_info.h"

namespace engine {
namespace {

class ApplicationTest : public ::testing::Test {
 protected:
  // Runs before each test and has no counterpart afterwards, so what the last test sets stays
  // until something else resets it.
  void SetUp() override {
    Application::Reset();
    Screen::Reset();
    SystemInfo::Reset();
    Clipboard::Reset();
    ProfilerRecorder::Reset();
  }
};

TEST_F(ApplicationTest, PlatformFlagsFollowThePlatformId) {
  struct Case {
    RuntimePlatform platform;
    bool editor;
    bool mobile;
  };
  // One row for each RuntimePlatform value, with the expected editor flag first and the mobile
  // flag second. A new platform needs a row here.
  const Case cases[] = {
      {RuntimePlatform::Android, false, true},        {RuntimePlatform::IPhonePlayer, false, true},
      {RuntimePlatform::WindowsPlayer, false, false}, {RuntimePlatform::WindowsEditor, true, false},
      {RuntimePlatform::OSXEditor, true, false},      {RuntimePlatform::OSXPlayer, false, false},
      {RuntimePlatform::LinuxPlayer, false, false},   {RuntimePlatform::WebGLPlayer, false, false},
      {RuntimePlatform::Other, false, false},
  };
  for (const Case& c : cases) {
    Application::SetPlatform(c.platform);
    // A failure then names its row by enum number, for example 3 for WindowsEditor.
    SCOPED_TRACE(static_cast<int>(c.platform));
    EXPECT_EQ(Application::platform(), c.platform);
    EXPECT_EQ(Application::isEditor(), c.editor);
    EXPECT_EQ(Application::isMobilePlatform(), c.mobile);
    // Stays true on editor platforms as well, as play mode is stored apart from the platform.
    EXPECT_TRUE(Application::isPlaying());
  }
  Application::SetPlaying(false);
  EXPECT_FALSE(Application::isPlaying()) << "tests may act as an editor outside play mode";
  Application::Reset();
  EXPECT_TRUE(Application::isPlaying());
}

TEST_F(ApplicationTest, QuitOnlyCountsTheRequests) {
  EXPECT_FALSE(Application::quitRequested());
  Application::Quit();
  Application::Quit();
  EXPECT_TRUE(Application::quitRequested());
  // Two calls must give 2, which quitRequested alone could not show.
  EXPECT_EQ(Application::quitRequestCount(), 2);
}

TEST_F(ApplicationTest, ResetRestoresEveryDefault) {
  // Each value set here differs from its default; otherwise the checks after the resets would pass
  // without them.
  Application::SetPersistentDataPath("/data/p");
  Application::SetStreamingAssetsPath("/data/s");
  Application::SetPlatform(RuntimePlatform::WindowsEditor);
  Application::Quit();
  Application::SetPaused(true);
  Application::SetFocused(false);
  Application::SetTargetFrameRate(60);
  Application::SetSystemLanguage(SystemLanguage::Korean);
  Application::SetVersion("2.3");
  Application::SetInternetReachability(NetworkReachability::NotReachable);
  Screen::SetResolution(1920, 1080);
  Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
  SystemInfo::SetSystemMemorySize(2048);
  SystemInfo::SetDeviceModel("Phone");

  // Repeated here although SetUp did the same, because these calls are the ones being tested.
  Application::Reset();
  Screen::Reset();
  SystemInfo::Reset();

  EXPECT_EQ(Application::persistentDataPath(), "");
  EXPECT_EQ(Application::streamingAssetsPath(), "");
  EXPECT_EQ(Application::platform(), RuntimePlatform::Android);
  EXPECT_FALSE(Application::quitRequested());
  EXPECT_FALSE(Application::isPaused());
  EXPECT_TRUE(Application::isFocused());
  // Defaults are written out as literals, so a changed constant shows up as a failure here.
  EXPECT_EQ(Application::targetFrameRate(), -1);
  EXPECT_EQ(Application::systemLanguage(), SystemLanguage::ChineseSimplified);
  EXPECT_EQ(Application::version(), "1.0");
  // The identifier was not changed above, nor was the processor count checked below, so those two
  // lines test the default itself and not its return.
  EXPECT_EQ(Application::identifier(), "com.example.game");
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_EQ(Screen::width(), 1280);
  EXPECT_EQ(Screen::height(), 720);
  EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::SystemSetting);
  EXPECT_EQ(SystemInfo::systemMemorySize(), 4096);
  EXPECT_EQ(SystemInfo::processorCount(), 8);
  EXPECT_EQ(SystemInfo::deviceModel(), "Headless");
}

TEST_F(ApplicationTest, ClipboardTextSetOnAnotherThreadIsReadBack) {
  std::thread writer([] { Clipboard::SetSystemCopyBuffer("copied log"); });
  // Joining first orders the write before the read, so the test shows that the text is shared
  // between threads, not that both may run at once.
  writer.join();
  EXPECT_EQ(Clipboard::systemCopyBuffer(), "copied log");
  Clipboard::Reset();
  EXPECT_EQ(Clipboard::systemCopyBuffer(), "");
}

TEST_F(ApplicationTest, RecorderIsValidOnlyForKnownStatisticsUntilDisposed) {
  auto known = ProfilerRecorder::StartNew(ProfilerCategory::Memory, "System Used Memory");
  auto unknown = ProfilerRecorder::StartNew(ProfilerCategory::Memory, "No Such Counter");
  EXPECT_TRUE(known.Valid());
  // Asks just for a positive number, leaving the built-in amount free to change.
  EXPECT_GT(known.LastValue(), 0);
  EXPECT_FALSE(unknown.Valid());
  EXPECT_EQ(unknown.LastValue(), 0);

  ProfilerRecorder::SetStat("System Used Memory", 12345);
  // Setting a statistic makes its name known. The recorder started earlier becomes valid without a
  // restart, so validity is not fixed at StartNew.
  ProfilerRecorder::SetStat("No Such Counter", 7);
  EXPECT_EQ(known.LastValue(), 12345);
  EXPECT_TRUE(unknown.Valid());
  EXPECT_EQ(unknown.LastValue(), 7);

  // The statistic still exists with its value of 12345; disposal ends the validity of this
  // recorder alone.
  known.Dispose();
  EXPECT_FALSE(known.Valid());
  EXPECT_FALSE(ProfilerRecorder().Valid());
}

}  // namespace
}  // namespace engine
