/*
 * Answers questions about the device from one process-wide struct instead of asking the machine.
 * Its members start at the defaults from the header, setters overwrite them one at a time, and
 * Reset puts a fresh struct in place.
 */
#include "platform/engine/system_info.h"

#include <utility>

namespace engine {
namespace {

struct SystemInfoState {
  int systemMemorySize = SystemInfo::kDefaultSystemMemorySize;
  int processorCount = SystemInfo::kDefaultProcessorCount;
  std::string deviceModel = SystemInfo::kDefaultDeviceModel;
  std::string deviceUniqueIdentifier = SystemInfo::kDefaultDeviceUniqueIdentifier;
  std::string operatingSystem = SystemInfo::kDefaultOperatingSystem;
  std::string graphicsDeviceName = SystemInfo::kDefaultGraphicsDeviceName;
};

// Constructed on the first call, so getters and setters work whatever the order of static
// initialisation.
SystemInfoState& state() {
  static SystemInfoState instance;
  return instance;
}

}  // namespace

int SystemInfo::systemMemorySize() {
  return state().systemMemorySize;
}
// Stored as given, with no range check: zero or a negative number is read back unchanged.
void SystemInfo::SetSystemMemorySize(int megabytes) {
  state().systemMemorySize = megabytes;
}
int SystemInfo::processorCount() {
  return state().processorCount;
}
void SystemInfo::SetProcessorCount(int count) {
  state().processorCount = count;
}
// Returns a copy, so a string obtained earlier does not change when the model is set again.
std::string SystemInfo::deviceModel() {
  return state().deviceModel;
}
void SystemInfo::SetDeviceModel(std::string model) {
  state().deviceModel = std::move(model);
}
std::string SystemInfo::deviceUniqueIdentifier() {
  return state().deviceUniqueIdentifier;
}
void SystemInfo::SetDeviceUniqueIdentifier(std::string identifier) {
  state().deviceUniqueIdentifier = std::move(identifier);
}
std::string SystemInfo::operatingSystem() {
  return state().operatingSystem;
}
void SystemInfo::SetOperatingSystem(std::string name) {
  state().operatingSystem = std::move(name);
}
std::string SystemInfo::graphicsDeviceName() {
  return state().graphicsDeviceName;
}
void SystemInfo::SetGraphicsDeviceName(std::string name) {
  state().graphicsDeviceName = std::move(name);
}

void SystemInfo::Reset() {
  state() = SystemInfoState{};
}

}  // namespace engine
