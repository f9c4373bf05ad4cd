/*
 * Runs a Lua environment through its public calls: chunks and their errors, tables, the search
 * order of require, separate states, disposal and the release of references. The fixture gives
 * each test a fresh registry and environment, and its error hook copies every report into a
 * vector. A test can therefore compare the exception a call throws with what the hook heard, and
 * count the reports. Several tests leave traces in Lua globals and read them back through a second
 * chunk, which works because both run in the same state.
 */
#include "platform/lua/lua_env.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/lua/lua_error.h"
#include "platform/reflect/convert.h"

namespace {

using reflect::Value;

class LuaEnvTest : public ::testing::Test {
 protected:
  LuaEnvTest() : env(registry) {
    env.SetErrorHook([this](const std::string& message, const std::string& traceback) {
      reports.push_back({message, traceback});
    });
  }

  // A chunk without results and one returning nil both come back as an empty Value, so a test
  // cannot tell them apart here.
  Value One(std::string_view chunk) {
    std::vector<Value> results = env.DoString(chunk);
    return results.empty() ? Value() : results.front();
  }

  struct Report {
    std::string message, traceback;
  };
  // Declared before the state: its disposal may still report.
  std::vector<Report> reports;
  // The environment is constructed from the registry, so the registry must stand before it:
  // members are built in this order and destroyed in reverse.
  reflect::Registry registry;
  lua::LuaEnv env;
};

// Leaves one new table as the module and counts its own runs in the global `opened`, which lets a
// test see how often the module was opened.
int OpenCounterModule(lua_State* L) {
  lua_newtable(L);
  lua_pushliteral(L, "builtin");
  lua_setfield(L, -2, "origin");
  lua_getglobal(L, "opened");
  // An unset global reads as nil and lua_tointeger turns that into 0, so the first run stores 1.
  lua_pushinteger(L, lua_tointeger(L, -1) + 1);
  lua_setglobal(L, "opened");
  // The old count still lies above the module table. Without this pop it would be returned as the
  // module.
  lua_pop(L, 1);
  return 1;
}

TEST_F(LuaEnvTest, DoStringReturnsEveryResult) {
  const std::vector<Value> results = env.DoString("return 1, 2.5, 'three', true, nil");
  EXPECT_EQ(results, (std::vector<Value>{1, 2.5, "three", true, Value()}));
}

TEST_F(LuaEnvTest, ErrorsNameTheChunkAndLineAndReachTheHookFirst) {
  try {
    env.DoString("local x = 1\nerror('broken')", "ui/main.lua");
    FAIL() << "no error";
  } catch (const lua::LuaError& error) {
    EXPECT_STREQ(error.what(), "ui/main.lua:2: broken");
    EXPECT_NE(error.traceback().find("stack traceback:"), std::string::npos);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message, error.what());
    EXPECT_EQ(reports[0].traceback, error.traceback());
  }
}

