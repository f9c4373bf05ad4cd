/*
 * Drives the log client end to end against servers on the loopback interface, stepping the engine
 * until the service has received, or the local log shows, the effect of a call. A test usually
 * connects, matches, and only then logs lines or sends commands, because nothing is forwarded
 * before the match. What the service received is read back either as parsed JSON or as raw bytes.
 * The client is one shared instance, so the fixture resets it after each test.
 */
#include "diagnostics/real_time_log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <thread>

#include "diagnostics/diagnostics_test_fixture.h"
#include "launcher/global_lua_env.h"
#include "platform/engine/local_clock.h"
#include "platform/engine/random.h"
#include "platform/lua/lua_env.h"
#include "tests/peers/game_server.h"
#include "tests/peers/loopback_port.h"
#include "tests/peers/ws_game_server.h"

namespace Mox::Dravel {
namespace {

using nlohmann::json;

class RealTimeLogTest : public DiagnosticsTest {
 protected:
  // The path goes on to the base fixture, so that a derived fixture can place the persistent
  // folder deeper below the root.
  explicit RealTimeLogTest(const std::filesystem::path& persistentBelowRoot = {})
      : DiagnosticsTest(persistentBelowRoot) {
    RealTimeLog::SetRELEASE_HOST(Endpoint(server.port()));
    // A fixed clock lets forwarded lines be compared whole, timestamp included.
    engine::LocalClock::Set({2026, 5, 17, 21, 3, 44});
  }
  // The body runs before the server member and the base class are destroyed, so the instance lets
  // go of its connection while both still exist.
  ~RealTimeLogTest() override { RealTimeLog::ResetForTests(); }

  static std::string Endpoint(unsigned short port) {
    return "ws://127.0.0.1:" + std::to_string(port) + "/ssr";
  }
  static RealTimeLog& remote() { return *RealTimeLog::instance(); }

  // Connects with the token and waits for the open and for the service to see the client.
  void ConnectToService(const std::string& token = "7") {
    // Taken before connecting, so that a connection accepted earlier in the test cannot satisfy
    // the wait.
    const int accepted = server.acceptedCount();
    auto opened = remote().Connect(token, "tester", 1);
    ASSERT_TRUE(StepUntil([&] { return opened->IsDone() && server.acceptedCount() > accepted; }));
    ASSERT_TRUE(opened->result());
  }
  void Command(const std::string& text) {
    // Any entry added after this point ends the wait, so the count must be taken before the
    // command is sent.
    const std::size_t before = log.entries().size();
    server.SendText(text);
    // Each command is logged (the unmatched note, the match or the setting).
    ASSERT_TRUE(StepUntil([&] { return log.entries().size() > before; })) << text;
  }
  // The wait looks through the whole log. A second call in one test needs log.Clear() first, or
  // the earlier entry satisfies it at once.
  void Match() {
    server.SendText(R"(["match","match"])");
    ASSERT_TRUE(StepUntil([&] { return log.Contains("RealTimeLog:Match:True"); }));
  }

  // The text messages the service received, as JSON, whose "msg" holds the text.
  std::vector<json> Sent(const std::string& text = "") const {
    // The default empty text is found in every string, so it returns all messages, even those
    // without a "msg".
    std::vector<json> found;
    for (const peers::WsMessage& message : server.Received()) {
      json value = json::parse(std::string(message.bytes.begin(), message.bytes.end()));
      if (value.value("msg", "").find(text) != std::string::npos) found.push_back(value);
    }
    return found;
  }
  // Searches the bytes before parsing, so escapes and key order stay visible. A newline in a
  // message must be searched as a backslash and an "n".
  std::vector<std::string> SentRaw(const std::string& text) const {
    std::vector<std::string> found;
    for (const peers::WsMessage& message : server.Received()) {
      std::string raw(message.bytes.begin(), message.bytes.end());
      if (raw.find(text) != std::string::npos) found.push_back(raw);
    }
    return found;
  }
  // Waits for at least the count; a test that needs an exact number has to check it afterwards.
  bool StepUntilSent(const std::string& text, std::size_t count = 1) {
    return StepUntil([&] { return Sent(text).size() >= count; });
  }

