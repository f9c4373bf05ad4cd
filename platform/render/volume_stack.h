#pragma once

#include <memory>
#include <typeindex>
#include <vector>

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
  // The stack's component of type T; null when T is not registered. The pass asks for sixteen
  // types per camera and frame: each type remembers its slot.
  template <class T>
  T* GetComponent() const {
    static std::size_t slot = 0;
    if (slot >= slots_.size() || slots_[slot].type != typeid(T)) slot = SlotOf(typeid(T));
    return slot < slots_.size() ? static_cast<T*>(slots_[slot].blended.get()) : nullptr;
  }
  VolumeComponent* Find(std::type_index type) const;

  // Adds the registered types it does not hold yet, then resets every parameter to its default.
  void ResetToDefaults();

 private:
  struct Slot {
    std::type_index type;
    std::unique_ptr<VolumeComponent> blended;
    std::unique_ptr<VolumeComponent> defaults;
  };
  // The slot of `type`, or slots_.size().
  std::size_t SlotOf(std::type_index type) const;

  // In registration order: types are only ever added.
  std::vector<Slot> slots_;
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
