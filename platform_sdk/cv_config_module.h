#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/reflect/value.h"
#include "platform_sdk/config_records.h"
#include "platform_sdk/module_table.h"

namespace CorvelFramework {

// The configuration module ("config_sdk"): reads the SDK's two files from the app package,
// builds the module table the host starts and routes to, and answers configuration lookups.
// Routed calls run on fresh instances, so the records are class-wide. Main thread only.
class CVConfigModule {
 public:
  static constexpr std::string_view kTypeName = "CorvelFramework.CVConfigModule";
  static constexpr const char* kClassName = "CVConfigModule";
  static constexpr const char* kConfigFile = "cvdk_config.json";
  static constexpr const char* kModuleConfigFile = "cvdk_module_config.json";
  // How long a read of the app package may block the main thread; a read not done by then
  // counts as unreadable.
  static constexpr double kReadTimeoutSeconds = 10;

  static CVConfigModule& GetInstance();

  // The named file of the app package's assets, or "" (logged) when it cannot be read.
  static std::string readConfigFile(const std::string& name);

  // Reads both files and fills allModules: "config_sdk" first, then the configured modules in
  // the fixed order. Error when a file is not JSON of its record.
  void init();
  void start() {}
  // {"key": name} -> the text form of that member of "extend1", "" without one. Error when the
  // argument is not a JSON object, "extend1" is not one, or the key is not a text.
  std::string getValue(const std::string& param);
  std::string getOpId();
  std::string getGameId();
  std::string getOpGroup();
  static std::string GetValueFromDict(const reflect::Map& dict, const std::string& key);

  // The first SDK entry of a configured module; Error when there is none.
  static const SDK& FirstSdk(const std::string& moduleKey);

  static std::optional<Config> cvdk_config;
  static std::optional<ModuleConfig> cvdk_module_config;
  // Shared with the module host, which takes this very table.
  static std::shared_ptr<ModuleTable> allModules;

  // Forgets the records and empties the table (tests).
  static void Reset();
};

}  // namespace CorvelFramework
