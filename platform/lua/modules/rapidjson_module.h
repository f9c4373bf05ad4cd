#pragma once

#include <lua.hpp>

namespace lua {

// Deepest nesting of arrays and objects that rapidjson.decode and rapidjson.encode accept; deeper
// input fails with nil and a message instead of exhausting the C stack.
inline constexpr int kRapidJsonMaxDepth = 1000;

// Opens the builtin module "rapidjson" (JSON text <-> Lua values, on RapidJSON's SAX reader and
// writer) and pushes its table: encode, decode, array, object, null. A lua_CFunction, so it serves
// as a require opener; docs/builtin_modules.md describes the script side.
int OpenRapidJson(lua_State* L);

}  // namespace lua
