#pragma once

#include <memory>
#include <typeindex>
#include <vector>

#include "platform/engine/object.h"
#include "platform/render/volume_component.h"

namespace render {

// An asset holding volume components, at most one per type, in the order they were added.
// Main thread only.
class VolumeProfile final : public engine::Object {
 public:
  explicit VolumeProfile(std::string name = {}) : Object(std::move(name)) {}

  const std::vector<std::shared_ptr<VolumeComponent>>& components() const { return components_; }

  template <class T>
  bool Has() const {
    return Find<T>() != nullptr;
  }
  // Sets `component` to the one of type T and answers whether there is one.
  template <class T>
  bool TryGet(T*& component) const {
    component = Find<T>();
    return component != nullptr;
  }
  // A new T, with every parameter marked overridden when asked. The profile holds one per type:
  // adding a type it holds answers the held one unchanged.
  template <class T>
  T* Add(bool overrides = false) {
    if (T* held = Find<T>()) return held;
    auto component = std::make_shared<T>();
    component->SetAllOverridesTo(overrides);
    T* added = component.get();
    components_.push_back(std::move(component));
    return added;
  }
  // The same for a type registered with VolumeComponentTypes, by its type; null for another.
  std::shared_ptr<VolumeComponent> Add(std::type_index type, bool overrides = false);

 private:
  template <class T>
  T* Find() const {
    for (const auto& component : components_) {
      if (typeid(*component) == typeid(T)) return static_cast<T*>(component.get());
    }
    return nullptr;
  }

  std::vector<std::shared_ptr<VolumeComponent>> components_;
};

}  // namespace render
