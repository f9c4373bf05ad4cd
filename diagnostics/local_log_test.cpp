/*
 * Drives LocalLog through the engine's frames and checks the files, the stored id and the
 * clipboard it leaves behind. A test typically starts a run, logs through engine::Debug and steps
 * a frame, because lines reach the file only in Update. Two tests go through the Lua environment
 * to check that script handlers attach once and are released. The fixture clears LocalLog's static
 * state after each test, as it would otherwise carry over into the next one.
 */
#include "diagnostics/local_log.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "diagnostics/diagnostics_test_fixture.h"
#include "diagnostics/real_time_log.h"
#include "launcher/global_lua_env.h"
#include "launcher/launcher.h"
#include "platform/engine/clipboard.h"
#include "platform/engine/game_object.h"
#include "platform/lua/lua_env.h"

namespace Mox::Dravel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBom = "\xEF\xBB\xBF";

class LocalLogTest : public DiagnosticsTest {
 protected:
  // The component lives on this object, so it has to exist before the first call of instance().
  LocalLogTest() { engine::GameObject::Create("PersistRoot"); }
  ~LocalLogTest() override { LocalLog::ResetForTests(); }

  // A run: the component starts in the next frame.
  LocalLog* StartRun() {
    LocalLog* local = LocalLog::instance();
    engine.Step(0);
    return local;
  }
  fs::path logFolder() const { return writePath() / "log"; }
};

TEST_F(LocalLogTest, TheStoredIdChoosesTheNextFile) {
  struct Case {
    std::optional<std::string> stored;
    int file;
    bool warned;
  };
  // The file is the stored id modulo 10, plus 1. The largest 32-bit value has remainder 7 and
  // gives 8, which also shows that the sum does not overflow. It comes last, so 8 is the id looked
  // for in the saved store.
  const Case cases[] = {{std::nullopt, 1, false}, {"1", 2, false},   {"9", 10, false},
                        {"10", 1, false},         {"0", 1, false},   {"-15", 6, false},
                        {"abc", 1, true},         {" 4 ", 5, false}, {"2147483647", 8, false}};
  LocalLog* local = LocalLog::instance();
  for (const Case& c : cases) {
    log.Clear();
    if (c.stored) LocalStorage::SetValue(LocalLog::kLastLogIdKey, *c.stored);
    if (!c.stored) LocalStorage::ClearValue(LocalLog::kLastLogIdKey);
    local->Start();
    const std::string name = std::to_string(c.file) + ".log";
    // The double slash is expected: the root already ends in one and GetLogPath adds its own.
    EXPECT_EQ(local->logPath(), logFolder().string() + "//" + name) << c.stored.value_or("none");
    EXPECT_EQ(LocalStorage::GetValue(LocalLog::kLastLogIdKey), std::to_string(c.file));
    EXPECT_EQ(log.Contains(engine::LogType::Warning, LocalLog::kBadLastLogId), c.warned);
  }
  // The id is saved with the store.
  EXPECT_NE(Text(writePath() / "storage.json").find("\"__last_log_id__\":\"8\""),
            std::string::npos);
}

TEST_F(LocalLogTest, LinesAreWrittenAfterOneByteOrderMarkAndErrorsKeepTheirStack) {
  // The provider gives a stack to every type, so its absence after "first" and "second frame"
  // shows that only the error keeps it.
  engine::Debug::SetStackTraceProvider([](engine::LogType) { return std::string("at f()"); });
  LocalLog* local = StartRun();
  engine::Debug::Log("first");
  engine::Debug::LogError("boom");
  engine.Step(0);
  engine::Debug::LogWarning("second frame");
  engine.Step(0);
  EXPECT_EQ(Text(local->logPath()), std::string(kBom) + "first\nboom\nat f()\nsecond frame\n");
  engine::Debug::SetStackTraceProvider(nullptr);
}

