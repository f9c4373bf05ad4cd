/*
 * Keeps the agent's settings and reports in one process-wide state that the static methods share;
 * Init must come before any report that is to be kept.
 */
#include "platform/crash_report/crash_report_agent.h"

#include <utility>

namespace crash_report {

CrashReportAgent::State& CrashReportAgent::state() {
  // Created on the first call, so no initialization order has to be arranged.
  static State value;
  return value;
}

void CrashReportAgent::Init(std::string appId) {
  state().started = true;
  state().appId = std::move(appId);
}

void CrashReportAgent::SetDebugMode(bool debug) {
  state().debugMode = debug;
}

void CrashReportAgent::EnableUnhandledExceptionHandler() {
  state().handlesUnhandled = true;
}

void CrashReportAgent::ReportException(const std::string& name, const std::string& message,
                                       const std::string& stack) {
  if (!state().started) return;
  state().reports.push_back({name, message, stack});
}

}  // namespace crash_report
