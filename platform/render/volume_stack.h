#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

#include "platform/render/volume_component.h"

namespace render {

// The blended settings of one frame: one component of each registered type. The blend, once per
// frame before any camera renders (VolumeManager::Update):
//  1. every parameter takes its type's default value;
//  2. the enabled global volumes with a profile and a weight above 0 blend in by ascending
//     priority, volumes of equal priority in creation order;
//  3. of each, only active components count, and of those only overridden parameters: floats,
//     2D vectors and colours become lerp(stack, value, weight), other kinds take the value.
// Local volumes blend nothing: no camera position is considered. Main thread only.
class VolumeStack {
 public:
  // The stack's component of type T; null when T is not registered.
  template <class T>
  T* GetComponent() const {
    return static_cast<T*>(Find(typeid(T)));
  }
  VolumeComponent* Find(std::type_index type) const;

  // Adds the registered types it does not hold yet, then resets every parameter to its default.
  void ResetToDefaults();

 private:
  struct Slot {
    std::unique_ptr<VolumeComponent> blended;
    std::unique_ptr<VolumeComponent> defaults;
  };
  std::unordered_map<std::type_index, Slot> slots_;
};

// Holds the stack and blends the volumes into it. Main thread only.
class VolumeManager {
 public:
  static VolumeManager& instance();

  VolumeStack& stack() { return stack_; }
  void Update();

 private:
  VolumeStack stack_;
};

}  // namespace render