TEST_F(LocalLogTest, RunsRotateThroughTenFilesEachStartedEmpty) {
  LocalLog* local = StartRun();
  engine::Debug::Log("run 1");
  engine.Step(0);
  EXPECT_EQ(local->GetLogHistoryCount(), 1);
  for (int run = 2; run <= 3; ++run) {
    local->Start();
    engine::Debug::Log("line");
    engine.Step(0);
  }
  EXPECT_EQ(local->GetLogHistoryCount(), 3);
  // Runs 4 to 10 fill the remaining names, and runs 11 and 12 reuse 1.log and 2.log. The count
  // therefore stops at 10, and the last file must no longer hold the "line" of run 2.
  for (int run = 4; run <= 12; ++run) {
    local->Start();
    engine::Debug::Log("later");
    engine.Step(0);
  }
  EXPECT_EQ(local->GetLogHistoryCount(), 10);
  // A second start records each line once.
  EXPECT_EQ(Text(local->logPath()), std::string(kBom) + "later\n");
}

TEST_F(LocalLogTest, ScriptHandlersAttachOnceAndDetach) {
  GlobalLuaEnv& lua = GlobalLuaEnv::Instance();
  lua.Initialize();
  lua.DoString(R"(
    seen = 0
    handler = function(condition, stack, type) if condition == "ping" then seen = seen + type end end
    local LocalLog = host.Mox.Dravel.LocalLog
    LocalLog.AttachLuaLog(handler)
    LocalLog.AttachLuaLog(handler)
  )",
               "attach");
  engine::Debug::Log("ping");
  // A plain log line arrives as type 3, so one call gives 3, while a handler attached twice would
  // give 6.
  EXPECT_EQ(lua.LuaEnv()->Global().RawGet("seen").AsInt(), 3);
  lua.DoString("host.Mox.Dravel.LocalLog.DettachLuaLog(handler)", "detach");
  engine::Debug::Log("ping");
  EXPECT_EQ(lua.LuaEnv()->Global().RawGet("seen").AsInt(), 3);
  lua.Destroy();
}

TEST_F(LocalLogTest, TheScriptsShutDownLetsGoOfTheirHandlers) {
  GlobalLuaEnv& lua = GlobalLuaEnv::Instance();
  lua.Initialize();
  lua.DoString(R"(
    host.Mox.Dravel.LocalLog.AttachLuaLog(function() end)
    host.Mox.Dravel.RealTimeLog.customDispatcher = function() end
  )",
               "attach");
  // The handler is anonymous, so the script could not detach it by name; the shutdown has to
  // release it.
  Launcher::ShutDownScripts();
  EXPECT_FALSE(RealTimeLog::customDispatcher());
  // The closed state's function is no longer called.
  engine::Debug::Log("after the scripts");
  EXPECT_FALSE(log.Contains(engine::LogType::Exception, "log subscriber failed"));
}

TEST_F(LocalLogTest, OnlyLogFilesGoToTheClipboardAndChineseStaysWhole) {
  LocalLog* local = StartRun();
  engine::Debug::Log("中文日志");
  engine.Step(0);
  ASSERT_TRUE(local->CopyLogContent(local->logPath()));
  // The byte order mark of the file is not part of the copied text.
  EXPECT_EQ(engine::Clipboard::systemCopyBuffer(), "中文日志\n");

  Put(writePath() / "storage2.json", "secret");
  // A known text in the clipboard shows that a refused copy leaves it alone.
  engine::Clipboard::SetSystemCopyBuffer("kept");
  EXPECT_FALSE(local->CopyLogContent((writePath() / "storage2.json").string()));
  // This path begins with the log folder but resolves to its parent, so comparing prefixes would
  // let it through. The next one is inside the folder, but no run has written it.
  EXPECT_FALSE(local->CopyLogContent(logFolder().string() + "/../storage2.json"));
  EXPECT_FALSE(local->CopyLogContent(local->GetLogPath(7)));
  EXPECT_EQ(engine::Clipboard::systemCopyBuffer(), "kept");
}

TEST_F(LocalLogTest, AFailedWriteKeepsTheLinesForALaterFrame) {
  LocalLog* local = StartRun();
  // A folder where the file should be: it cannot be opened for appending.
  fs::create_directories(local->logPath());
  engine::Debug::Log("kept back");
  engine.Step(0);
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "cannot open"));
  // With the folder gone, the next frame finds no file, writes the mark and then the line it kept.
  fs::remove(local->logPath());
  engine.Step(0);
  const std::string text = Text(local->logPath());
  // Only the start is compared, because the reported exception is itself a log line and may
  // follow.
  EXPECT_TRUE(text.starts_with(std::string(kBom) + "kept back\n")) << text;
  EXPECT_EQ(text.find(kBom, 1), std::string::npos);
}

}  // namespace
}  // namespace Mox::Dravel
