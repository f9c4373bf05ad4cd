#include "platform/lua/host_objects.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lua/lua_error.h"
#include "platform/lua/lua_stack.h"
#include "platform/reflect/error.h"

namespace lua::detail {
namespace {

using reflect::Value;

// Light-userdata key of the registry slot of the host callables' metatable.
const char kCallableMetatableKey = 0;

// Arguments up to this count convert without touching the heap.
constexpr int kInlineArguments = 6;

// The converted arguments of one call, built in place: the common short argument lists never
// touch the heap and construct no Value they do not use.
class ArgumentBuffer {
 public:
  explicit ArgumentBuffer(int count) {
    if (count > kInlineArguments) heap_.reserve(static_cast<std::size_t>(count));
  }
  ~ArgumentBuffer() {
    for (int i = 0; i < inlineCount_; ++i) InlineData()[i].~Value();
  }
  ArgumentBuffer(const ArgumentBuffer&) = delete;
  ArgumentBuffer& operator=(const ArgumentBuffer&) = delete;

  void Add(Value value) {
    if (heap_.capacity() > 0) {
      heap_.push_back(std::move(value));
      return;
    }
    new (InlineData() + inlineCount_) Value(std::move(value));
    ++inlineCount_;
  }
  std::span<const Value> view() const {
    if (heap_.capacity() > 0) return heap_;
    return {InlineData(), static_cast<std::size_t>(inlineCount_)};
  }

 private:
  Value* InlineData() { return std::launder(reinterpret_cast<Value*>(storage_)); }
  const Value* InlineData() const { return std::launder(reinterpret_cast<const Value*>(storage_)); }

  alignas(Value) std::byte storage_[kInlineArguments * sizeof(Value)];
  int inlineCount_ = 0;
  std::vector<Value> heap_;
};

struct HostCallable {
  std::shared_ptr<const reflect::Callable> callable;
};

std::string_view KeyView(lua_State* L, int index) {
  std::size_t size = 0;
  const char* text = lua_tolstring(L, index, &size);
  return {text, size};
}

const reflect::ObjectRef& LiveObject(lua_State* L, int index, std::string_view doing,
                                     std::string_view member) {
  const auto* object = ToObject(L, index);
  if (object == nullptr) throw ScriptError("expected a host object, got " + DescribeLua(L, index));
  const reflect::ObjectRef& ref = **object;
  if (!ref.IsAlive()) {
    throw ScriptError("attempt to " + std::string(doing) + " '" + std::string(member) +
                      "' of a destroyed " + ref.type->FullName());
  }
  return ref;
}

// The object as the member's declaring type wants it, or null when it is not one. Most members
// are declared by the object's own type, which needs no walk up the bases.
void* UpcastSelf(const reflect::ObjectRef& ref, const reflect::Type& declaring) {
  if (ref.type == &declaring) return ref.pointer;
  return ref.type->UpcastTo(ref.pointer, declaring);
}

void* SelfAs(const reflect::ObjectRef& ref, const reflect::Type& declaring) {
  void* self = UpcastSelf(ref, declaring);
  if (self == nullptr) {
    throw ScriptError("expected " + declaring.FullName() + ", got " + ref.type->FullName());
  }
  return self;
}

reflect::ArgKind KindOfProperty(const reflect::Property& property) {
  if (property.typeName == reflect::ArgKindName(reflect::ArgKind::List)) {
    return reflect::ArgKind::List;
  }
  if (property.typeName == reflect::ArgKindName(reflect::ArgKind::Map)) {
    return reflect::ArgKind::Map;
  }
  return property.registeredType ? reflect::ArgKind::Object : reflect::ArgKind::Any;
}

std::string DescribeArguments(lua_State* L, int first, int count) {
  std::string text = "(";
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ", ";
    text += DescribeLua(L, first + i);
  }
  return text + ")";
}

bool FitsAll(lua_State* L, const reflect::Overload& overload, int first) {
  for (std::size_t i = 0; i < overload.parameters.size(); ++i) {
    if (!Fits(L, first + static_cast<int>(i), overload.parameters[i])) return false;
  }
  return true;
}

// The arguments of one call, read in place from the stack.
class StackArguments final : public reflect::ArgumentSource {
 public:
  StackArguments(lua_State* L, int first, int count) : L_(L), first_(first), count_(count) {}

