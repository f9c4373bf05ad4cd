#pragma once

#include <lua.hpp>

// How code reaches a state: chunks load in text mode only (load, loadfile and dofile included),
// no native library loads (package.cpath is empty, package.loadlib fails), and require asks
// package.preload, then the builtin modules, then the custom loaders. Main thread, once per
// state after the standard libraries are open.
namespace lua::detail {

// Registry field holding the builtin modules' open functions by name.
inline constexpr const char* kBuiltinsKey = "lua.builtins";

void InstallModuleLoading(lua_State* L);

}  // namespace lua::detail
