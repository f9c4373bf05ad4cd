/*
 * Presents the host's types to scripts as Lua tables that fill themselves on demand. A read that
 * misses a table's raw fields reaches an `__index` closure, which resolves the name through the
 * registry and stores a lasting result in the table, so that the next read stays inside Lua.
 * Namespace closures carry their dotted prefix as an upvalue, type closures a pointer to their
 * type. The generic functions take a target as first argument, try it as a host object, then as a
 * type, and share the static lookup with the type tables.
 */
#include "platform/lua/host_table.h"

#include <string>
#include <string_view>

#include "platform/lua/env_context.h"
#include "platform/lua/host_objects.h"
#include "platform/lua/lua_error.h"
#include "platform/lua/lua_stack.h"

namespace lua::detail {
namespace {

// Light-userdata key of a type table's metatable field naming its type.
const char kTypeTableKey = 0;

// The view points into Lua's own string, so it holds just while that value stays on the stack or
// in the upvalue. Callers check for a string first, because lua_tolstring would turn a number into
// a string in place.
std::string_view KeyView(lua_State* L, int index) {
  std::size_t size = 0;
  const char* text = lua_tolstring(L, index, &size);
  return {text, size};
}

// An empty prefix is the root: "" and "Test" give "Test", then "Test" and "Gadget" give
// "Test.Gadget".
std::string Joined(std::string_view prefix, std::string_view name) {
  if (prefix.empty()) return std::string(name);
  std::string full(prefix);
  full += '.';
  full += name;
  return full;
}

void PushNamespace(lua_State* L, const std::string& prefix);

// Pushes the static member, constant, nested type or nested namespace `name` of `type`; false
// when there is none. Values that never change are stored in the type table at `cacheIndex`
// (0: no caching), so the next read is a plain table hit.
bool PushStaticMember(lua_State* L, const reflect::Type& type, std::string_view name,
                      int cacheIndex) {
  const Context& context = Context::Of(L);
  bool constant = true;
  // The first match wins, in the order written. A constant hidden by policy does not end the
  // search: the name is still tried as a nested type, a registered type and a namespace.
  if (const reflect::Method* method = VisibleMethod(L, type, name, true)) {
    PushMethod(L, *method, false);
  } else if (const reflect::Property* property = VisibleProperty(L, type, name, true)) {
    PushProperty(L, *property, nullptr);
    // A property's value may differ at the next read, so it must not be stored in the table.
    constant = false;
  } else if (const reflect::EnumConstant* value = type.FindConstant(name);
             value != nullptr && context.policies.Shows(type.FullName(), name)) {
    lua_pushinteger(L, value->value);
  } else if (const reflect::Type* nested = type.FindNested(name)) {
    PushTypeTable(L, *nested);
  } else if (const std::string full = Joined(type.FullName(), name);
             const reflect::Type* named = context.registry->Find(full)) {
    PushTypeTable(L, *named);
  } else if (context.registry->IsNamespace(full)) {
    PushNamespace(L, full);
  } else {
    return false;
  }
  if (constant && cacheIndex != 0) {
    // The raw write bypasses the type table's `__newindex`, which would treat the store as a
    // script's assignment. `cacheIndex` has to be absolute, since the pushes here shift relative
    // indices. The value itself stays on top as the result.
    lua_pushlstring(L, name.data(), name.size());
    lua_pushvalue(L, -2);
    lua_rawset(L, cacheIndex);
  }
  return true;
}

void SetStaticMember(lua_State* L, const reflect::Type& type, std::string_view name,
                     int valueIndex) {
  // Looks among properties alone, so a name known just as a method or constant ends in the same
  // error as an unknown one.
  const reflect::Property* property = VisibleProperty(L, type, name, true);
  if (property == nullptr) {
    throw ScriptError(type.FullName() + " has no writable static member '" + std::string(name) +
                      "'");
  }
  AssignProperty(L, *property, nullptr, valueIndex);
}

// The upvalue is a bare pointer set by PushTypeTable, so the type must outlive the Lua state.
const reflect::Type& UpvalueType(lua_State* L) {
  return *static_cast<const reflect::Type*>(lua_touserdata(L, lua_upvalueindex(1)));
}

int IndexType(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING) return 0;
  // Slot 1 is the type table being read and serves as the cache. Returning no value makes an
  // unknown name read as nil.
  return PushStaticMember(L, UpvalueType(L), KeyView(L, 2), 1) ? 1 : 0;
}

int AssignType(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING) {
    throw ScriptError("host types have only named members, not " + DescribeLua(L, 2) + " keys");
  }
  SetStaticMember(L, UpvalueType(L), KeyView(L, 2), 3);
  return 0;
}

