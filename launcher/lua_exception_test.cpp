/*
 * Tests the error channel from both sides: native calls with a recording callback, and errors
 * raised by scripts in a running Lua host. Results are read from the recorded callback arguments,
 * the crash agent's report list, the engine log and Lua globals fetched with Eval. Tests that run
 * scripts first start the content catalogue and then initialize the host. The channel is static,
 * so what one test changes has to be put back by the fixture or by the test itself.
 */
#include "launcher/lua_exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/crash_reporter_config.h"
#include "launcher/launcher.h"
#include "launcher/launcher_test_content.h"

namespace Mox::Dravel {
namespace {

using crash_report::CrashReportAgent;

// Records what the channel passes to a native script callback, in order of arrival.
class LuaExceptionTest : public LuaHostTest {
 protected:
  struct Heard {
    std::string title, stack;
    bool isLuaException;
  };

  // ResetLuaEnv drops the callback, so a test that resets the channel has to call this again.
  void Listen() {
    LuaException::SetluaCallback(
        [this](const std::string& title, const std::string& stack, bool isLua) {
          heard.push_back({title, stack, isLua});
          return true;
        });
  }

  std::vector<Heard> heard;
};

// Covers each shape of first line: three or more parts, two, one, none, and a text opening with
// either prefix. The header is empty, so the expected title is the message alone.
TEST_F(LuaExceptionTest, SplitsTheFirstLineIntoLocationAndTitle) {
  CrashReportAgent::Init("0a1b2c3d4e");
  Listen();
  const struct {
    std::string text, location, title;
    bool isLua;
  } cases[] = {
      {"ui/main.lua:12: attempt to index a nil value\nstack traceback:", "ui/main.lua12",
       " attempt to index a nil value", true},
      {"a:b:c:d\n", "ab", "c", true},
      {"where: what\n", "where", " what", true},
      {"plain\n", "plain", "", true},
      {"no line feed", "", "", true},
      {"\nstarts with a feed", "", "", true},
      {"[host] x[host] cfg.lua:3: bad\n", "cfg.lua3", " bad", false},
      {"lua.LuaError: net.lua:9: lost\n", "net.lua9", " lost", true},
  };
  for (const auto& c : cases) {
    heard.clear();
    // Clears the last location and the repeat key as well, so each case starts as if no error had
    // been reported.
    LuaException::ResetLuaEnv();
    Listen();
    LuaException::ThrowException(c.text);
    ASSERT_EQ(heard.size(), 1u) << c.text;
    EXPECT_EQ(heard[0].title, c.title) << c.text;
    EXPECT_EQ(heard[0].isLuaException, c.isLua) << c.text;
    EXPECT_EQ(LuaException::s_lastException, c.location) << c.text;
    // The agent's list grows across the cases, so only its newest report is compared. Its stack
    // must equal the one the callback got, with any prefix already cut.
    EXPECT_EQ(CrashReportAgent::reports().back(),
              (CrashReportAgent::Report{c.title, c.location, heard[0].stack}));
  }
}

// The first two texts differ only in their trace, which the repeat check ignores. The third has a
// new first line and gets through, making two in all.
TEST_F(LuaExceptionTest, RepeatedFirstLineIsReportedOnce) {
  Listen();
  LuaException::ThrowException("m.lua:1: same\ntrace one");
  LuaException::ThrowException("m.lua:1: same\ntrace two");
  LuaException::ThrowException("m.lua:2: other\n");
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].title, " other");
}

TEST_F(LuaExceptionTest, EmptyPrefixNeverMatches) {
  Listen();
  LuaException::Sets_HOST_EXCEPTION("");
  LuaException::ThrowException("m.lua:1: plain error\n");
  // The prefix belongs to the binding layer and ResetLuaEnv does not touch it, so it is restored
  // here, ahead of the assertions, or later tests would run with an empty one.
  LuaException::Sets_HOST_EXCEPTION(std::string(lua::kDefaultHostErrorPrefix));
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].isLuaException);
  EXPECT_EQ(heard[0].stack, "m.lua:1: plain error\n");
}

TEST_F(LuaExceptionTest, CanReportFalseStillCallsTheBeforeCallback) {
  CrashReportAgent::Init("0a1b2c3d4e");
  std::vector<bool> before;
  LuaException::SetcrashReportBeforeCallback([&before](bool had) { before.push_back(had); });
  LuaException::canReport = false;
  LuaException::ThrowException("m.lua:1: first\n");
  LuaException::ThrowException("m.lua:2: second\n");
  // The first error finds no stored location and passes false. Its own location is stored after
  // its reports, so the second error passes true.
  EXPECT_EQ(before, (std::vector<bool>{false, true}));
  EXPECT_TRUE(CrashReportAgent::reports().empty());
}

