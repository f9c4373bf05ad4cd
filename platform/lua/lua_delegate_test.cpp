/*
 * Checks script functions once host code holds them as delegates or std::functions: equality by
 * script function, empty delegates, error reporting, and what happens when a handle outlives its
 * state or is dropped on another thread. The fixture binds a gadget into a fresh state and
 * collects error hook messages in `reports`, which several tests use to count how often a failure
 * was announced.
 */
#include "platform/lua/lua_delegate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/log.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_test_types.h"

namespace {

using lua_test::Gadget;
using reflect::Value;

class DelegateTest : public ::testing::Test {
 protected:
  DelegateTest() {
    lua_test::RegisterTestTypes(registry);
    env = std::make_unique<lua::LuaEnv>(registry);
    env->SetErrorHook(
        [this](const std::string& message, const std::string&) { reports.push_back(message); });
    gadget = std::make_shared<Gadget>(3, "box");
    env->Global().RawSet("gadget", reflect::ToValueIn(gadget, registry));
  }

  // The chunk must return at least one value, since front() is taken unchecked. The handle is
  // copied out before the local value goes away, and a callable that is no script function gives
  // an empty one.
  lua::LuaFunction Function(std::string_view chunk) {
    const Value value = env->DoString(chunk).front();
    const lua::LuaFunction* function = lua::FunctionOf(value.AsCallable());
    return function == nullptr ? lua::LuaFunction() : *function;
  }

