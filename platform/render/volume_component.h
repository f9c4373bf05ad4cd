#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <typeindex>
#include <vector>

#include "platform/render/volume_parameter.h"

namespace render {

// A set of effect settings that a volume profile holds and the blended stack holds once per
// type. Derived types declare their parameters in declaration order from their constructor.
// Main thread only.
class VolumeComponent {
 public:
  virtual ~VolumeComponent() = default;
  VolumeComponent(const VolumeComponent&) = delete;
  VolumeComponent& operator=(const VolumeComponent&) = delete;

  // Whether the component takes part in the blend.
  bool active = true;

  const std::vector<VolumeParameter*>& parameters() const { return parameters_; }
  void SetAllOverridesTo(bool state);

 protected:
  VolumeComponent() = default;
  void DeclareParameters(std::initializer_list<VolumeParameter*> parameters) {
    parameters_.assign(parameters);
  }

 private:
  std::vector<VolumeParameter*> parameters_;
};

// The component types the stack holds, in registration order. Registering a type again changes
// nothing.
class VolumeComponentTypes {
 public:
  using Factory = std::function<std::unique_ptr<VolumeComponent>()>;
  struct Entry {
    std::type_index type;
    Factory make;
  };

  template <class T>
  static void Register() {
    Add(typeid(T), [] { return std::make_unique<T>(); });
  }
  static const std::vector<Entry>& All() { return entries(); }

 private:
  static void Add(std::type_index type, Factory make);
  static std::vector<Entry>& entries();
};

}  // namespace render
