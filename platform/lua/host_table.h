#pragma once

#include <lua.hpp>

#include <string>

#include "platform/reflect/type.h"

// The global `host` table: namespaces as nested tables resolved on first use
// (host.Mox.Dravel.AssetManager, host.Launcher, host.engine.GameObject), type tables carrying
// static members, constructors (T(...)), enum constants and nested types, and generic access by
// type and member name (host.get, host.set, host.call, host.typeof, host.isnull). Main thread.
namespace lua::detail {

inline constexpr const char* kHostTableName = "host";

void InstallHostTable(lua_State* L);
// Pushes the one table of `type`.
void PushTypeTable(lua_State* L, const reflect::Type& type);
// The type behind a type table at `index`, or null.
const reflect::Type* ToTypeTable(lua_State* L, int index);

}  // namespace lua::detail
