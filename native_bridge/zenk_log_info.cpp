/*
 * Turns one launch statistics event into nested JSON text and sends it through the bridge's own
 * Call. The current time is put into the parameters first, then the event is serialised around
 * them, and the urgency flag picks the function name. Building and sending share one try block, so
 * neither can throw a standard exception into the caller.
 */
#include <chrono>

#include <nlohmann/json.hpp>

#include "native_bridge/zenk.h"
#include "platform/engine/log.h"

const std::map<Zenk::E_LOG_CODE, std::string> Zenk::LogTxt{
    {E_LOG_CODE::SHOW_LOADING_LAYER, "显示加载层"},
    {E_LOG_CODE::SHOW_LOADING_LAYER_SUCCESS, "显示加载层成功"},
    {E_LOG_CODE::SHOW_LOADING_LAYER_FAILED, "显示加载层失败"},
    {E_LOG_CODE::LOADING_FILE_START, "加载文件"},
    {E_LOG_CODE::LOADING_FILE_SUCCESS, "加载文件成功"},
    {E_LOG_CODE::LOADING_FILE_FAILED, "加载文件失败"},
    {E_LOG_CODE::LOADING_FINISHED, "加载完成"},
    {E_LOG_CODE::LUA_EXCEPTION, "LUA代码异常"},
};

namespace {

std::string UtcSecondsNow() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

// "time" replaces an entry of that name in place, or joins at the end.
void SetTime(Zenk::LogParams& param) {
  std::string now = UtcSecondsNow();
  for (auto& [key, value] : param) {
    if (key == Zenk::kTimeKey) {
      value = std::move(now);
      return;
    }
  }
  param.emplace_back(Zenk::kTimeKey, std::move(now));
}

}  // namespace

std::string Zenk::LogInfoJson(LOG_TYPE_ENUM logType, E_LOG_CODE subType, const LogParams& param) {
  nlohmann::ordered_json extra = nlohmann::ordered_json::object();
  // A repeated key keeps its first position and takes its last value.
  for (const auto& [key, value] : param) extra[key] = value;
  nlohmann::ordered_json event;
  event["topic"] = kTopic;
  event["log_type"] = static_cast<int>(logType);
  const auto label = LogTxt.find(subType);
  // A code without an entry in LogTxt, such as LAUNCH, gives a JSON null, so the member is present
  // in every event.
  event["type_name"] =
      label == LogTxt.end() ? nlohmann::ordered_json() : nlohmann::ordered_json(label->second);
  event["sub_type"] = static_cast<int>(subType);
  // Dumped separately, so "extra" is a string holding JSON, not a nested object. dump throws on
  // text that is not valid UTF-8.
  event["extra"] = extra.dump();
  return event.dump();
}

void Zenk::reportLogInfo(LOG_TYPE_ENUM logType, E_LOG_CODE subType, std::optional<LogParams> param,
                         bool immediate) {
  try {
    LogParams values = param ? std::move(*param) : LogParams{};
    SetTime(values);
    Call(kStatModule, immediate ? kReportOnce : kReport, LogInfoJson(logType, subType, values));
  } catch (const std::exception& error) {
    engine::Debug::Log(error.what());
  }
}