TEST_F(LuaExceptionTest, HostReportsSkipTheRepeatCheckAndKeepTheKey) {
  CrashReportAgent::Init("0a1b2c3d4e");
  Listen();
  LuaException::header = "[client] ";
  LuaException::ReportExcetionHost("LZ4", "fallback", "stack");
  LuaException::ReportExcetionHost("LZ4", "fallback", "stack");
  LuaException::ReportExcetionLua("lua", "msg", "st");
  // Both identical host reports are heard, while the ReportExcetionLua call adds nothing because
  // it bypasses the script callback.
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].title, "[client] LZ4");
  EXPECT_EQ(heard[0].stack, "stack");
  EXPECT_FALSE(heard[0].isLuaException);
  // Host and direct Lua reports leave s_lastException alone, so no script error counts as having
  // happened.
  EXPECT_FALSE(LuaException::hasException());
  EXPECT_EQ(CrashReportAgent::reports().back(),
            (CrashReportAgent::Report{"[client] lua", "msg", "st"}));
}

TEST_F(LuaExceptionTest, ScriptCallbackHearsEveryScriptErrorFromTheBinding) {
  StartContent();
  Host().Initialize();
  Host().DoString(
      "heard = {}\n"
      "host.Mox.Dravel.LuaException.luaCallback = function(title, msg, isLua)\n"
      "  heard[#heard + 1] = { title = title, isLua = isLua }\n"
      "  return true\n"
      "end",
      "setup.lua");
  // A failing chunk is both thrown to the native caller and reported through the channel, so the
  // test checks the exception here and the callback's record below. The second call fails inside a
  // host member, which is called without its arguments.
  EXPECT_THROW(Host().DoString("local t = nil; return t.x", "ui/main.lua"), lua::LuaError);
  EXPECT_THROW(Host().DoString("host.Mox.Dravel.AssetManager.Instance:LoadAssetSync()", "x.lua"),
               lua::LuaError);
  EXPECT_EQ(Eval("return #heard"), reflect::Value(2));
  EXPECT_EQ(Eval("return heard[1].isLua"), reflect::Value(true));
  EXPECT_NE(Eval("return heard[1].title").AsString().find("attempt to index a nil value"),
            std::string::npos);
  EXPECT_TRUE(LuaException::hasException());
  LuaException::ResetLuaEnv();
  EXPECT_FALSE(LuaException::hasException());
}

// Runs the same two reports against callbacks that return nothing, a boolean or a string, or that
// raise an error. Whatever the body does, the reports must not throw and the callback must be
// called for both.
TEST_F(LuaExceptionTest, AScriptCallbackMayAnswerAnythingOrFailAndLaterErrorsStillReachIt) {
  const struct {
    const char* body;
    int errorsLogged;  // the callback's own failures, logged where the report swallows them
  } cases[] = {
      {"", 0},
      {"return true", 0},
      {"return 'not a boolean'", 0},
      {"error('callback broke')", 2},
  };
  StartContent();
  for (const auto& c : cases) {
    Host().Initialize();
    LuaException::ResetLuaEnv();
    CrashReportAgent::Reset();
    CrashReportAgent::Init("0a1b2c3d4e");
    log.Clear();
    Host().DoString(std::string("heard = 0\n"
                                "host.Mox.Dravel.LuaException.luaCallback = function()\n"
                                "  heard = heard + 1\n") +
                        c.body + "\nend",
                    "setup.lua");
    EXPECT_NO_THROW(LuaException::ThrowException("m.lua:1: first\n")) << c.body;
    // The callback fails with the same text for both reports, yet neither failure is dropped as a
    // repeat: once the first report ends, ThrowException stores "m.lua:1: first" as the key, so
    // the second failure is compared with that line.
    EXPECT_NO_THROW(LuaException::ReportExcetionHost("host", "", "")) << c.body;
    // Two calls even for the failing body: its own error finds the running flag set and does not
    // call it again.
    EXPECT_EQ(Eval("return heard"), reflect::Value(2)) << c.body;
    int logged = 0;
    for (const auto& entry : log.entries()) {
      if (entry.type == engine::LogType::Exception &&
          entry.text.find("callback broke\nstack traceback:") != std::string::npos) {
        ++logged;
      }
    }
    // For the failing body this is 2, one log entry for each report. The crash reporter then holds
    // 2 + 2 = 4 reports.
    EXPECT_EQ(logged, c.errorsLogged) << c.body;
    // Both reports, and the callback's own failures, reach the crash reporter.
    EXPECT_EQ(CrashReportAgent::reports().size(), std::size_t(2 + c.errorsLogged)) << c.body;
  }
}

