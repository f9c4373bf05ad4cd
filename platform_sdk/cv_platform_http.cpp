/*
 * Builds the forms and the login token for the platform SDK server, posts them and turns the
 * answers into callbacks, statistics events and login results. Verify, CreateOrder, Order and
 * Custom share one path: HttpPost sends the form, and their success lambda parses the body with
 * ReadAnswer and branches on the answer's own code, which is separate from the HTTP status. An
 * error thrown in that lambda comes back through the failure callback given to HttpPost. The
 * configuration in CVConfigModule must be read first, and generatePaymentParams also needs the
 * player's ids in CVGameData; otherwise the calls throw.
 */
#include "platform_sdk/cv_platform_http.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>
#include <optional>

#include "platform/reflect/error.h"
#include "platform_sdk/base64.h"
#include "platform_sdk/corvel.h"
#include "platform_sdk/cv_config_module.h"
#include "platform_sdk/cv_game_data.h"
#include "platform_sdk/cv_platform_callback.h"
#include "platform_sdk/cv_request.h"
#include "platform_sdk/cv_util.h"
#include "platform_sdk/integer_conversion.h"
#include "platform_sdk/request_callbacks.h"
#include "platform_sdk/text_form.h"

namespace CorvelFramework {
namespace {

using CorvelBasecore::CVUtil;

// The reference points into CVConfigModule's own configuration, so use it at once and do not keep
// it across a reset or reload.
const Config& MainConfig() {
  if (!CVConfigModule::cvdk_config) throw reflect::Error("the main configuration is not read");
  return *CVConfigModule::cvdk_config;
}

// Puts exactly one slash between the two parts, so callers pass the path without a leading slash,
// as in "verify".
std::string Url(const std::string& path) {
  const Config& config = MainConfig();
  if (config.server_url.empty()) throw reflect::Error("the main configuration has no server_url");
  return config.server_url.front() + "/" + path;
}

const std::string& ClientSecret() {
  if (!CVConfigModule::cvdk_module_config) {
    throw reflect::Error("the module configuration is not read");
  }
  return CVConfigModule::cvdk_module_config->cvdk_client_secret;
}

// Writes compact JSON. The replace handler puts U+FFFD in place of invalid UTF-8, where the
// library's default would throw while an answer is being reported.
std::string Dump(const nlohmann::ordered_json& json) {
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string DeviceJson() {
  return TextForm(reflect::Value(CVUtil::getSDK()));
}

std::string Channel() {
  return Corvel::GetInstance().CallString(CorvelModule::MODULE_PLATFORM,
                                          CorvelFunc::FUNC_GET_CHANNEL, "");
}

// An answer of the server: "code", "msg" and the object "data".
struct Answer {
  // An answer without a code keeps 0, which is not 200 and therefore takes the refusal branch in
  // each caller.
  std::int64_t code = 0;
  std::optional<std::string> msg;
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
};

// A null "msg" or "data" counts as absent, and absent data stays an empty object, so callers can
// dump or iterate it without a check. Malformed JSON or data of another type throws; inside a
// success lambda that becomes a failure with code -1.
Answer ReadAnswer(const std::string& body) {
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(body);
  if (!json.is_object()) throw reflect::Error("the answer is not a JSON object");
  Answer answer;
  if (json.contains("code")) answer.code = ToInt64(FromJson(json["code"]));
  if (json.contains("msg") && !json["msg"].is_null()) answer.msg = TextForm(json["msg"]);
  if (json.contains("data") && !json["data"].is_null()) {
    if (!json["data"].is_object()) throw reflect::Error("the answer's data is not an object");
    answer.data = json["data"];
  }
  return answer;
}

constexpr const char* kFailureHandler = "platform request failure handler:";

// Overwrites the first field of that name in place, else appends. This keeps the caller's field
// order and avoids sending the same name twice, for example when a form given to Custom already
// has "time".
void PutField(CVPlatformHttp::Form& form, const std::string& key, std::string value) {
  for (auto& [name, existing] : form) {
    if (name == key) {
      existing = std::move(value);
      return;
    }
  }
  form.emplace_back(key, std::move(value));
}

// Only an unset member throws; an empty string passes. The reference points into the game data,
// not to a copy.
const std::string& Required(const std::optional<std::string>& member, const char* name) {
  if (!member) throw reflect::Error(std::string("the game data has no ") + name);
  return *member;
}

}  // namespace

void CVPlatformHttp::HttpPost(const std::string& path, const Form& form, TextCallback success,
                              TextCallback failure) {
  // Url throws here, before the try block and before fail exists, so an unusable configuration
  // reaches the caller as an exception and not through the failure callback.
  auto request = CVRequest::FormPost(Url(path), form);
  OnceFailure fail(std::move(failure), kFailureHandler);
  bool done = false;
  try {
    done = CVRequest::SendAndWait(*request);
  } catch (const std::exception& error) {
    fail(-1, error.what());
    // This path returns without reaching ReportRequestGuarded, so the request is disposed of here.
    request->Dispose();
    return;
  }
  ReportRequestGuarded(*request, done, success, fail);
}

// The path, form and callbacks are taken by value because the coroutine frame must own them:
// references could dangle once the routine is suspended in Send. Where HttpPost passes the outcome
// of its blocking wait, this passes a fixed true.
engine::Routine CVPlatformHttp::asyncHttpPost(std::string path, Form form, TextCallback success,
                                              TextCallback failure) {
  auto request = CVRequest::FormPost(Url(path), form);
  OnceFailure fail(std::move(failure), kFailureHandler);
  co_await CVRequest::Send(*request);
  ReportRequestGuarded(*request, true, success, fail);
}

void CVPlatformHttp::Verify(const std::string& user_name, const std::string& token,
                            const std::string& custom_data, VerifySuccess success) {
  Corvel::CorvelStat(CorvelLogType::Login, 5005, "开始验证", std::nullopt);
  const Form form{{"user_id", user_name},
                  {"token", token},
                  {"data", Base64Encode(custom_data)},
                  {"sdk", DeviceJson()}};
  // Drops the incoming code: an HTTP status such as 500 and the -1 of a thrown error both reach
  // the game as VerifyFail, with only the text telling them apart.
  auto loginFailed = [](std::int64_t, const std::string& text) {
    CVPlatformCallback::CorvelLoginPlatform(static_cast<std::int64_t>(ErrorCode::VerifyFail), text,
                                            std::nullopt);
  };
  HttpPost(
      "verify", form,
      [success = std::move(success)](std::int64_t, const std::string& body) {
        const Answer answer = ReadAnswer(body);
        if (answer.code == 200) {
          Corvel::CorvelStat(CorvelLogType::Login, 5008, "客户端验证成功", std::nullopt);
          // An error thrown from success also ends in loginFailed. When the answer has no readable
          // ticket, event 5008 has therefore already been sent before the login result turns into
          // VerifyFail.
          if (success) success(200, body, Dump(answer.data));
          return;
        }
        // Codes 201 to 300 mean risk control and the rest plain failure: 250 gives RiskControl,
        // while 301, or 0 for an absent code, gives Failure.
        const ErrorCode code =
            answer.code >= 201 && answer.code <= 300 ? ErrorCode::RiskControl : ErrorCode::Failure;
        CVPlatformCallback::CorvelLoginPlatform(static_cast<std::int64_t>(code), answer.msg,
                                                std::nullopt);
      },
      loginFailed);
}

void CVPlatformHttp::Verify(const std::string& user_name, const std::string& token,
                            VerifySuccess success) {
  Verify(user_name, token, "{}", std::move(success));
}

void CVPlatformHttp::Verify(const std::string& user_name, const std::string& token,
                            const std::string& custom_data) {
  Verify(user_name, token, custom_data,
         [](std::int64_t, const std::string& answer, const std::string& data) {
           // The whole answer body becomes the result text, while its data object is passed
           // separately for the ticket to be read from.
           CVPlatformCallback::CorvelLoginPlatform(200, answer, data);
         });
}

void CVPlatformHttp::Verify(const std::string& user_name, const std::string& token) {
  // The std::string names the custom data overload; the other three-argument Verify takes a
  // callback in this position.
  Verify(user_name, token, std::string("{}"));
}

void CVPlatformHttp::CreateOrder(const Form& form, ObjectSuccess success, TextCallback failure) {
  Corvel::CorvelStat(CorvelLogType::Pay, 7002, "创建订单号", std::nullopt);
  HttpPost(
      "createOrder", form,
      [success = std::move(success), failure](std::int64_t, const std::string& body) {
        const Answer answer = ReadAnswer(body);
        if (answer.code != 200) {
          Corvel::CorvelStat(CorvelLogType::Pay, 7006, "请求失败", answer.msg);
          if (failure) failure(answer.code, answer.msg.value_or(""));
          return;
        }
        // The event carries just the two ids, and stays empty unless both are present. The success
        // callback still gets the complete data.
        std::string extra;
        if (answer.data.contains("order_id") && answer.data.contains("real_pid")) {
          nlohmann::ordered_json order;
          order["order_id"] = answer.data["order_id"];
          order["real_pid"] = answer.data["real_pid"];
          extra = Dump(order);
        }
        Corvel::CorvelStat(CorvelLogType::Pay, 7005, "请求成功", extra);
        if (success) success(200, FromJson(answer.data).AsMap());
      },
      failure);
}

void CVPlatformHttp::Order(const Form& form, TextCallback success, TextCallback failure) {
  HttpPost(
      "order", form,
      [success = std::move(success), failure](std::int64_t, const std::string& body) {
        const Answer answer = ReadAnswer(body);
        if (answer.code == 200) {
          if (success) success(200, Dump(answer.data));
        } else if (failure) {
          failure(answer.code, answer.msg.value_or(""));
        }
      },
      failure);
}

void CVPlatformHttp::Custom(Form form, const std::string& config_id, ObjectSuccess success,
                            TextCallback failure) {
  // The time is read once because the signed text and the "time" field must agree. For id 77 the
  // signed text is "cvdk_conf_id=77&time=1700000000".
  const std::string time = CVUtil::GetTimestamp();
  PutField(form, "cvdk_conf_id", config_id);
  PutField(form, "time", time);
  PutField(form, "sign",
           CVUtil::BASE64HMACSHA256("cvdk_conf_id=" + config_id + "&time=" + time, ClientSecret()));
  HttpPost(
      "custom", form,
      [success = std::move(success), failure](std::int64_t, const std::string& body) {
        const Answer answer = ReadAnswer(body);
        if (answer.code != 200) {
          if (failure) failure(answer.code, answer.msg.value_or(""));
          return;
        }
        reflect::Map texts;
        for (const auto& item : answer.data.items()) {
          // One value that is not a string rejects the whole answer: the throw happens before
          // success is called and arrives as failure with -1.
          if (!item.value().is_string()) throw reflect::Error("the answer's data holds a non-text");
          texts.Set(item.key(), item.value().get<std::string>());
        }
        if (success) success(200, texts);
      },
      failure);
}

CVPlatformHttp::Form CVPlatformHttp::generatePaymentParams(const std::string& price,
                                                           const std::string& product_id,
                                                           const std::string& product_name,
                                                           const std::string& extra) {
  const std::string confId = std::to_string(MainConfig().cvdk_conf_id);
  const std::string& secret = ClientSecret();
  const CVGameData& data = CVGameData::instance();
  // The required ids are checked before the form is built, so a missing one throws and no partial
  // form is returned. A missing server_open_time is tolerated and sent as "0".
  const std::string& uuid = Required(data.uuid, "uuid");
  const std::string& sdkUuid = Required(data.sdk_uuid, "sdk_uuid");
  const std::string& serverId = Required(data.server_id, "server_id");
  const std::string& roleId = Required(data.role_id, "role_id");
  const std::string time = CVUtil::GetTimestamp();
  return {{"cvdk_conf_id", confId},
          {"version", "1.0.0"},
          {"v", "3"},
          {"channel_id", Channel()},
          {"device_id", CVUtil::GetDeviceId()},
          {"region", "CN"},
          {"currency", "CNY"},
          {"amount", price},
          {"product_name", product_name},
          {"product_id", product_id},
          {"custom_data", extra},
          {"uuid", uuid},
          {"sdk_uuid", sdkUuid},
          {"server_id", serverId},
          {"server_open_time", data.server_open_time.value_or("0")},
          {"role_id", roleId},
          {"time", time},
          {"sign", CVUtil::BASE64HMACSHA256("sdk_uuid=" + sdkUuid + "&time=" + time, secret)},
          {"sdk", DeviceJson()}};
}

// The inner Base64 keeps any "&" in the token from being taken for a separator. With id 77,
// channel "ch" and time 1700000000, "tok" becomes "dG9r&77&ch&1700000000&1", which is then encoded
// as a whole.
std::string CVPlatformHttp::generateToken(const std::string& token) {
  const std::string confId = std::to_string(MainConfig().cvdk_conf_id);
  return Base64Encode(Base64Encode(token) + "&" + confId + "&" + Channel() + "&" +
                      CVUtil::GetTimestamp() + "&1");
}

}  // namespace CorvelFramework
