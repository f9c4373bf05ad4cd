/*
 * Reads and writes Lua tables from host code through a registry reference. Each accessor first
 * gets the state from State, which throws when the handle is empty or its state is closed, then
 * pushes the table and works relative to the stack top under a StackRestore. Get and Set may run
 * metamethods, so they go through CallProtected, which turns a Lua error into a LuaError; the raw
 * accessors run none and call the Lua API directly.
 */
#include "platform/lua/lua_table.h"

#include <string>

#include "platform/lua/env_context.h"
#include "platform/lua/lua_error.h"
#include "platform/lua/lua_stack.h"

namespace lua {
namespace {

// Runs inside lua_pcall with the table at 1 and the key on top; lua_gettable replaces the key with
// the result.
int GetField(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}

int SetField(lua_State* L) {
  lua_settable(L, 1);
  return 0;
}

// Runs `function` (GetField or SetField) protected on the table and arguments above it: a
// metamethod's error goes to the hook and is thrown as LuaError.
void CallProtected(lua_State* L, lua_CFunction function, int tableIndex, int arguments,
                   int results) {
  // lua_pcall needs the handler below the function, so its index also marks the end of the
  // caller's arguments.
  lua_pushcfunction(L, &detail::MessageHandler);
  const int handler = lua_gettop(L);
  lua_pushcfunction(L, function);
  lua_pushvalue(L, tableIndex);
  // From an empty stack, Set has table 1, key 2, value 3 and handler 4: with two arguments the
  // loop copies slots 4 - 2 + 0 = 2 and then 3, so SetField receives table, key, value.
  for (int i = 0; i < arguments; ++i) lua_pushvalue(L, handler - arguments + i);
  if (lua_pcall(L, arguments + 1, results, handler) == LUA_OK) return;
  // Copied because the pointer from lua_tostring belongs to Lua and need not outlive the stack
  // slot.
  const std::string message = lua_tostring(L, -1);
  const std::string traceback = detail::TakeTraceback(L);
  detail::Context::Of(L).core->Report(message, traceback);
  throw LuaError(message, traceback);
}

}  // namespace

LuaTable LuaTable::FromStack(lua_State* L, int index) {
  return LuaTable(detail::ReferenceTo(L, index, false));
}

bool LuaTable::Push(lua_State* L) const {
  // A registry reference has meaning only in the state that made it, so the cores must match.
  if (!reference_ || reference_->core() != detail::Context::Of(L).core) return false;
  return reference_->Push(L);
}

lua_State* LuaTable::State() const {
  if (!reference_ || !reference_->IsOpen()) {
    throw LuaError("use of a table whose state is closed", "");
  }
  return reference_->core()->state;
}

reflect::Value LuaTable::Get(std::string_view key) const {
  lua_State* L = State();
  const detail::StackRestore restore(L);
  reference_->Push(L);
  const int table = lua_gettop(L);
  lua_pushlstring(L, key.data(), key.size());
  CallProtected(L, &GetField, table, 1, 1);
  return detail::ToValue(L, -1);
}

void LuaTable::Set(std::string_view key, const reflect::Value& value) const {
  lua_State* L = State();
  const detail::StackRestore restore(L);
  reference_->Push(L);
  const int table = lua_gettop(L);
  lua_pushlstring(L, key.data(), key.size());
  detail::PushValue(L, value);
  CallProtected(L, &SetField, table, 2, 0);
}

reflect::Value LuaTable::RawGet(std::string_view key) const {
  lua_State* L = State();
  const detail::StackRestore restore(L);
  reference_->Push(L);
  lua_pushlstring(L, key.data(), key.size());
  lua_rawget(L, -2);
  return detail::ToValue(L, -1);
}

void LuaTable::RawSet(std::string_view key, const reflect::Value& value) const {
  lua_State* L = State();
  const detail::StackRestore restore(L);
  reference_->Push(L);
  lua_pushlstring(L, key.data(), key.size());
  detail::PushValue(L, value);
  lua_rawset(L, -3);
}

reflect::Value LuaTable::RawGet(std::int64_t index) const {
  lua_State* L = State();
  const detail::StackRestore restore(L);
  reference_->Push(L);
  lua_rawgeti(L, -1, index);
  return detail::ToValue(L, -1);
}

void LuaTable::RawSet(std::int64_t index, const reflect::Value& value) const {
  lua_State* L = State();
  const detail::StackRestore restore(L);
  reference_->Push(L);
  detail::PushValue(L, value);
  lua_rawseti(L, -2, index);
}

std::int64_t LuaTable::RawLength() const {
  lua_State* L = State();
  const detail::StackRestore restore(L);
  reference_->Push(L);
  return static_cast<std::int64_t>(lua_rawlen(L, -1));
}

LuaTable LuaTable::GetMetatable() const {
  lua_State* L = State();
  const detail::StackRestore restore(L);
  reference_->Push(L);
  // lua_getmetatable pushes nothing when it returns 0, so there is no slot to reference.
  if (!lua_getmetatable(L, -1)) return {};
  return FromStack(L, -1);
}

void LuaTable::SetMetatable(const LuaTable& metatable) const {
  lua_State* L = State();
  const detail::StackRestore restore(L);
  reference_->Push(L);
  // An empty handle removes the metatable; one from a closed state is not empty and fails in Push
  // instead.
  if (!metatable) {
    lua_pushnil(L);
  } else if (!metatable.Push(L)) {
    throw LuaError("a metatable of another or a closed state", "");
  }
  lua_setmetatable(L, -2);
}

}  // namespace lua
