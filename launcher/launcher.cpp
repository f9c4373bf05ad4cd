#include "launcher/launcher.h"

#include "platform/crash_report/crash_report_agent.h"

void Launcher::InitCrashReporter() {
  crash_report::CrashReportAgent::Init(crashReporterAppId);
  crash_report::CrashReportAgent::SetDebugMode(false);
  crash_report::CrashReportAgent::EnableUnhandledExceptionHandler();
}