  std::size_t size() const override { return static_cast<std::size_t>(count_); }
  bool Boolean(std::size_t index, bool& out) const override {
    if (lua_type(L_, At(index)) != LUA_TBOOLEAN) return false;
    out = lua_toboolean(L_, At(index)) != 0;
    return true;
  }
  // Floats with an integral value take the general path, which owns that rule.
  bool Integer(std::size_t index, std::int64_t& out) const override {
    if (!lua_isinteger(L_, At(index))) return false;
    out = static_cast<std::int64_t>(lua_tointeger(L_, At(index)));
    return true;
  }
  bool Number(std::size_t index, double& out) const override {
    if (lua_type(L_, At(index)) != LUA_TNUMBER) return false;
    out = static_cast<double>(lua_tonumber(L_, At(index)));
    return true;
  }
  // The view points into the Lua string, which the stack keeps alive for the call.
  bool String(std::size_t index, std::string_view& out) const override {
    if (lua_type(L_, At(index)) != LUA_TSTRING) return false;
    std::size_t size = 0;
    const char* text = lua_tolstring(L_, At(index), &size);
    out = {text, size};
    return true;
  }

 private:
  int At(std::size_t index) const { return first_ + static_cast<int>(index); }

  lua_State* L_;
  int first_;
  int count_;
};

// Pushes a direct call's or read's result.
class StackResult final : public reflect::ResultSink {
 public:
  explicit StackResult(lua_State* L) : L_(L) {}

  void Boolean(bool b) override { lua_pushboolean(L_, b ? 1 : 0); }
  void Integer(std::int64_t i) override { lua_pushinteger(L_, static_cast<lua_Integer>(i)); }
  void Number(double n) override { lua_pushnumber(L_, static_cast<lua_Number>(n)); }
  void String(std::string_view s) override { lua_pushlstring(L_, s.data(), s.size()); }
  void Other(const Value& value) override { PushValue(L_, value); }

