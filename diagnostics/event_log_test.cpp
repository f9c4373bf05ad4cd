/*
 * Checks the event log against real files under the fixture's persistent folder. Each test creates
 * the component, which rotates an overlong file at once, then reports lines and compares the
 * buffer with what reached events.txt. The tick before each line counts the frames stepped since
 * creation, so a test that never steps the engine sees 0. A fixed local time makes the stamps
 * exact.
 */
#include "diagnostics/event_log.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "diagnostics/diagnostics_test_fixture.h"
#include "diagnostics/issue_request.h"
#include "launcher/global_lua_env.h"
#include "platform/engine/game_object.h"
#include "platform/engine/local_clock.h"
#include "tests/peers/issue_tracker_peer.h"

namespace Mox::Dravel {
namespace {

namespace fs = std::filesystem;

class EventLogTest : public DiagnosticsTest {
 protected:
  // Set before any component exists, because EventLog reads the clock for startTime while it is
  // being constructed; stamped lines show this time as 05-17-21:03:44.
  EventLogTest() { engine::LocalClock::Set({2026, 5, 17, 21, 3, 44}); }

  EventLog* Create() { return engine::GameObject::Create("events")->AddComponent<EventLog>(); }
  fs::path file() const { return persistent / "events.txt"; }
  fs::path backup() const { return persistent / "events.txt.1"; }
};

TEST_F(EventLogTest, TheHundredAndFirstLineFlushesTheWholeBuffer) {
  EventLog* events = Create();
  // A hundred lines are not more than kFlushAbove, so nothing is written yet; the next one exceeds
  // it and takes the whole buffer to the file.
  for (int i = 1; i <= 100; ++i) events->LogEvent("e" + std::to_string(i), false);
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_EQ(events->eventList.size(), 100u);
  events->LogEvent("e101", false);
  EXPECT_TRUE(events->eventList.empty());
  const std::string text = Text(file());
  EXPECT_TRUE(text.starts_with("0:e1\n0:e2\n")) << text.substr(0, 20);
  EXPECT_TRUE(text.ends_with("0:e100\n0:e101\n"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 101);
}

TEST_F(EventLogTest, LinesCountFramesAndMayCarryTheLocalTime) {
  EventLog* events = Create();
  // Three frames bring frameTick to 3, which stands between the optional stamp and the text.
  for (int frame = 0; frame < 3; ++frame) engine.Step(0);
  events->LogEvent("battle start", true);
  events->LogEvent("plain", false);
  EXPECT_EQ(events->eventList,
            (std::vector<std::string>{"05-17-21:03:44:3:battle start", "3:plain"}));
}

TEST_F(EventLogTest, OnlyAFileAboveTwoMebibytesIsRotated) {
  // 2097152 is the limit itself and stays; one byte more is moved. The backup's size tells the
  // cases apart: the 5 bytes of "older" remain, or the moved file has replaced them.
  for (const std::uintmax_t size : {std::uintmax_t(2097152), std::uintmax_t(2097153)}) {
    SCOPED_TRACE(size);
    Put(backup(), "older");
    Put(file(), std::string(size, 'x'));
    log.Clear();
    Create();
    const bool rotated = size > EventLog::kRotateAbove;
    EXPECT_EQ(fs::exists(file()), !rotated);
    EXPECT_EQ(fs::file_size(backup()), rotated ? size : 5u);
    EXPECT_EQ(log.Contains("Renamed file: events.txt to events.txt.1"), rotated);
  }
}

TEST_F(EventLogTest, DumpKeepsTheBufferAndAFailedAppendStillEmptiesIt) {
  EventLog* events = Create();
  events->LogEvent("a", false);
  events->DumpEvents();
  events->DumpEvents();
  EXPECT_EQ(Text(file()), "0:a\n0:a\n");
  EXPECT_EQ(events->eventList.size(), 1u);

  events->ClearLog();
  EXPECT_FALSE(fs::exists(file()));
  // A directory in the file's place makes the coming append fail; the failure shows as a logged
  // exception, and LogEvent still returns to its caller.
  fs::create_directories(file());
  // With the line already buffered, the hundredth makes 101.
  for (int i = 0; i < 100; ++i) events->LogEvent("lost", false);
  EXPECT_TRUE(events->eventList.empty());
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "cannot append"));
}

TEST_F(EventLogTest, FileNamesMustBeSingleNames) {
  EventLog* events = Create();
  events->logFileName = "../escaped.txt";
  events->LogEvent("x", false);
  // The refused name is logged as an exception and does not reach the caller as a throw.
  events->DumpEvents();
  EXPECT_FALSE(fs::exists(root / "escaped.txt"));
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "single name"));
}

TEST_F(EventLogTest, TheLastCreatedIsTheInstanceWhileAlive) {
  EventLog* first = Create();
  EventLog* second = Create();
  EXPECT_EQ(EventLog::GetInstance(), second);
  engine::DestroyImmediate(second->gameObject());
  // The first component is still alive, but the instance does not fall back to it.
  EXPECT_EQ(EventLog::GetInstance(), nullptr);
  EXPECT_NE(first, nullptr);
}

TEST_F(EventLogTest, ScriptsReportEventsThroughTheInstance) {
  Create();
  engine.Step(0);
  GlobalLuaEnv& lua = GlobalLuaEnv::Instance();
  lua.Initialize();
  const auto results = lua.DoString(R"(
    local events = host.EventLog.GetInstance()
    events:LogEvent("boss", true)
    events:DumpEvents()
    return events.frameTick, #events.eventList, events.logFileName
  )",
                                    "events");
  // One frame gives tick 1, and the dump has kept its line, so the buffer's length is 1 too.
  EXPECT_EQ(results, (std::vector<reflect::Value>{reflect::Value(1), reflect::Value(1),
                                                  reflect::Value(std::string("events.txt"))}));
  EXPECT_EQ(Text(file()), "05-17-21:03:44:1:boss\n");
  lua.Destroy();
}

TEST_F(EventLogTest, UploadFilesTheFileWithTheReporterWhenThereIsOne) {
  peers::IssueTrackerPeer tracker("0123456789abcdef01234567");
  EventLog* events = Create();
  events->LogEvent("kept", false);
  events->DumpEvents();
  events->LogEvent("still buffered", false);
  events->UploadLog();
  engine.Step(0);
  EXPECT_TRUE(tracker.Requests().empty());

  auto* reporter = engine::GameObject::Create("PersistRoot")->AddComponent<IssueRequest>();
  reporter->Configure({tracker.baseUrl(), "0123456789abcdef01234567", "1234567890123456789", "p-x",
                       "ABC_0123456789ABCDEF", "0123456789ABCDEF0123456789ABCDEF"});
  events->UploadLog();
  ASSERT_TRUE(StepUntil([&] { return tracker.Uploads().size() == 1; }));
  // Request 0 fetches the token, so the work item is request 1.
  EXPECT_EQ(tracker.Requests()[1].body,
            R"({"work_item_type_key":"issue","name":"战斗日志05-17-21:03:44","field_value_pairs":)"
            R"([{"field_key":"description","field_value":"战斗日志见附件05-17-21:03:44"}]})");
  const std::string body = tracker.Uploads()[0].body;
  EXPECT_NE(body.find("filename=\"events.txt\"\r\nContent-Type: application/octet-stream\r\n\r\n"
                      "0:kept\n\r\n"),
            std::string::npos);
  // The upload takes the file as last dumped, so a line still in the buffer is left out.
  EXPECT_EQ(body.find("still buffered"), std::string::npos);
}

}  // namespace
}  // namespace Mox::Dravel
