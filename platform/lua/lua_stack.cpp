/*
 * Converts values between the Lua stack and reflect::Value in both directions and judges whether
 * an argument fits a parameter. Pushing and reading each start at depth 0 and recurse through
 * lists, maps and tables, checking depth and stack room at every level. Tables of the script
 * either stay in Lua behind a LuaTable handle or are copied, depending on what the receiver wants;
 * inside a copied table the contents decide. A conversion that throws leaves its partial work on
 * the stack, so callers must restore it.
 */
#include "platform/lua/lua_stack.h"

#include <cmath>
#include <memory>
#include <string>

#include "platform/lua/env_context.h"
#include "platform/lua/host_objects.h"
#include "platform/lua/lua_error.h"
#include "platform/lua/lua_function.h"
#include "platform/lua/lua_table.h"

namespace lua::detail {
namespace {

using reflect::ArgKind;
using reflect::Value;

// Room for a key, a value and a nested table at each level.
constexpr int kSlotsPerLevel = 4;

// Runs before a table is built or walked. The outermost table has depth 0, so depth 100 still
// passes and 101 is refused; a table that contains itself ends here as well. Missing stack room
// gives the same error.
void CheckDepth(lua_State* L, int depth) {
  if (depth > kMaxTableDepth || !lua_checkstack(L, kSlotsPerLevel)) {
    throw ScriptError("table nesting deeper than " + std::to_string(kMaxTableDepth) +
                      " levels (or a table that contains itself)");
  }
}

void PushAt(lua_State* L, const Value& value, int depth);

void PushList(lua_State* L, const reflect::List& list, int depth) {
  CheckDepth(L, depth);
  lua_createtable(L, static_cast<int>(list.size()), 0);
  // Lua sequences start at 1, so the first list element lands at index 1.
  lua_Integer index = 1;
  for (const Value& element : list) {
    PushAt(L, element, depth + 1);
    // Pops the element and stores it in the table, which then is on top again for the next round.
    lua_rawseti(L, -2, index++);
  }
}

void PushMap(lua_State* L, const reflect::Map& map, int depth) {
  CheckDepth(L, depth);
  lua_createtable(L, 0, static_cast<int>(map.size()));
  for (const auto& [key, element] : map) {
    // Pushed with its length, so a key with zero bytes inside arrives whole.
    lua_pushlstring(L, key.data(), key.size());
    PushAt(L, element, depth + 1);
    lua_rawset(L, -3);
  }
}

void PushFunction(lua_State* L, const reflect::Callable& callable) {
  // A function of this state goes back as the original Lua function. One from another or a closed
  // state fails to push, leaves nothing behind, and is wrapped like any host callable.
  if (const LuaFunction* function = FunctionOf(callable); function && function->Push(L)) return;
  PushCallable(L, callable);
}

void PushObjectValue(lua_State* L, const Value& value) {
  const auto& shared = *value.GetSharedObject();
  // The type must match before the cast: only then does the pointer lead to a LuaTable.
  if (shared->type != nullptr && shared->type == Context::Of(L).tableType) {
    if (!static_cast<const LuaTable*>(shared->pointer)->Push(L)) {
      throw ScriptError("a table of another or a closed Lua state cannot cross");
    }
    return;
  }
  PushObject(L, shared);
}

void PushAt(lua_State* L, const Value& value, int depth) {
  switch (value.kind()) {
    case Value::Kind::Nil:
      lua_pushnil(L);
      return;
    case Value::Kind::Boolean:
      lua_pushboolean(L, *value.GetIf<bool>());
      return;
    case Value::Kind::Integer:
      lua_pushinteger(L, *value.GetIf<std::int64_t>());
      return;
    case Value::Kind::Number:
      lua_pushnumber(L, *value.GetIf<double>());
      return;
    case Value::Kind::String: {
      const std::string& text = *value.GetIf<std::string>();
      lua_pushlstring(L, text.data(), text.size());
      return;
    }
    case Value::Kind::Object:
      PushObjectValue(L, value);
      return;
    case Value::Kind::List:
      PushList(L, *value.GetIf<reflect::List>(), depth);
      return;
    case Value::Kind::Map:
      PushMap(L, *value.GetIf<reflect::Map>(), depth);
      return;
    case Value::Kind::Function:
      PushFunction(L, *value.GetIf<reflect::Callable>());
      return;
  }
}

// How a table is read: kept in Lua behind a handle, copied as a list, copied as a map, or copied
// as whichever its contents suggest. Callers from outside get one of the first three; tables
// nested in a copied one use Shape.
enum class TableAs { Reference, List, Map, Shape };

Value ToValueAt(lua_State* L, int index, TableAs tables, int depth);

// Map keys are text, so the integer key 1 and the string key "1" both become "1".
std::string KeyText(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TSTRING) {
    std::size_t size = 0;
    const char* text = lua_tolstring(L, index, &size);
    return std::string(text, size);
  }
  if (lua_isinteger(L, index)) return std::to_string(lua_tointeger(L, index));
  if (lua_type(L, index) == LUA_TNUMBER) {
    // Copied first: lua_tolstring would turn the key itself into a string mid-traversal.
    lua_pushvalue(L, index);
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
  }
  throw ScriptError(std::string("a table key of type ") + luaL_typename(L, index) +
                    " cannot cross to the host");
}

// Reads indices 1 to the raw length without metamethods. Keys outside that range are left out, and
// a nil inside it becomes an empty Value. The index must be absolute, because each element is
// pushed above it.
Value TableToList(lua_State* L, int index, int depth) {
  CheckDepth(L, depth);
  const lua_Integer length = static_cast<lua_Integer>(lua_rawlen(L, index));
  reflect::List list;
  list.reserve(static_cast<std::size_t>(length));
  for (lua_Integer i = 1; i <= length; ++i) {
    lua_rawgeti(L, index, i);
    list.push_back(ToValueAt(L, lua_gettop(L), TableAs::Shape, depth + 1));
    lua_pop(L, 1);
  }
  return list;
}

Value TableToMap(lua_State* L, int index, int depth) {
  CheckDepth(L, depth);
  reflect::Map map;
  // A nil key starts the traversal. Each lua_next replaces the key with the next key and its
  // value, and pushes nothing at the end, so the stack is level after the loop.
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    std::string key = KeyText(L, -2);
    map.Set(std::move(key), ToValueAt(L, lua_gettop(L), TableAs::Shape, depth + 1));
    // Removes the value only; the key must stay for the next lua_next.
    lua_pop(L, 1);
  }
  return map;
}