 private:
  lua_State* L_;
};

[[noreturn]] void ThrowNoOverload(lua_State* L, const reflect::Method& method, bool instance,
                                  int first, int count) {
  const reflect::Overload* onlyCandidate = nullptr;
  int candidates = 0;
  for (const reflect::Overload& overload : method.overloads) {
    if (overload.isStatic == instance) continue;
    if (static_cast<int>(overload.parameters.size()) != count) continue;
    onlyCandidate = &overload;
    ++candidates;
  }
  if (candidates == 0) {
    throw ScriptError("no overload of " + method.DisplayName() + " takes " + std::to_string(count) +
                      " arguments");
  }
  if (candidates == 1) {
    for (int i = 0; i < count; ++i) {
      const reflect::Parameter& parameter = onlyCandidate->parameters[i];
      if (Fits(L, first + i, parameter)) continue;
      throw ScriptError("argument " + std::to_string(i + 1) + " of " + method.DisplayName() +
                        ": expected " + parameter.Describe(onlyCandidate->registry()) + ", got " +
                        DescribeLua(L, first + i));
    }
  }
  throw ScriptError("no overload of " + method.DisplayName() + " accepts " +
                    DescribeArguments(L, first, count));
}

// Converts every argument to a Value for the overload and invokes it.
Value InvokeGeneral(lua_State* L, const reflect::Overload& overload, void* self, int first,
                    int count) {
  ArgumentBuffer arguments(count);
  for (int i = 0; i < count; ++i) {
    const reflect::Parameter& parameter = overload.parameters[static_cast<std::size_t>(i)];
    arguments.Add(ToValue(L, first + i, Wanted{parameter.kind, parameter.registeredType}));
  }
  return overload.Invoke(self, arguments.view());
}

// Overloads resolve by argument count, then by the arguments' Lua types, in registration order.
// An overload whose arguments read directly from the stack is called without building Values; one
// reads directly only when it fits, so the choice is the same either way. Returns the number of
// results pushed.
int CallChosen(lua_State* L, const reflect::Method& method, bool instance, void* self, int first,
               int count) {
  const StackArguments arguments(L, first, count);
  StackResult result(L);
  for (const reflect::Overload& overload : method.overloads) {
    if (overload.isStatic == instance) continue;
    if (static_cast<int>(overload.parameters.size()) != count) continue;
    if (overload.InvokeDirect(self, arguments, result)) return overload.returnsVoid ? 0 : 1;
    if (!FitsAll(L, overload, first)) continue;
    const Value value = InvokeGeneral(L, overload, self, first, count);
    if (overload.returnsVoid) return 0;
    PushValue(L, value);
    return 1;
  }
  ThrowNoOverload(L, method, instance, first, count);
}

// A raw-state method finds self at 1 and its arguments right after it, as a call with ':' puts
// them; what a generic call put between (the member's name) is taken out first. Only trivially
// destructible objects live here: the method may raise a Lua error itself.
int CallRaw(lua_State* L, const reflect::Overload& overload, void* self, int selfIndex,
            int firstArgument) {
  for (int slot = firstArgument - 1; slot > selfIndex; --slot) lua_remove(L, slot);
  const int results = overload.InvokeRaw(self, L);
  // Lua would take a negative count, or one beyond the stack, for its own frames.
  if (results < 0 || results > lua_gettop(L)) {
    throw reflect::Error(overload.method->DisplayName() + " answered " + std::to_string(results) +
                         " results with " + std::to_string(lua_gettop(L)) + " values on the stack");
  }
  return results;
}

// Reads a cached or newly resolved instance member of the object at 1, the key at 2; the
// member cache is upvalue 1.
int IndexObject(lua_State* L) {
  // The cache holds string keys only, so a hit needs no look at the key: the common read of a
  // live object's member touches the key only in the cache.
  if (const auto* object = ToObject(L, 1); object != nullptr && (*object)->IsAlive()) {
    lua_pushvalue(L, 2);
    const int cached = lua_rawget(L, lua_upvalueindex(1));
    if (cached == LUA_TFUNCTION) return 1;
    if (cached == LUA_TLIGHTUSERDATA) {
      const auto* property = static_cast<const reflect::Property*>(lua_touserdata(L, -1));
      PushProperty(L, *property, SelfAs(**object, *property->declaringType));
      return 1;
    }
    lua_pop(L, 1);
  }
  if (lua_type(L, 2) != LUA_TSTRING) return 0;
  const std::string_view name = KeyView(L, 2);
  const reflect::ObjectRef& ref = LiveObject(L, 1, "read", name);
  if (const reflect::Method* method = VisibleMethod(L, *ref.type, name, false)) {
    PushMethod(L, *method, true);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, lua_upvalueindex(1));
    return 1;
  }
  if (const reflect::Property* property = VisibleProperty(L, *ref.type, name, false)) {
    lua_pushvalue(L, 2);
    lua_pushlightuserdata(L, const_cast<reflect::Property*>(property));
    lua_rawset(L, lua_upvalueindex(1));
    PushProperty(L, *property, SelfAs(ref, *property->declaringType));
    return 1;
  }
  return 0;
}

int AssignObject(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING) {
    throw ScriptError("host objects have only named members, not " + DescribeLua(L, 2) + " keys");
  }
  SetInstanceMember(L, 1, KeyView(L, 2), 3);
  return 0;
}

