/*
 * Exercises the engine's services through their registered names and compares the outcome with the
 * C++ statics behind them, so a wrong binding shows as a difference between the two views. The
 * fixture registers the types, owns a live engine and a log capture, and offers helpers that look
 * up a type or read a static member. Tests call, get and set through reflect, using the C++ side
 * to prepare state that is not driven by name. Service state outlives a test, so the fixture
 * resets it afterwards.
 */
#include "platform/engine/service_types.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/screen.h"
#include "platform/engine/time.h"
#include "platform/engine/web_request.h"
#include "platform/reflect/access.h"

namespace engine {
namespace {

using reflect::Value;

// The services as generic access by member name reaches them, on the engine's own state.
class ServiceTypesTest : public ::testing::Test {
 protected:
  ServiceTypesTest() {
    // Engine types must be in the registry before the service types. The second service
    // registration is deliberate: the tests then run against a registry that was filled twice.
    RegisterEngineTypes();
    RegisterServiceTypes();
    RegisterServiceTypes();
  }
  // This body runs before the members are destroyed, so the resets happen while the engine still
  // exists. Time is not among them.
  ~ServiceTypesTest() override {
    Screen::Reset();
    Input::Reset();
    Application::Reset();
    Resources::Reset();
  }

  // Throws on an unknown name because a reference cannot stand for "none"; the test then fails
  // with the missing name in its message.
  static const reflect::Type& Type(const std::string& name) {
    const reflect::Type* type = reflect::Registry::Global().Find(name);
    if (type == nullptr) throw std::runtime_error("not registered: " + name);
    return *type;
  }
  // Uses EXPECT because ASSERT cannot return from a function that yields a value. After a failed
  // read the test goes on with whatever value the result holds.
  static Value Read(const std::string& type, const std::string& member) {
    reflect::Result read = reflect::GetStatic(Type(type), member);
    EXPECT_TRUE(read) << type << "." << member << ": " << read.error;
    return read.value;
  }

  // Declared before the engine, so it is built first and destroyed last, and is in place for the
  // engine's whole life.
  LogCapture log;
  Engine engine;
};

TEST_F(ServiceTypesTest, TimeScreenAndApplicationReadAndSetTheEngineState) {
  engine.Step(0.25);
  engine.Step(0.25);
  EXPECT_EQ(Read("engine.Time", "frameCount"), Value(Time::frameCount()));
  EXPECT_EQ(Read("engine.Time", "unscaledTime"), Value(Time::unscaledTime()));
  // 0.5 is exact in both double and float, so the equality below needs no tolerance.
  ASSERT_TRUE(reflect::SetStatic(Type("engine.Time"), "timeScale", 0.5));
  EXPECT_EQ(Time::timeScale(), 0.5f);
  // Puts the normal scale back, as the fixture's destructor leaves Time alone. The integer 1 also
  // shows that a float member accepts a whole number.
  ASSERT_TRUE(reflect::SetStatic(Type("engine.Time"), "timeScale", 1));

  ASSERT_TRUE(reflect::CallStatic(Type("engine.Screen"), "SetResolution", {800, 600}));
  EXPECT_EQ(Read("engine.Screen", "width"), Value(800));
  EXPECT_EQ(Read("engine.Screen", "height"), Value(600));
  // The constant read by name is handed on as it came, the way a script would pass it.
  ASSERT_TRUE(reflect::SetStatic(Type("engine.Screen"), "sleepTimeout",
                                 Read("engine.SleepTimeout", "NeverSleep")));
  EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::NeverSleep);

