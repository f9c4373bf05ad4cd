/*
 * Drives GlobalLuaEnv with small script assets and checks module loading, platform flags,
 * builtins, error routing, the Require cache and the closing of states. A case writes its assets
 * first, then starts the content, then initializes the host if it needs a Lua state. Scripts reach
 * that same host through "self" or host.GlobalLuaEnv.Instance, which lets them destroy it while
 * they run. Closing is observed from outside, through table handles whose IsOpen turns false.
 */
#include "launcher/global_lua_env.h"

#include <gtest/gtest.h>

#include <string>

#include "launcher/launcher_test_content.h"
#include "launcher/lua_loader.h"
#include "platform/engine/application.h"

namespace Mox::Dravel {
namespace {

using reflect::Value;

class GlobalLuaEnvTest : public LuaHostTest {};

TEST_F(GlobalLuaEnvTest, LoaderTurnsModuleNamesIntoKeys) {
  Write("main.lua", "return 'main'");
  Write("a/b/c.lua", "return 'abc'");
  StartContent();
  const struct {
    std::string module, key, text;
  } cases[] = {{"main", "main.lua", "return 'main'"}, {"a.b.c", "a/b/c.lua", "return 'abc'"}};
  for (const auto& c : cases) {
    // A copy, because Loader rewrites its argument into the asset key.
    std::string name = c.module;
    const auto bytes = LuaLoader::Loader(name);
    EXPECT_EQ(name, c.key);
    ASSERT_TRUE(bytes.has_value()) << c.key;
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.text);
    EXPECT_EQ(Refs(c.key), 0u) << "the reference is given back at once";
  }
}

// The emmy_core asset exists here, so the missing bytes come from the loader's refusal and not
// from an absent file.
TEST_F(GlobalLuaEnvTest, EmmyCoreGivesNoBytesAndScriptsRequireModulesThroughTheLoader) {
  Write("emmy_core.lua", "return 'never'");
  Write("ui/main/view.lua", "return { name = 'view' }");
  StartContent();
  Host().Initialize();
  std::string name = "emmy_core";
  EXPECT_FALSE(LuaLoader::Loader(name).has_value());
  EXPECT_EQ(Eval("return require('ui.main.view').name"), Value("view"));
  // The extra parentheses cut pcall's returns to the first, leaving the status without the error
  // message.
  EXPECT_EQ(Eval("return (pcall(require, 'emmy_core'))"), Value(false));
}

TEST_F(GlobalLuaEnvTest, FlagsAreSetAfterInitialize) {
  StartContent();
  for (const auto platform :
       {engine::RuntimePlatform::Android, engine::RuntimePlatform::WindowsPlayer}) {
    // Set before Initialize, which reads the platform while building the state; a later change
    // would not reach the flags.
    engine::Application::SetPlatform(platform);
    Host().Initialize();
    const bool windows = platform == engine::RuntimePlatform::WindowsPlayer;
    EXPECT_EQ(Eval("return HOST_WINDOWS_PLAYER"), windows ? Value(true) : Value());
    // An unset flag would print as "nil", so this tells false from missing. HOST_ANDROID is
    // expected true for the Windows player as well.
    EXPECT_EQ(Eval("return string.format('%s %s %s %s %s', HOST_EDITOR, HOST_DEBUG, "
                   "HOST_ANDROID, HOST_IPHONE, RESOURCE_CHECK)"),
              Value("false false true false false"));
  }
}

TEST_F(GlobalLuaEnvTest, BuiltinsLoadByName) {
  StartContent();
  Host().Initialize();
  EXPECT_EQ(Eval("return require('rapidjson').decode('{\"a\":3}').a"), Value(3));
  EXPECT_EQ(Eval("return type(require('pb'))"), Value("table"));
}

class BuiltinRequireTest : public GlobalLuaEnvTest {
 protected:
  struct Builtin {
    const char* module;
    const char* key;
    const char* function;
  };
  // Each key is what the script loader would make of the module name; the function is one the
  // builtin itself must offer.
  static constexpr Builtin kBuiltins[] = {{"pb", "pb.lua", "load"},
                                          {"rapidjson", "rapidjson.lua", "decode"}};

