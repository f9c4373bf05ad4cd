#include "launcher/crash_reporter_config.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <optional>

#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/web_request.h"

namespace Mox::Dravel {
namespace {

// A shipped file as an engine request reads it: already a URL on the device, a plain folder
// elsewhere.
std::string ShippedUrl(const std::string& fileName) {
  const std::string location = engine::Application::streamingAssetsPath() + "/" + fileName;
  if (location.find("://") != std::string::npos) return location;
  return "file://" + location;
}

std::optional<std::string> ReadShipped(const std::string& fileName) {
  auto request = engine::WebRequest::Get(ShippedUrl(fileName));
  request->SendWebRequest();
  if (!request->Wait(std::numeric_limits<double>::infinity())) return std::nullopt;
  if (request->result() != engine::WebRequestResult::Success) return std::nullopt;
  return request->text();
}

}  // namespace

std::string CrashReporterConfig::AppId() {
  const std::optional<std::string> text = ReadShipped(kFileName);
  if (!text) return kDefaultAppId;
  const nlohmann::json config = nlohmann::json::parse(*text, nullptr, false);
  const auto found = config.is_object() ? config.find(kAppIdKey) : config.end();
  if (found != config.end() && found->is_string() && !found->get<std::string>().empty()) {
    return found->get<std::string>();
  }
  // Says what is wrong, never what the file holds.
  engine::Debug::LogWarning(std::string("CrashReporter: ") + kFileName + " has no " + kAppIdKey +
                            " text; the default id is used");
  return kDefaultAppId;
}

}  // namespace Mox::Dravel
