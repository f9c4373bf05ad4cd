/*
 * Builds the script-visible descriptions of the launcher, the Lua host and the error channel in a
 * reflection registry. One public function runs a registration function for each of the three,
 * then hands the same registry to RegisterScriptHelperTypes. Where a native signature suits a
 * script call, the member is bound directly. Small adapters cover the rest: overloaded calls, an
 * optional result, a callback that may be empty and a raw Lua push.
 */
#include "launcher/launcher_types.h"

#include <lua.hpp>

#include <string>
#include <utility>

#include "launcher/global_lua_env.h"
#include "launcher/launcher.h"
#include "launcher/lua_exception.h"
#include "platform/lua/lua_delegate.h"
#include "platform/lua/lua_table.h"
#include "platform/reflect/class_builder.h"

namespace Mox::Dravel {
namespace {

// Keeps "no result" apart from "an empty result": a missing optional becomes a default Value,
// while a list that is present is wrapped as a List even when it holds nothing.
reflect::Value RequireResults(GlobalLuaEnv& env, const std::string& filePath) {
  std::optional<GlobalLuaEnv::Results> results = env.Require(filePath);
  if (!results) return {};
  return reflect::Value(reflect::List(std::move(*results)));
}

void RegisterGlobalLuaEnv(reflect::Registry& registry) {
  using Results = GlobalLuaEnv::Results;
  // Instance sits on the singleton base, and GlobalLuaEnv names that base below, which is how
  // scripts come to write host.GlobalLuaEnv.Instance.
  reflect::Class<Singleton<GlobalLuaEnv>>("Mox.Dravel.Singleton<GlobalLuaEnv>", registry)
      .StaticProperty("Instance", [] { return &GlobalLuaEnv::Instance(); });
  reflect::Class<GlobalLuaEnv>(std::string(GlobalLuaEnv::kTypeName), registry)
      .Base<Singleton<GlobalLuaEnv>>()
      .StaticField("_luaGcInterval", &GlobalLuaEnv::_luaGcInterval)
      .Method("Initialize", reflect::Select<void()>(&GlobalLuaEnv::Initialize))
      .Method("LoadMain", &GlobalLuaEnv::LoadMain)
      .Method("DoString",
              [](GlobalLuaEnv& env, const std::string& chunk, const std::string& chunkName) {
                // DoString is registered twice under one name, and the two forms differ by the
                // trailing table argument. Lambdas spell out each parameter list, so neither
                // binding depends on taking the address of an overloaded member.
                return env.DoString(chunk, chunkName);
              })
      .Method("DoString",
              [](GlobalLuaEnv& env, const std::string& chunk, const std::string& chunkName,
                 const lua::LuaTable& table) -> Results {
                return env.DoString(chunk, chunkName, table);
              })
      .Method("Require", &RequireResults)
      .Method("Tick", &GlobalLuaEnv::Tick)
      .Method("CollectAll", &GlobalLuaEnv::CollectAll)
      .Method("Destroy", &GlobalLuaEnv::Destroy)
      // The native state as a light userdata (NULL without a state). The state handle itself
      // and GetRawLFromEnv, which takes one, have no script value.
      .RawMethod("GetRawLuaL", [](const GlobalLuaEnv& env, lua_State* L) {
        // A raw method follows the Lua C function convention: it pushes its results itself and
        // returns how many it pushed, here one.
        lua_pushlightuserdata(L, env.GetRawLuaL());
        return 1;
      });
}

// The callback's result is not used: a script function may return anything or nothing.
void SetScriptCallback(lua::Delegate<bool(const std::string&, const std::string&, bool)> callback) {
  // An empty delegate is stored as an explicit null, so that the test in LuaException::ReportLua
  // finds no callback and skips the call. This is how a script takes its callback away.
  if (callback) {
    LuaException::SetluaCallback(std::move(callback));
  } else {
    LuaException::SetluaCallback(nullptr);
  }
}

void RegisterLuaException(reflect::Registry& registry) {
  // The host prefix is a property because it lives in the binding layer and has to be written
  // through its setter. The Lua prefix, header and canReport are plain statics of the class, so
  // scripts write them directly. hasException has a getter alone, being computed from the last
  // location.
  reflect::Class<LuaException>(std::string(LuaException::kTypeName), registry)
      .StaticProperty("s_HOST_EXCEPTION", &LuaException::s_HOST_EXCEPTION,
                      &LuaException::Sets_HOST_EXCEPTION)
      .StaticField("s_LUA_EXCEPTION", &LuaException::s_LUA_EXCEPTION)
      .StaticField("header", &LuaException::header)
      .StaticField("canReport", &LuaException::canReport)
      .StaticProperty("hasException", &LuaException::hasException)
      // Set-only: reading gives nil.
      .StaticProperty(
          "luaCallback", [] { return LuaExceptionCallback{}; }, &SetScriptCallback)
      .StaticProperty(
          "crashReportBeforeCallback", [] { return CrashReportBeforeCallback{}; },
          &LuaException::SetcrashReportBeforeCallback)
      .StaticMethod("ThrowException", &LuaException::ThrowException)
      .StaticMethod("ReportExcetionHost", &LuaException::ReportExcetionHost)
      .StaticMethod("ReportExcetionLua", &LuaException::ReportExcetionLua)
      .StaticMethod("ResetLuaEnv", &LuaException::ResetLuaEnv)
      .StaticMethod("DebugError", &LuaException::DebugError);
}

void RegisterLauncher(reflect::Registry& registry) {
  reflect::Class<Launcher>(std::string(Launcher::kTypeName), registry)
      .Base<engine::Behaviour>()
      .StaticField("Version", &Launcher::Version)
      .Field("hasSDKInit", &Launcher::hasSDKInit)
      // The address of the native layer's messages (the engine's message send).
      .Method("receiver", &Launcher::receiver)
      .Method("InitCrashReporter", &Launcher::InitCrashReporter)
      .Method("ResetToLaunch", &Launcher::ResetToLaunch);
}

}  // namespace

void RegisterLauncherTypes(reflect::Registry& registry) {
  RegisterLauncher(registry);
  RegisterGlobalLuaEnv(registry);
  RegisterLuaException(registry);
  RegisterScriptHelperTypes(registry);
}

}  // namespace Mox::Dravel
