#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "core/framework_delegates.h"
#include "platform/lua/lua_error.h"

namespace Mox::Dravel {

// The one channel for script errors and host failures: to the scripts' error callback and to the
// crash-reporting SDK. All static; the binding layer, scripts and host code call it on the main
// thread.
class LuaException {
 public:
  static constexpr std::string_view kTypeName = "Mox.Dravel.LuaException";
  // The type name of the binding layer's script exception (lua::LuaError).
  static constexpr const char* kScriptExceptionTypeName = "lua.LuaError";

  // The binding layer's host prefix itself: setting it changes what the layer writes in front
  // of host failures, so the two never disagree.
  static const std::string& s_HOST_EXCEPTION() { return lua::HostErrorPrefix(); }
  static void Sets_HOST_EXCEPTION(std::string prefix) {
    lua::SetHostErrorPrefix(std::move(prefix));
  }
  static inline std::string s_LUA_EXCEPTION = std::string(kScriptExceptionTypeName) + ": ";
  static inline std::string header;
  static inline std::string s_lastException;
  static inline bool canReport = true;

  // Set-only properties.
  static void SetluaCallback(LuaExceptionCallback callback);
  static void SetcrashReportBeforeCallback(CrashReportBeforeCallback callback);

  static bool hasException() { return !s_lastException.empty(); }

  static void ThrowException(const std::string& stack);
  static void ReportExcetionHost(const std::string& name, const std::string& msg,
                                 const std::string& stack);
  static void ReportExcetionLua(const std::string& name, const std::string& msg,
                                const std::string& stack);
  static void ResetLuaEnv();
  static void DebugError(int value);

  // The binding layer's error hook: the layer's report of a disposal while host code holds
  // script functions becomes a host report, every other text a script error report.
  static void OnBindingError(const std::string& message, const std::string& traceback);

 private:
  static void ReportLua(const std::string& name, const std::string& msg, const std::string& stack,
                        bool isLuaException);
  static void ReportToCrashReporter(const std::string& name, const std::string& msg,
                                    const std::string& stack);

  static inline LuaExceptionCallback s_luaCallback;
  static inline CrashReportBeforeCallback s_crashReportBeforeCallback;
  // The first line of the last script error reported: the repeat check compares whole lines,
  // since the location kept in s_lastException drops the colons.
  static inline std::string s_lastFirstLine;
  // Set while a callback runs: a callback that fails is not called back for its own failure.
  static inline bool s_inScriptCallback = false;
  static inline bool s_inBeforeCallback = false;
};

}  // namespace Mox::Dravel
