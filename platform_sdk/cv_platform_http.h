#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/routine.h"
#include "platform/engine/web_request.h"
#include "platform/reflect/value.h"

namespace CorvelFramework {

// The platform handler's requests to the platform SDK server, whose address is the first
// "server_url" of the main configuration: URL-encoded form posts that block the main thread for
// at most the subsystem's timeout, or wait as a frame-stepped routine. Each failure callback runs
// at most once per request. Forms, tokens and answers are never logged. Main thread only.
class CVPlatformHttp {
 public:
  static constexpr std::string_view kTypeName = "CorvelFramework.CVPlatformHttp";

  using Form = engine::WebRequest::Fields;
  using TextCallback = std::function<void(std::int64_t code, const std::string& text)>;
  using VerifySuccess =
      std::function<void(std::int64_t code, const std::string& answer, const std::string& data)>;
  using ObjectSuccess = std::function<void(std::int64_t code, const reflect::Map& data)>;

  // Login verification: 200 is event 5008 and success(200, answer, data JSON); any other code,
  // a transport failure or an unreadable answer becomes the login result.
  static void Verify(const std::string& user_name, const std::string& token,
                     const std::string& custom_data, VerifySuccess success);
  static void Verify(const std::string& user_name, const std::string& token, VerifySuccess success);
  // As above, the success being the login result of the answer.
  static void Verify(const std::string& user_name, const std::string& token,
                     const std::string& custom_data);
  static void Verify(const std::string& user_name, const std::string& token);

  static void CreateOrder(const Form& form, ObjectSuccess success, TextCallback failure);
  static void Order(const Form& form, TextCallback success, TextCallback failure);
  // Adds "cvdk_conf_id", "time" and "sign"; success gets the answer's data as texts.
  static void Custom(Form form, const std::string& config_id, ObjectSuccess success,
                     TextCallback failure);

  // success(status, body) for a 2xx answer, else failure(status, error); an error on the way,
  // in either callback too, is failure(-1, message) unless failure already ran. Error before
  // anything is sent when the main configuration is unusable.
  static void HttpPost(const std::string& path, const Form& form, TextCallback success,
                       TextCallback failure);
  static engine::Routine asyncHttpPost(std::string path, Form form, TextCallback success,
                                       TextCallback failure);

  // The payment form; Error while the game data lacks its uuid, sdk_uuid, server_id or role_id.
  static Form generatePaymentParams(const std::string& price, const std::string& product_id,
                                    const std::string& product_name, const std::string& extra);
  static std::string generateToken(const std::string& token);
  static void getConfig() {}
};

}  // namespace CorvelFramework
