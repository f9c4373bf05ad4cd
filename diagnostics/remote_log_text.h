#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "platform/engine/log.h"

namespace Mox::Dravel {

// The texts the remote log puts on the wire. Any thread.
class RemoteLogText {
 public:
  static std::string Base64(const std::string& bytes);
  // Every byte but the unreserved ones as %XX, for one query value.
  static std::string PercentEncode(const std::string& value);
  // The settings store's writer: compact, non-ASCII as lower-case \u escapes, ill-formed UTF-8
  // replaced.
  static std::string Compact(const nlohmann::ordered_json& value);
  // "console.error", "console.warn" or "console.log".
  static const char* ConsoleType(engine::LogType type);
  // "{local time} [{type}] {message}\n".
  static std::string Line(engine::LogType type, const std::string& message);
  // {"msg", "type", "data", "param"}.
  static std::string LogMessage(const std::string& msg, const std::string& type,
                                const std::string& data, const std::string& param);
};

}  // namespace Mox::Dravel
