/*
 * Looks up the id in the shipped JSON file and falls back to the default id when there is no
 * usable text. A missing file does so without a warning.
 */
#include "launcher/crash_reporter_config.h"

#include <nlohmann/json.hpp>

#include <optional>

#include "core/file_util.h"
#include "platform/engine/log.h"

namespace Mox::Dravel {

std::string CrashReporterConfig::AppId() {
  const std::optional<std::string> text = FileUtil::ReadShippedFile(kFileName);
  if (!text) return kDefaultAppId;
  // With exceptions off, malformed text gives a discarded value. That is not an object, so it
  // takes the warning path below.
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