  // A builtin is found before the script loader: no catalogue lookup (so no loader for its key
  // and no miss logged), and whatever script asset has its name is not run.
  void ExpectEachBuiltinFoundFirst() {
    StartContent();
    Host().Initialize();
    // Drops what the start-up logged, so the final check sees only entries from the requires.
    log.Clear();
    for (const Builtin& builtin : kBuiltins) {
      // The builtin yields "function nil". If the script asset {script = true} were loaded in its
      // place, the answer would be "nil true".
      EXPECT_EQ(Eval(std::string("local m = require('") + builtin.module + "') return type(m." +
                     builtin.function + ") .. ' ' .. tostring(m.script)"),
                Value("function nil"))
          << builtin.module;
      EXPECT_EQ(Manager().FindLoader(builtin.key), nullptr) << builtin.key;
    }
    // The message is evaluated only on failure, when there is an entry, so front() is not called
    // on an empty log.
    EXPECT_TRUE(log.entries().empty()) << log.entries().front().text;
  }
};

TEST_F(BuiltinRequireTest, RequireOfABuiltinLogsNothingAndAsksNoCatalogue) {
  ExpectEachBuiltinFoundFirst();
}

TEST_F(BuiltinRequireTest, AScriptAssetOfABuiltinsNameDoesNotShadowIt) {
  // Written before the helper starts the content, so the assets are there to be found.
  for (const Builtin& builtin : kBuiltins) Write(builtin.key, "return {script = true}");
  ExpectEachBuiltinFoundFirst();
}

TEST_F(GlobalLuaEnvTest, MainThatRaisesHalfWayStillReturnsWhatItSet) {
  Write("main.lua",
        "function update() end\n"
        "selfSeen = self ~= nil\n"
        "error('half way')\n"
        "function lateUpdate() end\n");
  StartContent();
  Host().Initialize();
  const lua::LuaTable env = Host().LoadMain("main.lua");
  EXPECT_TRUE(env.RawGet("update").kind() == Value::Kind::Function);
  EXPECT_TRUE(env.RawGet("lateUpdate").IsNil());
  EXPECT_EQ(env.RawGet("selfSeen"), Value(true));
  EXPECT_EQ(Eval("return update"), Value()) << "the script's names stay in its environment";
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "main.lua:3: half way"));
}

// The global "runs" counts real executions: 1 on the first call, still 1 from the cache, then 2,
// because CollectAll empties the cache but keeps the state and its globals.
TEST_F(GlobalLuaEnvTest, RequireRunsOnceUntilCollectAll) {
  Write("counter.lua", "runs = (runs or 0) + 1\nreturn runs");
  StartContent();
  Host().Initialize();
  EXPECT_EQ(Host().Require("counter.lua"), GlobalLuaEnv::Results{Value(1)});
  EXPECT_EQ(Host().Require("counter.lua"), GlobalLuaEnv::Results{Value(1)});
  Host().CollectAll(true);
  EXPECT_EQ(Host().Require("counter.lua"), GlobalLuaEnv::Results{Value(2)});
}

// The counter rises before the error and lives in the globals, so 2 proves that the second call
// ran the chunk again instead of remembering the failure.
TEST_F(GlobalLuaEnvTest, RequireOfAFailingChunkIsNoneAndRunsAgain) {
  Write("broken.lua", "tries = (tries or 0) + 1\nerror('no')");
  StartContent();
  Host().Initialize();
  EXPECT_FALSE(Host().Require("broken.lua").has_value());
  EXPECT_FALSE(Host().Require("broken.lua").has_value());
  EXPECT_EQ(Eval("return tries"), Value(2));
}

