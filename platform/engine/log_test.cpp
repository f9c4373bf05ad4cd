/*
 * Drives Debug with an engine built and a LogCapture as the sink, and checks who gets an entry:
 * the handler, the sink, the log event. Fixture tests end with a reset, as the log's state is
 * shared by the whole process. Format's placeholders are checked on their own.
 */
#include "platform/engine/log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/engine/engine.h"
#include "platform/engine/traced_exception.h"

namespace engine {
namespace {

// Notes each entry, then passes it to the default handler, without which neither the sink nor the
// event would get it. The lock spans both steps, so lines keeps the order in which entries reached
// the default.
class CountingHandler : public LogHandler {
 public:
  void LogFormat(LogType type, const Object*, const std::string& message) override {
    std::lock_guard lock(mutex);
    lines.push_back(std::string(LogTypeName(type)) + ":" + message);
    Debug::defaultLogHandler()->LogFormat(type, nullptr, message);
  }
  void LogException(const std::string& type, const std::string& message, const std::string& stack,
                    const Object*) override {
    std::lock_guard lock(mutex);
    lines.push_back("Exception:" + type + ":" + message);
    Debug::defaultLogHandler()->LogException(type, message, stack, nullptr);
  }
  std::mutex mutex;
  std::vector<std::string> lines;
};

class LogTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed: Reset drops the subscribers, which may refer to a
  // finished test's locals, then capture puts back the sink it found.
  ~LogTest() override { Debug::Reset(); }
  Engine engine;
  LogCapture capture;
};

TEST(Format, ReplacesNumberedPlaceholders) {
  EXPECT_EQ(Format("{0} instance already destroyed on application quit.", "Launcher"),
            "Launcher instance already destroyed on application quit.");
  // Placeholders may repeat and come in any order; {2} has no argument and {x} no number, so both
  // stay as written.
  EXPECT_EQ(Format("{1}-{0}-{1} {2} {x}", 1, "b"), "b-1-b {2} {x}");
  EXPECT_EQ(Format("{0} {1}", true, 2.5), "True 2.5");
  EXPECT_EQ(Format("no placeholders"), "no placeholders");
}

TEST_F(LogTest, ReplacedHandlerSeesEveryLevelAndCanChainToTheDefault) {
  auto handler = std::make_shared<CountingHandler>();
  Debug::SetLogHandler(handler);
  Debug::Log("one");
  Debug::LogWarning("two");
  Debug::LogFormat(LogType::Error, "three {0}", 3);
  Debug::LogException("IOException", "four");
  EXPECT_EQ(handler->lines, (std::vector<std::string>{"Log:one", "Warning:two", "Error:three 3",
                                                      "Exception:IOException:four"}));
  EXPECT_TRUE(capture.Contains(LogType::Exception, "IOException: four"));

  Debug::SetLogHandler(nullptr);
  Debug::Log("five");
  // A null handler means the default: the count stays at 4 while the capture still gets the line.
  EXPECT_EQ(handler->lines.size(), 4u);
  EXPECT_TRUE(capture.Contains("five"));
}

TEST_F(LogTest, TheLogEventIsRaisedOnlyOnTheMainThread) {
  std::vector<std::string> seen;
  Debug::SetStackTraceProvider([](LogType) { return std::string("at Main()"); });
  int id = Debug::AddLogMessageReceived(
      [&](const std::string& text, const std::string& stack, LogType type) {
        seen.push_back(text + "|" + stack + "|" + LogTypeName(type));
      });
  Debug::LogError("main thread");
  std::thread worker([] { Debug::Log("worker thread"); });
  worker.join();
  // Two entries were logged but only one is raised. Its stack comes from the provider, which is
  // asked because this is an error.
  EXPECT_EQ(seen, std::vector<std::string>{"main thread|at Main()|Error"});
  EXPECT_TRUE(capture.Contains("worker thread")) << "the sink still gets it";

  Debug::RemoveLogMessageReceived(id);
  Debug::Log("after removal");
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(LogTest, ASubscriberThatLogsDoesNotRecurse) {
  int calls = 0;
  Debug::AddLogMessageReceived([&](const std::string&, const std::string&, LogType) {
    ++calls;
    Debug::Log("from the subscriber");
  });
  // The subscriber's own entry reaches the sink with the event held back, so calls stops at 1.
  Debug::Log("outer");
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(capture.Contains("from the subscriber"));
}

// Has both bases, so code holding it as a std::exception can still reach the stack through a cast.
class TracedFailure : public std::runtime_error, public TracedException {
 public:
  TracedFailure(const char* what, std::string stack)
      : std::runtime_error(what), stack_(std::move(stack)) {}
  const std::string& stackTrace() const override { return stack_; }

 private:
  std::string stack_;
};

TEST_F(LogTest, AnExceptionsLineCarriesTheStackItWasRaisedFrom) {
  std::vector<std::string> heard;
  Debug::AddLogMessageReceived([&](const std::string& text, const std::string& stack, LogType) {
    heard.push_back(text + "|" + stack);
  });
  Debug::LogException(TracedFailure("broke", "at main.lua:3"));
  Debug::LogException(std::runtime_error("plain"));
  const std::vector<LogCapture::Entry> entries = capture.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].type, LogType::Exception);
  EXPECT_EQ(entries[0].text, "engine::(anonymous namespace)::TracedFailure: broke\nat main.lua:3");
  // Without a stack no line break follows the text, and the event's second part below is empty.
  EXPECT_EQ(entries[1].text, "std::runtime_error: plain");
  EXPECT_EQ(heard, (std::vector<std::string>{
                       "engine::(anonymous namespace)::TracedFailure: broke|at main.lua:3",
                       "std::runtime_error: plain|"}))
      << "the log event keeps text and stack apart";
}

TEST_F(LogTest, AFailingSubscriberIsLoggedWithTheStackItFailedAt) {
  Debug::AddLogMessageReceived([](const std::string&, const std::string&, LogType) {
    throw TracedFailure("listener broke", "at listener.lua:7");
  });
  // The throw ends inside the default handler, so this returns normally; the report holds what()
  // and the stack but no type name.
  Debug::Log("outer");
  EXPECT_TRUE(capture.Contains(LogType::Exception,
                               "log subscriber failed: listener broke\nat listener.lua:7"));
}

}  // namespace
}  // namespace engine