int ConstructType(lua_State* L) {
  const reflect::Type& type = UpvalueType(L);
  if (type.constructors().overloads.empty()) {
    throw ScriptError(type.FullName() + " has no constructor");
  }
  // `__call` passes the type table itself as argument 1, so the constructor's arguments start at
  // 2; the 0 stands for having no object.
  return CallMethod(L, type.constructors(), 0, 2);
}

int TypeText(lua_State* L) {
  lua_pushfstring(L, "host type %s", UpvalueType(L).FullName().c_str());
  return 1;
}

int IndexNamespace(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING) return 0;
  const std::string full = Joined(KeyView(L, lua_upvalueindex(1)), KeyView(L, 2));
  const Context& context = Context::Of(L);
  // A name that is both a type and a namespace gives the type table. The namespace's content stays
  // reachable, because PushStaticMember also tries the joined full name. A miss is not stored, so
  // a later read asks the registry again.
  if (const reflect::Type* type = context.registry->Find(full)) {
    PushTypeTable(L, *type);
  } else if (context.registry->IsNamespace(full)) {
    PushNamespace(L, full);
  } else {
    return 0;
  }
  // Stores a copy under the key with a raw write and leaves the original on top as the return
  // value.
  lua_pushvalue(L, 2);
  lua_pushvalue(L, -2);
  lua_rawset(L, 1);
  return 1;
}

void PushNamespace(lua_State* L, const std::string& prefix) {
  lua_createtable(L, 0, 0);
  lua_createtable(L, 0, 2);
  lua_pushlstring(L, prefix.data(), prefix.size());
  lua_pushcclosure(L, &Trampoline<&IndexNamespace>, 1);
  lua_setfield(L, -2, "__index");
  // The temporary string lives until the end of this statement, and lua_pushstring copies it. With
  // `__metatable` set, a script's getmetatable sees this text and its setmetatable raises an
  // error.
  lua_pushstring(L, prefix.empty() ? "host" : ("host namespace " + prefix).c_str());
  lua_setfield(L, -2, "__metatable");
  lua_setmetatable(L, -2);
}

// The type a generic access names at `index`: a type table or a full type name.
const reflect::Type* NamedType(lua_State* L, int index) {
  // Null means the value is of the wrong kind, which callers turn into ThrowNoTarget; a string
  // naming no type throws here instead.
  if (const reflect::Type* type = ToTypeTable(L, index)) return type;
  if (lua_type(L, index) != LUA_TSTRING) return nullptr;
  const reflect::Type* type = Context::Of(L).registry->Find(KeyView(L, index));
  if (type == nullptr) throw ScriptError("no host type " + std::string(KeyView(L, index)));
  return type;
}

std::string_view MemberName(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TSTRING) {
    throw ScriptError("a member name must be a string, got " + DescribeLua(L, index));
  }
  return KeyView(L, index);
}

[[noreturn]] void ThrowNoTarget(lua_State* L) {
  throw ScriptError("expected a host object, a host type or a type name, got " + DescribeLua(L, 1));
}

int GenericGet(lua_State* L) {
  const std::string_view name = MemberName(L, 2);
  if (ToObject(L, 1) != nullptr) return PushInstanceMember(L, 1, name) ? 1 : 0;
  const reflect::Type* type = NamedType(L, 1);
  if (type == nullptr) ThrowNoTarget(L);
  // No caching here: the target may be a plain string such as 'Test.Gadget', which leaves no table
  // at index 1 to store into.
  return PushStaticMember(L, *type, name, 0) ? 1 : 0;
}

int GenericSet(lua_State* L) {
  const std::string_view name = MemberName(L, 2);
  if (ToObject(L, 1) != nullptr) {
    SetInstanceMember(L, 1, name, 3);
    return 0;
  }
  const reflect::Type* type = NamedType(L, 1);
  if (type == nullptr) ThrowNoTarget(L);
  SetStaticMember(L, *type, name, 3);
  return 0;
}

int GenericCall(lua_State* L) {
  const std::string_view name = MemberName(L, 2);
  if (const auto* object = ToObject(L, 1)) {
    const reflect::Method* method = VisibleMethod(L, *(*object)->type, name, false);
    if (method == nullptr) {
      throw ScriptError((*object)->type->FullName() + " has no method '" + std::string(name) + "'");
    }
    // Index 1 is the object and the arguments follow the name: in host.call(gadget, 'Add', 1, 2)
    // they sit at 3 and 4.
    return CallMethod(L, *method, 1, 3);
  }
  const reflect::Type* type = NamedType(L, 1);
  if (type == nullptr) ThrowNoTarget(L);
  const reflect::Method* method = VisibleMethod(L, *type, name, true);
  if (method == nullptr) {
    throw ScriptError(type->FullName() + " has no static method '" + std::string(name) + "'");
  }
  return CallMethod(L, *method, 0, 3);
}

