#pragma once

#include <lua.hpp>

namespace lua {

// Deepest nesting of messages that pb.encode and pb.decode accept: a message inside a message
// this many levels down fails with nil and a message.
inline constexpr int kPbMaxDepth = 100;

// Opens the builtin module "pb" (protobuf bytes <-> Lua tables, on libprotobuf's DescriptorPool
// and DynamicMessage) and pushes its table: load, encode, decode. Each state that opens it gets its
// own pool, freed when the state collects the module. docs/builtin_modules.md describes the script
// side.
int OpenPb(lua_State* L);

}  // namespace lua