// A pure sequence (or an empty table) reads as a list, anything else as a map.
bool IsSequence(lua_State* L, int index) {
  // Counts keys against the raw length and stops at the first one too many. In {1, 2, x = 3} the
  // length is 2, so the third key makes it a map; an empty table has length 0, no keys and passes.
  const lua_Unsigned length = lua_rawlen(L, index);
  lua_Unsigned keys = 0;
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    lua_pop(L, 1);
    if (++keys > length) {
      // Leaving in mid-traversal, the key is still on the stack and has to go as well.
      lua_pop(L, 1);
      return false;
    }
  }
  return true;
}

Value TableReference(lua_State* L, int index) {
  auto table = std::make_shared<LuaTable>(LuaTable::FromStack(L, index));
  reflect::ObjectRef ref;
  // The pointer is taken before the owner is moved into the reference, since the moved-from
  // shared_ptr would give null.
  ref.pointer = table.get();
  ref.type = Context::Of(L).tableType;
  ref.owner = std::move(table);
  return ref;
}

Value TableToValue(lua_State* L, int index, TableAs tables, int depth) {
  switch (tables) {
    case TableAs::Reference:
      return TableReference(L, index);
    case TableAs::List:
      return TableToList(L, index, depth);
    case TableAs::Map:
      return TableToMap(L, index, depth);
    case TableAs::Shape:
      // Checked before IsSequence, which needs free stack slots for its own traversal.
      CheckDepth(L, depth);
      return IsSequence(L, index) ? TableToList(L, index, depth) : TableToMap(L, index, depth);
  }
  return {};
}

