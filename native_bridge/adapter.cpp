/*
 * Measures time from a shared start point, answers word checks within the call and tests
 * subscription text for its ids.
 */
#include "native_bridge/adapter.h"

#include <nlohmann/json.hpp>

#include "platform/engine/log.h"

// This is wall-clock time, so setting the system clock back can make the result negative.
double Adapter::dumpDelta(const std::string& tag, bool dump) {
  const double delta = std::chrono::duration<double>(Clock::now() - s_startDT).count();
  if (dump) engine::Debug::LogFormat(engine::LogType::Log, kDeltaLog, tag, delta);
  return delta;
}

void Adapter::SensitiveWordCheck(const std::string& /*word*/, Mox::Dravel::ActionBool checkSuccess,
                                 const Mox::Dravel::ActionString& /*checkFail*/) {
  if (checkSuccess) checkSuccess(true);
}

// The whole word comes back as the content, with code 0 for success.
void Adapter::ReplaceSensitiveWords(const std::string& word, const ReplaceCallback& callback) {
  if (!callback) return;
  reflect::Map result;
  result.Set("audit_result", 0);
  result.Set("audit_content", word);
  callback(0, "", result);
}

void Adapter::requestSubscribe(const std::string& jsonStr,
                               const Mox::Dravel::ActionIntIntString& /*callback*/) {
  // Without a host the ids go nowhere; reading them is all that can happen, and fail.
  static_cast<void>(nlohmann::json::parse(jsonStr).at("ids"));
}
