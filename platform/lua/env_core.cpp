/*
 * Keeps Lua values reachable from host code through registry references, whose release is queued
 * rather than done on the spot.
 */
#include "platform/lua/env_core.h"

#include <utility>

#include "platform/lua/env_context.h"

namespace lua::detail {

Reference::Reference(std::shared_ptr<EnvCore> core, int reference, const void* identity,
                     bool isFunction)
    : core_(std::move(core)), reference_(reference), identity_(identity), isFunction_(isFunction) {
  if (isFunction_) ++core_->liveFunctions;
}

Reference::~Reference() {
  if (isFunction_) --core_->liveFunctions;
  // The last handle may be dropped on another thread, where touching the Lua state is not allowed,
  // so the slot is only queued.
  if (core_->open.load()) core_->releases.QueueReference(reference_);
}

bool Reference::Push(lua_State* L) const {
  if (!core_->open.load()) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, reference_);
  return true;
}

std::shared_ptr<Reference> ReferenceTo(lua_State* L, int index, bool isFunction) {
  const void* identity = lua_topointer(L, index);
  // luaL_ref pops what it stores, so a copy is pushed and the caller's stack stays as it was.
  lua_pushvalue(L, index);
  const int reference = luaL_ref(L, LUA_REGISTRYINDEX);
  return std::make_shared<Reference>(Context::Of(L).core, reference, identity, isFunction);
}

}  // namespace lua::detail
