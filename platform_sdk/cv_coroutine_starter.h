#pragma once

#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace CorvelFramework {

// The component every frame-stepped routine of the SDK runs on.
class CVCoroutineStarter : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "CorvelFramework.CVCoroutineStarter";
};

// Where the routine host lives: on the object named `name`, else on "Canvas", else on an object
// of the SDK's own, kept across scene loads. A destroyed host counts as none and is made again.
// Main thread only.
class CVCoroutineStarterManager {
 public:
  static constexpr std::string_view kTypeName = "CorvelFramework.CVCoroutineStarterManager";
  static constexpr const char* kFallbackName = "Canvas";
  static constexpr const char* kOwnHostName = "CorvelRoutineHost";

  static CVCoroutineStarter* Init();
  // The host while it is alive, else null.
  static CVCoroutineStarter* Instance() { return instance_.get(); }
  // Forgets the name and the host (tests).
  static void Reset();

  static std::string name;

 private:
  static engine::Ref<CVCoroutineStarter> instance_;
};

}  // namespace CorvelFramework