  // As a member it exists before the constructor body runs, which needs its port.
  peers::WsGameServer server;
};

// Only the user id is stored, so the name falls back to "un-login" and the server to "unknown".
// The name is Base64 inside JSON inside percent encoding, which is why its padding "=" arrives as
// %3D.
TEST_F(RealTimeLogTest, TryConnectPutsTheUserIntoTheQuery) {
  LocalStorage::SetValue(RealTimeLog::kLastUserIdKey, "42");
  EXPECT_TRUE(RealTimeLog::tryConnect(std::vector<std::string>{"42"}, true));
  EXPECT_TRUE(RealTimeLog::isConnecting());
  ASSERT_TRUE(StepUntil([&] { return server.acceptedCount() == 1; }));
  // {"token":"42","name":"dW4tbG9naW4=","setting":"1","server":"unknown","device":"unknown"}
  EXPECT_EQ(server.target(),
            "/ssr?connectType=push&token=42&setting=1&param="
            "%7B%22token%22%3A%2242%22%2C%22name%22%3A%22dW4tbG9naW4%3D%22%2C%22setting%22%3A%221%"
            "22%2C%22server%22%3A%22unknown%22%2C%22device%22%3A%22unknown%22%7D");
  // With save set, the given list replaces the stored one.
  EXPECT_EQ(LocalStorage::GetValue(RealTimeLog::kOnlineListKey), "42");
  ASSERT_TRUE(
      StepUntil([&] { return log.Contains("connect success: token=42, userName=un-login"); }));

  // A list without the user not only refuses to connect but also closes the connection that is
  // already there.
  EXPECT_FALSE(RealTimeLog::tryConnect(std::vector<std::string>{}, true));
  EXPECT_FALSE(RealTimeLog::isConnecting());
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "[RealTimeLog.Disconnect] close complete!"));
}

// The stored list is split at "|", so "a||b" holds an empty piece between the bars. A player whose
// stored name is empty must match neither that piece nor an empty entry in the given list. The
// third case connects through the stored list alone, the fourth through the given list alone.
TEST_F(RealTimeLogTest, WatchedListsMatchIdsAndNamesButNeverAnEmptyEntry) {
  struct Case {
    std::string storedList;
    std::vector<std::string> online;
    bool save;
    bool connects;
  };
  LocalStorage::SetValue(RealTimeLog::kLastUserNameKey, "");
  LocalStorage::SetValue(RealTimeLog::kLastServerIdKey, "");
  const Case cases[] = {
      {"", {""}, true, false},     {"a||b", {}, false, false},     {"x|测试", {}, false, true},
      {"", {"测试"}, false, true}, {"", {"someone"}, true, false},
  };
  for (const Case& c : cases) {
    LocalStorage::SetValue(RealTimeLog::kOnlineListKey, c.storedList);
    // The expected result picks the name: cases that must not connect run with an empty one.
    LocalStorage::SetValue(RealTimeLog::kLastUserNameKey, c.connects ? "测试" : "");
    EXPECT_EQ(RealTimeLog::tryConnect(c.online, c.save), c.connects) << c.storedList;
    // Closes what a matching case opened, so the next case starts without a client.
    RealTimeLog::Close();
  }
}

TEST_F(RealTimeLogTest, ChineseUserNameArrivesAsBase64WithItsPlusEncoded) {
  // Unescaped, the "&" would start a new query key and the "#" would cut the query off as a
  // fragment.
  LocalStorage::SetValue(RealTimeLog::kLastServerIdKey, "s&1#");
  remote().Connect("a+b&c", "测试", 5);
  ASSERT_TRUE(StepUntil([&] { return server.acceptedCount() == 1; }));
  const std::string target = server.target();
  EXPECT_NE(target.find("token=a%2Bb%26c&setting=5&"), std::string::npos) << target;
  // "5rWL6K+V" inside the param, whose own "+" must not read as a space.
  EXPECT_NE(target.find("%225rWL6K%2BV%22"), std::string::npos) << target;
  EXPECT_NE(target.find("%22s%261%23%22"), std::string::npos) << target;
}

