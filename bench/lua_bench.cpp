// What a call from Lua into host code costs through the binding layer, against hand-written
// lua_CFunctions doing the same work: a static method (int, string) -> int called 10 million
// times, an instance property read and an instance method call.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "bench/ratio_reporter.h"
#include "platform/lua/lua_env.h"
#include "platform/reflect/class_builder.h"

namespace {

constexpr int kCalls = 10'000'000;

struct Counter {
  int value = 5;
  int Add(int by) { return value += by; }
};

// Takes the string as a view, as RawScore reads it in place: neither side copies it.
int Score(int number, std::string_view text) {
  return number + static_cast<int>(text.size());
}

int RawScore(lua_State* L) {
  const lua_Integer number = luaL_checkinteger(L, 1);
  std::size_t size = 0;
  luaL_checklstring(L, 2, &size);
  lua_pushinteger(L, number + static_cast<lua_Integer>(size));
  return 1;
}

int RawCounterIndex(lua_State* L) {
  Counter* counter = *static_cast<Counter**>(lua_touserdata(L, 1));
  const char* key = lua_tostring(L, 2);
  if (key != nullptr && std::strcmp(key, "value") == 0) {
    lua_pushinteger(L, counter->value);
    return 1;
  }
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  return 1;
}

int RawCounterAdd(lua_State* L) {
  Counter* counter = *static_cast<Counter**>(lua_touserdata(L, 1));
  lua_pushinteger(L, counter->Add(static_cast<int>(luaL_checkinteger(L, 2))));
  return 1;
}

// The hand-written side: a table with Score, and a Counter userdata with a metatable whose
// __index reads "value" and finds methods in a table it holds as an upvalue (the cheapest
// lookup a hand-written binding makes, as the host side's member cache is). Neither side's raw
// functions check the userdata's type, which the host side does: a bar on the strict side.
void InstallRaw(lua_State* L, Counter* counter) {
  lua_newtable(L);
  lua_pushcfunction(L, &RawScore);
  lua_setfield(L, -2, "Score");
  lua_setglobal(L, "Raw");
  auto** box = static_cast<Counter**>(lua_newuserdatauv(L, sizeof(Counter*), 0));
  *box = counter;
  lua_newtable(L);
  lua_newtable(L);
  lua_pushcfunction(L, &RawCounterAdd);
  lua_setfield(L, -2, "Add");
  lua_pushcclosure(L, &RawCounterIndex, 1);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_setglobal(L, "rawCounter");
}

class Fixture {
 public:
  Fixture() {
    reflect::Class<Counter>("Bench.Counter", registry)
        .Field("value", &Counter::value)
        .Method("Add", &Counter::Add);
    reflect::Class<Fixture>("Bench.Scorer", registry).StaticMethod("Score", &Score);
    env = std::make_unique<lua::LuaEnv>(registry);
    env->Global().RawSet("counter", reflect::ToValueIn(&counter, registry));
    InstallRaw(env->state(), &rawCounter);
  }

  // Runs `body` inside a loop of kCalls, compiled once.
  void Run(benchmark::State& state, const std::string& setup, const std::string& body) {
    const std::string chunk = setup + "\nreturn function() local sum = 0 for i = 1, " +
                              std::to_string(kCalls) + " do " + body + " end return sum end";
    const reflect::Value loop = env->DoString(chunk, "bench.lua").front();
    const lua::LuaFunction* function = lua::FunctionOf(loop.AsCallable());
    for (auto _ : state) benchmark::DoNotOptimize(function->Call({}));
    state.SetItemsProcessed(state.iterations() * kCalls);
  }

  reflect::Registry registry;
  std::unique_ptr<lua::LuaEnv> env;
  Counter counter;
  Counter rawCounter;
};

void StaticMethodRawCFunction(benchmark::State& state) {
  Fixture fixture;
  fixture.Run(state, "local Scorer = Raw local s = 'hello'", "sum = sum + Scorer.Score(i, s)");
}
BENCHMARK(StaticMethodRawCFunction)->Unit(benchmark::kMillisecond);

void StaticMethodHost(benchmark::State& state) {
  Fixture fixture;
  fixture.Run(state, "local Scorer = host.Bench.Scorer local s = 'hello'",
              "sum = sum + Scorer.Score(i, s)");
}
BENCHMARK(StaticMethodHost)->Unit(benchmark::kMillisecond);

void PropertyReadRawCFunction(benchmark::State& state) {
  Fixture fixture;
  fixture.Run(state, "local c = rawCounter", "sum = sum + c.value");
}
BENCHMARK(PropertyReadRawCFunction)->Unit(benchmark::kMillisecond);

void PropertyReadHost(benchmark::State& state) {
  Fixture fixture;
  fixture.Run(state, "local c = counter", "sum = sum + c.value");
}
BENCHMARK(PropertyReadHost)->Unit(benchmark::kMillisecond);

void MethodCallRawCFunction(benchmark::State& state) {
  Fixture fixture;
  fixture.Run(state, "local c = rawCounter", "sum = sum + c:Add(1)");
}
BENCHMARK(MethodCallRawCFunction)->Unit(benchmark::kMillisecond);

void MethodCallHost(benchmark::State& state) {
  Fixture fixture;
  fixture.Run(state, "local c = counter", "sum = sum + c:Add(1)");
}
BENCHMARK(MethodCallHost)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"StaticMethodHost", "StaticMethodRawCFunction"},
                               {"PropertyReadHost", "PropertyReadRawCFunction"},
                               {"MethodCallHost", "MethodCallRawCFunction"}});
}
