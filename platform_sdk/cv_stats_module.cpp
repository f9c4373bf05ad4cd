/*
 * Holds the base data for events and passes the SDK's statistics calls to a handler found by name.
 * init fills the upload settings and looks up the handler; updateBaseServer, report and reportOnce
 * then invoke it through CVModuleManager. Handler and base data are static, so all instances share
 * them. These four methods catch and log exceptions, so a caller gets no sign of a failure.
 */
#include "platform_sdk/cv_stats_module.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <utility>

#include "platform/reflect/error.h"
#include "platform_sdk/cv_module_manager.h"
#include "platform_sdk/cv_stat_http.h"
#include "platform_sdk/cv_util.h"
#include "platform_sdk/error_text.h"
#include "platform_sdk/integer_conversion.h"
#include "platform_sdk/logger.h"
#include "platform_sdk/text_form.h"

namespace CorvelFramework {
namespace {

// Which updateBaseServer keys land in the base data, and under which name.
constexpr std::pair<const char*, const char*> kServerKeys[] = {
    {"game_id", "app_id"},  {"server_id", "server_id"}, {"op_id", "op_id"},
    {"channel", "channel"}, {"uuid", "uuid"},           {"role_id", "user_id"},
};

// A missing key raises, which init turns into a log line; a present value that is not a string is
// converted to text.
std::string RequiredText(const reflect::Map& param, const char* key) {
  const reflect::Value* value = param.Find(key);
  if (value == nullptr) throw reflect::Error(std::string("no \"") + key + "\" in the parameters");
  return TextForm(*value);
}

nlohmann::ordered_json ParseObject(const std::string& json) {
  nlohmann::ordered_json object = nlohmann::ordered_json::parse(json);
  if (!object.is_object()) throw reflect::Error("not a JSON object: " + json);
  return object;
}

}  // namespace

reflect::Value CVStatsModule::handler;
reflect::Map CVStatsModule::ServerD;

CVStatsModule& CVStatsModule::GetInstance() {
  static CVStatsModule instance;
  return instance;
}

void CVStatsModule::Reset() {
  handler = {};
  ServerD = {};
}

// Steps taken before an error stay in effect. Without app_id the upload address is already set,
// but the app id, key, device pair and handler are left as they were.
void CVStatsModule::init(const reflect::Map& param, const std::string& jar_name) {
  try {
    CVStatHttp::setDomain(RequiredText(param, "stat_url"));
    CVStatHttp::setAppid(RequiredText(param, "app_id"));
    CVStatHttp::setSecret(RequiredText(param, "client_key"));
    for (const auto& [key, value] : CorvelBasecore::CVUtil::getSDK()) {
      // Values already in the base data win, so a repeated init does not replace them.
      if (ServerD.Find(key) == nullptr) ServerD.Set(key, value);
    }
    CVModuleManager& host = CVModuleManager::instance();
    handler = host.getInstance(jar_name, "instance");
    if (handler.IsNil()) throw reflect::Error("no statistics handler " + jar_name);
    host.invokeInstance(handler, "init", reflect::List{param});
  } catch (const std::exception& error) {
    Logger::i("init stat param handler:" + CauseMessage(error));
  }
}

void CVStatsModule::start() {
  // Overwrites a stored id, unlike init.
  ServerD.Set("device_id", CorvelBasecore::CVUtil::GetDeviceId());
}

void CVStatsModule::updateBaseServer(const std::string& json) {
  try {
    const nlohmann::ordered_json object = ParseObject(json);
    // Keys are renamed on the way, so a game_id of 9 is stored as app_id. The base data changes
    // before the handler is called and stays changed if that call fails.
    for (const auto& [from, to] : kServerKeys) {
      if (object.contains(from)) ServerD.Set(to, TextForm(object[from]));
    }
    CVModuleManager::instance().invokeInstance(handler, "updateBaseServer", reflect::List{json});
  } catch (const std::exception& error) {
    Logger::i("updateBaseServer stat param handler:" + CauseMessage(error));
  }
}

void CVStatsModule::report(const std::string& json) {
  Report(json, "report", "stat report:");
}

void CVStatsModule::reportOnce(const std::string& json) {
  Report(json, "reportOnce", "stat reportOnce:");
}

void CVStatsModule::Report(const std::string& json, const char* handlerMethod,
                           const std::string& errorPrefix) {
  try {
    const nlohmann::ordered_json object = ParseObject(json);
    auto integer = [&](const char* key) {
      return object.contains(key) ? ToInt32(FromJson(object[key])) : 0;
    };
    auto text = [&](const char* key) {
      return object.contains(key) ? TextForm(object[key]) : std::string();
    };
    // All four values are converted before the handler is invoked, so a log_type of "x" raises and
    // nothing is reported. {"sub_type":2} gives 0, empty text, 2 and empty text.
    reflect::List args{integer("log_type"), text("type_name"), integer("sub_type"), text("extra")};
    CVModuleManager::instance().invokeInstance(handler, handlerMethod, args);
  } catch (const std::exception& error) {
    Logger::i(errorPrefix + CauseMessage(error));
  }
}

}  // namespace CorvelFramework
