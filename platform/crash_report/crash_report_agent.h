#pragma once

#include <string>
#include <vector>

namespace crash_report {

// The crash-reporting SDK's agent, stood in: it is started with an application id, a debug-mode
// switch and a handler for unhandled exceptions, and records every exception it is given once
// started (before that, as the real service does, it drops them). Main thread only.
class CrashReportAgent {
 public:
  struct Report {
    std::string name;
    std::string message;
    std::string stack;
    friend bool operator==(const Report&, const Report&) = default;
  };

  static void Init(std::string appId);
  static void SetDebugMode(bool debug);
  static void EnableUnhandledExceptionHandler();
  static void ReportException(const std::string& name, const std::string& message,
                              const std::string& stack);

  static bool started() { return state().started; }
  static const std::string& appId() { return state().appId; }
  static bool debugMode() { return state().debugMode; }
  static bool handlesUnhandledExceptions() { return state().handlesUnhandled; }
  static const std::vector<Report>& reports() { return state().reports; }
  // Back to never started, for tests.
  static void Reset() { state() = State(); }

 private:
  struct State {
    bool started = false;
    std::string appId;
    bool debugMode = false;
    bool handlesUnhandled = false;
    std::vector<Report> reports;
  };
  static State& state();
};

}  // namespace crash_report
