/*
 * Loads the SDK configuration from two JSON files in the app package and answers lookups from it.
 * init reads both files into class-wide records, then turns the module record into a table from
 * module key to class name. The lookups go through FirstSdk to the first "config_sdk" entry, so
 * they throw until init has succeeded. File reads block the calling thread, up to
 * kReadTimeoutSeconds each.
 */
#include "platform_sdk/cv_config_module.h"

#include <nlohmann/json.hpp>

#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/web_request.h"
#include "platform/reflect/error.h"
#include "platform_sdk/text_form.h"

namespace CorvelFramework {
namespace {

// Only these keys and "config_sdk" reach the module table; a configured module under another key
// is not added. "config_sdk" is missing here because init enters it first itself.
constexpr const char* kModuleOrder[] = {"platform_sdk", "stat_sdk", "h5_sdk", "server_sdk",
                                        "tool_sdk",     "push_sdk", "ad_sdk"};

const ModuleConfig& RequireModuleConfig() {
  if (!CVConfigModule::cvdk_module_config) {
    throw reflect::Error(std::string(CVConfigModule::kModuleConfigFile) +
                         ": no module configuration");
  }
  return *CVConfigModule::cvdk_module_config;
}

}  // namespace

std::optional<Config> CVConfigModule::cvdk_config;
std::optional<ModuleConfig> CVConfigModule::cvdk_module_config;
// The table is created once, then filled and cleared in place. Replacing the pointer would leave
// the host with the old table.
std::shared_ptr<ModuleTable> CVConfigModule::allModules = std::make_shared<ModuleTable>();

CVConfigModule& CVConfigModule::GetInstance() {
  static CVConfigModule instance;
  return instance;
}

std::string CVConfigModule::readConfigFile(const std::string& name) {
  auto request =
      engine::WebRequest::Get("jar:file://" + engine::Application::dataPath() + "!/assets/" + name);
  request->SendWebRequest();
  if (!request->Wait(kReadTimeoutSeconds)) {
    request->Dispose();
    engine::Debug::LogError("Config file read error: " +
                            std::string(engine::WebRequest::kTimeoutError) + " (" + name + ")");
    return {};
  }
  if (request->result() != engine::WebRequestResult::Success) {
    engine::Debug::LogError("Config file read error: " + request->error());
    return {};
  }
  return request->text();
}

void CVConfigModule::init() {
  // An unreadable file arrives here as empty text. The records are assigned one after the other,
  // so if the second read throws, cvdk_config has already been replaced.
  cvdk_config = Config::Read(readConfigFile(kConfigFile), kConfigFile);
  cvdk_module_config = ModuleConfig::Read(readConfigFile(kModuleConfigFile), kModuleConfigFile);
  const ModuleConfig& modules = RequireModuleConfig();
  allModules->Set("config_sdk", kClassName);
  for (const char* key : kModuleOrder) {
    // A module the file does not configure is skipped without an error.
    if (const std::optional<Module>& module = modules.Find(key))
      allModules->Set(key, module->jar_name);
  }
}

// The reference points into cvdk_module_config, so it must not be kept across another init or
// Reset.
const SDK& CVConfigModule::FirstSdk(const std::string& moduleKey) {
  const std::optional<Module>& module = RequireModuleConfig().Find(moduleKey);
  if (!module) throw reflect::Error(std::string(kModuleConfigFile) + ": no " + moduleKey);
  if (module->sdk_list.empty()) {
    throw reflect::Error(std::string(kModuleConfigFile) + "." + moduleKey + ".sdk_list is empty");
  }
  return module->sdk_list.front();
}

std::string CVConfigModule::getValue(const std::string& param) {
  const nlohmann::ordered_json request = nlohmann::ordered_json::parse(param, nullptr, false);
  if (!request.is_object()) throw reflect::Error("getValue: the argument is not a JSON object");
  const auto key = request.find("key");
  // A request without "key" returns before extend1 is looked at, so it gives an empty text even
  // where extend1 is absent or malformed.
  if (key == request.end()) return {};
  const reflect::Value* extend = FirstSdk("config_sdk").extr.Find("extend1");
  // extend1 is parsed from its text form, so it may be a text that itself holds JSON. With {"a":1}
  // in it, {"key":"a"} gives "1". A missing extend1 fails the object check below.
  const nlohmann::ordered_json values = nlohmann::ordered_json::parse(
      extend != nullptr ? TextForm(*extend) : std::string(), nullptr, false);
  if (!values.is_object()) throw reflect::Error("config_sdk: extend1 is not a JSON object");
  if (!key->is_string()) throw reflect::Error("getValue: the key is not a text");
  const auto found = values.find(key->get<std::string>());
  return found == values.end() ? std::string() : TextForm(*found);
}

std::string CVConfigModule::getOpId() {
  // A missing member gives an empty text, but a missing "config_sdk" section or an empty SDK list
  // throws from FirstSdk.
  return GetValueFromDict(FirstSdk("config_sdk").extr, "op_id");
}

std::string CVConfigModule::getGameId() {
  return GetValueFromDict(FirstSdk("config_sdk").extr, "game_id");
}

std::string CVConfigModule::getOpGroup() {
  return GetValueFromDict(FirstSdk("config_sdk").extr, "op_group");
}

std::string CVConfigModule::GetValueFromDict(const reflect::Map& dict, const std::string& key) {
  const reflect::Value* value = dict.Find(key);
  // Values that are not texts are converted, so an op_id of 7 comes back as "7".
  return value == nullptr ? std::string() : TextForm(*value);
}

void CVConfigModule::Reset() {
  cvdk_config.reset();
  cvdk_module_config.reset();
  allModules->Clear();
}

}  // namespace CorvelFramework
