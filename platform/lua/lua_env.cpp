/*
 * Creates, runs and closes one Lua state together with the host bindings installed in it. Handles
 * share the core with the environment and may queue releases there; Tick empties that queue on the
 * main thread, also after a collection and during disposal. Errors from DoString go to the error
 * hook and are then thrown. Once disposed, the state pointer is null: calls that need the state
 * throw, while Tick, CollectGarbage and Dispose return at once.
 */
#include "platform/lua/lua_env.h"

#include <utility>

#include "platform/engine/resources.h"
#include "platform/lua/host_objects.h"
#include "platform/lua/host_table.h"
#include "platform/lua/lua_stack.h"
#include "platform/lua/module_loaders.h"
#include "platform/reflect/class_builder.h"

namespace lua {
namespace {

[[noreturn]] void ThrowDisposed() {
  throw LuaError("the Lua state is disposed", "");
}

}  // namespace

LuaEnv::LuaEnv(reflect::Registry& registry)
    : registry_(registry),
      core_(std::make_shared<detail::EnvCore>()),
      context_(std::make_unique<detail::Context>()) {
  context_->registry = &registry_;
  context_->core = core_;
  context_->tableType = &reflect::Class<LuaTable>(kTableTypeName, registry_).type();
  state_ = luaL_newstate();
  if (state_ == nullptr) throw LuaError("cannot create a Lua state: out of memory", "");
  core_->state = state_;
  *static_cast<detail::Context**>(lua_getextraspace(state_)) = context_.get();
  // The context pointer must be in the extra space before any coroutine exists, because Lua copies
  // the main thread's extra space into each new one.
  luaL_openlibs(state_);
  detail::InstallModuleLoading(state_);
  detail::InstallHostTable(state_);
  // The host's full collection runs the releases Lua's finalizers queued.
  collectHook_ = engine::GC::AddCollectHook([this] { Tick(); });
}

LuaEnv::~LuaEnv() {
  Dispose();
}

LuaTable LuaEnv::Global() const {
  if (state_ == nullptr) ThrowDisposed();
  const detail::StackRestore restore(state_);
  lua_pushglobaltable(state_);
  return LuaTable::FromStack(state_, -1);
}

LuaTable LuaEnv::NewTable() const {
  if (state_ == nullptr) ThrowDisposed();
  const detail::StackRestore restore(state_);
  lua_newtable(state_);
  return LuaTable::FromStack(state_, -1);
}

std::vector<reflect::Value> LuaEnv::DoString(std::string_view chunk, std::string_view chunkName,
                                             const LuaTable& env) {
  if (state_ == nullptr) ThrowDisposed();
  lua_State* L = state_;
  const detail::StackRestore restore(L);
  const int base = lua_gettop(L);
  lua_pushcfunction(L, &detail::MessageHandler);
  // The "@" makes Lua treat the name as a file name, so messages begin "chunk:1:" and not with a
  // quoted piece of source.
  std::string name = "@";
  name += chunkName;
  // Mode "t" refuses precompiled chunks. A chunk that fails to load has not run, so its report
  // carries no traceback.
  if (luaL_loadbufferx(L, chunk.data(), chunk.size(), name.c_str(), "t") != LUA_OK) {
    const std::string message = lua_tostring(L, -1);
    core_->Report(message, "");
    throw LuaError(message, "");
  }
  if (env) {
    if (!env.Push(L)) throw LuaError("the environment belongs to another or a closed state", "");
    // A main chunk's first upvalue is its _ENV.
    lua_setupvalue(L, -2, 1);
  }
  if (lua_pcall(L, 0, LUA_MULTRET, base + 1) != LUA_OK) {
    const std::string message = lua_tostring(L, -1);
    const std::string traceback = detail::TakeTraceback(L);
    core_->Report(message, traceback);
    throw LuaError(message, traceback);
  }
  std::vector<reflect::Value> results;
  // The handler sits at base + 1 and lua_pcall puts the results where the chunk was, from base +
  // 2: with base 0 and two results, slots 2 and 3. A chunk without results leaves the loop empty.
  for (int i = base + 2; i <= lua_gettop(L); ++i) results.push_back(detail::ToValue(L, i));
  return results;
}

void LuaEnv::AddLoader(Loader loader) {
  context_->loaders.push_back(std::move(loader));
}

void LuaEnv::AddBuiltin(const std::string& name, lua_CFunction open) {
  if (state_ == nullptr) ThrowDisposed();
  const detail::StackRestore restore(state_);
  // Just the opener is stored here; it is not called.
  lua_getfield(state_, LUA_REGISTRYINDEX, detail::kBuiltinsKey);
  lua_pushcfunction(state_, open);
  lua_setfield(state_, -2, name.c_str());
}

void LuaEnv::SetErrorHook(ErrorHook hook) {
  core_->errorHook = std::move(hook);
}

void LuaEnv::SetMemberPolicy(std::string typeFullName, MemberPolicy policy) {
  context_->policies.Set(std::move(typeFullName), std::move(policy));
  // Members resolved under the old policy may be cached, so the caches go whenever a policy
  // changes. After disposal the policy is still recorded, with no caches left to reset.
  if (state_ != nullptr) detail::ResetMemberCaches(state_);
}

void LuaEnv::Tick() {
  if (state_ == nullptr) return;
  DrainReleases();
}

void LuaEnv::CollectGarbage() {
  if (state_ == nullptr) return;
  lua_gc(state_, LUA_GCCOLLECT);
  // Finalizers run by the collection queue their releases, so the tick must come after it.
  Tick();
}

void LuaEnv::DrainReleases() {
  // Dropping a kept object may release further references, so drain until nothing is left.
  for (ReferenceQueue::Batch batch = core_->releases.Take(); !batch.empty();
       batch = core_->releases.Take()) {
    // During the last drain of Dispose the state is gone, and the reference numbers are simply
    // dropped.
    if (state_ != nullptr) {
      for (const int reference : batch.references) luaL_unref(state_, LUA_REGISTRYINDEX, reference);
    }
    // Must happen before the next Take: a destructor run here may queue more releases, and if the
    // objects died later, an empty Take could end the loop with those still waiting.
    batch.keepAlives.clear();
  }
}

void LuaEnv::Dispose() {
  if (state_ == nullptr) return;
  engine::GC::RemoveCollectHook(collectHook_);
  // Ticking first lets handles already dropped leave the count, so the report concerns functions
  // still held.
  Tick();
  if (core_->liveFunctions.load() > 0) core_->Report(kLiveFunctionsReport, "");
  // lua_close runs the remaining finalizers, so the core is marked closed before it.
  core_->open = false;
  lua_close(state_);
  state_ = nullptr;
  core_->state = nullptr;
  // What the closing collection let go: host objects only, the references died with the state.
  DrainReleases();
}

}  // namespace lua
