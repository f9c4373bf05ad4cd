/*
 * Checks the player end to end by starting its binary on packed content and reading the exit code
 * and output. The fixture packs the example into a temporary folder, and its runs share one
 * persistent folder there, which is how a second run can see what the first stored. The other
 * tests start the binary with their own arguments, for different content or for a start-up that
 * must fail.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/engine/process.h"
#include "tools/pack/packer.h"

namespace player {
namespace {

namespace fs = std::filesystem;

// The real player binary on the packed example content, with the example's native answers.
class PlayerRunTest : public ::testing::Test {
 protected:
  // A fresh fixture is built for each test, so no test sees another's stored settings. EXPECT is
  // used because ASSERT returns from the function, which a constructor does not allow.
  PlayerRunTest()
      : folder(fs::temp_directory_path() / ("player_run_" + std::to_string(::getpid()))) {
    const pack::Packer::Result packed =
        pack::Packer::Pack(DRAVEL_HELLO_CONTENT, folder / "shipped");
    EXPECT_TRUE(packed.ok()) << packed.error;
  }
  ~PlayerRunTest() override { fs::remove_all(folder); }

  // The script quits long before 300 frames; the limit ends the run if it does not. Calling this
  // twice in one test keeps the persistent folder.
  engine::ProcessResult Run() const {
    return engine::ProcessStart(
        DRAVEL_PLAYER_BIN, {"--data", (folder / "shipped").string(), "--persistent",
                            (folder / "persistent").string(), "--fps", "0", "--frames", "300",
                            "--native", (folder / "shipped" / "native_answers.json").string()});
  }

  fs::path folder;
};

TEST_F(PlayerRunTest, TheExampleStartsUpdatesKeepsItsSettingAndQuitsItself) {
  const engine::ProcessResult first = Run();
  ASSERT_TRUE(first.started) << first.error;
  EXPECT_EQ(first.exitCode, 0) << first.output;
  const std::string& log = first.output;
  const char* ordered[] = {
      "[version]2 0",
      "ZenkInit: start",
      "_initEnv:enter",
      "hello: start, run 1",
      "hello: update, frame 10",
      "hello: update, frame 30",
      "hello: quit after 30 frames, platform SDK ready: true",
      "player: stopped after",
  };
  std::size_t at = 0;
  // The search resumes at the start of the last match, so two equal entries would both be met by a
  // single log line.
  for (const char* line : ordered) {
    const std::size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found;
  }
  // These two are looked for from the top of the log, so their place among the lines above is not
  // checked.
  EXPECT_NE(log.find("(the application quit)"), std::string::npos) << log;
  EXPECT_NE(log.find(R"(ZenkCallback: platform_sdk init {"code":200,"msg":"init"})"),
            std::string::npos);

  // The two processes share nothing but the folder on disk, so "run 2" and the version line going
  // from "2 0" to "2 2" show that the first run's values were stored and read back.
  const engine::ProcessResult second = Run();
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_NE(second.output.find("[version]2 2"), std::string::npos) << "the stored code";
  EXPECT_NE(second.output.find("hello: start, run 2"), std::string::npos) << second.output;
}

TEST_F(PlayerRunTest, AQuitWithScriptCallbacksHeldReportsNothing) {
  const fs::path shipped = folder / "held_callbacks";
  // Packed inside the fixture's folder, so the destructor removes it as well.
  const pack::Packer::Result packed = pack::Packer::Pack(DRAVEL_HELD_CALLBACKS_CONTENT, shipped);
  ASSERT_TRUE(packed.ok()) << packed.error;
  const engine::ProcessResult run = engine::ProcessStart(
      DRAVEL_PLAYER_BIN, {"--data", shipped.string(), "--persistent",
                          (folder / "persistent").string(), "--fps", "0", "--frames", "300"});
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Shows that the script got as far as its teardown; without this, the missing word below could
  // just mean that the run ended early.
  EXPECT_NE(run.output.find("held callbacks: onDestroy"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("(the application quit)"), std::string::npos) << run.output;
  // The word may not occur anywhere in the output, so the content must not log it for another
  // purpose.
  EXPECT_EQ(run.output.find("heard"), std::string::npos) << run.output;
}

TEST_F(PlayerRunTest, AnUnreadableAnswersFileFailsStartUp) {
  // Both folders are valid, which leaves the answers file, never written, as the reason to fail.
  const engine::ProcessResult run = engine::ProcessStart(
      DRAVEL_PLAYER_BIN,
      {"--data", (folder / "shipped").string(), "--persistent", (folder / "persistent").string(),
       "--frames", "1", "--native", (folder / "missing.json").string()});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.output.find("player: the native answers: cannot read"), std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace player
