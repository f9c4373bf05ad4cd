/*
 * Forwards the game's platform calls by name to one handler object that init looks up, so init has
 * to come before the rest. Login and payment first send a statistics event, then call the handler,
 * and turn a thrown error into a -1 result through CVPlatformCallback; when the handler returns
 * normally, nothing is reported here. createRole, enterGame and pay also merge their JSON into
 * CVGameData, which the payment form is later built from. Most of the remaining calls are plain
 * forwards whose errors go to the caller.
 */
#include "platform_sdk/cv_platform_module.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>

#include "platform/reflect/error.h"
#include "platform_sdk/corvel.h"
#include "platform_sdk/cv_coroutine_starter.h"
#include "platform_sdk/cv_game_data.h"
#include "platform_sdk/cv_module_manager.h"
#include "platform_sdk/cv_platform_callback.h"
#include "platform_sdk/logger.h"
#include "platform_sdk/text_form.h"

namespace CorvelFramework {
namespace {

// Without arguments the call passes nullopt, which is distinct from an empty argument list.
reflect::Value Handler(const std::string& funcName, std::optional<reflect::List> args = {}) {
  return CVModuleManager::instance().invokeInstance(CVPlatformModule::handler, funcName,
                                                    std::move(args));
}

// Text that parses but is not an object, such as an array or a number, throws just as malformed
// JSON does, so callers can rely on getting a map.
reflect::Map Dict(const std::string& json) {
  const reflect::Value value = FromJson(nlohmann::ordered_json::parse(json));
  if (value.GetIf<reflect::Map>() == nullptr) throw reflect::Error("not a JSON object: " + json);
  return value.AsMap();
}

void Stat(CorvelLogType log_type, int sub_type, const char* type_name) {
  Corvel::CorvelStat(log_type, sub_type, type_name, std::nullopt);
}

// "other_func_name" ("" when absent or nil) and the text form of "other_func_params".
reflect::List OtherFunctionArgs(const std::string& json) {
  const reflect::Map dict = Dict(json);
  const reflect::Value* name = dict.Find(CorvelFunc::OTHER_FUNC_NAME);
  const reflect::Value* params = dict.Find(CorvelFunc::OTHER_FUNC_PARAMS);
  return {name != nullptr ? TextForm(*name) : std::string(),
          params != nullptr ? TextForm(*params) : std::string()};
}

}  // namespace

reflect::Value CVPlatformModule::handler;

CVPlatformModule& CVPlatformModule::GetInstance() {
  static CVPlatformModule instance;
  return instance;
}

void CVPlatformModule::init(const reflect::Map& param, const std::string& jar_name) {
  try {
    CVModuleManager& host = CVModuleManager::instance();
    // The shared handler is overwritten before the nil check, so a failed lookup also replaces one
    // found earlier.
    handler = host.getInstance(jar_name, "instance");
    if (handler.IsNil()) throw reflect::Error("no platform handler " + jar_name);
    Handler("init", reflect::List{param});
    const std::string& name = CVCoroutineStarterManager::name;
    // An empty host name is passed as nil, so the handler can tell "not set" from a real name.
    Handler("setGameObjectName",
            reflect::List{name.empty() ? reflect::Value() : reflect::Value(name)});
  } catch (const std::exception& error) {
    CVPlatformCallback::CorvelInitPlatform(-1, error.what());
  }
}

void CVPlatformModule::login() {
  // Sent outside the try block and before the handler runs, so the attempt is counted even when
  // the login fails at once.
  Stat(CorvelLogType::Login, 5001, "SDK登录");
  try {
    Handler("login");
  } catch (const std::exception& error) {
    CVPlatformCallback::CorvelLoginPlatform(-1, error.what(), std::nullopt);
  }
}

void CVPlatformModule::login(const std::string& param) {
  Stat(CorvelLogType::Login, 5001, "SDK登录");
  try {
    Handler("login", reflect::List{param});
  } catch (const std::exception& error) {
    CVPlatformCallback::CorvelLoginPlatform(-1, error.what(), std::nullopt);
  }
}

// Only updates the game data; the handler is not told. Bad JSON is logged and leaves the data
// untouched, as parsing comes first.
void CVPlatformModule::createRole(const std::string& json) {
  Stat(CorvelLogType::Login, 5061, "创建角色");
  try {
    CVGameData::instance().updateGameData(Dict(json));
  } catch (const std::exception& error) {
    Logger::i(error.what());
  }
}

void CVPlatformModule::enterGame(const std::string& json) {
  Stat(CorvelLogType::Login, 5062, "进入游戏");
  try {
    const reflect::Map dict = Dict(json);
    // The game data is updated before the handler runs, so code reached from the handler already
    // sees the new role and server.
    CVGameData::instance().updateGameData(dict);
    Handler("enterGame", reflect::List{dict});
  } catch (const std::exception& error) {
    Logger::i(error.what());
  }
}

void CVPlatformModule::pay(const std::string& json) {
  Stat(CorvelLogType::Pay, 7001, "发起支付");
  try {
    reflect::Map dict = Dict(json);
    CVGameData::instance().updateGameData(dict);
    // The default is added after the game data update, so it goes to the handler alone; a
    // "pay_extra" given by the caller is kept.
    if (dict.Find("pay_extra") == nullptr) dict.Set("pay_extra", "");
    Handler("pay", reflect::List{dict});
  } catch (const std::exception& error) {
    CVPlatformCallback::CorvelPayPlatform(-1, error.what());
  }
}

// Has no catch, so a handler error reaches the caller. The forwards below do the same, up to
// syncOtherFunction.
std::string CVPlatformModule::getChannel() {
  return TextForm(Handler("getChannel"));
}

reflect::Value CVPlatformModule::hasLogout() {
  return Handler("hasLogout");
}

reflect::Value CVPlatformModule::hasCustomerService() {
  return Handler("hasCustomerService");
}

reflect::Value CVPlatformModule::hasUserCenter() {
  return Handler("hasUserCenter");
}

void CVPlatformModule::logout() {
  Handler("logout");
}

void CVPlatformModule::openCustomerService() {
  Handler("openCustomerService");
}

void CVPlatformModule::openUserCenter() {
  Handler("openUserCenter");
}

void CVPlatformModule::exit() {
  Handler("exit");
}

void CVPlatformModule::requestStats() {
  Handler("requestStats");
}

void CVPlatformModule::getProductsInfo() {
  Handler("getProductsInfo");
}

void CVPlatformModule::getProductsInfo(const std::string& json) {
  // The JSON is parsed before the call, so bad input throws without the handler being reached.
  Handler("getProductsInfo", reflect::List{Dict(json)});
}

void CVPlatformModule::setAchievement(const std::string& param) {
  Handler("setAchievement", reflect::List{param});
}

void CVPlatformModule::clearAchievement(const std::string& param) {
  Handler("clearAchievement", reflect::List{param});
}

void CVPlatformModule::otherFunction(const std::string& json) {
  Handler("otherFunction", OtherFunctionArgs(json));
}

std::string CVPlatformModule::syncOtherFunction(const std::string& json) {
  return TextForm(Handler("syncOtherFunction", OtherFunctionArgs(json)));
}

// Unlike the forwards above, a failure here is only logged and the caller does not learn of it.
void CVPlatformModule::setGameObjectName(const std::string& name) {
  try {
    Handler("setGameObjectName", reflect::List{name});
  } catch (const std::exception& error) {
    Logger::i(error.what());
  }
}

// Goes by class name and not through the stored handler, so it does not depend on init having set
// one.
void CVPlatformModule::SetPrefabFunc() {
  CVModuleManager::instance().invoke(Corvel::kPlatformHandlerClass, "SetPrefabFunc", "");
}

}  // namespace CorvelFramework
