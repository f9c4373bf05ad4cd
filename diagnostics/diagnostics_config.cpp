/*
 * Builds the settings from JSON text, falling back to empty strings where the text or a value is
 * unusable.
 */
#include "diagnostics/diagnostics_config.h"

#include <nlohmann/json.hpp>

#include <optional>

#include "core/file_util.h"

namespace Mox::Dravel {
namespace {

std::string Text(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  // The type is checked before get, which would throw on a number or null.
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

DiagnosticsConfig DiagnosticsConfig::Load() {
  const std::optional<std::string> text = FileUtil::ReadShippedFile(kFileName);
  return text ? Parse(*text) : DiagnosticsConfig();
}

DiagnosticsConfig DiagnosticsConfig::Parse(const std::string& text) {
  DiagnosticsConfig config;
  // With exceptions off, malformed text yields a discarded value; that is not an object, so the
  // defaults are returned.
  const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (!root.is_object()) return config;
  config.remoteLogEndpoint = Text(root, "remoteLogEndpoint");
  const auto tracker = root.find("issueTracker");
  if (tracker == root.end() || !tracker->is_object()) return config;
  // Filled by position: the order must follow the fields of IssueTrackerConfig, and as all are
  // strings a swap would still compile.
  config.issueTracker = {Text(*tracker, "baseUrl"),  Text(*tracker, "projectKey"),
                         Text(*tracker, "userKey"),  Text(*tracker, "pluginToken"),
                         Text(*tracker, "pluginId"), Text(*tracker, "pluginSecret")};
  return config;
}

}  // namespace Mox::Dravel