int CollectObject(lua_State* L) {
  void* memory = lua_touserdata(L, 1);
  auto* object = static_cast<HostObject*>(memory);
  // Queued, not dropped: an owned object's destructor may run any host code, which must not
  // happen inside the collector.
  Context::Of(L).core->releases.QueueKeepAlive(std::move(object->ref));
  object->~HostObject();
  // A finalised userdata a script resurrected is no host object any more.
  ::new (memory) const void*(nullptr);
  return 0;
}

int ObjectsEqual(lua_State* L) {
  const auto* a = ToObject(L, 1);
  const auto* b = ToObject(L, 2);
  lua_pushboolean(L, a != nullptr && b != nullptr && (*a)->pointer == (*b)->pointer &&
                         (*a)->type == (*b)->type);
  return 1;
}

int ObjectText(lua_State* L) {
  const auto* object = ToObject(L, 1);
  if (object == nullptr) {
    lua_pushliteral(L, "host object");
    return 1;
  }
  const reflect::ObjectRef& ref = **object;
  lua_pushfstring(L, "%s: %p%s", ref.type->FullName().c_str(), ref.pointer,
                  ref.IsAlive() ? "" : " (destroyed)");
  return 1;
}

// The call a method's closure makes most: its first overload, of the called kind, reading every
// argument in place. Answers false, having called nothing, for any other call; CallChosen tries
// that same overload first, so taking it here chooses what CallChosen would.
bool CallFirstDirect(lua_State* L, const reflect::Method& method, bool instance, void* self,
                     int first, int& results) {
  const reflect::Overload& overload = method.overloads.front();
  const int count = lua_gettop(L) - first + 1;
  if (overload.isStatic == instance || static_cast<int>(overload.parameters.size()) != count) {
    return false;
  }
  const StackArguments arguments(L, first, count);
  StackResult result(L);
  if (!overload.InvokeDirect(self, arguments, result)) return false;
  results = overload.returnsVoid ? 0 : 1;
  return true;
}

int CallInstanceMethod(lua_State* L) {
  const auto* method = static_cast<const reflect::Method*>(lua_touserdata(L, lua_upvalueindex(1)));
  // A missing, dead or foreign self is left to CallMethod, which says which it is.
  if (const auto* object = ToObject(L, 1); object != nullptr && (*object)->IsAlive()) {
    void* self = UpcastSelf(**object, *method->declaringType);
    int results = 0;
    if (self != nullptr && CallFirstDirect(L, *method, true, self, 2, results)) return results;
  }
  return CallMethod(L, *method, 1, 2);
}

int CallStaticMethod(lua_State* L) {
  const auto* method = static_cast<const reflect::Method*>(lua_touserdata(L, lua_upvalueindex(1)));
  int results = 0;
  if (CallFirstDirect(L, *method, false, nullptr, 1, results)) return results;
  return CallMethod(L, *method, 0, 1);
}

int CallCallable(lua_State* L) {
  const auto* holder = static_cast<const HostCallable*>(lua_touserdata(L, lua_upvalueindex(1)));
  const int count = lua_gettop(L);
  std::vector<Value> args;
  args.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) args.push_back(ToValue(L, i));
  const Value result = (*holder->callable)(args);
  PushValue(L, result);
  return 1;
}

int CollectCallable(lua_State* L) {
  auto* holder = static_cast<HostCallable*>(lua_touserdata(L, 1));
  Context::Of(L).core->releases.QueueKeepAlive(std::move(holder->callable));
  holder->~HostCallable();
  return 0;
}

void PushCallableMetatable(lua_State* L) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kCallableMetatableKey) == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_createtable(L, 0, 2);
  lua_pushcfunction(L, &Trampoline<&CollectCallable>);
  lua_setfield(L, -2, "__gc");
  lua_pushliteral(L, "host callable");
  lua_setfield(L, -2, "__metatable");
  lua_pushvalue(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kCallableMetatableKey);
}

