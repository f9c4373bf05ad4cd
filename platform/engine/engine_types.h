#pragma once

#include "platform/engine/object.h"
#include "platform/reflect/class_builder.h"
#include "platform/reflect/convert.h"

namespace engine {

// Registers the engine's own types (objects, components, transforms, value types) under
// "engine.": what scripts see as host.engine.* and what template copies read. Registering twice
// changes nothing. Main thread, at start-up.
void RegisterEngineTypes(reflect::Registry& registry = reflect::Registry::Global());

}  // namespace engine

namespace reflect {

// A handle crosses as the object it refers to: nil, or the object while it is alive.
template <class T>
struct Convert<engine::Ref<T>> {
  static constexpr ArgKind kKind = ArgKind::Object;
  static constexpr bool kNullable = true;
  using RegisteredType = T;
  static bool Accepts(const Value& value) { return Convert<T*>::Accepts(value); }
  static engine::Ref<T> FromValue(const Value& value,
                                  const Registry& registry = Registry::Global()) {
    return engine::Ref<T>(Convert<T*>::FromValue(value, registry));
  }
  static Value ToValue(const engine::Ref<T>& handle,
                       const Registry& registry = Registry::Global()) {
    return Convert<T*>::ToValue(handle.get(), registry);
  }
};

}  // namespace reflect
