#pragma once

#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/lua/env_core.h"
#include "platform/reflect/value.h"

namespace lua {

// A Lua table held by host code through a registry reference: environments, modules' results,
// tables scripts hand to host members. Registered as the host type "lua.LuaTable", so a member
// taking a LuaTable receives the script's table itself. Use on the main thread; copies and the
// last release on any thread.
class LuaTable {
 public:
  LuaTable() = default;
  // The table at `index` of the main thread's stack.
  static LuaTable FromStack(lua_State* L, int index);

  explicit operator bool() const { return reference_ != nullptr; }
  bool IsOpen() const { return reference_ && reference_->IsOpen(); }

  // With metamethods; a Lua error from one goes to the error hook and is thrown as LuaError.
  // Tables read back as LuaTable objects, functions as callables.
  reflect::Value Get(std::string_view key) const;
  void Set(std::string_view key, const reflect::Value& value) const;
  // Without metamethods.
  reflect::Value RawGet(std::string_view key) const;
  void RawSet(std::string_view key, const reflect::Value& value) const;
  reflect::Value RawGet(std::int64_t index) const;
  void RawSet(std::int64_t index, const reflect::Value& value) const;
  std::int64_t RawLength() const;
  // A table without metatable reads as an empty handle.
  LuaTable GetMetatable() const;
  void SetMetatable(const LuaTable& metatable) const;

  // Pushes the table on a stack of its own state; false (nothing pushed) once the state is
  // closed or for another state.
  bool Push(lua_State* L) const;

  friend bool operator==(const LuaTable& a, const LuaTable& b) {
    return a.identity() == b.identity();
  }

 private:
  explicit LuaTable(std::shared_ptr<detail::Reference> reference)
      : reference_(std::move(reference)) {}
  const void* identity() const { return reference_ ? reference_->identity() : nullptr; }
  // The table's state; throws LuaError when it is closed.
  lua_State* State() const;

  std::shared_ptr<detail::Reference> reference_;
};

}  // namespace lua
