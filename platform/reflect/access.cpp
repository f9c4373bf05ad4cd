/*
 * Finds members by name and runs them, reporting the outcome as a Result. Calls on an object first
 * pass through LiveObject, while static ones hand a null object to the same CallOn, GetOn and
 * SetOn helpers. These check the lookup and the need for an object, then run the member inside
 * Guarded, which turns exceptions into failures. SelfFor stands apart: it throws Error instead of
 * returning a Result.
 */
#include "platform/reflect/access.h"

#include <exception>
#include <utility>

#include "platform/reflect/error.h"

namespace reflect {
namespace {

using Failure = Result::Failure;

Result Fail(Failure failure, std::string error) {
  Result result;
  result.failure = failure;
  result.error = std::move(error);
  return result;
}

// Runs `body`, turning exceptions into failures: argument errors are the caller's, anything
// else came from the member.
template <class Body>
Result Guarded(Body&& body) {
  // Handlers are tried in order, so ArgumentError comes first; a broader handler ahead of it could
  // report a caller's mistake as Threw.
  try {
    Result result;
    result.value = body();
    return result;
  } catch (const ArgumentError& error) {
    return Fail(Failure::BadArguments, error.what());
  } catch (const std::exception& error) {
    return Fail(Failure::Threw, error.what());
  } catch (...) {
    return Fail(Failure::Threw, "unknown exception");
  }
}

// The live object behind `object`, or the failure to report.
const ObjectRef* LiveObject(const Value& object, Result& failure) {
  // A null return means `failure` has been filled in; on success it is left untouched. The type is
  // checked before liveness because the later message needs its name.
  const ObjectRef* ref = object.GetObject();
  if (ref == nullptr || ref->type == nullptr) {
    failure = Fail(Failure::NotFound, "expected an object, got " + object.Describe());
    return nullptr;
  }
  if (!ref->IsAlive()) {
    failure = Fail(Failure::NotAlive, ref->type->FullName() + " is no longer alive");
    return nullptr;
  }
  return ref;
}

Result NoMember(const Type& type, std::string_view kind, std::string_view name) {
  return Fail(Failure::NotFound,
              type.FullName() + " has no " + std::string(kind) + " " + std::string(name));
}

Result CallOn(const Type& type, const ObjectRef* object, std::string_view name,
              std::span<const Value> args) {
  const Method* method = type.FindMethod(name);
  if (method == nullptr) return NoMember(type, "method", name);
  const Overload* overload = method->Match(args);
  // Match only says that nothing fits. Resolve is then run for its exception, which Guarded turns
  // into the error text; the empty Value merely gives the lambda its return type.
  if (overload == nullptr) {
    return Guarded([&] {
      method->Resolve(args);  // throws the reason nothing fits
      return Value();
    });
  }
  // This check waits until an overload is chosen, because being static belongs to the overload, so
  // one name can have both kinds.
  if (!overload->isStatic && object == nullptr) {
    return Fail(Failure::BadArguments, method->DisplayName() + " needs an object");
  }
  // A base subobject may lie at a different address than the whole object, so the pointer is
  // converted to the declaring type before the call. Static overloads get null.
  void* self = object == nullptr || overload->isStatic
                   ? nullptr
                   : object->type->UpcastTo(object->pointer, *method->declaringType);
  return Guarded([&] { return overload->Invoke(self, args); });
}

Result GetOn(const Type& type, const ObjectRef* object, std::string_view name) {
  const Property* property = type.FindProperty(name);
  if (property == nullptr) return NoMember(type, "field or property", name);
  if (!property->isStatic && object == nullptr) {
    return Fail(Failure::BadArguments, property->DisplayName() + " needs an object");
  }
  void* self = object == nullptr || property->isStatic
                   ? nullptr
                   : object->type->UpcastTo(object->pointer, *property->declaringType);
  return Guarded([&] { return property->Get(self); });
}

Result SetOn(const Type& type, const ObjectRef* object, std::string_view name, const Value& value) {
  const Property* property = type.FindProperty(name);
  if (property == nullptr) return NoMember(type, "field or property", name);
  // Tested before the object check, so a static write to a read-only instance property is reported
  // as read-only.
  if (!property->CanSet())
    return Fail(Failure::BadArguments, property->DisplayName() + " is read-only");
  if (!property->isStatic && object == nullptr) {
    return Fail(Failure::BadArguments, property->DisplayName() + " needs an object");
  }
  void* self = object == nullptr || property->isStatic
                   ? nullptr
                   : object->type->UpcastTo(object->pointer, *property->declaringType);
  // Set yields nothing to return, so success is an empty value with Failure::None.
  return Guarded([&] {
    property->Set(self, value);
    return Value();
  });
}

}  // namespace

Result Call(const Value& object, std::string_view method, std::span<const Value> args) {
  Result failure;
  const ObjectRef* ref = LiveObject(object, failure);
  return ref == nullptr ? failure : CallOn(*ref->type, ref, method, args);
}

Result Call(const Value& object, std::string_view method, std::initializer_list<Value> args) {
  // The list's backing array lives until the call ends, so the span stays valid while the member
  // runs.
  return Call(object, method, std::span<const Value>(args.begin(), args.size()));
}

Result CallStatic(const Type& type, std::string_view method, std::span<const Value> args) {
  // With a null object, an overload that is not static ends as BadArguments and is never invoked.
  return CallOn(type, nullptr, method, args);
}

Result CallStatic(const Type& type, std::string_view method, std::initializer_list<Value> args) {
  return CallStatic(type, method, std::span<const Value>(args.begin(), args.size()));
}

Result Get(const Value& object, std::string_view member) {
  Result failure;
  const ObjectRef* ref = LiveObject(object, failure);
  return ref == nullptr ? failure : GetOn(*ref->type, ref, member);
}

Result Set(const Value& object, std::string_view member, const Value& value) {
  Result failure;
  const ObjectRef* ref = LiveObject(object, failure);
  return ref == nullptr ? failure : SetOn(*ref->type, ref, member, value);
}

Result GetStatic(const Type& type, std::string_view member) {
  return GetOn(type, nullptr, member);
}

Result SetStatic(const Type& type, std::string_view member, const Value& value) {
  return SetOn(type, nullptr, member, value);
}

Result Create(const Registry& registry, std::string_view typeName, std::span<const Value> args) {
  const Type* type = registry.Find(typeName);
  if (type == nullptr) return Fail(Failure::NotFound, "no type " + std::string(typeName));
  // Having no constructors is reported as NotFound, apart from arguments that fit none of them,
  // which is left to Invoke.
  if (type->constructors().overloads.empty()) {
    return Fail(Failure::NotFound, type->FullName() + " has no constructor");
  }
  return Guarded([&] { return type->constructors().Invoke(nullptr, args); });
}

Result Create(const Registry& registry, std::string_view typeName,
              std::initializer_list<Value> args) {
  return Create(registry, typeName, std::span<const Value>(args.begin(), args.size()));
}

Result SendMessage(const Value& object, std::string_view method, const Value& argument) {
  Result failure;
  const ObjectRef* ref = LiveObject(object, failure);
  if (ref == nullptr) return failure;
  const Method* found = ref->type->FindMethod(method);
  if (found == nullptr) return NoMember(*ref->type, "method", method);
  const std::span<const Value> withArgument(&argument, 1);
  // The overload is picked by matching, not by calling and retrying, so a failure inside the
  // one-argument overload is reported and the message is never delivered twice.
  if (found->Match(withArgument) != nullptr) return CallOn(*ref->type, ref, method, withArgument);
  // If the method cannot be called without arguments either, the error describes this empty call
  // and not the one with `argument`.
  return CallOn(*ref->type, ref, method, {});
}

void* SelfFor(const ObjectRef& object, const Type& declaring) {
  if (object.type == nullptr || !object.IsAlive()) throw Error("the object is no longer alive");
  void* self = object.type->UpcastTo(object.pointer, declaring);
  // A null result from the upcast is taken to mean that the object's type does not derive from
  // `declaring`, and the error names both types.
  if (self == nullptr) {
    throw Error("expected " + declaring.FullName() + ", got " + object.type->FullName());
  }
  return self;
}

}  // namespace reflect