  // The platform is set from C++ and then read by name, where the enum appears as its int value.
  Application::SetPlatform(RuntimePlatform::IPhonePlayer);
  EXPECT_EQ(Read("engine.Application", "platform"), Value(int(RuntimePlatform::IPhonePlayer)));
  ASSERT_TRUE(reflect::CallStatic(Type("engine.Application"), "Quit"));
  EXPECT_TRUE(Application::quitRequested());
  // Reading the path is not tried here; the point is that setting it by name is refused.
  EXPECT_FALSE(reflect::SetStatic(Type("engine.Application"), "persistentDataPath", "/elsewhere"))
      << "the device's folders are the engine's to say";
}

TEST_F(ServiceTypesTest, InputReportsTheTouchesOfTheFrame) {
  // The touch is handed in before the frame begins and read afterwards. Its fields differ from one
  // another (finger 3, position 10 and 20, delta 1 and 2), so a mixed-up binding shows.
  Input::SetTouches({Touch{3, {10, 20}, {1, 2}, TouchPhase::Moved, 1}});
  Input::BeginFrame();
  EXPECT_EQ(Read("engine.Input", "touchCount"), Value(1));
  reflect::Result touch = reflect::CallStatic(Type("engine.Input"), "GetTouch", {0});
  ASSERT_TRUE(touch) << touch.error;
  EXPECT_EQ(reflect::Get(touch.value, "fingerId").value, Value(3));
  EXPECT_EQ(reflect::Get(touch.value, "phase").value, Value(int(TouchPhase::Moved)));
  // Members of a returned struct are reached by a second Get on the value of the first: touch,
  // then position, then y.
  EXPECT_EQ(reflect::Get(reflect::Get(touch.value, "position").value, "y").value, Value(20.0));
  EXPECT_EQ(Read("engine.Input", "touches").AsList().size(), 1u);
}

TEST_F(ServiceTypesTest, DebugWritesEachLevelAndResourcesLoadByPath) {
  struct Line {
    const char* method;
    LogType type;
  };
  for (const Line& line : {Line{"Log", LogType::Log}, Line{"LogWarning", LogType::Warning},
                           Line{"LogError", LogType::Error}, Line{"LogAssertion", LogType::Assert},
                           Line{"LogException", LogType::Exception}}) {
    const Value args[] = {"Probe", "a line"};
    // LogException takes two arguments, a type name and a message, while the others take just the
    // message. The span therefore covers both array entries or only "Probe", and the text looked
    // for below changes with it.
    const std::span<const Value> given(args, line.type == LogType::Exception ? 2 : 1);
    ASSERT_TRUE(reflect::CallStatic(Type("engine.Debug"), line.method, given)) << line.method;
    EXPECT_TRUE(log.Contains(line.type, line.type == LogType::Exception ? "a line" : "Probe"))
        << line.method;
  }

  // The process id in the folder name keeps test processes running at the same time apart.
  const auto shipped =
      std::filesystem::temp_directory_path() / ("service_types_" + std::to_string(::getpid()));
  std::filesystem::create_directories(shipped / "resources");
  // The temporary stream closes at the end of this statement, so the text is on disk before Load
  // looks for it.
  std::ofstream(shipped / "resources" / "note.txt") << "hello";
  Application::SetStreamingAssetsPath(shipped.string());
  reflect::Result loaded = reflect::CallStatic(Type("engine.Resources"), "Load", {"note"});
  ASSERT_TRUE(loaded) << loaded.error;
  EXPECT_EQ(reflect::Get(loaded.value, "text").value, Value("hello"));
  // A path with no resource yields an empty value, which is what a script sees as null.
  EXPECT_EQ(reflect::CallStatic(Type("engine.Resources"), "Load", {"none"}).value, Value());
  reflect::Result unload = reflect::CallStatic(Type("engine.Resources"), "UnloadUnusedAssets");
  ASSERT_TRUE(unload) << unload.error;
  EXPECT_EQ(Resources::unloadUnusedAssetsCount(), 1);
  // The unload operation is checked for completion after one engine step.
  engine.Step(0.1);
  EXPECT_EQ(reflect::Get(unload.value, "IsDone").value, Value(true));
  std::filesystem::remove_all(shipped);
}

TEST_F(ServiceTypesTest, AWebRequestMadeByNameReadsAFile) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("service_types_" + std::to_string(::getpid()) + ".txt");
  // The length 3 is given because a plain literal would end at the zero byte; the test needs that
  // byte to come through the request intact.
  std::ofstream(file, std::ios::binary) << std::string("a\0b", 3);
  reflect::Result made =
      reflect::CallStatic(Type("engine.WebRequest"), "Get", {"file://" + file.string()});
  ASSERT_TRUE(made) << made.error;
  const Value request = made.value;
  EXPECT_EQ(reflect::Get(request, "method").value, Value("GET"));
  ASSERT_TRUE(reflect::Set(request, "timeout", 5));
  ASSERT_TRUE(reflect::Call(request, "SendWebRequest"));
  // The wait is bounded at 5 seconds, so a stuck request fails the test instead of hanging it.
  EXPECT_EQ(reflect::Call(request, "Wait", {5.0}).value, Value(true));
  EXPECT_EQ(reflect::Get(request, "IsDone").value, Value(true));
  EXPECT_EQ(reflect::Get(request, "result").value, Value(int(WebRequestResult::Success)));
  EXPECT_EQ(reflect::Get(request, "data").value, Value(std::string("a\0b", 3)));
  EXPECT_EQ(reflect::Get(request, "error").value, Value(""));
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace engine