// Covers two ways to fail. A refused connection drops the client at once, while one that runs into
// the time limit leaves its client in place.
TEST_F(RealTimeLogTest, FailedConnectsWarnOnceAndNameTheirKind) {
  RealTimeLog::SetRELEASE_HOST(Endpoint(peers::UnusedLoopbackPort()));
  auto refused = remote().Connect("1", "u", 1);
  ASSERT_TRUE(StepUntil([&] { return refused->IsDone(); }));
  EXPECT_FALSE(refused->result());
  EXPECT_TRUE(
      log.Contains(engine::LogType::Warning, "[RealTimeLog.ConnectAsync] WebSocketException: "));
  EXPECT_FALSE(RealTimeLog::isConnecting());

  // A peer that never answers the handshake: the limit runs in engine real time.
  peers::GameServer silent;
  RealTimeLog::SetRELEASE_HOST(Endpoint(silent.port()));
  auto waiting = remote().Connect("1", "u", 1);
  // Nine steps of 1.0 and one of 0.9 make 9.9 seconds, just under the limit of 10; the following
  // 0.1 reaches it.
  for (int second = 0; second < 9; ++second) engine.Step(1.0);
  engine.Step(0.9);
  EXPECT_FALSE(waiting->IsDone());
  engine.Step(0.1);
  ASSERT_TRUE(StepUntil([&] { return waiting->IsDone(); }));
  EXPECT_FALSE(waiting->result());
  EXPECT_TRUE(log.Contains(engine::LogType::Warning,
                           "[RealTimeLog.ConnectAsync] OperationCanceledException: "));
  // The unconnected client stays until the next connect.
  EXPECT_TRUE(RealTimeLog::isConnecting());

  // The query carries the token and the user name, so neither the address nor the query may show
  // up in any entry, failures included.
  for (const auto& entry : log.entries()) {
    EXPECT_EQ(entry.text.find("127.0.0.1"), std::string::npos) << entry.text;
    EXPECT_EQ(entry.text.find("connectType"), std::string::npos) << entry.text;
  }
}

// The three endpoints are an empty one, one with the wrong scheme and one without a host.
TEST_F(RealTimeLogTest, AnEndpointThatIsNoWebSocketUrlIsNeverLogged) {
  for (const std::string endpoint : {"", "http://secret-host.example/ssr", "wss://"}) {
    RealTimeLog::SetRELEASE_HOST(endpoint);
    auto connect = remote().Connect("1", "u", 1);
    // Already done without an engine step: such an endpoint is rejected inside Connect itself.
    EXPECT_TRUE(connect->IsDone());
    EXPECT_FALSE(connect->result());
    EXPECT_FALSE(RealTimeLog::isConnecting());
  }
  EXPECT_TRUE(
      log.Contains(engine::LogType::Warning,
                   "[RealTimeLog.ConnectAsync] Exception: the endpoint is not a ws or wss URL"));
  EXPECT_FALSE(log.Contains("secret-host"));
}

// Each Connect makes the attempt before it stale. Its result is finished as failed, and its later
// completions and time limit must have no effect.
TEST_F(RealTimeLogTest, ASecondConnectClosesTheFirstWhoseCompletionsNoLongerAct) {
  peers::GameServer silent;
  RealTimeLog::SetRELEASE_HOST(Endpoint(silent.port()));
  auto first = remote().Connect("1", "u", 1);
  RealTimeLog::SetRELEASE_HOST(Endpoint(server.port()));
  ConnectToService("2");
  EXPECT_TRUE(first->IsDone());
  EXPECT_FALSE(first->result());
  // The first attempt's limit passes without a word.
  engine.Step(11.0);
  engine.Step(0);
  EXPECT_FALSE(log.Contains("OperationCanceledException"));

  ConnectToService("3");
  // Index 0 is the connection with token "2", because the very first attempt went to the silent
  // peer and never reached this server.
  ASSERT_TRUE(StepUntil([&] { return server.closeReceived(0).has_value(); }));
  EXPECT_EQ(server.closeReceived(0)->code, 1000);
  EXPECT_EQ(server.closeReceived(0)->reason, "Closing the connection.");
  Match();
  engine::Debug::Log("after replace");
  ASSERT_TRUE(StepUntilSent("after replace"));
  // More than one copy would mean that a replaced client or a second log hook still forwards.
  EXPECT_EQ(Sent("after replace").size(), 1u);
}

