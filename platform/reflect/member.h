#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/reflect/capture.h"
#include "platform/reflect/value.h"

// Only named: a raw-state method takes the calling script's state, which the registry never
// looks into.
struct lua_State;

namespace reflect {

class Registry;
class Type;
struct Method;

// What a parameter accepts, so a binding can match overloads on its own value kinds without
// converting first. Number accepts integers; Integer accepts integral numbers.
enum class ArgKind : std::uint8_t {
  Any,
  Boolean,
  Integer,
  Number,
  String,
  Object,
  List,
  Map,
  Function
};

std::string_view ArgKindName(ArgKind kind);

// Where a direct call reads its arguments in place (a script's stack), so no Value is built for
// them. A read answers false, reading nothing, when the argument is not exactly of that kind; the
// caller then takes the general path, which gives the precise error. String views stay valid
// for the call. Called on the thread making the call.
class ArgumentSource {
 public:
  virtual std::size_t size() const = 0;
  virtual bool Boolean(std::size_t index, bool& out) const = 0;
  virtual bool Integer(std::size_t index, std::int64_t& out) const = 0;
  virtual bool Number(std::size_t index, double& out) const = 0;
  virtual bool String(std::size_t index, std::string_view& out) const = 0;

 protected:
  ~ArgumentSource() = default;
};

// Where a direct call or read puts its result (a script's stack), so no Value is built for
// booleans, numbers and strings; anything else arrives as a Value. Called on the thread making
// the call.
class ResultSink {
 public:
  virtual void Boolean(bool b) = 0;
  virtual void Integer(std::int64_t i) = 0;
  virtual void Number(double n) = 0;
  virtual void String(std::string_view s) = 0;
  virtual void Other(const Value& value) = 0;

 protected:
  ~ResultSink() = default;
};

struct Parameter {
  // The registered type's full name for objects and enums, else the kind's name.
  std::string typeName;
  ArgKind kind = ArgKind::Any;
  // Nil is accepted (pointers, optionals, functions, Value).
  bool nullable = false;
  // The registered class or enum behind the parameter, when there is one: the class an object
  // parameter needs (the value's type must be it or derive from it).
  const std::type_info* registeredType = nullptr;
  bool (*accepts)(const Value&) = nullptr;

  // typeName, or the registered name of a type registered after the member was.
  std::string Describe(const Registry& registry) const;
};

// One signature of a method or constructor. Invoke converts the arguments, calls the member
// and converts the result; `self` must point at an object of the method's declaring type
// (Type::UpcastTo gives it) and is ignored by static overloads. Throws ArgumentError on a bad
// argument; what the member throws passes through.
struct Overload {
  using Thunk = Value (*)(const Overload& overload, void* self, std::span<const Value> args);
  using DirectThunk = bool (*)(const Overload& overload, void* self, const ArgumentSource& args,
                               ResultSink& result);
  using RawThunk = int (*)(const Overload& overload, void* self, lua_State* L);

  const Method* method = nullptr;
  std::vector<Parameter> parameters;
  // The result's type name as known when the overload was registered.
  std::string returnType;
  bool isStatic = false;
  bool returnsVoid = false;
  Thunk thunk = nullptr;
  // Set when every parameter is a boolean, a number, a string or an enum.
  DirectThunk direct = nullptr;
  // Set for a raw-state method, the only overload of its name: it reads its arguments from the
  // calling script's stack (self at 1, the arguments after it) and answers how many results it
  // pushed. It takes no Values, so Accepts refuses every argument list and Invoke throws.
  RawThunk raw = nullptr;
  Capture capture;

  Value Invoke(void* self, std::span<const Value> args) const { return thunk(*this, self, args); }
  // Reads the arguments straight from `args`, calls the member and puts its result (none for
  // void): true. False, with nothing called, when there is no direct thunk or an argument does
  // not read exactly (a wrong count or kind, an integer out of range); Invoke then says why.
  bool InvokeDirect(void* self, const ArgumentSource& args, ResultSink& result) const {
    return direct != nullptr && direct(*this, self, args, result);
  }
  int InvokeRaw(void* self, lua_State* L) const { return raw(*this, self, L); }
  // Right count and every argument accepted by its parameter.
  bool Accepts(std::span<const Value> args) const;
  const Registry& registry() const;
  // "Foo.Bar(integer, string)".
  std::string Describe() const;
};

// A named overload set, or a type's constructors.
struct Method {
  std::string name;
  const Type* declaringType = nullptr;
  bool isConstructor = false;
  // A deque so a binding may keep pointers to overloads across later registrations.
  std::deque<Overload> overloads;

  // The first overload that accepts the arguments, or null; a binding resolves once with this
  // and caches the overload.
  const Overload* Match(std::span<const Value> args) const;
  // As Match, but throws ArgumentError saying why nothing fits.
  const Overload& Resolve(std::span<const Value> args) const;
  // The overload of a raw-state method, or null for a method taking Values.
  const Overload* Raw() const {
    return overloads.size() == 1 && overloads.front().raw != nullptr ? &overloads.front() : nullptr;
  }
  Value Invoke(void* self, std::span<const Value> args) const {
    return Resolve(args).Invoke(self, args);
  }
  // "Foo.Bar", or "Foo constructor".
  std::string DisplayName() const;
};

// A field or a property, static or instance. Fields, and properties marked serialized (engine
// state kept behind a setter), are what a template copy transfers.
struct Property {
  using Getter = Value (*)(const Property& property, void* self);
  using Setter = void (*)(const Property& property, void* self, const Value& value);
  using DirectGetter = void (*)(const Property& property, void* self, ResultSink& result);

  std::string name;
  const Type* declaringType = nullptr;
  // As for Parameter: the kind's name, and the registered type behind the value, if any.
  std::string typeName;
  const std::type_info* registeredType = nullptr;
  bool isStatic = false;
  bool isField = false;
  bool isSerialized = false;
  Getter getter = nullptr;
  // As getter, putting the value into a sink.
  DirectGetter directGetter = nullptr;
  Setter setter = nullptr;
  Capture getCapture;
  Capture setCapture;

  bool CanSet() const { return setter != nullptr; }
  // `self` as for Overload::Invoke.
  Value Get(void* self) const { return getter(*this, self); }
  void GetInto(void* self, ResultSink& result) const {
    if (directGetter != nullptr) {
      directGetter(*this, self, result);
    } else {
      result.Other(Get(self));
    }
  }
  // Error when read-only; ArgumentError when the value does not convert.
  void Set(void* self, const Value& value) const;
  const Registry& registry() const;
  // The registered name of the value's type (also when registered after the member), else
  // typeName.
  std::string TypeName() const;
  // "Foo.count".
  std::string DisplayName() const;
};

struct EnumConstant {
  std::string name;
  std::int64_t value = 0;
};

}  // namespace reflect
