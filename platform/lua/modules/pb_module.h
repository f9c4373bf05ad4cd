#pragma once

#include <lua.hpp>

namespace lua {

// Levels of messages below the outermost one that pb.encode and pb.decode accept; one more fails
// with nil and a message. libprotobuf's default recursion limit, so protoc draws the same line.
inline constexpr int kPbMaxNesting = 100;

// Opens the builtin module "pb" (protobuf bytes <-> Lua tables, on libprotobuf's DescriptorPool
// and DynamicMessage) and pushes its table: load, encode, decode. Each state that opens it gets its
// own pool, freed when the state collects the module. docs/builtin_modules.md describes the script
// side.
int OpenPb(lua_State* L);

}  // namespace lua
