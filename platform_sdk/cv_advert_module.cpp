/*
 * Connects the configured advert handlers to the module host, which finds them by class name and
 * calls their "init", "start" and "report" by method name. init fills the class-wide handler list,
 * and start and track walk it in that order, so init has to come first. Uploading is left to
 * CVAdvertHttp; this code only launches its re-send.
 */
#include "platform_sdk/cv_advert_module.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>

#include "platform/reflect/error.h"
#include "platform_sdk/corvel_types.h"
#include "platform_sdk/cv_advert_http.h"
#include "platform_sdk/cv_config_module.h"
#include "platform_sdk/cv_coroutine_starter.h"
#include "platform_sdk/cv_module_manager.h"
#include "platform_sdk/error_text.h"
#include "platform_sdk/logger.h"
#include "platform_sdk/result_text.h"
#include "platform_sdk/text_form.h"

namespace CorvelFramework {

reflect::List CVAdvertModule::handlers;

CVAdvertModule& CVAdvertModule::GetInstance() {
  static CVAdvertModule instance;
  return instance;
}

void CVAdvertModule::init(const std::vector<SDK>& sdk_list) {
  CVModuleManager& host = CVModuleManager::instance();
  CVConfigModule& config = CVConfigModule::GetInstance();
  try {
    for (const SDK& sdk : sdk_list) {
      const reflect::Value handler = host.getInstance(sdk.jar_name, "instance");
      // The throw lands in the catch below: entries before this one stay set up, and later ones
      // are not looked at.
      if (handler.IsNil()) throw reflect::Error("no advert handler " + sdk.jar_name);
      // A second set-up finds the same handler objects: each is sent every event once.
      if (std::ranges::find(handlers, handler) == handlers.end()) handlers.push_back(handler);
      reflect::Map extr = sdk.extr;
      extr.Set("op_id", config.getOpId());
      extr.Set("game_id", config.getGameId());
      // The handler is already in the list here, so one whose init throws still gets start and
      // later events.
      host.invokeInstance(handler, "init", reflect::List{extr});
    }
  } catch (const std::exception& error) {
    Logger::i("ad_sdk param handler:" + CauseMessage(error));
  }
}

void CVAdvertModule::start() {
  CVModuleManager& host = CVModuleManager::instance();
  for (const reflect::Value& handler : handlers)
    host.invokeInstance(handler, "start", reflect::List{});
  // The re-send comes after init, where a handler can give CVAdvertHttp the domain, app id and
  // secret that the request needs.
  CVCoroutineStarterManager::Init()->StartCoroutine(CVAdvertHttp::RetryFailedReports());
}

void CVAdvertModule::track(const std::string& param) {
  CVModuleManager& host = CVModuleManager::instance();
  try {
    for (const reflect::Value& handler : handlers) {
      // Parsing inside the loop means that without handlers even malformed text produces no
      // result. Malformed text throws here, while valid JSON such as [1] is turned down by the
      // next check.
      const auto json = nlohmann::ordered_json::parse(param);
      if (!json.is_object()) throw reflect::Error("not a JSON object: " + param);
      host.invokeInstance(handler, "report", reflect::List{FromJson(json)});
    }
  } catch (const std::exception& error) {
    // One failure result goes out per call, whichever handler failed. Handlers earlier in the list
    // have already received the event.
    host.callback(CorvelModule::MODULE_AD, CorvelFunc::FUNC_TRACK,
                  ResultText(static_cast<int>(ErrorCode::Failure), std::nullopt,
                             CauseMessage(error), NullMsg::Write));
  }
}

}  // namespace CorvelFramework