  // Declared before the state: its disposal may still report.
  std::vector<std::string> reports;
  // The environment keeps a reference to the registry, so the registry is declared first and
  // destroyed after it.
  reflect::Registry registry;
  std::unique_ptr<lua::LuaEnv> env;
  std::shared_ptr<Gadget> gadget;
};

TEST_F(DelegateTest, LuaFunctionGoesWhereAStdFunctionIsExpected) {
  // The gadget was built with 3, which the script function turns into 30.
  EXPECT_EQ(env->DoString("return gadget:Apply(function(x) return x * 10 end)").front(), Value(30));
}

TEST_F(DelegateTest, DelegatesFromTheSameFunctionAreEqual) {
  env->DoString(R"(
    seen = {}
    listener = function(v) seen[#seen + 1] = v end
    gadget:Subscribe(listener)
    gadget:Subscribe(function(v) seen[#seen + 1] = -v end)
    gadget:Unsubscribe(listener)
    gadget:Fire(4)
  )");
  // Unsubscribe has to find the delegate made by an earlier crossing of the same script function.
  // The negating listener is left, so Fire(4) records the single value -4.
  ASSERT_EQ(gadget->listeners.size(), 1u);
  EXPECT_EQ(env->DoString("return #seen, seen[1]"), (std::vector<Value>{1, -4}));
  const lua::LuaFunction f = Function("return listener");
  EXPECT_EQ(lua::Delegate<void(int)>(f, registry), lua::Delegate<void(int)>(f, registry));
  // The function is fetched from Lua a second time, so equality must come from the script function
  // and not from sharing one handle.
  EXPECT_EQ(lua::Delegate<void(int)>(Function("return listener")), lua::Delegate<void(int)>(f));
  EXPECT_FALSE(lua::Delegate<void(int)>(Function("return function() end")) ==
               lua::Delegate<void(int)>(f));
  // MakeFunction stores a Delegate inside the std::function, and SameFunction gets it back through
  // target(), which works when the signatures match.
  const auto a = lua::MakeFunction<void(int)>(f, registry);
  const auto b = lua::MakeFunction<void(int)>(Function("return listener"), registry);
  EXPECT_TRUE(lua::SameFunction(a, b));
}

TEST_F(DelegateTest, AbsentFunctionGivesAnEmptyDelegate) {
  env->DoString("gadget:Subscribe(nil)");
  // nil is still subscribed, as an empty delegate; firing it does nothing, and an empty int()
  // delegate returns int{}, which is 0.
  ASSERT_EQ(gadget->listeners.size(), 1u);
  EXPECT_FALSE(gadget->listeners.front());
  gadget->Fire(1);
  EXPECT_EQ(lua::Delegate<int()>()(), 0);
}

TEST_F(DelegateTest, AFailedCallIsReportedWithTheStackCleanThenThrownAsLuaError) {
  const struct {
    const char* function;
    const char* text;
  } cases[] = {
      {"return function(x) error('no ' .. x) end", "chunk:1: no 5"},
      {"return function() error(nil) end", "Unknown Lua Error"},
      {"return function() error() end", "Unknown Lua Error"},
      {"return function() return coroutine.create(print) end",
       "a script function could not be called: "},
  };
  lua_State* L = env->state();
  // No stack top can be -1, so the comparison fails if the hook was not called before the first
  // check.
  int topAtReport = -1;
  env->SetErrorHook([&](const std::string& message, const std::string&) {
    reports.push_back(message);
    topAtReport = lua_gettop(L);
  });
  for (const auto& c : cases) {
    reports.clear();
    const lua::Delegate<int(int)> failing(Function(c.function), registry);
    const int top = lua_gettop(L);
    try {
      failing(5);
      ADD_FAILURE() << c.function << ": no throw";
    } catch (const lua::LuaError& error) {
      // rfind from position 0 finds the text at the very start or not at all, so 0 means "starts
      // with".
      EXPECT_EQ(std::string(error.what()).rfind(c.text, 0), 0u) << error.what();
      ASSERT_EQ(reports.size(), 1u) << c.function;
      EXPECT_EQ(reports[0], error.what());
    }
    EXPECT_EQ(topAtReport, top) << c.function << ": the stack is clean before the report";
    EXPECT_EQ(lua_gettop(L), top) << c.function;
  }
  const lua::Delegate<int(int)> wrongResult(Function("return function() return 'x' end"), registry);
  EXPECT_EQ(wrongResult(1), 0) << "a result that does not convert is no script error";
}

TEST_F(DelegateTest, AScriptErrorThroughAHostMemberIsAHostFailureToTheCallingScript) {
  const std::vector<Value> results = env->DoString(R"(
    local ok, err = pcall(gadget.Apply, gadget, function() error("inner") end)
    return ok, err
  )");
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], Value(false));
  EXPECT_EQ(results[1].AsString(), std::string(lua::HostErrorPrefix()) + "chunk:2: inner");
  ASSERT_EQ(reports.size(), 1u) << "reported once, where it left Lua";
}

TEST_F(DelegateTest, CallWithResultsThrowsLuaError) {
  const lua::LuaFunction f = Function("return function(a, b) return a + b, a * b end");
  // Both results come back in order: 2 + 5 = 7 and 2 * 5 = 10.
  EXPECT_EQ(f.Call(std::vector<Value>{2, 5}), (std::vector<Value>{7, 10}));
  // A table as error value must still surface as a LuaError and be reported once.
  const lua::LuaFunction failing = Function("return function() error({}) end");
  EXPECT_THROW(failing.Call({}), lua::LuaError);
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(DelegateTest, CallAfterDisposeIsALoggedNoOp) {
  const lua::Delegate<int(int)> late(Function("return function(x) return x end"), registry);
  EXPECT_EQ(late(3), 3);
  env->Dispose();
  // The capture starts after Dispose, so it sees what the late calls log: two calls, one warning,
  // and int's default 0 each time.
  engine::LogCapture log;
  EXPECT_EQ(late(3), 0);
  EXPECT_EQ(late(4), 0);
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "after its Lua state was closed"));
}

TEST_F(DelegateTest, ReleaseFromAnotherThreadWaitsForTheTick) {
  auto function = std::make_unique<lua::LuaFunction>(Function("return function() end"));
  // The handle is destroyed on the other thread, and join makes sure its release is queued before
  // Tick runs. An empty `reports` then shows that Dispose counted no live function.
  std::thread([&function] { function.reset(); }).join();
  env->Tick();
  env->Dispose();
  EXPECT_TRUE(reports.empty()) << "no script function is held any more";
}

}  // namespace
