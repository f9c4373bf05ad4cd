#include "launcher/lua_exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/launcher.h"
#include "launcher/launcher_test_content.h"

namespace Mox::Dravel {
namespace {

using crash_report::CrashReportAgent;

class LuaExceptionTest : public LuaHostTest {
 protected:
  struct Heard {
    std::string title, stack;
    bool isLuaException;
  };

  void Listen() {
    LuaException::SetluaCallback(
        [this](const std::string& title, const std::string& stack, bool isLua) {
          heard.push_back({title, stack, isLua});
          return true;
        });
  }

  std::vector<Heard> heard;
};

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
    LuaException::ResetLuaEnv();
    Listen();
    LuaException::ThrowException(c.text);
    ASSERT_EQ(heard.size(), 1u) << c.text;
    EXPECT_EQ(heard[0].title, c.title) << c.text;
    EXPECT_EQ(heard[0].isLuaException, c.isLua) << c.text;
    EXPECT_EQ(LuaException::s_lastException, c.location) << c.text;
    EXPECT_EQ(CrashReportAgent::reports().back(),
              (CrashReportAgent::Report{c.title, c.location, heard[0].stack}));
  }
}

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
  LuaException::s_HOST_EXCEPTION.clear();
  LuaException::ThrowException("m.lua:1: plain error\n");
  LuaException::s_HOST_EXCEPTION = std::string(lua::kDefaultHostErrorPrefix);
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
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].title, "[client] LZ4");
  EXPECT_EQ(heard[0].stack, "stack");
  EXPECT_FALSE(heard[0].isLuaException);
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
  EXPECT_EQ(CrashReportAgent::appId(), Launcher::crashReporterAppId);
  EXPECT_FALSE(CrashReportAgent::debugMode());
  EXPECT_TRUE(CrashReportAgent::handlesUnhandledExceptions());
}

}  // namespace
}  // namespace Mox::Dravel
