/*
 * Binds the diagnostics classes to the names scripts use for them. One function per class fills
 * the registry through the class builder, pairing a quoted name with a member pointer or a small
 * lambda; the public entry point runs them all on the registry it is given. The lambdas stand
 * where a C++ member does not suit scripts directly: log handlers are converted from script
 * delegates, and times are turned into text.
 */
#include "diagnostics/diagnostics_types.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/console_log_type.h"
#include "diagnostics/event_log.h"
#include "diagnostics/local_log.h"
#include "diagnostics/lua_profiler.h"
#include "diagnostics/real_time_log.h"
#include "platform/lua/lua_delegate.h"
#include "platform/reflect/class_builder.h"

namespace Mox::Dravel {
namespace {

// A script function keeps its identity, so that it is attached once and can be detached.
using ScriptLuaLog = lua::Delegate<void(const std::string&, const std::string&, int)>;

// An empty delegate becomes an empty LuaLog instead of a callable wrapped around nothing. A filled
// one is converted as it is, so attach and detach receive the same script function.
LuaLog Held(const ScriptLuaLog& handler) {
  if (!handler) return {};
  return handler;
}

// Adds the script namespace: "ConsoleLogType" becomes "Mox.Dravel.ConsoleLogType". Types that
// declare kTypeName are registered with that text instead.
std::string Named(std::string_view name) {
  return "Mox.Dravel." + std::string(name);
}

void RegisterRealTimeLog(reflect::Registry& registry) {
  using Log = RealTimeLog;
  // The enum has no kTypeName here, so its full name is built with Named. The value names are
  // separate strings and must be kept in step with the enum by hand.
  reflect::Enum<ConsoleLogType>(Named("ConsoleLogType"), registry)
      .Value("Log", ConsoleLogType::Log)
      .Value("UI", ConsoleLogType::UI)
      .Value("Proto", ConsoleLogType::Proto)
      .Value("Caches", ConsoleLogType::Caches);
  // The quoted names are the contract with scripts. Renaming a C++ member leaves them unchanged,
  // and changing a string breaks scripts without a compile error. isConnecting is bound with a
  // getter alone, while the hosts and the dispatcher also get a setter.
  reflect::Class<Log>(std::string(Log::kTypeName), registry)
      .StaticProperty("instance", [] { return Log::instance(); })
      .StaticProperty("RELEASE_HOST", &Log::RELEASE_HOST, &Log::SetRELEASE_HOST)
      .StaticProperty("DEBUG_HOST", &Log::DEBUG_HOST, &Log::SetDEBUG_HOST)
      .StaticProperty("customDispatcher", &Log::customDispatcher, &Log::SetCustomDispatcher)
      .StaticProperty("isConnecting", &Log::isConnecting)
      .StaticMethod("tryConnect", &Log::tryConnect)
      .StaticMethod("DebugConnect", &Log::DebugConnect)
      .StaticMethod("Close", &Log::Close)
      .StaticMethod("HookDebugLog", &Log::HookDebugLog)
      .StaticMethod("OnComponentShow", &Log::OnComponentShow)
      .StaticMethod("OnComponentClose", &Log::OnComponentClose)
      .Method("Connect", &Log::Connect)
      .Method("Disconnect", &Log::Disconnect)
      .Method("sendEnabled", &Log::sendEnabled)
      .Method("sendLog", &Log::sendLog)
      .Method("send", &Log::send);
  // A nested class: its dotted name and DeclaredIn both tie it to RealTimeLog.
  reflect::Class<Log::ConnectOperation>(Named("RealTimeLog.ConnectOperation"), registry)
      .DeclaredIn<Log>()
      .Property("IsDone", &Log::ConnectOperation::IsDone)
      .Property("result", &Log::ConnectOperation::result);
}

void RegisterLocalLog(reflect::Registry& registry) {
  // The singleton base is a type of its own for scripts, and instance is registered on it rather
  // than on LocalLog, which names it as its base below.
  reflect::Class<MonoSingleton<LocalLog>>(Named("MonoSingleton<LocalLog>"), registry)
      .Base<engine::Behaviour>()
      .StaticProperty("instance", [] { return LocalLog::instance(); });
  // Both handler methods pass through Held. If just one of them converted the delegate
  // differently, a handler once attached might no longer match when it is detached.
  reflect::Class<LocalLog>(std::string(LocalLog::kTypeName), registry)
      .Base<MonoSingleton<LocalLog>>()
      .StaticField("MAX_LOG_COUNT", &LocalLog::MAX_LOG_COUNT)
      .Method("Start", &LocalLog::Start)
      .Property("logPath", [](const LocalLog& local) { return local.logPath(); })
      .Method("GetLogHistoryCount", &LocalLog::GetLogHistoryCount)
      .Method("GetLogPath", &LocalLog::GetLogPath)
      .Method("CopyLogContent", &LocalLog::CopyLogContent)
      .StaticMethod("AttachLuaLog",
                    [](ScriptLuaLog handler) { LocalLog::AttachLuaLog(Held(handler)); })
      .StaticMethod("DettachLuaLog",
                    [](ScriptLuaLog handler) { LocalLog::DettachLuaLog(Held(handler)); });
}

void RegisterEventLog(reflect::Registry& registry) {
  // The same getter serves as the method GetInstance and the property Instance, so both script
  // forms reach one object. The file names are exposed as fields; EventLog checks them each time
  // it builds a path.
  reflect::Class<EventLog>(std::string(EventLog::kTypeName), registry)
      .Base<engine::Behaviour>()
      .StaticMethod("GetInstance", &EventLog::GetInstance)
      .StaticProperty("Instance", &EventLog::GetInstance)
      .Method("LogEvent", &EventLog::LogEvent)
      .Method("DumpEvents", &EventLog::DumpEvents)
      .Method("ClearLog", &EventLog::ClearLog)
      .Method("UploadLog", &EventLog::UploadLog)
      .Field("frameTick", &EventLog::frameTick)
      .Field("eventList", &EventLog::eventList)
      .Property("startTime",
                [](const EventLog& log) {
                  // Scripts get the time as text in a fixed pattern that includes the year, unlike
                  // the stamps inside the event log.
                  return engine::LocalClock::Format(log.startTime, "yyyy-MM-dd HH:mm:ss");
                })
      .Property("endTime",
                [](const EventLog& log) {
                  return engine::LocalClock::Format(log.endTime, "yyyy-MM-dd HH:mm:ss");
                })
      .Field("logFileName", &EventLog::logFileName)
      .Field("backupLogFileName", &EventLog::backupLogFileName);
}

void RegisterLuaProfiler(reflect::Registry& registry) {
  reflect::Class<LuaProfiler>(LuaProfiler::kTypeName, registry)
      .StaticMethod("BeginSample", &LuaProfiler::BeginSample)
      .StaticMethod("EndSample", &LuaProfiler::EndSample);
}

}  // namespace

void RegisterDiagnosticsScriptTypes(reflect::Registry& registry) {
  RegisterRealTimeLog(registry);
  RegisterLocalLog(registry);
  RegisterEventLog(registry);
  RegisterLuaProfiler(registry);
}

}  // namespace Mox::Dravel
