#pragma once

#include <string>

namespace Mox::Dravel {

// The crash-reporting application id, from the app package's "crash_report.json"
// ({"appId": "0a1b2c3d4e"}). The id is configuration, never logged.
class CrashReporterConfig {
 public:
  static constexpr const char* kFileName = "crash_report.json";
  static constexpr const char* kAppIdKey = "appId";
  // Used when the file, the key or a non-empty id text is missing.
  static constexpr const char* kDefaultAppId = "0000000000";

  // Reads the file on each call (blocking, through the engine's web requests): the crash reporter
  // starts once. Main thread.
  static std::string AppId();
};

}  // namespace Mox::Dravel