int NewWeakValuedTable(lua_State* L) {
  lua_createtable(L, 0, 0);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

void ClearTable(lua_State* L, int reference) {
  if (reference == LUA_NOREF) return;
  lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
  const int table = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, table) != 0) {
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_pushnil(L);
    lua_rawset(L, table);
  }
  lua_pop(L, 1);
}

}  // namespace

TypeBinding& BindingOf(lua_State* L, const reflect::Type& type) {
  auto [found, inserted] = Context::Of(L).bindings.try_emplace(&type);
  TypeBinding& binding = found->second;
  if (!inserted) return binding;
  binding.identities = NewWeakValuedTable(L);
  lua_createtable(L, 0, 0);
  binding.members = luaL_ref(L, LUA_REGISTRYINDEX);

  lua_createtable(L, 0, 8);
  lua_rawgeti(L, LUA_REGISTRYINDEX, binding.members);
  lua_pushcclosure(L, &Trampoline<&IndexObject>, 1);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, &Trampoline<&AssignObject>);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, &Trampoline<&CollectObject>);
  lua_setfield(L, -2, "__gc");
  lua_pushcfunction(L, &Trampoline<&ObjectsEqual>);
  lua_setfield(L, -2, "__eq");
  lua_pushcfunction(L, &Trampoline<&ObjectText>);
  lua_setfield(L, -2, "__tostring");
  lua_pushstring(L, type.FullName().c_str());
  lua_setfield(L, -2, "__name");
  // Scripts see the type's name, not the metatable, so they cannot call __gc themselves.
  lua_pushstring(L, type.FullName().c_str());
  lua_setfield(L, -2, "__metatable");
  binding.metatable = luaL_ref(L, LUA_REGISTRYINDEX);
  return binding;
}

void PushObject(lua_State* L, const std::shared_ptr<const reflect::ObjectRef>& ref) {
  if (!ref || ref->type == nullptr || !ref->IsAlive()) {
    lua_pushnil(L);
    return;
  }
  const TypeBinding& binding = BindingOf(L, *ref->type);
  lua_rawgeti(L, LUA_REGISTRYINDEX, binding.identities);
  if (lua_rawgetp(L, -1, ref->pointer) == LUA_TUSERDATA) {
    auto* existing = static_cast<HostObject*>(lua_touserdata(L, -1));
    // A dead entry is another object that lived at this address: it keeps its own userdata.
    if (existing->ref && existing->ref->IsAlive()) {
      if (!existing->ref->owner && ref->owner) existing->ref = ref;
      lua_remove(L, -2);
      return;
    }
  }
  lua_pop(L, 1);
  void* memory = lua_newuserdatauv(L, sizeof(HostObject), 0);
  new (memory) HostObject{&kHostObjectTag, ref};
  lua_rawgeti(L, LUA_REGISTRYINDEX, binding.metatable);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_rawsetp(L, -3, ref->pointer);
  lua_remove(L, -2);
}

const std::shared_ptr<const reflect::ObjectRef>* ToObject(lua_State* L, int index) {
  // Light userdata have no length, so they fail the size test.
  const void* memory = lua_touserdata(L, index);
  if (memory == nullptr || lua_rawlen(L, index) != sizeof(HostObject)) return nullptr;
  const auto* object = static_cast<const HostObject*>(memory);
  if (object->tag != &kHostObjectTag) return nullptr;
  return object->ref ? &object->ref : nullptr;
}

void PushCallable(lua_State* L, reflect::Callable callable) {
  auto shared = std::make_shared<const reflect::Callable>(std::move(callable));
  void* memory = lua_newuserdatauv(L, sizeof(HostCallable), 0);
  new (memory) HostCallable{std::move(shared)};
  PushCallableMetatable(L);
  lua_setmetatable(L, -2);
  lua_pushcclosure(L, &Trampoline<&CallCallable>, 1);
}

