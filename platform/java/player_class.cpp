/*
 * Stands in for the player's Java class: it offers one object-valued static field, the activity,
 * and no static methods. Install puts it in the registry, replacing an earlier one and its
 * activity id.
 */
#include "platform/java/player_class.h"

#include <memory>
#include <string>

namespace java {

void PlayerClass::Install(std::int64_t activityId) {
  JavaRegistry::Install(kClassName, std::make_shared<PlayerClass>(activityId));
}

void PlayerClass::Uninstall() {
  JavaRegistry::Uninstall(kClassName);
}

JavaValue PlayerClass::CallStatic(std::string_view method, JavaType /*returns*/,
                                  std::span<const JavaValue> /*args*/) {
  throw JavaException("java.lang.NoSuchMethodError: " + std::string(kClassName) + "." +
                      std::string(method));
}

JavaValue PlayerClass::GetStatic(std::string_view field, JavaType type) {
  // Both name and kind must match; otherwise the base class raises the missing-field error.
  if (field == kCurrentActivity && type == JavaType::Object) return activity_;
  return JavaClassBehaviour::GetStatic(field, type);
}

}  // namespace java