// The first callback resets the channel, installs a second and raises a new error before it
// returns. The reset clears the running flag, so the nested error reaches the second callback;
// with the flag still set it would be skipped and the global would stay nil.
TEST_F(LuaExceptionTest, ResetFromInsideTheCallbackLetsTheNextCallbackHearAtOnce) {
  StartContent();
  Host().Initialize();
  Host().DoString(
      "local E = host.Mox.Dravel.LuaException\n"
      "E.luaCallback = function()\n"
      "  E.ResetLuaEnv()\n"
      "  E.luaCallback = function(title) second = title end\n"
      "  E.ThrowException('m.lua:2: from the first callback\\n')\n"
      "end",
      "setup.lua");
  LuaException::ThrowException("m.lua:1: first\n");
  EXPECT_EQ(Eval("return second"), reflect::Value(" from the first callback"));
}

// The callback's failure travels through the channel while its flag is set, so the nested report
// is sent without calling it again. The original report follows, which gives one call and two
// reports.
TEST_F(LuaExceptionTest, ABeforeReportCallbackThatFailsIsNotCalledForItsOwnFailure) {
  CrashReportAgent::Init("0a1b2c3d4e");
  StartContent();
  Host().Initialize();
  Host().DoString(
      "calls = 0\n"
      "host.Mox.Dravel.LuaException.crashReportBeforeCallback = function()\n"
      "  calls = calls + 1\n"
      "  error('before broke')\n"
      "end",
      "setup.lua");
  EXPECT_NO_THROW(LuaException::ThrowException("m.lua:1: first\n"));
  EXPECT_EQ(Eval("return calls"), reflect::Value(1));
  EXPECT_EQ(CrashReportAgent::reports().size(), 2u) << "the report and the callback's failure";
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "before broke"));
}

TEST_F(LuaExceptionTest, SettingTheHostPrefixSetsTheBindingLayersPrefix) {
  StartContent();
  Host().Initialize();
  Listen();
  Host().DoString("host.Mox.Dravel.LuaException.s_HOST_EXCEPTION = 'host failure: '", "setup.lua");
  // A script assignment has to arrive in the binding layer itself, since that is where host
  // failures get their prefix.
  EXPECT_EQ(lua::HostErrorPrefix(), "host failure: ");
  EXPECT_EQ(Eval("return host.Mox.Dravel.LuaException.s_HOST_EXCEPTION"),
            reflect::Value("host failure: "));
  // A host member that fails inside a script call.
  EXPECT_THROW(
      Host().DoString("host.GlobalLuaEnv.Instance:DoString('return (', 'bad.lua')", "x.lua"),
      lua::LuaError);
  // Restored before the assertions, so that a fatal one cannot leave the changed prefix to later
  // tests.
  LuaException::Sets_HOST_EXCEPTION(std::string(lua::kDefaultHostErrorPrefix));
  ASSERT_FALSE(heard.empty());
  // False here shows that ThrowException recognised the new prefix; an unmatched text would count
  // as a script error.
  EXPECT_FALSE(heard.back().isLuaException) << heard.back().stack;
  EXPECT_EQ(heard.back().stack.find("host failure: "), std::string::npos)
      << "the prefix is cut off: " << heard.back().stack;
}

TEST_F(LuaExceptionTest, AnErrorWithoutAValueIsAnUnknownLuaError) {
  StartContent();
  Host().Initialize();
  Listen();
  EXPECT_THROW(Host().DoString("error(nil)", "x.lua"), lua::LuaError);
  ASSERT_EQ(heard.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this checks that the stack
  // begins with the message and a line feed.
  EXPECT_EQ(heard[0].stack.rfind("Unknown Lua Error\n", 0), 0u) << heard[0].stack;
}

// The channel still holds a script function when the host is destroyed, because nothing resets it
// first. OnBindingError passes that message on as the report's name, and with an empty header the
// name arrives unchanged.
TEST_F(LuaExceptionTest, DisposalWithHeldCallbacksIsAHostReport) {
  CrashReportAgent::Init("0a1b2c3d4e");
  StartContent();
  Host().Initialize();
  Host().DoString("host.Mox.Dravel.LuaException.crashReportBeforeCallback = function() end",
                  "setup.lua");
  Host().Destroy();
  ASSERT_FALSE(CrashReportAgent::reports().empty());
  EXPECT_EQ(CrashReportAgent::reports().back().name, lua::LuaEnv::kLiveFunctionsReport);
}

TEST_F(LuaExceptionTest, InitCrashReporterStartsTheAgent) {
  Launcher launcher;
  launcher.InitCrashReporter();
  EXPECT_TRUE(CrashReportAgent::started());
  EXPECT_EQ(CrashReportAgent::appId(), CrashReporterConfig::kDefaultAppId);
  EXPECT_FALSE(CrashReportAgent::debugMode());
  EXPECT_TRUE(CrashReportAgent::handlesUnhandledExceptions());
}

}  // namespace
}  // namespace Mox::Dravel