// Checks the gate before the match, then the exact bytes of one line, the type given to each log
// level, the escaping of text and the path from another thread.
TEST_F(RealTimeLogTest, LinesGoOutOnlyOnceMatchedAndByteExact) {
  ConnectToService();
  engine::Debug::Log("before match");
  Match();
  engine::Debug::Log("hi");
  ASSERT_TRUE(StepUntilSent(" hi\n"));
  EXPECT_EQ(
      SentRaw("] hi\\n"),
      std::vector<std::string>{
          R"({"msg":"2026-05-17 21:03:44 [Log] hi\n","type":"console.log","data":"","param":""})"});
  EXPECT_TRUE(Sent("before match").empty());

  struct Case {
    std::function<void()> log;
    std::string text;
    std::string type;
  };
  // Warnings and assertions share one type. An exception arrives under the Error label, with its
  // stack on the line after its message.
  const Case cases[] = {
      {[] { engine::Debug::LogWarning("w1"); }, "[Warning] w1\n", "console.warn"},
      {[] { engine::Debug::LogAssertion("a1"); }, "[Assert] a1\n", "console.warn"},
      {[] { engine::Debug::LogError("e1"); }, "[Error] e1\n", "console.error"},
      {[] { engine::Debug::LogException("IOException", "x1", "at f()"); },
       "[Error] IOException: x1\nat f()\n", "console.error"},
  };
  for (const Case& c : cases) {
    c.log();
    ASSERT_TRUE(StepUntilSent(c.text)) << c.text;
    EXPECT_EQ(Sent(c.text)[0]["type"], c.type) << c.text;
  }

  engine::Debug::Log("中文");
  ASSERT_TRUE(StepUntil([&] { return !SentRaw("\\u4e2d\\u6587").empty(); }));
  // Neither byte is valid UTF-8. Each becomes one replacement character, where a strict JSON dump
  // would throw.
  engine::Debug::Log("bad \xff\xfe");
  ASSERT_TRUE(StepUntil([&] { return !SentRaw("bad \\ufffd\\ufffd").empty(); }));

  // The worker has ended before the engine steps again, so its line must have waited in the queue
  // for the main thread.
  std::thread([] { engine::Debug::Log("from a worker"); }).join();
  ASSERT_TRUE(StepUntilSent("from a worker"));
}

TEST_F(RealTimeLogTest, DisconnectClosesNormallyAndTheNextConnectForwardsAgain) {
  ConnectToService();
  Match();
  remote().Disconnect();
  ASSERT_TRUE(StepUntil([&] { return server.closeReceived().has_value(); }));
  EXPECT_EQ(server.closeReceived()->code, 1000);
  EXPECT_EQ(server.closeReceived()->reason, "Closing the connection.");
  // Without a client the line is dropped and not queued, so it must not turn up after the next
  // connect.
  engine::Debug::Log("while away");
  ConnectToService();
  // The match is kept across connections.
  engine::Debug::Log("back again");
  ASSERT_TRUE(StepUntilSent("back again"));
  EXPECT_TRUE(Sent("while away").empty());
}

// The service sends two messages that must be ignored, then a custom one. Messages are handled in
// order, so once the custom one is logged the other two have been passed over.
TEST_F(RealTimeLogTest, KeepaliveReachesNeitherTheCommandsNorTheDispatcher) {
  std::vector<std::vector<std::string>> dispatched;
  RealTimeLog::SetCustomDispatcher([&](const std::string& type, const std::string& msg,
                                       const std::string& data, const std::string& param) {
    dispatched.push_back({type, msg, data, param});
  });
  ConnectToService();
  server.SendText(R"(["keepalive"])");
  server.SendText(R"({"type":"match"})");
  Command(R"(["custom",12,null])");
  // The number 12 arrives as the text "12"; the null and the absent fourth element both arrive as
  // empty strings. The dispatcher is called although the client is not matched.
  EXPECT_EQ(dispatched, (std::vector<std::vector<std::string>>{{"custom", "12", "", ""}}));
  EXPECT_TRUE(log.Contains("[RealTimeLog.OnMessageReceived] UnMatch: type:custom, msg:12"));
  EXPECT_FALSE(log.Contains("type:keepalive"));
}

