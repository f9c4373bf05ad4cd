#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/reflect/type.h"

namespace reflect {

// The one registry of host types: scripts, object templates and the platform SDK all find types
// here by full dotted name ("Mox.Dravel.AssetManager", "Launcher", "engine.GameObject") or by
// C++ type. Each subsystem registers its types from an explicit start-up function (static
// initialisers would be dropped from static libraries). Main thread only.
class Registry {
 public:
  // One name segment under a prefix: a type, a namespace, or a type that also has nested types.
  struct Child {
    std::string name;
    const Type* type = nullptr;
    bool hasChildren = false;
  };

  // The process-wide registry; tests may build their own instead.
  static Registry& Global();

  Registry();
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  const Type* Find(std::string_view fullName) const;
  const Type* Find(std::type_index index) const;
  template <class T>
  const Type* Find() const {
    return Find(std::type_index(typeid(T)));
  }
  // The registered dynamic type of a polymorphic object (null when not registered).
  template <class T>
  const Type* FindDynamic(const T& object) const {
    return Find(std::type_index(typeid(object)));
  }

  // All types, ordered by full name.
  std::vector<const Type*> Types() const;
  // The next name segments under `prefix` ("" for the root, "Mox" gives "Dravel"), ordered.
  std::vector<Child> Children(std::string_view prefix) const;
  // Some type's full name starts with `prefix` followed by a dot.
  bool IsNamespace(std::string_view prefix) const;
  static bool IsA(const Type& derived, const Type& base) { return derived.IsA(base); }

  // Registration: the type for `fullName`, made on first use. Declaring the same C++ type under
  // the same name again returns the existing type; another type under a taken name, or a taken
  // type under another name, is an Error.
  Type& Declare(std::string fullName, std::type_index index, TypeKind kind);
  // A registered type for further registration, or null.
  Type* Edit(std::type_index index);

 private:
  std::map<std::string, std::unique_ptr<Type>, std::less<>> byName_;
  std::unordered_map<std::type_index, Type*> byIndex_;
};

}  // namespace reflect
