#pragma once

#include <string>
#include <string_view>

#include "platform/reflect/value.h"

namespace CorvelFramework {

// The statistics module ("stat_sdk"): keeps the base data of every event and hands the SDK's
// events to the configured statistics handler. Routed calls run on fresh instances, so the state
// is class-wide. Errors are logged, never raised. Main thread only.
class CVStatsModule {
 public:
  static constexpr std::string_view kTypeName = "CorvelFramework.CVStatsModule";

  static CVStatsModule& GetInstance();

  // Upload settings from "stat_url", "app_id" and "client_key", the device pair into ServerD
  // when absent, then the handler named `jar_name` and its init.
  void init(const reflect::Map& param, const std::string& jar_name);
  void start();
  // Copies the known keys of the JSON object into ServerD as text, then hands the text on.
  void updateBaseServer(const std::string& json);
  void report(const std::string& json);
  void reportOnce(const std::string& json);

  static reflect::Value handler;
  // The base data copied into every new event.
  static reflect::Map ServerD;

  // Forgets the handler and the base data (tests).
  static void Reset();

 private:
  static void Report(const std::string& json, const char* handlerMethod,
                     const std::string& errorPrefix);
};

}  // namespace CorvelFramework
