/*
 * Turns the outcomes of platform operations into statistics events, changes to the game data and
 * result texts for the host's callback. The named operations follow one order: event first, then
 * any change of state, then the report, so the callback already sees the updated data. Code 200
 * means success throughout.
 */
#include "platform_sdk/cv_platform_callback.h"

#include <nlohmann/json.hpp>

#include "platform/reflect/error.h"
#include "platform_sdk/base64.h"
#include "platform_sdk/corvel.h"
#include "platform_sdk/cv_game_data.h"
#include "platform_sdk/cv_module_manager.h"
#include "platform_sdk/result_text.h"
#include "platform_sdk/text_form.h"

namespace CorvelFramework {
namespace {

void Report(const std::string& func, const std::string& result) {
  CVModuleManager::instance().callback(CorvelModule::MODULE_PLATFORM, func, result);
}

// Always keeps the "msg" key, so a null message is reported as "msg":null.
std::string CodeAndMsg(std::int64_t ret, const CVPlatformCallback::Text& msg) {
  return ResultText(ret, std::nullopt, msg, NullMsg::Write);
}

// Writes compact JSON on one line. With the replace handler, invalid UTF-8 becomes a replacement
// character, where the default would throw.
std::string Dump(const nlohmann::ordered_json& json) {
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Parsing doesn't throw here: malformed text gives a discarded value, which is no object. A null
// text is parsed as "", so the one check covers it, broken JSON and arrays alike.
nlohmann::ordered_json Object(const CVPlatformCallback::Text& text, const char* what) {
  nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.value_or(""), nullptr, false);
  if (!json.is_object()) throw reflect::Error(std::string(what) + " is not a JSON object");
  return json;
}

// Unpacks two layers: the login data is JSON whose cvdk_ticket is Base64 text, and that decodes to
// another JSON object. A failed check throws before the game data is touched.
void TakeTicket(const CVPlatformCallback::Text& sucObj) {
  const nlohmann::ordered_json data = Object(sucObj, "the login data");
  // `contains` has to come first, because [] on a const JSON object requires the key to exist.
  if (!data.contains("cvdk_ticket") || !data["cvdk_ticket"].is_string()) {
    throw reflect::Error("the login data has no \"cvdk_ticket\"");
  }
  const nlohmann::ordered_json ticket =
      Object(Base64Decode(data["cvdk_ticket"].get<std::string>()), "the login ticket");
  CVGameData::instance().updateGameData(FromJson(ticket).AsMap());
}

}  // namespace

void CVPlatformCallback::CorvelInitPlatform(std::int64_t ret, const Text& param) {
  if (ret == 200) {
    Corvel::CorvelStat(CorvelLogType::Init, 3002, "SDK初始化成功", std::nullopt);
  } else {
    Corvel::CorvelStat(CorvelLogType::Init, 3003, "SDK初始化开始", std::nullopt);
  }
  Report(CorvelFunc::FUNC_INIT, CodeAndMsg(ret, param));
}

void CVPlatformCallback::CorvelLoginPlatform(std::int64_t ret, const Text& param,
                                             const Text& sucObj) {
  if (ret == 200) {
    Corvel::CorvelStat(CorvelLogType::Login, 5002, "SDK登录成功", std::nullopt);
    TakeTicket(sucObj);
    // Success passes `param` on as it is, with "" for null; failures below are wrapped as code and
    // message.
    Report(CorvelFunc::FUNC_LOGIN, param.value_or(""));
    return;
  }
  if (ret == static_cast<std::int64_t>(ErrorCode::Unknown)) {
    Corvel::CorvelStat(CorvelLogType::Login, 5003, "SDK登录失败", param);
  } else {
    Corvel::CorvelStat(CorvelLogType::Login, 5009, "客户端验证失败", param);
  }
  Report(CorvelFunc::FUNC_LOGIN, CodeAndMsg(ret, param));
}

void CVPlatformCallback::CorvelPayOrderIdPlatform(std::int64_t ret, const Text& param) {
  if (ret != 200) {
    Report(CorvelFunc::FUNC_PAY_ORDER_ID, CodeAndMsg(ret, param));
    return;
  }
  const nlohmann::ordered_json order = Object(param, "the order");
  nlohmann::ordered_json extra;
  // A missing order_id becomes null and its key stays, while real_pid is added only when present.
  // The event carries this whole object; the report carries just the id as text.
  extra["order_id"] = order.contains("order_id") ? order["order_id"] : nullptr;
  if (order.contains("real_pid")) extra["real_pid"] = order["real_pid"];
  Corvel::CorvelStat(CorvelLogType::Pay, 7007, "调用第三方支付", Dump(extra));
  Report(CorvelFunc::FUNC_PAY_ORDER_ID,
         ResultText(200, TextForm(extra["order_id"]), std::nullopt, NullMsg::Omit));
}

void CVPlatformCallback::CorvelPayPlatform(std::int64_t ret, const Text& param) {
  switch (ret) {
    case 200:
      Corvel::CorvelStat(CorvelLogType::Pay, 7008, "三方支付成功", std::nullopt);
      break;
    case -1:
      // Only -1 sends the message along with the event.
      Corvel::CorvelStat(CorvelLogType::Pay, 7009, "三方支付失败", param);
      break;
    case -4:
      Corvel::CorvelStat(CorvelLogType::Pay, 7010, "三方支付取消", std::nullopt);
      break;
    default:
      Corvel::CorvelStat(CorvelLogType::Pay, 7018, "三方支付完成", std::nullopt);
  }
  Report(CorvelFunc::FUNC_PAY, CodeAndMsg(ret, param));
}

void CVPlatformCallback::CorvelLogoutPlatform(std::int64_t ret, const Text& param) {
  // A logout that failed keeps the data.
  if (ret == 200) CVGameData::instance().clearData();
  Report(CorvelFunc::FUNC_LOGOUT, CodeAndMsg(ret, param));
}

void CVPlatformCallback::CommonCallback(const std::string& func, std::int64_t ret, const Text& msg,
                                        const Text& result) {
  // Unlike CodeAndMsg, this leaves "msg" out when it is null.
  Report(func, ResultText(ret, result, msg, NullMsg::Omit));
}

void CVPlatformCallback::callback(const std::string& func, const std::string& result) {
  Report(func, result);
}

}  // namespace CorvelFramework
