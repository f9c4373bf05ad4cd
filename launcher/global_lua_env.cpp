/*
 * Owns the process's Lua state from its building in Initialize to its closing after Destroy.
 * Script bytes come from LuaLoader and run as text in that state, for LoadMain in an environment
 * of their own and for Require in the globals. A running script may call Destroy on its own host,
 * so Destroy only parks states in _pendingDisposal. DisposeIdleStates closes the parked ones whose
 * stacks are empty, and it runs in Destroy, after chunks and in Tick.
 */
#include "launcher/global_lua_env.h"

#include <utility>

#include "launcher/lua_exception.h"
#include "launcher/lua_loader.h"
#include "launcher/script_binding_config.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/time.h"
#include "platform/lua/lua_error.h"
#include "platform/lua/modules/pb_module.h"
#include "platform/lua/modules/rapidjson_module.h"
#include "platform/reflect/convert.h"
#include "platform/reflect/registry.h"

namespace {

// Level 0 is the function now running, so lua_getstack returns 0 only when no call is active. An
// env without a state counts as idle.
bool HasCallInProgress(const lua::LuaEnv& env) {
  lua_Debug frame;
  return env.state() != nullptr && lua_getstack(env.state(), 0, &frame) != 0;
}

// The view borrows the vector's memory, so the bytes must outlive its use.
std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

GlobalLuaEnv::GlobalLuaEnv() {
  // The engine's collector is built before this singleton finishes, so it outlives the states
  // closed at exit (their disposal unhooks from it).
  engine::GC::collectCount();
}

GlobalLuaEnv::~GlobalLuaEnv() {
  _pendingDisposal.clear();
  _replacedEnvs.clear();
  _luaEnv.reset();
}

void GlobalLuaEnv::Initialize() {
  Mox::Dravel::ScriptBindingConfig::RegisterScriptTypes(reflect::Registry::Global());
  if (_luaEnv) _replacedEnvs.push_back(std::move(_luaEnv));
  // Cached results belong to the previous state; a hit on one would also keep the module from
  // running in the new state.
  _requiredLuaModule.clear();
  _luaEnv = std::make_unique<lua::LuaEnv>(reflect::Registry::Global());
  _luaEnv->SetErrorHook(&Mox::Dravel::LuaException::OnBindingError);
  SetPlatformFlags();
  // moduleName is in-out: the loader turns "a.b.c" into the key "a/b/c.lua". No value means that
  // this loader has no such module.
  _luaEnv->AddLoader([](std::string& moduleName) -> std::optional<std::string> {
    const std::optional<std::vector<std::uint8_t>> bytes = LuaLoader::Loader(moduleName);
    if (!bytes) return std::nullopt;
    return std::string(AsText(*bytes));
  });
  _luaEnv->AddBuiltin("pb", &lua::OpenPb);
  _luaEnv->AddBuiltin("rapidjson", &lua::OpenRapidJson);
  Mox::Dravel::ScriptBindingConfig::Apply(*_luaEnv);
}

void GlobalLuaEnv::SetPlatformFlags() const {
  lua_State* L = _luaEnv->state();
  const int top = lua_gettop(L);
  lua_pushglobaltable(L);
  if (lua_istable(L, -1)) {
    // Key and value lie above the globals table, hence index -3; lua_rawset pops both, leaving the
    // table on top for the next flag.
    const auto flag = [L](const char* name, bool value) {
      lua_pushstring(L, name);
      lua_pushboolean(L, value);
      lua_rawset(L, -3);
    };
    // The values of the Android release build.
    flag("HOST_EDITOR", false);
    // On other platforms the name stays unset, so scripts read nil rather than false.
    if (engine::Application::platform() == engine::RuntimePlatform::WindowsPlayer) {
      flag("HOST_WINDOWS_PLAYER", true);
    }
    flag("HOST_DEBUG", false);
    flag("HOST_ANDROID", true);
    flag("HOST_IPHONE", false);
    flag("RESOURCE_CHECK", false);
  }
  lua_settop(L, top);
}

lua::LuaTable GlobalLuaEnv::LoadMain(const std::string& mainPath) {
  if (!_luaEnv) {
    engine::Debug::LogError(kNoStateLog + mainPath);
    return {};
  }
  lua::LuaTable env = _luaEnv->NewTable();
  {
    // Names missing from env are read from the globals, while plain assignments create them in
    // env, so the main script's functions stay out of the globals.
    lua::LuaTable meta = _luaEnv->NewTable();
    meta.RawSet("__index", reflect::ToValueIn(_luaEnv->Global(), reflect::Registry::Global()));
    env.SetMetatable(meta);
  }
  env.RawSet(kSelfKey, reflect::ToValueIn(this, reflect::Registry::Global()));
  std::optional<std::vector<std::uint8_t>> bytes;
  LuaLoader::LoadLuaFile(mainPath, bytes);
  if (!bytes) {
    engine::Debug::LogWarning(kMissingScriptLog + mainPath);
    return env;
  }
  try {
    _luaEnv->DoString(AsText(*bytes), mainPath, env);
  } catch (const lua::LuaError& error) {
    engine::Debug::LogWarning(std::string(kScriptErrorLogPrefix) + error.what());
  }
  // If the script called self:Destroy(), its state was parked with the call still running; it
  // closes here, and the returned env is then a closed handle.
  DisposeIdleStates();
  return env;
}

GlobalLuaEnv::Results GlobalLuaEnv::DoString(const std::vector<std::uint8_t>& chunk,
                                             const std::string& chunkName,
                                             const lua::LuaTable& env) {
  return DoString(std::string(AsText(chunk)), chunkName, env);
}

GlobalLuaEnv::Results GlobalLuaEnv::DoString(const std::string& chunk, const std::string& chunkName,
                                             const lua::LuaTable& env) {
  if (!_luaEnv) throw lua::LuaError("GlobalLuaEnv: no Lua state", "");
  Results results;
  try {
    results = _luaEnv->DoString(chunk, chunkName, env);
  } catch (...) {
    // Sweeps on the error path too, so a state the chunk destroyed before failing does not wait
    // for the next Tick.
    DisposeIdleStates();
    throw;
  }
  DisposeIdleStates();
  return results;
}

// Results are cached under the path exactly as given. A chunk returning nothing is cached as an
// empty list, but a missing asset or a script error is not cached, so the next call tries again.
std::optional<GlobalLuaEnv::Results> GlobalLuaEnv::Require(const std::string& filePath) {
  if (const auto cached = _requiredLuaModule.find(filePath); cached != _requiredLuaModule.end()) {
    return cached->second;
  }
  if (!_luaEnv) {
    engine::Debug::LogError(kNoStateLog + filePath);
    return std::nullopt;
  }
  std::optional<std::vector<std::uint8_t>> bytes;
  LuaLoader::LoadLuaFile(filePath, bytes);
  if (!bytes) {
    engine::Debug::LogWarning(kMissingScriptLog + filePath);
    return std::nullopt;
  }
  std::optional<Results> results;
  try {
    results = _luaEnv->DoString(AsText(*bytes), filePath);
  } catch (const lua::LuaError& error) {
    engine::Debug::LogWarning(std::string(kScriptErrorLogPrefix) + error.what());
  }
  // The chunk may have destroyed or replaced the state; the cache belongs to the state that ran it.
  if (results && _luaEnv) _requiredLuaModule[filePath] = *results;
  DisposeIdleStates();
  return results;
}

void GlobalLuaEnv::Tick(float /*deltaTime*/) {
  // Comes before the null check because parked states can remain after Destroy has emptied
  // _luaEnv.
  DisposeIdleStates();
  if (!_luaEnv) return;
  const double now = engine::Time::time();
  // With the interval at 0, a clock standing at 5.0 since the last tick gives 0 <= 0 and skips;
  // any advance ticks.
  if (now - _lastGcTime <= _luaGcInterval) return;
  _luaEnv->Tick();
  _lastGcTime = now;
}

void GlobalLuaEnv::CollectAll(bool flag) {
  if (!_luaEnv) return;
  // Cleared first, so that cached values do not keep Lua objects alive through the collection.
  _requiredLuaModule.clear();
  _luaEnv->CollectGarbage();
  if (flag) engine::GC::Collect();
}

void GlobalLuaEnv::Destroy() {
  if (_luaEnv) {
    // Ticks regardless of the interval, as Tick no longer reaches a state once it is parked.
    _luaEnv->Tick();
    _pendingDisposal.push_back(std::move(_luaEnv));
  }
  for (auto& replaced : _replacedEnvs) _pendingDisposal.push_back(std::move(replaced));
  _replacedEnvs.clear();
  DisposeIdleStates();
}

void GlobalLuaEnv::DisposeIdleStates() {
  // Closing a state under a running call of its own would pull the stack from under it. The idle
  // ones leave the list before they close: a disposal report may reach scripts that call back.
  std::vector<std::unique_ptr<lua::LuaEnv>> idle;
  // The predicate moves ownership out before answering true, so the erased slot is already empty;
  // a busy state stays listed for a later sweep.
  std::erase_if(_pendingDisposal, [&idle](std::unique_ptr<lua::LuaEnv>& env) {
    if (HasCallInProgress(*env)) return false;
    idle.push_back(std::move(env));
    return true;
  });
  for (const auto& env : idle) env->Dispose();
}
