/*
 * Connects a Java class name to the C++ behaviour that answers for it. A behaviour has to be
 * installed before a JavaClass handle is made, since the handle looks it up once and keeps it. A
 * call or field read then goes to that behaviour, and the kind of the answer is compared with the
 * kind asked for before it is returned.
 */
#include "platform/java/java_class.h"

#include <utility>

namespace java {

JavaValue JavaClassBehaviour::GetStatic(std::string_view field, JavaType /*type*/) {
  throw JavaException("java.lang.NoSuchFieldError: " + std::string(field));
}

std::map<std::string, std::shared_ptr<JavaClassBehaviour>>& JavaRegistry::classes() {
  static std::map<std::string, std::shared_ptr<JavaClassBehaviour>> installed;
  return installed;
}

void JavaRegistry::Install(const std::string& className,
                           std::shared_ptr<JavaClassBehaviour> behaviour) {
  // A second install under one name replaces the first, but handles already made keep the old
  // behaviour alive through their shared_ptr.
  classes()[className] = std::move(behaviour);
}

void JavaRegistry::Uninstall(const std::string& className) {
  classes().erase(className);
}

std::shared_ptr<JavaClassBehaviour> JavaRegistry::Find(const std::string& className) {
  const auto found = classes().find(className);
  return found == classes().end() ? nullptr : found->second;
}

void JavaRegistry::Reset() {
  classes().clear();
}

// className_ is declared before behaviour_, so it is already filled when Find reads it.
JavaClass::JavaClass(std::string className)
    : className_(std::move(className)), behaviour_(JavaRegistry::Find(className_)) {
  if (!behaviour_) throw JavaException("java.lang.ClassNotFoundException: " + className_);
}

JavaValue JavaClass::Invoke(std::string_view method, JavaType returns,
                            std::span<const JavaValue> args) const {
  JavaValue result = behaviour_->CallStatic(method, returns, args);
  // Thanks to this check the std::get in the CallStatic template cannot meet another kind:
  // JavaValue(true) answered to an int call has kind Bool and raises here.
  if (KindOfValue(result) != returns) {
    throw JavaException("java.lang.NoSuchMethodError: " + className_ + "." + std::string(method) +
                        " returning " + JavaTypeName(returns));
  }
  return result;
}

JavaValue JavaClass::Read(std::string_view field, JavaType type) const {
  JavaValue value = behaviour_->GetStatic(field, type);
  if (KindOfValue(value) != type) {
    throw JavaException("java.lang.NoSuchFieldError: " + className_ + "." + std::string(field) +
                        " of type " + JavaTypeName(type));
  }
  return value;
}

JavaType KindOfValue(const JavaValue& value) {
  // The entries follow the order of JavaValue's alternatives, so the two must change together;
  // JavaValue(2.5f) has index 2 and gives Float.
  static constexpr JavaType kinds[] = {JavaType::Void, JavaType::Int,    JavaType::Float,
                                       JavaType::Bool, JavaType::String, JavaType::Object};
  return kinds[value.index()];
}

const char* JavaTypeName(JavaType type) {
  switch (type) {
    case JavaType::Void:
      return "void";
    case JavaType::Int:
      return "int";
    case JavaType::Float:
      return "float";
    case JavaType::Bool:
      return "boolean";
    case JavaType::String:
      return "String";
    case JavaType::Object:
      return "Object";
  }
  return "?";
}

}  // namespace java
