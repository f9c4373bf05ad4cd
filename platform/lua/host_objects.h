#pragma once

#include <lua.hpp>

#include <memory>
#include <string_view>

#include "platform/lua/env_context.h"
#include "platform/reflect/member.h"
#include "platform/reflect/type.h"
#include "platform/reflect/value.h"

// Host objects as userdata: one metatable per registered type (members found along the base
// chain, filtered by the member policies), one userdata per object identity while Lua references
// it, releases from __gc queued for Tick. Main thread.
namespace lua::detail {

// The userdata's payload. The reference is shared with the Values that name the object, so
// crossing to the host never copies it. `tag` is kHostObjectTag while the payload is alive: a
// userdata of this size carrying it is a host object, a test much cheaper than asking for its
// metatable, and sound because scripts cannot write the bytes of a userdata.
inline constexpr char kHostObjectTag = 0;
struct HostObject {
  const void* tag = &kHostObjectTag;
  std::shared_ptr<const reflect::ObjectRef> ref;
};

// The binding of `type`, made on first use.
TypeBinding& BindingOf(lua_State* L, const reflect::Type& type);

// Pushes the object's userdata (the same one for the same object), or nil for a dead object.
void PushObject(lua_State* L, const std::shared_ptr<const reflect::ObjectRef>& ref);
// The host object at `index`, or null when the value is not one.
const std::shared_ptr<const reflect::ObjectRef>* ToObject(lua_State* L, int index);
// Pushes a host callable as a Lua function.
void PushCallable(lua_State* L, reflect::Callable callable);

// Member access shared by the metatables and generic access by name. `objectIndex` holds a host
// object. Push: the member's value (a method as a function); false, nothing pushed, when the
// type shows no such member. Throws ScriptError for a dead object.
bool PushInstanceMember(lua_State* L, int objectIndex, std::string_view name);
void SetInstanceMember(lua_State* L, int objectIndex, std::string_view name, int valueIndex);

// Calls `method` with the arguments from `firstArgument` to the top; `selfIndex` holds the
// object for an instance call (0 for a static one; 1 for a raw-state method, which is handed
// the state). Returns the number of results pushed.
int CallMethod(lua_State* L, const reflect::Method& method, int selfIndex, int firstArgument);
// Pushes a closure calling `method` as an instance method (self first) or a static one.
void PushMethod(lua_State* L, const reflect::Method& method, bool instance);
// The visible method of that name with overloads of the wanted kind, or null.
const reflect::Method* VisibleMethod(lua_State* L, const reflect::Type& type, std::string_view name,
                                     bool wantStatic);
const reflect::Property* VisibleProperty(lua_State* L, const reflect::Type& type,
                                         std::string_view name, bool wantStatic);
// Reads or writes a property; self is null for statics.
void PushProperty(lua_State* L, const reflect::Property& property, void* self);
void AssignProperty(lua_State* L, const reflect::Property& property, void* self, int valueIndex);

// Forgets every resolved member, so a changed policy takes effect.
void ResetMemberCaches(lua_State* L);

}  // namespace lua::detail
