#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/routine.h"
#include "platform/reflect/value.h"

namespace CorvelFramework {

// Posts batches of statistics events to the statistics server's "/batchlog/v4", gzip-compressed
// and signed. Main thread only.
class CVStatHttp {
 public:
  static constexpr std::string_view kTypeName = "CorvelFramework.CVStatHttp";
  static constexpr const char* kPath = "/batchlog/v4";

  static void setDomain(const std::string& url) { domain = url; }
  static void setAppid(const std::string& id) { app_id = id; }
  static void setSecret(const std::string& key) { secret = key; }

  // Called with the text form of the answer's "data" when the server confirms the batch.
  using Callback = std::function<void(const std::string& data)>;
  // One post of the batch; nothing is confirmed on a transport failure (logged), an answer that
  // is not JSON, or one whose "code" does not convert to 200.
  static engine::Routine report(reflect::List logs, Callback callback);

  // The upload body: the list under `listKey`, then "time", "sign" and "appID".
  static std::string Body(const char* listKey, const reflect::List& logs, const std::string& appId,
                          const std::string& signingKey);

  static std::string domain;
  static std::string app_id;
  static std::string secret;
};

}  // namespace CorvelFramework
