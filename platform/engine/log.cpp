/*
 * Routes log entries through the current handler to a sink and, on the main thread, to the
 * subscribers. Debug's calls fetch the handler; the default one asks for a stack for errors and
 * asserts, writes the line to the sink, then raises the event with text and stack apart. They
 * share one mutex-guarded state, and the rule is to copy from it under the lock and call out after
 * releasing it. LogCapture installs itself as the sink and puts the earlier one back.
 */
#include "platform/engine/log.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <typeinfo>
#include <utility>

#include "platform/engine/main_thread.h"
#include "platform/engine/traced_exception.h"

namespace engine {
namespace {

void WriteToStandardOutput(LogType type, const std::string& line) {
  std::printf("[%s] %s\n", LogTypeName(type), line.c_str());
  std::fflush(stdout);
}

struct LogState {
  std::mutex mutex;
  std::shared_ptr<LogHandler> handler;
  LogSink sink = WriteToStandardOutput;
  StackTraceProvider stackTrace;
  std::vector<std::pair<int, LogCallback>> subscribers;
  // Reset leaves this counter alone, so an id from before a reset can't remove a later subscriber.
  int nextSubscriberId = 1;
};

// Built on first use, so a static initialiser in another file can already log.
LogState& State() {
  static LogState state;
  return state;
}

// The text of an exception, and the stack it was raised from when it knows it.
std::string WithStack(const std::exception& error) {
  const auto* traced = dynamic_cast<const TracedException*>(&error);
  if (traced == nullptr || traced->stackTrace().empty()) return error.what();
  return error.what() + ("\n" + traced->stackTrace());
}

// A subscriber that logs must not raise the event again from inside itself.
thread_local bool raisingLogEvent = false;

class DefaultLogHandler final : public LogHandler {
 public:
  void LogFormat(LogType type, const Object*, const std::string& message) override {
    Emit(type, message, StackFor(type), message);
  }

  void LogException(const std::string& exceptionType, const std::string& message,
                    const std::string& stackTrace, const Object*) override {
    const std::string text = exceptionType + ": " + message;
    // An exception's stack belongs on its line: the sink sees nothing else of the entry. The
    // log event gets the two apart, as for every entry.
    Emit(LogType::Exception, text, stackTrace,
         stackTrace.empty() ? text : text + "\n" + stackTrace);
  }

 private:
  static std::string StackFor(LogType type) {
    if (type == LogType::Log || type == LogType::Warning) return {};
    StackTraceProvider provider;
    {
      // Only the copy is taken under the lock: a provider that logs would otherwise wait on a
      // mutex its own thread holds.
      std::lock_guard lock(State().mutex);
      provider = State().stackTrace;
    }
    return provider ? provider(type) : std::string();
  }

  // `line` is what the sink writes; the log event gets `text` and `stackTrace`.
  static void Emit(LogType type, const std::string& text, const std::string& stackTrace,
                   const std::string& line) {
    LogSink sink;
    std::vector<std::pair<int, LogCallback>> subscribers;
    {
      std::lock_guard lock(State().mutex);
      sink = State().sink;
      if (MainThread::IsCurrent() && !raisingLogEvent) subscribers = State().subscribers;
    }
    if (sink) sink(type, line);
    // A nested entry also leaves here, with an empty copy, before the flag is cleared below, so
    // the outer pass stays guarded to its end.
    if (subscribers.empty()) return;
    raisingLogEvent = true;
    for (auto& [id, callback] : subscribers) {
      try {
        callback(text, stackTrace, type);
      } catch (const std::exception& error) {
        // Straight to the sink: going through Debug would bring the failure back to the handler.
        // The subscribers after this one still run.
        if (sink) sink(LogType::Exception, "log subscriber failed: " + WithStack(error));
      }
    }
    raisingLogEvent = false;
  }
};

}  // namespace

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error:
      return "Error";
    case LogType::Assert:
      return "Assert";
    case LogType::Warning:
      return "Warning";
    case LogType::Log:
      return "Log";
    case LogType::Exception:
      return "Exception";
  }
  return "Log";
}

