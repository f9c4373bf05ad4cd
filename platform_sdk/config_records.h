#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/reflect/value.h"

namespace CorvelFramework {

// The main configuration, "cvdk_config.json".
struct Config {
  std::int64_t cvdk_conf_id = 0;
  int game_type = 0;
  int cvdk_game_id = 0;
  int os = 0;
  int encrypt = 0;
  int region_id = 0;
  int orientation = 0;
  std::vector<std::string> server_url;

  // Read as a plain record: unknown keys and values of another kind are passed over, missing
  // ones stay zero or empty. None for an empty text; Error for one that is not a JSON object,
  // naming the file and the position only.
  static std::optional<Config> Read(const std::string& text, const std::string& fileName);
};

// One SDK entry of a module: its handler class and parameters.
struct SDK {
  int sdk_type = 0;
  std::string sdk_id;
  std::string jar_name;
  std::string version;
  std::string fversion;
  // Values keep their JSON kind.
  reflect::Map extr;
};

struct Module {
  std::string module_name;
  std::string jar_name;
  std::vector<SDK> sdk_list;
};

// The module configuration, "cvdk_module_config.json".
struct ModuleConfig {
  std::string server_version;
  std::string cvdk_client_secret;
  std::string scheme_name;
  std::optional<Module> platform_sdk;
  std::optional<Module> config_sdk;
  std::optional<Module> stat_sdk;
  std::optional<Module> h5_sdk;
  std::optional<Module> server_sdk;
  std::optional<Module> push_sdk;
  std::optional<Module> tool_sdk;
  std::optional<Module> ad_sdk;

  // The entry of a module key; none when the module is not configured or the key is unknown.
  const std::optional<Module>& Find(const std::string& key) const;

  // None for an empty text; Error for text that is not the JSON of a module configuration,
  // naming the file, the position or the key, never the text.
  static std::optional<ModuleConfig> Read(const std::string& text, const std::string& fileName);
};

}  // namespace CorvelFramework