// Decides by the actual Lua type, so the string '12' stays a string and is not read as a number.
// The index must be absolute.
Value ToValueAt(lua_State* L, int index, TableAs tables, int depth) {
  switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL:
      return {};
    case LUA_TBOOLEAN:
      return static_cast<bool>(lua_toboolean(L, index));
    case LUA_TNUMBER:
      // Integers are taken apart first: read as a double, a value such as 2^53 + 1 would lose its
      // last digit.
      if (lua_isinteger(L, index)) return static_cast<std::int64_t>(lua_tointeger(L, index));
      return static_cast<double>(lua_tonumber(L, index));
    case LUA_TSTRING: {
      std::size_t size = 0;
      const char* text = lua_tolstring(L, index, &size);
      return std::string(text, size);
    }
    case LUA_TTABLE:
      return TableToValue(L, index, tables, depth);
    case LUA_TFUNCTION:
      return ToCallable(LuaFunction::FromStack(L, index));
    case LUA_TUSERDATA:
      if (const auto* object = ToObject(L, index)) return Value(*object);
      throw ScriptError("a userdata that is no host object cannot cross to the host");
    default:
      throw ScriptError(std::string("a value of type ") + luaL_typename(L, index) +
                        " cannot cross to the host");
  }
}

// Accepts floats with a whole value that an integer can hold: 2.0 passes, 2.5 fails the
// comparison, and 1e300 is whole but fails the range test, as do infinities and NaN.
bool IsIntegral(lua_State* L, int index) {
  if (lua_isinteger(L, index)) return true;
  lua_Integer unused = 0;
  return lua_numbertointeger(std::floor(lua_tonumber(L, index)), &unused) &&
         std::floor(lua_tonumber(L, index)) == lua_tonumber(L, index);
}

bool FitsObject(lua_State* L, int index, const reflect::Parameter& parameter) {
  const int type = lua_type(L, index);
  if (type == LUA_TTABLE) {
    // A table passes as an object only where the parameter asks for LuaTable itself.
    return parameter.registeredType != nullptr && *parameter.registeredType == typeid(LuaTable);
  }
  if (type != LUA_TUSERDATA) return false;
  const auto* object = ToObject(L, index);
  if (object == nullptr) return false;
  // A parameter without a registered type takes any host object.
  if (parameter.registeredType == nullptr) return true;
  return (*object)->type->IsA(std::type_index(*parameter.registeredType));
}

}  // namespace

void PushValue(lua_State* L, const Value& value) {
  PushAt(L, value, 0);
}

Value ToValue(lua_State* L, int index, Wanted wanted) {
  // Made absolute before anything is pushed, because -1 would mean another slot afterwards.
  index = lua_absindex(L, index);
  TableAs tables = TableAs::Reference;
  if (wanted.kind == ArgKind::List) tables = TableAs::List;
  if (wanted.kind == ArgKind::Map) tables = TableAs::Map;
  return ToValueAt(L, index, tables, 0);
}

bool Fits(lua_State* L, int index, const reflect::Parameter& parameter) {
  const int type = lua_type(L, index);
  if (type == LUA_TNIL || type == LUA_TNONE) {
    return parameter.nullable || parameter.kind == ArgKind::Any;
  }
  switch (parameter.kind) {
    case ArgKind::Any:
      return true;
    case ArgKind::Boolean:
      return type == LUA_TBOOLEAN;
    case ArgKind::Integer:
      return type == LUA_TNUMBER && IsIntegral(L, index);
    case ArgKind::Number:
      return type == LUA_TNUMBER;
    case ArgKind::String:
      return type == LUA_TSTRING;
    case ArgKind::Object:
      return FitsObject(L, index, parameter);
    case ArgKind::List:
    case ArgKind::Map:
      // Only the outer type is judged. An element of the wrong type is found later, during
      // conversion.
      return type == LUA_TTABLE;
    case ArgKind::Function:
      return type == LUA_TFUNCTION;
  }
  return false;
}

std::string DescribeLua(lua_State* L, int index) {
  // Host objects come first, since Lua itself would call them just "userdata"; integers come
  // before the general number case for the same reason.
  if (const auto* object = ToObject(L, index)) return (*object)->type->FullName();
  if (lua_isinteger(L, index)) return "integer";
  if (lua_type(L, index) == LUA_TNUMBER) return "number";
  return luaL_typename(L, index);
}

}  // namespace lua::detail