TEST_F(RealTimeLogTest, SettingChoosesTheReportsAndABadOneLeavesTheClientListening) {
  ConnectToService();
  Match();
  // The connection was opened with setting 1, which lacks bit 2, so this report is not sent. Only
  // the two after the change to 3 may be counted below.
  RealTimeLog::OnComponentShow("Bag", "Main");
  Command(R"(["setting","","","3"])");
  EXPECT_TRUE(log.Contains("RealTimeLog:setting:3"));
  // 3 is 1 + 2, so flag 2 is on and flag 4 is off. Flag 0 asks for no bit and depends on the match
  // alone here.
  EXPECT_TRUE(remote().sendEnabled(2));
  EXPECT_FALSE(remote().sendEnabled(4));
  EXPECT_TRUE(remote().sendEnabled(0));
  RealTimeLog::OnComponentShow("Bag", "Main");
  RealTimeLog::OnComponentClose("Bag", "Main");
  ASSERT_TRUE(StepUntil([&] { return SentRaw(R"("type":"ui")").size() == 2; }));
  // Component reports have no "data" key, unlike log lines.
  EXPECT_EQ(SentRaw(R"("type":"ui")"),
            (std::vector<std::string>{R"({"msg":"Bag.Main","type":"ui","param":"show"})",
                                      R"({"msg":"Bag.Main","type":"ui","param":"close"})"}));

  Command(R"(["setting","","","x"])");
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "RealTimeLog.onError:"));
  // Still listening: the next commands are acted on.
  server.SendText(R"(["match","no"])");
  ASSERT_TRUE(StepUntil([&] { return log.Contains("RealTimeLog:Match:False"); }));
  EXPECT_FALSE(remote().sendEnabled(0));
  // Removes the first Match:True entry, which would otherwise end the wait in Match before the
  // command is handled.
  log.Clear();
  Match();
  // Flag 2 is still on, so the unreadable "x" left the setting at 3.
  EXPECT_TRUE(remote().sendEnabled(2));
  EXPECT_TRUE(RealTimeLog::isConnecting());
}

TEST_F(RealTimeLogTest, ReadAnswersOnlyFilesInsideTheWritePath) {
  Put(writePath() / "user" / "u1.json", R"({"k":"v"})");
  // This file exists outside the write path, so the names that climb with ".." are refused for
  // where they lead and not because nothing is there.
  Put(persistent / "storage.json", "outside");
  Put(writePath() / "big.txt", std::string(10000, 'b'));
  ConnectToService();
  Match();
  struct Case {
    std::string name;
    bool answered;
  };
  const Case cases[] = {{"user/u1.json", true},  {"../storage.json", false},
                        {"/etc/hosts", false},   {"user/../../storage.json", false},
                        {"missing.json", false}, {"big.txt", true}};
  for (const Case& c : cases) {
    server.SendText(json::array({"caches.game", "read", c.name}).dump());
  }
  // Commands are acted on in order: the marker comes after every answer.
  server.SendText(R"(["caches.game","sync"])");
  ASSERT_TRUE(StepUntil([&] { return !SentRaw(R"("msg":"sync")").empty(); }));
  // Sent finds "read" anywhere in a message, forwarded log lines included, so only messages whose
  // "msg" is exactly "read" are kept.
  const std::vector<json> reads = [&] {
    std::vector<json> found;
    for (const json& message : Sent("read")) {
      if (message["msg"] == "read") found.push_back(message);
    }
    return found;
  }();
  // Six names were asked for and two are answered; a refused name gets no reply at all.
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0], json({{"msg", "read"},
                            {"type", "caches.game"},
                            {"data", R"({"k":"v"})"},
                            {"param", "user/u1.json"}}));
  EXPECT_EQ(reads[1]["data"], std::string(10000, 'b'));
}

