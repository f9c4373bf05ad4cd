/*
 * Uploads one batch of statistics events. Body wraps the list with the time, a signature and the
 * app id, report posts it compressed and waits, and the callback runs once the answer's code reads
 * as 200. The address, app id and key are class-wide and must be set before report runs.
 */
#include "platform_sdk/cv_stat_http.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>

#include "platform_sdk/cv_request.h"
#include "platform_sdk/cv_util.h"
#include "platform_sdk/integer_conversion.h"
#include "platform_sdk/logger.h"
#include "platform_sdk/text_form.h"

namespace CorvelFramework {

std::string CVStatHttp::domain;
std::string CVStatHttp::app_id;
std::string CVStatHttp::secret;

std::string CVStatHttp::Body(const char* listKey, const reflect::List& logs,
                             const std::string& appId, const std::string& signingKey) {
  using CorvelBasecore::CVUtil;
  // Read once, because the signed text, such as appID=a1&time=100, has to carry the same time as
  // the body.
  const std::string time = CVUtil::GetTimestamp();
  nlohmann::ordered_json body;
  body[listKey] = ToJson(reflect::Value(logs));
  body["time"] = time;
  body["sign"] = CVUtil::BASE64HMACSHA256("appID=" + appId + "&time=" + time, signingKey);
  body["appID"] = appId;
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

engine::Routine CVStatHttp::report(reflect::List logs, Callback callback) {
  auto request = CVRequest::GzipJsonPost(domain + kPath, Body("sdk", logs, app_id, secret));
  co_await CVRequest::Send(*request);
  if (!CVRequest::Succeeded(*request)) {
    Logger::i("Request error: " + request->error());
    request->Dispose();
    co_return;
  }
  const auto answer = nlohmann::ordered_json::parse(request->text(), nullptr, false);
  // The text is parsed before Dispose. Text that is not JSON yields a discarded value, which
  // is_object then rejects.
  request->Dispose();
  if (!answer.is_object() || !answer.contains("code")) co_return;
  bool confirmed = false;
  try {
    confirmed = ToInt32(FromJson(answer["code"])) == 200;
  } catch (const std::exception&) {
    // A "code" that does not convert confirms nothing.
  }
  if (confirmed && callback) {
    callback(answer.contains("data") ? TextForm(answer["data"]) : std::string());
  }
}

}  // namespace CorvelFramework
