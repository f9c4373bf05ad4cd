/*
 * Static getters and setters share one set of device values, each of which starts at its kDefault
 * constant. A value that was set stays in force until it is set again or Reset is called.
 */
#pragma once

#include <string>

// Facts about the device, settable so tests can describe the one they need. Process-wide; main
// thread only.
namespace engine {

class SystemInfo {
 public:
  static constexpr int kDefaultSystemMemorySize = 4096;
  static constexpr int kDefaultProcessorCount = 8;
  // Text defaults are plain character pointers so they can be constexpr; the getters return
  // std::string.
  static constexpr const char* kDefaultDeviceModel = "Headless";
  static constexpr const char* kDefaultDeviceUniqueIdentifier = "6f1d2c9a4b7e4e0c8a3d5b2f9e1c7a40";
  static constexpr const char* kDefaultOperatingSystem = "Headless OS";
  static constexpr const char* kDefaultGraphicsDeviceName = "Headless Renderer";

  // Megabytes.
  static int systemMemorySize();
  static void SetSystemMemorySize(int megabytes);
  static int processorCount();
  static void SetProcessorCount(int count);
  static std::string deviceModel();
  static void SetDeviceModel(std::string model);
  static std::string deviceUniqueIdentifier();
  static void SetDeviceUniqueIdentifier(std::string identifier);
  static std::string operatingSystem();
  static void SetOperatingSystem(std::string name);
  static std::string graphicsDeviceName();
  static void SetGraphicsDeviceName(std::string name);

  // Restores all six defaults; a test that changed a value calls this so the next one does not
  // inherit it.
  static void Reset();
};

}  // namespace engine