TEST_F(LuaEnvTest, SyntaxErrorsAreLuaErrorsToo) {
  EXPECT_THROW(env.DoString("return (", "bad.lua"), lua::LuaError);
  ASSERT_EQ(reports.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the parser's own wording open.
  EXPECT_EQ(reports[0].message.rfind("bad.lua:1:", 0), 0u) << reports[0].message;
}

TEST_F(LuaEnvTest, EnvironmentTableIsTheChunksEnv) {
  lua::LuaTable sandbox = env.NewTable();
  sandbox.RawSet("given", 5);
  // Both names are globals of the chunk and resolve in the sandbox: `given` reads 5 and `made` is
  // written there as 10, while the real globals stay without it.
  env.DoString("made = given * 2", "sandbox.lua", sandbox);
  EXPECT_EQ(sandbox.RawGet("made"), Value(10));
  EXPECT_EQ(env.Global().RawGet("made"), Value());
}

TEST_F(LuaEnvTest, TablesGetSetRawAndMetatables) {
  lua::LuaTable table = env.NewTable();
  lua::LuaTable meta = env.NewTable();
  env.Global().RawSet("t", Value());
  env.DoString("function fallback(_, key) return key .. '!' end");
  meta.RawSet("__index", env.Global().RawGet("fallback"));
  table.SetMetatable(meta);
  // Get follows __index, so the missing key runs fallback and yields "hey!". RawGet passes the
  // metatable by and finds nothing.
  EXPECT_EQ(table.Get("hey"), Value("hey!"));
  EXPECT_EQ(table.RawGet("hey"), Value());
  EXPECT_EQ(table.GetMetatable(), meta);
  table.Set("x", 3);
  table.RawSet(1, "first");
  EXPECT_EQ(table.RawGet("x"), Value(3));
  EXPECT_EQ(table.RawGet(1), Value("first"));
  // Only the entry at index 1 counts towards the length; the string key "x" does not.
  EXPECT_EQ(table.RawLength(), 1);
}

TEST_F(LuaEnvTest, MetamethodErrorInGetIsALuaError) {
  env.DoString("bad = setmetatable({}, {__index = function() error('no reading') end})");
  const Value bad = env.Global().RawGet("bad");
  const lua::LuaTable* table = reflect::As<lua::LuaTable>(bad.AsObject());
  ASSERT_NE(table, nullptr);
  EXPECT_THROW(table->Get("x"), lua::LuaError);
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(LuaEnvTest, ChunksLoadInTextModeOnly) {
  // string.dump yields precompiled code, which is refused although the same function as source
  // text would load.
  const std::string binary =
      reflect::FromValue<std::string>(One("return string.dump(function() return 1 end)"));
  EXPECT_THROW(env.DoString(binary, "binary"), lua::LuaError);
  // The script's own load is held to the same rule: asking for mode 'b' by name still gives nil
  // and an error.
  EXPECT_EQ(One("local f, err = load(string.dump(function() end), 'b', 'b') return err ~= nil"),
            Value(true));
  EXPECT_EQ(One("return load('return 4')()"), Value(4));
  // The environment argument of load keeps working: x is looked up in the given table and gives 9.
  EXPECT_EQ(One("local ok = load('return x', 'c', 't', {x = 9}) return ok()"), Value(9));
}

TEST_F(LuaEnvTest, NoNativeLibraryLoads) {
  EXPECT_EQ(One("return package.cpath"), Value(""));
  // The expression gives false if loadlib returned a function, so one comparison covers both the
  // nil and the error text.
  EXPECT_EQ(One("local f, err = package.loadlib('libc.so.6', 'puts') return f == nil and err"),
            Value("native libraries cannot be loaded"));
  EXPECT_EQ(One("local ok = pcall(require, 'definitely_not_here') return ok"), Value(false));
}

TEST_F(LuaEnvTest, RequireAsksPreloadThenBuiltinsThenLoaders) {
  std::vector<std::string> asked;
  // This loader answers for any name, so a search that reached it too early would show as origin
  // 'loader' or as an extra entry in `asked`.
  env.AddLoader([&asked](std::string& name) -> std::optional<std::string> {
    asked.push_back(name);
    return "return {origin = 'loader'}";
  });
  env.AddBuiltin("both", &OpenCounterModule);
  env.AddBuiltin("builtin_only", &OpenCounterModule);
  env.DoString("package.preload.loaded = function() return {origin = 'preload'} end");
  struct Case {
    const char* module;
    const char* origin;
  };
  const Case cases[] = {{"loaded", "preload"},
                        {"both", "builtin"},
                        {"builtin_only", "builtin"},
                        {"loader_only", "loader"}};
  for (const Case& c : cases) {
    EXPECT_EQ(One("return require('" + std::string(c.module) + "').origin"), Value(c.origin))
        << c.module;
  }
  EXPECT_EQ(asked, std::vector<std::string>{"loader_only"}) << "the loader hears of no builtin";
}

TEST_F(LuaEnvTest, BuiltinOpensOnFirstRequireOnly) {
  env.AddBuiltin("counter", &OpenCounterModule);
  EXPECT_EQ(One("return opened"), Value());
  // require keeps the first result in package.loaded, so the second call never runs the opener and
  // the count stays at 1.
  EXPECT_EQ(One("require('counter') require('counter') return opened"), Value(1));
}

TEST_F(LuaEnvTest, LoaderRenamesTheChunkAndEmptyBytesMeanNotHere) {
  std::vector<std::string> asked;
  // An empty string is an answer without content, and the search goes on to the next loader.
  env.AddLoader([&asked](std::string& name) -> std::optional<std::string> {
    asked.push_back(name);
    return std::string();
  });
  // The name arrives by reference and the change is kept: "ui.main.view" becomes
  // "ui/main/view.lua", which then serves as chunk name and as the second argument of the module.
  env.AddLoader([](std::string& name) -> std::optional<std::string> {
    for (char& c : name) c = c == '.' ? '/' : c;
    name += ".lua";
    return "local args = {...}\nerror('in ' .. args[2])";
  });
  try {
    env.DoString("require('ui.main.view')");
    FAIL() << "no error";
  } catch (const lua::LuaError& error) {
    EXPECT_NE(std::string(error.what()).find("ui/main/view.lua:2: in ui/main/view.lua"),
              std::string::npos)
        << error.what();
  }
  // The first loader heard the name before the second one rewrote it, and only once.
  EXPECT_EQ(asked, std::vector<std::string>{"ui.main.view"});
}

TEST_F(LuaEnvTest, SeveralStatesLiveApart) {
  lua::LuaEnv other(registry);
  env.DoString("shared = 'first'");
  other.DoString("shared = 'second'");
  EXPECT_EQ(One("return shared"), Value("first"));
  EXPECT_EQ(other.DoString("return shared").front(), Value("second"));
}

TEST_F(LuaEnvTest, DisposeIsIdempotentAndReportsHeldFunctions) {
  // The Value holds a reference to the script function across the disposal, which is what makes
  // Dispose report.
  const Value held = One("return function() end");
  ASSERT_NE(held.GetIf<reflect::Callable>(), nullptr);
  env.Dispose();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].message, lua::LuaEnv::kLiveFunctionsReport);
  env.Dispose();
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_TRUE(env.disposed());
  EXPECT_THROW(env.DoString("return 1"), lua::LuaError);
}

TEST_F(LuaEnvTest, DisposeWithoutHeldFunctionsReportsNothing) {
  // The returned callable is a temporary that dies with this statement, so no function is held
  // when the state closes.
  One("return function() end");
  env.Dispose();
  EXPECT_TRUE(reports.empty());
}

TEST_F(LuaEnvTest, ReleasedReferencesWaitForTheTick) {
  lua_State* L = env.state();
  const int before = [&] {
    env.CollectGarbage();
    return lua_gc(L, LUA_GCCOUNT, 0);
  }();
  {
    std::vector<lua::LuaTable> tables;
    for (int i = 0; i < 2000; ++i) tables.push_back(env.NewTable());
  }
  // The handles are gone but their references still sit in the registry until Tick, so even a full
  // collection cannot free the 2000 tables.
  lua_gc(L, LUA_GCCOLLECT, 0);
  const int queued = lua_gc(L, LUA_GCCOUNT, 0);
  env.Tick();
  // Tick only drops the references; the memory falls with the collection that follows it.
  lua_gc(L, LUA_GCCOLLECT, 0);
  const int after = lua_gc(L, LUA_GCCOUNT, 0);
  EXPECT_GT(queued, before);
  EXPECT_LT(after, queued);
}

}  // namespace
