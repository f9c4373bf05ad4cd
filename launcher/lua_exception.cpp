/*
 * Turns error texts into titled reports and passes them first to the script callback, then to the
 * crash reporter. Binding errors enter through OnBindingError and mostly go on to ThrowException,
 * which strips a known prefix, drops a repeat and splits the first line into location and message.
 * Host reports arrive already split and skip that parsing. The callbacks, the repeat key and the
 * two running flags are shared static state without locking.
 */
#include "launcher/lua_exception.h"

#include <utility>
#include <vector>

#include "platform/crash_report/crash_report_agent.h"
#include "platform/engine/log.h"
#include "platform/lua/lua_env.h"

namespace Mox::Dravel {
namespace {

// An empty prefix would "start" every text; it never matches.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return !prefix.empty() && text.starts_with(prefix);
}

// The prefix must occur in the text, which callers ensure with StartsWith. The last occurrence
// counts: with prefix "p: ", the text "p: x p: y" gives "y".
std::string AfterLast(const std::string& text, const std::string& prefix) {
  return text.substr(text.rfind(prefix) + prefix.size());
}

// A text without a line feed has no first line here, so ThrowException reports it with no location
// or message and never treats it as a repeat.
std::string FirstLine(const std::string& text) {
  const std::size_t feed = text.find('\n');
  if (feed == std::string::npos) return "";
  return text.substr(0, feed);
}

// Gives one part more than there are colons, so an empty line still yields one empty part.
std::vector<std::string> SplitAtColons(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t colon = line.find(':'); colon != std::string::npos;
       colon = line.find(':', start)) {
    parts.push_back(line.substr(start, colon - start));
    start = colon + 1;
  }
  parts.push_back(line.substr(start));
  return parts;
}

// Runs one of the channel's callbacks with its flag set, and cleared however the call ends. A
// report never raises: a failing callback is logged here, its script error having gone through
// the channel already (to the crash reporter; the failing callback itself is skipped).
template <class F>
void RunCallback(bool& running, F call) {
  running = true;
  try {
    call();
  } catch (const std::exception& error) {
    running = false;
    engine::Debug::LogException(error);
    return;
  }
  running = false;
}

}  // namespace

void LuaException::SetluaCallback(LuaExceptionCallback callback) {
  s_luaCallback = std::move(callback);
}

void LuaException::SetcrashReportBeforeCallback(CrashReportBeforeCallback callback) {
  s_crashReportBeforeCallback = std::move(callback);
}

void LuaException::ThrowException(const std::string& stack) {
  std::string text = stack;
  bool isLuaException = true;
  if (StartsWith(text, s_HOST_EXCEPTION())) {
    text = AfterLast(text, s_HOST_EXCEPTION());
    isLuaException = false;
  } else if (StartsWith(text, s_LUA_EXCEPTION)) {
    text = AfterLast(text, s_LUA_EXCEPTION);
  }
  const std::string firstLine = FirstLine(text);
  // An empty first line says nothing about where; two of them are not the same error.
  if (!firstLine.empty() && firstLine == s_lastFirstLine) return;

  const std::vector<std::string> parts = SplitAtColons(firstLine);
  std::string location = firstLine;
  std::string message;
  // "ui/main.lua:12: bad value" gives location "ui/main.lua12" and message " bad value", with its
  // leading space kept. Parts after the third are left out of the title, but the full text still
  // travels as the stack.
  if (parts.size() >= 3) {
    location = parts[0] + parts[1];
    message = parts[2];
  } else if (parts.size() == 2) {
    location = parts[0];
    message = parts[1];
  }
  const std::string title = header + message;
  ReportLua(title, "", text, isLuaException);
  ReportToCrashReporter(title, location, text);
  // Stored only after both reports, so the before-report callback is told about the previous error
  // and not this one. It also overwrites whatever a failing callback recorded during those
  // reports.
  s_lastException = location;
  s_lastFirstLine = firstLine;
}

void LuaException::ReportExcetionHost(const std::string& name, const std::string& msg,
                                      const std::string& stack) {
  const std::string title = header + name;
  ReportLua(title, msg, stack, false);
  ReportToCrashReporter(title, msg, stack);
}

// Goes to the crash reporter alone; the script callback is not called.
void LuaException::ReportExcetionLua(const std::string& name, const std::string& msg,
                                     const std::string& stack) {
  ReportToCrashReporter(header + name, msg, stack);
}

void LuaException::ReportLua(const std::string& name, const std::string& /*msg*/,
                             const std::string& stack, bool isLuaException) {
  if (!s_luaCallback || s_inScriptCallback) return;
  // A copy is called because the callback may reset or replace s_luaCallback while it is still
  // running.
  const LuaExceptionCallback callback = s_luaCallback;
  RunCallback(s_inScriptCallback, [&] { callback(name, stack, isLuaException); });
}

void LuaException::ReportToCrashReporter(const std::string& name, const std::string& msg,
                                         const std::string& stack) {
  if (s_crashReportBeforeCallback && !s_inBeforeCallback) {
    const CrashReportBeforeCallback callback = s_crashReportBeforeCallback;
    const bool had = hasException();
    RunCallback(s_inBeforeCallback, [&] { callback(had); });
  }
  // canReport holds back only the sending; the before-report callback above has run either way.
  if (canReport) crash_report::CrashReportAgent::ReportException(name, msg, stack);
}

// header, canReport and both prefixes survive a reset. Clearing the running flags lets a callback
// that resets the channel and installs a successor have that successor called at once.
void LuaException::ResetLuaEnv() {
  s_lastException.clear();
  s_lastFirstLine.clear();
  s_luaCallback = nullptr;
  s_crashReportBeforeCallback = nullptr;
  s_inScriptCallback = false;
  s_inBeforeCallback = false;
}

void LuaException::DebugError(int /*value*/) {}

void LuaException::OnBindingError(const std::string& message, const std::string& traceback) {
  if (message == lua::LuaEnv::kLiveFunctionsReport && traceback.empty()) {
    ReportExcetionHost(message, "", "");
    return;
  }
  // The line feed joining the two ends the message's last line, so a one-line message becomes the
  // first line that ThrowException parses.
  ThrowException(traceback.empty() ? message : message + "\n" + traceback);
}

}  // namespace Mox::Dravel
