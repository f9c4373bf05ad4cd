#pragma once

#include <string>

namespace Mox::Dravel {

// The issue tracker's address and credentials. All configuration: never logged.
struct IssueTrackerConfig {
  std::string baseUrl;
  std::string projectKey;
  std::string userKey;
  std::string pluginToken;
  std::string pluginId;
  std::string pluginSecret;
};

// The app package's "diagnostics_config.json": the remote log service's endpoint and the issue
// tracker. A missing file, key or non-text value leaves that value "" (not configured).
struct DiagnosticsConfig {
  static constexpr const char* kFileName = "diagnostics_config.json";

  std::string remoteLogEndpoint;
  IssueTrackerConfig issueTracker;

  // Reads the shipped file on each call (blocking, through the engine's web requests). Main
  // thread.
  static DiagnosticsConfig Load();
  static DiagnosticsConfig Parse(const std::string& text);
};

}  // namespace Mox::Dravel