// The dispatcher overwrites the received text on each call, so a message delivered in pieces would
// leave fewer than 10240 characters.
TEST_F(RealTimeLogTest, AMessageAboveTheOldPieceSizeArrivesWhole) {
  std::string received;
  RealTimeLog::SetCustomDispatcher([&](const std::string&, const std::string& msg,
                                       const std::string&, const std::string&) { received = msg; });
  ConnectToService();
  server.SendText(json::array({"custom", std::string(10240, 'z')}).dump());
  ASSERT_TRUE(StepUntil([&] { return !received.empty(); }));
  EXPECT_EQ(received.size(), 10240u);
  // Above the cap the connection fails, and the loop ends through the error.
  server.SendText(std::string(RealTimeLog::kMaxMessageSize + 1, ' '));
  ASSERT_TRUE(
      StepUntil([&] { return log.Contains(engine::LogType::Error, "RealTimeLog.onError:"); }));
}

// Covers what scripts use: assigning a function to the dispatcher property, passing a table as the
// list of ids, and calling a method on the instance.
TEST_F(RealTimeLogTest, ScriptsConnectAndDispatchThroughTheInstance) {
  LocalStorage::SetValue(RealTimeLog::kLastUserIdKey, "42");
  GlobalLuaEnv& lua = GlobalLuaEnv::Instance();
  lua.Initialize();
  lua.DoString(R"(
    local RealTimeLog = host.Mox.Dravel.RealTimeLog
    RealTimeLog.customDispatcher = function(type, msg, data, param) got = type .. "|" .. msg end
    connected = RealTimeLog.tryConnect({"42"}, true)
  )",
               "connect");
  EXPECT_EQ(lua.LuaEnv()->Global().RawGet("connected"), reflect::Value(true));
  ASSERT_TRUE(StepUntil([&] { return log.Contains("connect success: token=42"); }));
  server.SendText(R"(["hello","there"])");
  ASSERT_TRUE(StepUntil([&] { return !lua.LuaEnv()->Global().RawGet("got").IsNil(); }));
  EXPECT_EQ(lua.LuaEnv()->Global().RawGet("got").AsString(), "hello|there");
  // No match was made in this test, so even flag 0 is refused.
  EXPECT_EQ(
      lua.DoString("return host.Mox.Dravel.RealTimeLog.instance:sendEnabled(0)", "gate").at(0),
      reflect::Value(false));
  // The dispatcher holds a Lua function and has to be released before the state that owns it is
  // destroyed.
  RealTimeLog::SetCustomDispatcher(nullptr);
  lua.Destroy();
}

TEST_F(RealTimeLogTest, DebugConnectDrawsAndKeepsAnAnonymousToken) {
  // Without the stored switch nothing connects.
  EXPECT_FALSE(RealTimeLog::DebugConnect());
  Put(writePath() / "storage.json", R"({"REALTIME_LOG_ENABLED":"True"})");
  // Scripts the random draw so that the token does not depend on chance.
  engine::Random::Script({0.5f});
  ASSERT_TRUE(RealTimeLog::DebugConnect());
  const std::string token = LocalStorage::GetValue(RealTimeLog::kDebugTokenKey).value_or("");
  ASSERT_EQ(token.size(), 8u);
  EXPECT_TRUE(log.Contains("DebugConnect:DEBUG_RANDOM_TOKEN SetValue=" + token));
  EXPECT_TRUE(log.Contains("RealTimeLog.DebugConnect:token=" + token + ",name=debug"));
  ASSERT_TRUE(StepUntil([&] { return server.acceptedCount() == 1; }));
  EXPECT_NE(server.target().find("token=" + token + "&"), std::string::npos);
  // The token must be in the file and not only in memory, or it would be lost with the process.
  EXPECT_NE(Text(writePath() / "storage.json").find(token), std::string::npos);

  // A switch that is not a boolean throws instead of counting as off.
  LocalStorage::SetValue(RealTimeLog::kEnabledKey, "yes");
  EXPECT_THROW(RealTimeLog::DebugConnect(), std::invalid_argument);
}

// Puts a folder named "user" above the write path as well. A relative name cut at the first "user"
// of the full path would come out wrong.
class RealTimeLogUnderDataUserTest : public RealTimeLogTest {
 protected:
  RealTimeLogUnderDataUserTest() : RealTimeLogTest("data/user/0/files") {}
};