// Unlike LoadMain and Require, DoString lets the LuaError through; LuaException has recorded it as
// well by then.
TEST_F(GlobalLuaEnvTest, DoStringErrorsReachTheCallerAfterTheChannel) {
  StartContent();
  Host().Initialize();
  EXPECT_THROW(Host().DoString("error('boom')", "ui/main.lua"), lua::LuaError);
  EXPECT_EQ(LuaException::s_lastException, "ui/main.lua1");
}

// Destroy's own sweep finds main.lua still on the stack and leaves the state open for its second
// line. The sweep at the end of LoadMain then closes it.
TEST_F(GlobalLuaEnvTest, DestroyCalledByAScriptWaitsForTheCallToReturn) {
  Write("main.lua", "self:Destroy()\nafter = 'still running'\n");
  StartContent();
  Host().Initialize();
  const lua::LuaTable env = Host().LoadMain("main.lua");
  EXPECT_EQ(Host().LuaEnv(), nullptr);
  EXPECT_FALSE(env.IsOpen()) << "closed once LoadMain's call returned";
}

TEST_F(GlobalLuaEnvTest, RequireAndLoadMainWithoutAStateLogAnErrorAndAnswerNone) {
  Write("mod.lua", "return 'module'");
  Write("main.lua", "function start() end");
  StartContent();
  const struct {
    const char* name;
    bool (*answersNone)();
  } calls[] = {
      {"Require", [] { return !Host().Require("mod.lua").has_value(); }},
      {"LoadMain", [] { return !Host().LoadMain("main.lua"); }},
  };
  // Each round needs a fresh Initialize, since the round before left the host without a state.
  for (const auto& call : calls) {
    // Destroyed by a script, as a script may do to the host it runs in.
    Host().Initialize();
    Host().DoString("host.GlobalLuaEnv.Instance:Destroy()", "test");
    ASSERT_EQ(Host().LuaEnv(), nullptr) << call.name;
    // Cleared so that the error found below comes from the call under test.
    log.Clear();
    EXPECT_TRUE(call.answersNone()) << call.name;
    EXPECT_TRUE(log.Contains(engine::LogType::Error, GlobalLuaEnv::kNoStateLog)) << call.name;
  }
}

// The path is not cached and _luaEnv is already empty, so Require logs and returns no value, while
// the calling script still runs in its parked state.
TEST_F(GlobalLuaEnvTest, AScriptRequiringAfterItsOwnDestroyGetsNil) {
  Write("mod.lua", "return 'module'");
  StartContent();
  Host().Initialize();
  const GlobalLuaEnv::Results results = Host().DoString(
      "local env = host.GlobalLuaEnv.Instance\n"
      "env:Destroy()\n"
      "return env:Require('mod.lua')",
      "test");
  // The empty optional reaches Lua as one nil, not as an empty result list.
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].IsNil());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "LuaEnv: no Lua state to run mod.lua"));
}

TEST_F(GlobalLuaEnvTest, ReplacedStateStaysOpenUntilTheNextDestroy) {
  StartContent();
  Host().Initialize();
  Host().DoString("kept = 'old state'", "test");
  // A handle into the first state, taken before the second Initialize moves that state to
  // _replacedEnvs.
  const lua::LuaTable oldGlobals = Host().LuaEnv()->Global();
  Host().Initialize();
  EXPECT_EQ(Eval("return kept"), Value());
  ASSERT_TRUE(oldGlobals.IsOpen());
  EXPECT_EQ(oldGlobals.RawGet("kept"), Value("old state"));
  // No call is running in either state, so this one Destroy closes both the live and the replaced
  // one at once.
  Host().Destroy();
  EXPECT_FALSE(oldGlobals.IsOpen());
  EXPECT_EQ(Host().GetRawLuaL(), nullptr);
}

}  // namespace
}  // namespace Mox::Dravel