// Unlike NamedType, an unknown name gives no result instead of an error, so scripts can probe for
// a type.
int GenericTypeOf(lua_State* L) {
  if (lua_type(L, 1) != LUA_TSTRING) return 0;
  const reflect::Type* type = Context::Of(L).registry->Find(KeyView(L, 1));
  if (type == nullptr) return 0;
  PushTypeTable(L, *type);
  return 1;
}

// True for nil, a missing argument and a host object that is no longer alive; other values, Lua's
// false among them, are not null.
int GenericIsNull(lua_State* L) {
  const int type = lua_type(L, 1);
  const auto* object = ToObject(L, 1);
  lua_pushboolean(
      L, type == LUA_TNIL || type == LUA_TNONE || (object != nullptr && !(*object)->IsAlive()));
  return 1;
}

}  // namespace

void PushTypeTable(lua_State* L, const reflect::Type& type) {
  TypeBinding& binding = BindingOf(L, type);
  // The registry reference kept in the binding gives one table per type, which is what lets
  // scripts compare types by identity.
  if (binding.typeTable != LUA_NOREF) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, binding.typeTable);
    return;
  }
  auto* typePointer = const_cast<reflect::Type*>(&type);
  lua_createtable(L, 0, 0);
  lua_createtable(L, 0, 6);
  lua_pushlightuserdata(L, typePointer);
  // The key is the address of kTypeTableKey, not its value, so no string key can collide with it.
  lua_rawsetp(L, -2, &kTypeTableKey);
  lua_pushlightuserdata(L, typePointer);
  lua_pushcclosure(L, &Trampoline<&IndexType>, 1);
  lua_setfield(L, -2, "__index");
  lua_pushlightuserdata(L, typePointer);
  lua_pushcclosure(L, &Trampoline<&AssignType>, 1);
  lua_setfield(L, -2, "__newindex");
  lua_pushlightuserdata(L, typePointer);
  lua_pushcclosure(L, &Trampoline<&ConstructType>, 1);
  lua_setfield(L, -2, "__call");
  lua_pushlightuserdata(L, typePointer);
  lua_pushcclosure(L, &Trampoline<&TypeText>, 1);
  lua_setfield(L, -2, "__tostring");
  lua_pushstring(L, ("host type " + type.FullName()).c_str());
  lua_setfield(L, -2, "__metatable");
  lua_setmetatable(L, -2);
  // luaL_ref pops what it stores, so a copy goes to the registry and the table remains as the
  // result.
  lua_pushvalue(L, -1);
  binding.typeTable = luaL_ref(L, LUA_REGISTRYINDEX);
}

const reflect::Type* ToTypeTable(lua_State* L, int index) {
  // The C call reads the real metatable whatever its `__metatable` field says. When there is none
  // it pushes nothing, so this return leaves the stack balanced.
  if (lua_type(L, index) != LUA_TTABLE || !lua_getmetatable(L, index)) return nullptr;
  const reflect::Type* type = nullptr;
  if (lua_rawgetp(L, -1, &kTypeTableKey) == LUA_TLIGHTUSERDATA) {
    type = static_cast<const reflect::Type*>(lua_touserdata(L, -1));
  }
  // Drops the metatable and the looked-up value, which is nil for a table without the marker.
  lua_pop(L, 2);
  return type;
}

void InstallHostTable(lua_State* L) {
  PushNamespace(L, "");
  const luaL_Reg generic[] = {
      {"get", &Trampoline<&GenericGet>},       {"set", &Trampoline<&GenericSet>},
      {"call", &Trampoline<&GenericCall>},     {"typeof", &Trampoline<&GenericTypeOf>},
      {"isnull", &Trampoline<&GenericIsNull>}, {nullptr, nullptr}};
  // These become raw fields of the root table, so they are found before `__index` and win over a
  // namespace or type of the same name.
  for (const luaL_Reg* entry = generic; entry->name != nullptr; ++entry) {
    lua_pushcfunction(L, entry->func);
    lua_setfield(L, -2, entry->name);
  }
  lua_setglobal(L, kHostTableName);
}

}  // namespace lua::detail