TEST_F(RealTimeLogUnderDataUserTest, SyncNamesTheUserFilesRelativeToTheWritePath) {
  ConnectToService();
  Match();
  server.SendText(R"(["caches.game","sync"])");
  ASSERT_TRUE(StepUntil([&] { return SentRaw(R"("msg":"sync")").size() == 1; }));
  // Written as b before a, so the answer shows that the names are sorted. The list is itself JSON
  // inside the "data" string, hence the escaped quotes.
  Put(writePath() / "user" / "b.json", "{}");
  Put(writePath() / "user" / "a.json", "{}");
  server.SendText(R"(["caches.game","sync"])");
  ASSERT_TRUE(StepUntil([&] { return SentRaw(R"("msg":"sync")").size() == 2; }));
  EXPECT_EQ(
      SentRaw(R"("msg":"sync")"),
      (std::vector<std::string>{
          R"({"msg":"sync","type":"caches.game","data":"[\"storage.json\"]","param":""})",
          R"({"msg":"sync","type":"caches.game","data":"[\"storage.json\",\"user/a.json\",\"user/b.json\"]","param":""})"}));
}

TEST_F(RealTimeLogTest, ThreadsLinesArriveWholeAndInTheirOrder) {
  ConnectToService();
  Match();
  std::vector<std::thread> threads;
  // 4 threads with 200 lines each make 800, below the limit of 1024 pending sends, so no line is
  // dropped however late the main thread gets to them.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        engine::Debug::Log("w" + std::to_string(t) + ":" + std::to_string(i) + ";");
      }
    });
  }
  // The main thread keeps stepping while the workers log: their lines wait for it.
  ASSERT_TRUE(StepUntil([&] { return Sent("] w").size() >= 800; }));
  for (auto& thread : threads) thread.join();
  // Each thread's count starts at 0. Only the order within a thread is checked; lines of different
  // threads may mix freely.
  std::map<int, int> next;
  for (const json& message : Sent("] w")) {
    const std::string text = message["msg"];
    // Skips the three characters "] w". For "[Log] w2:15;" it lands on the 2, and the search for
    // ":" starts there because the timestamp contains colons too.
    const std::size_t at = text.find("] w") + 3;
    const int thread = std::stoi(text.substr(at));
    const int index = std::stoi(text.substr(text.find(':', at) + 1));
    EXPECT_EQ(index, next[thread]++) << text;
  }
}

TEST_F(RealTimeLogTest, PendingSendsAreBoundedAndABrokenPeerWarnsOnce) {
  ConnectToService();
  Match();
  // The match's own warning may still be on its way: it counts among the pending.
  for (int i = 0; i < 3000; ++i) engine::Debug::Log("burst " + std::to_string(i) + ";");
  // Two places are left for other pending lines, such as the match's own, so at least 1022 burst
  // lines must arrive.
  ASSERT_TRUE(StepUntilSent("burst ", RealTimeLog::kMaxPendingSends - 2));
  // Gives any line beyond the limit the chance to show up before the count is checked.
  for (int frame = 0; frame < 10; ++frame) engine.Step(0);
  const std::vector<json> burst = Sent("burst ");
  ASSERT_LE(burst.size(), std::size_t(RealTimeLog::kMaxPendingSends));
  // The last line's number is the count minus one, so the earliest lines were kept without a gap:
  // 1023 arrivals end with "burst 1022;". The semicolon stops a shorter number from matching.
  EXPECT_NE(burst.back()["msg"].get<std::string>().find("burst " +
                                                        std::to_string(burst.size() - 1) + ";"),
            std::string::npos);
  // Dropping lines above the limit makes no noise in the log.
  EXPECT_FALSE(log.Contains("[RealTimeLog.SendAsync]"));

  server.Reset();
  // Keeps sends under way while the connection breaks, for at most 200 frames or until the client
  // is gone.
  for (int frame = 0; frame < 200 && RealTimeLog::isConnecting(); ++frame) {
    engine::Debug::Log("into the void " + std::to_string(frame));
    engine.Step(0);
  }
  ASSERT_TRUE(StepUntil([&] { return log.Contains("RealTimeLog.onError:"); }));
  std::size_t warnings = 0;
  for (const auto& entry : log.entries()) {
    if (entry.text.find("[RealTimeLog.SendAsync]") != std::string::npos) ++warnings;
  }
  // Zero is also accepted, since receiving may notice the break before a send fails.
  EXPECT_LE(warnings, 1u);
}

}  // namespace
}  // namespace Mox::Dravel