bool PushInstanceMember(lua_State* L, int objectIndex, std::string_view name) {
  const reflect::ObjectRef& ref = LiveObject(L, objectIndex, "read", name);
  if (const reflect::Method* method = VisibleMethod(L, *ref.type, name, false)) {
    PushMethod(L, *method, true);
    return true;
  }
  if (const reflect::Property* property = VisibleProperty(L, *ref.type, name, false)) {
    PushProperty(L, *property, SelfAs(ref, *property->declaringType));
    return true;
  }
  return false;
}

void SetInstanceMember(lua_State* L, int objectIndex, std::string_view name, int valueIndex) {
  const reflect::ObjectRef& ref = LiveObject(L, objectIndex, "write", name);
  const reflect::Property* property = VisibleProperty(L, *ref.type, name, false);
  if (property == nullptr) {
    throw ScriptError(ref.type->FullName() + " has no writable member '" + std::string(name) + "'");
  }
  AssignProperty(L, *property, SelfAs(ref, *property->declaringType), valueIndex);
}

int CallMethod(lua_State* L, const reflect::Method& method, int selfIndex, int firstArgument) {
  const bool instance = selfIndex != 0;
  void* self = nullptr;
  if (instance) {
    const auto* object = ToObject(L, selfIndex);
    if (object == nullptr) {
      throw ScriptError(method.DisplayName() +
                        " needs a host object as self (call it with ':'), got " +
                        DescribeLua(L, selfIndex));
    }
    if (!(*object)->IsAlive()) {
      throw ScriptError("attempt to call " + method.DisplayName() + " on a destroyed " +
                        (*object)->type->FullName());
    }
    self = SelfAs(**object, *method.declaringType);
  }
  if (const reflect::Overload* raw = method.Raw()) {
    return CallRaw(L, *raw, self, selfIndex, firstArgument);
  }
  const int count = std::max(0, lua_gettop(L) - firstArgument + 1);
  return CallChosen(L, method, instance, self, firstArgument, count);
}

void PushMethod(lua_State* L, const reflect::Method& method, bool instance) {
  lua_pushlightuserdata(L, const_cast<reflect::Method*>(&method));
  lua_pushcclosure(L, instance ? &Trampoline<&CallInstanceMethod> : &Trampoline<&CallStaticMethod>,
                   1);
}

const reflect::Method* VisibleMethod(lua_State* L, const reflect::Type& type, std::string_view name,
                                     bool wantStatic) {
  const reflect::Method* method = type.FindMethod(name);
  if (method == nullptr) return nullptr;
  if (!Context::Of(L).policies.Shows(method->declaringType->FullName(), name)) return nullptr;
  for (const reflect::Overload& overload : method->overloads) {
    if (overload.isStatic == wantStatic) return method;
  }
  return nullptr;
}

const reflect::Property* VisibleProperty(lua_State* L, const reflect::Type& type,
                                         std::string_view name, bool wantStatic) {
  const reflect::Property* property = type.FindProperty(name);
  if (property == nullptr || property->isStatic != wantStatic) return nullptr;
  if (!Context::Of(L).policies.Shows(property->declaringType->FullName(), name)) return nullptr;
  return property;
}

void PushProperty(lua_State* L, const reflect::Property& property, void* self) {
  StackResult result(L);
  property.GetInto(self, result);
}

void AssignProperty(lua_State* L, const reflect::Property& property, void* self, int valueIndex) {
  if (!property.CanSet()) throw ScriptError(property.DisplayName() + " is read-only");
  const Value value =
      ToValue(L, valueIndex, Wanted{KindOfProperty(property), property.registeredType});
  property.Set(self, value);
}

void ResetMemberCaches(lua_State* L) {
  for (const auto& [type, binding] : Context::Of(L).bindings) {
    ClearTable(L, binding.members);
    ClearTable(L, binding.typeTable);
  }
}

}  // namespace lua::detail
