#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/format.h"

namespace engine {

class Object;

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

// Receives every log entry. Called on whichever thread logged, so implementations must be
// thread-safe.
class LogHandler {
 public:
  virtual ~LogHandler() = default;
  virtual void LogFormat(LogType type, const Object* context, const std::string& message) = 0;
  virtual void LogException(const std::string& exceptionType, const std::string& message,
                            const std::string& stackTrace, const Object* context) = 0;
};

// The main-thread log event: condition text, stack trace, type.
using LogCallback =
    std::function<void(const std::string& condition, const std::string& stackTrace, LogType type)>;
// Where the default handler writes: standard output in the player, a capture in tests.
using LogSink = std::function<void(LogType type, const std::string& line)>;
using StackTraceProvider = std::function<std::string(LogType type)>;

// The engine log. Any thread may log; the log event is raised only for entries logged on the
// main thread, by the default handler, so a handler that chains to it keeps feeding the event.
class Debug {
 public:
  static void Log(std::string_view message) { Write(LogType::Log, message); }
  static void LogWarning(std::string_view message) { Write(LogType::Warning, message); }
  static void LogError(std::string_view message) { Write(LogType::Error, message); }
  static void LogAssertion(std::string_view message) { Write(LogType::Assert, message); }
  template <class... Args>
  static void LogFormat(LogType type, std::string_view pattern, const Args&... args) {
    Write(type, Format(pattern, args...));
  }
  static void Write(LogType type, std::string_view message, const Object* context = nullptr);
  static void LogException(const std::string& exceptionType, const std::string& message,
                           const std::string& stackTrace = {}, const Object* context = nullptr);
  // Named by the exception's type; an engine::TracedException gives its stack too.
  static void LogException(const std::exception& error, const Object* context = nullptr);

  static std::shared_ptr<LogHandler> logHandler();
  static void SetLogHandler(std::shared_ptr<LogHandler> handler);
  static std::shared_ptr<LogHandler> defaultLogHandler();

  // Subscription by identity: the returned id removes exactly that subscriber.
  static int AddLogMessageReceived(LogCallback callback);
  static void RemoveLogMessageReceived(int id);

  static void SetSink(LogSink sink);
  static LogSink sink();
  // The stack text that accompanies errors, asserts and exceptions; none by default.
  static void SetStackTraceProvider(StackTraceProvider provider);

  // Back to the default handler, standard output, no subscribers.
  static void Reset();
};

// Captures what the default handler writes while it lives; restores the previous sink after.
class LogCapture {
 public:
  struct Entry {
    LogType type;
    std::string text;
  };

  explicit LogCapture(bool echo = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Entry> entries() const;
  bool Contains(std::string_view text) const;
  bool Contains(LogType type, std::string_view text) const;
  void Clear();

 private:
  struct State;
  std::shared_ptr<State> state_;
  LogSink previous_;
};

}  // namespace engine