std::shared_ptr<LogHandler> Debug::defaultLogHandler() {
  static const std::shared_ptr<LogHandler> handler = std::make_shared<DefaultLogHandler>();
  return handler;
}

// Hands out a shared pointer, so a handler replaced by another thread lives on until the call
// using it returns.
std::shared_ptr<LogHandler> Debug::logHandler() {
  std::lock_guard lock(State().mutex);
  return State().handler ? State().handler : defaultLogHandler();
}

void Debug::SetLogHandler(std::shared_ptr<LogHandler> handler) {
  std::lock_guard lock(State().mutex);
  State().handler = std::move(handler);
}

void Debug::Write(LogType type, std::string_view message, const Object* context) {
  logHandler()->LogFormat(type, context, std::string(message));
}

void Debug::LogException(const std::string& exceptionType, const std::string& message,
                         const std::string& stackTrace, const Object* context) {
  logHandler()->LogException(exceptionType, message, stackTrace, context);
}

void Debug::LogException(const std::exception& error, const Object* context) {
  int status = 0;
  // typeid on the reference gives the object's dynamic type. The demangler's buffer comes from
  // malloc, hence the free below; if it fails, the raw name is used.
  char* demangled = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
  std::string typeName = status == 0 && demangled ? demangled : typeid(error).name();
  std::free(demangled);
  // A cross-cast: std::exception and TracedException are separate bases that one object may have
  // both.
  const auto* traced = dynamic_cast<const TracedException*>(&error);
  LogException(typeName, error.what(), traced ? traced->stackTrace() : std::string(), context);
}

int Debug::AddLogMessageReceived(LogCallback callback) {
  std::lock_guard lock(State().mutex);
  int id = State().nextSubscriberId++;
  State().subscribers.emplace_back(id, std::move(callback));
  return id;
}

void Debug::RemoveLogMessageReceived(int id) {
  std::lock_guard lock(State().mutex);
  std::erase_if(State().subscribers, [id](const auto& entry) { return entry.first == id; });
}

void Debug::SetSink(LogSink sink) {
  std::lock_guard lock(State().mutex);
  State().sink = std::move(sink);
}

LogSink Debug::sink() {
  std::lock_guard lock(State().mutex);
  return State().sink;
}

void Debug::SetStackTraceProvider(StackTraceProvider provider) {
  std::lock_guard lock(State().mutex);
  State().stackTrace = std::move(provider);
}

void Debug::Reset() {
  std::lock_guard lock(State().mutex);
  State().handler.reset();
  State().sink = WriteToStandardOutput;
  State().stackTrace = nullptr;
  State().subscribers.clear();
}

// Shared with the sink lambda, because another thread may still hold a copy of that sink when the
// capture is gone.
struct LogCapture::State {
  mutable std::mutex mutex;
  std::vector<Entry> entries;
  bool echo = false;
};

// The old sink is read before the new one is set. Nested captures must end in reverse order, since
// each puts back what it found.
LogCapture::LogCapture(bool echo) : state_(std::make_shared<State>()), previous_(Debug::sink()) {
  state_->echo = echo;
  Debug::SetSink([state = state_](LogType type, const std::string& line) {
    std::lock_guard lock(state->mutex);
    state->entries.push_back({type, line});
    if (state->echo) WriteToStandardOutput(type, line);
  });
}

LogCapture::~LogCapture() {
  Debug::SetSink(previous_);
}

std::vector<LogCapture::Entry> LogCapture::entries() const {
  std::lock_guard lock(state_->mutex);
  return state_->entries;
}

bool LogCapture::Contains(std::string_view text) const {
  std::lock_guard lock(state_->mutex);
  for (const Entry& entry : state_->entries) {
    if (entry.text.find(text) != std::string::npos) return true;
  }
  return false;
}

bool LogCapture::Contains(LogType type, std::string_view text) const {
  std::lock_guard lock(state_->mutex);
  for (const Entry& entry : state_->entries) {
    if (entry.type == type && entry.text.find(text) != std::string::npos) return true;
  }
  return false;
}

void LogCapture::Clear() {
  std::lock_guard lock(state_->mutex);
  state_->entries.clear();
}

}  // namespace engine
