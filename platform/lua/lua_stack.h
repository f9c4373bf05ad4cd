#pragma once

#include <lua.hpp>

#include <typeinfo>

#include "platform/reflect/member.h"
#include "platform/reflect/value.h"

// Values both ways between Lua's stack and reflect::Value. Main thread, inside the layer's C
// functions or with the state's stack under host control.
namespace lua::detail {

// Keeps the stack as it was when the operation leaves, however it leaves.
class StackRestore {
 public:
  explicit StackRestore(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
  ~StackRestore() { lua_settop(L_, top_); }
  StackRestore(const StackRestore&) = delete;
  StackRestore& operator=(const StackRestore&) = delete;
  int top() const { return top_; }

 private:
  lua_State* L_;
  int top_;
};

// Deeper tables (or a table that contains itself) are refused, never followed for ever.
inline constexpr int kMaxTableDepth = 100;

// What the receiving side wants, so tables convert by reference or by value as it needs.
struct Wanted {
  reflect::ArgKind kind = reflect::ArgKind::Any;
  const std::type_info* type = nullptr;
};

// Nil, booleans, integers, floats, strings, host objects (one userdata per object), LuaTable
// objects as their table, callables (a script function as itself), lists as sequences and maps
// as tables. A dead object pushes nil. Throws ScriptError for too deep values.
void PushValue(lua_State* L, const reflect::Value& value);

// The value at `index`. Tables become a List or Map when wanted so (elements likewise, shaped by
// their contents) and a LuaTable object otherwise; functions become callables. Throws
// ScriptError for values that cannot cross (threads, foreign userdata, too deep tables, keys
// that are neither strings nor numbers).
reflect::Value ToValue(lua_State* L, int index, Wanted wanted = {});

// The Lua type fits the parameter, judged without converting (overload resolution).
bool Fits(lua_State* L, int index, const reflect::Parameter& parameter);
// "integer", "number", "string", a host object's type name...: what error texts show.
std::string DescribeLua(lua_State* L, int index);

}  // namespace lua::detail
