/*
 * Fills a reflection registry with the engine's services, so that scripts can reach them by name.
 * RegisterServiceTypes hands the one registry to a helper per area, and each helper chains its
 * entries onto reflect::Class or reflect::Enum builders. The quoted names are what scripts see:
 * renaming a C++ member leaves them as they are, while changing a string breaks the scripts that
 * use it. Entries bind a member directly where its signature fits, and go through a small lambda
 * where an overload must be picked or a type converted.
 */
#include "platform/engine/service_types.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/application.h"
#include "platform/engine/asset_database.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/screen.h"
#include "platform/engine/text_asset.h"
#include "platform/engine/time.h"
#include "platform/engine/web_request.h"

namespace engine {
namespace {

// Properties given one function are registered with a getter alone. timeScale, fixedDeltaTime and
// maximumDeltaTime also get a setter; the clocks and the frame count have none, since the engine's
// frame stepping moves them on.
void RegisterTime(reflect::Registry& registry) {
  reflect::Class<Time>("engine.Time", registry)
      .StaticProperty("time", &Time::time)
      .StaticProperty("deltaTime", &Time::deltaTime)
      .StaticProperty("unscaledTime", &Time::unscaledTime)
      .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime)
      .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup)
      .StaticProperty("frameCount", &Time::frameCount)
      .StaticProperty("timeScale", &Time::timeScale, &Time::SetTimeScale)
      .StaticProperty("fixedDeltaTime", &Time::fixedDeltaTime, &Time::SetFixedDeltaTime)
      .StaticProperty("fixedTime", &Time::fixedTime)
      .StaticProperty("maximumDeltaTime", &Time::maximumDeltaTime, &Time::SetMaximumDeltaTime);
}

// Width and height are registered without setters and change together through SetResolution. The
// dpi has a getter alone: SetDpi and Reset are left to C++ callers. sleepTimeout can be written,
// with a number of seconds or one of the SleepTimeout values below.
void RegisterScreen(reflect::Registry& registry) {
  reflect::Class<Screen>("engine.Screen", registry)
      .StaticProperty("width", &Screen::width)
      .StaticProperty("height", &Screen::height)
      .StaticMethod("SetResolution", &Screen::SetResolution)
      .StaticProperty("dpi", &Screen::dpi)
      .StaticProperty("sleepTimeout", &Screen::sleepTimeout, &Screen::SetSleepTimeout);
  // The constants are plain values, not functions, so lambdas wrap them as getters: NeverSleep
  // reads as -1 and SystemSetting as -2.
  reflect::Class<SleepTimeout>("engine.SleepTimeout", registry)
      .StaticProperty("NeverSleep", [] { return SleepTimeout::NeverSleep; })
      .StaticProperty("SystemSetting", [] { return SleepTimeout::SystemSetting; });
}

void RegisterInput(reflect::Registry& registry) {
  reflect::Enum<TouchPhase>("engine.TouchPhase", registry)
      .Value("Began", TouchPhase::Began)
      .Value("Moved", TouchPhase::Moved)
      .Value("Stationary", TouchPhase::Stationary)
      .Value("Ended", TouchPhase::Ended)
      .Value("Canceled", TouchPhase::Canceled);
  // The default constructor lets scripts build a Touch of their own and fill in its fields, phase
  // taking a value of the enum above.
  reflect::Class<Touch>("engine.Touch", registry)
      .Constructor<>()
      .Field("fingerId", &Touch::fingerId)
      .Field("position", &Touch::position)
      .Field("deltaPosition", &Touch::deltaPosition)
      .Field("phase", &Touch::phase)
      .Field("tapCount", &Touch::tapCount);
  // Input is mostly for reading: multiTouchEnabled is the one entry here with a setter.
  reflect::Class<Input>("engine.Input", registry)
      .StaticProperty("touchCount", &Input::touchCount)
      .StaticMethod("GetTouch", &Input::GetTouch)
      .StaticProperty("touches", [] { return Input::touches(); })
      .StaticProperty("touchSupported", &Input::touchSupported)
      .StaticProperty("multiTouchEnabled", &Input::multiTouchEnabled, &Input::SetMultiTouchEnabled)
      .StaticProperty("mousePosition", &Input::mousePosition)
      .StaticMethod("GetMouseButton", &Input::GetMouseButton)
      .StaticMethod("GetMouseButtonDown", &Input::GetMouseButtonDown)
      .StaticMethod("GetMouseButtonUp", &Input::GetMouseButtonUp);
}

// Registers the three enums whose values the platform, systemLanguage and internetReachability
// properties report, then the class itself. The value lists are written by hand, so an enumerator
// added in C++ stays without a script name until it is listed here as well.
void RegisterApplication(reflect::Registry& registry) {
  using RP = RuntimePlatform;
  reflect::Enum<RP>("engine.RuntimePlatform", registry)
      .Value("Android", RP::Android)
      .Value("IPhonePlayer", RP::IPhonePlayer)
      .Value("WindowsPlayer", RP::WindowsPlayer)
      .Value("WindowsEditor", RP::WindowsEditor)
      .Value("OSXEditor", RP::OSXEditor)
      .Value("OSXPlayer", RP::OSXPlayer)
      .Value("LinuxPlayer", RP::LinuxPlayer)
      .Value("WebGLPlayer", RP::WebGLPlayer)
      .Value("Other", RP::Other);
  using SL = SystemLanguage;
  reflect::Enum<SL>("engine.SystemLanguage", registry)
      .Value("ChineseSimplified", SL::ChineseSimplified)
      .Value("ChineseTraditional", SL::ChineseTraditional)
      .Value("English", SL::English)
      .Value("Japanese", SL::Japanese)
      .Value("Korean", SL::Korean)
      .Value("French", SL::French)
      .Value("German", SL::German)
      .Value("Spanish", SL::Spanish)
      .Value("Russian", SL::Russian)
      .Value("Thai", SL::Thai)
      .Value("Vietnamese", SL::Vietnamese)
      .Value("Unknown", SL::Unknown);
  using NR = NetworkReachability;
  reflect::Enum<NR>("engine.NetworkReachability", registry)
      .Value("NotReachable", NR::NotReachable)
      .Value("ReachableViaCarrierDataNetwork", NR::ReachableViaCarrierDataNetwork)
      .Value("ReachableViaLocalAreaNetwork", NR::ReachableViaLocalAreaNetwork);
  using A = Application;
  // Scripts can write targetFrameRate and runInBackground; the other properties, such as the
  // paths, the platform and the focus state, are registered with getters alone.
  reflect::Class<A>("engine.Application", registry)
      .StaticProperty("persistentDataPath", &A::persistentDataPath)
      .StaticProperty("streamingAssetsPath", &A::streamingAssetsPath)
      .StaticProperty("dataPath", &A::dataPath)
      .StaticProperty("platform", &A::platform)
      .StaticProperty("isEditor", &A::isEditor)
      .StaticProperty("isMobilePlatform", &A::isMobilePlatform)
      .StaticProperty("isPlaying", &A::isPlaying)
      .StaticMethod("Quit", &A::Quit)
      .StaticProperty("isFocused", &A::isFocused)
      .StaticProperty("isPaused", &A::isPaused)
      .StaticProperty("targetFrameRate", &A::targetFrameRate, &A::SetTargetFrameRate)
      .StaticProperty("runInBackground", &A::runInBackground, &A::SetRunInBackground)
      .StaticProperty("systemLanguage", &A::systemLanguage)
      .StaticProperty("version", &A::version)
      .StaticProperty("identifier", &A::identifier)
      .StaticProperty("internetReachability", &A::internetReachability);
}

void RegisterDebug(reflect::Registry& registry) {
  // The lambdas fix one string signature per entry. LogException is registered twice, and the two
  // entries differ in argument count: a call with a type and a message reaches the first, and a
  // call that adds a stack trace reaches the second.
  reflect::Class<Debug>("engine.Debug", registry)
      .StaticMethod("Log", [](const std::string& message) { Debug::Log(message); })
      .StaticMethod("LogWarning", [](const std::string& message) { Debug::LogWarning(message); })
      .StaticMethod("LogError", [](const std::string& message) { Debug::LogError(message); })
      .StaticMethod("LogAssertion",
                    [](const std::string& message) { Debug::LogAssertion(message); })
      .StaticMethod("LogException",
                    [](const std::string& exceptionType, const std::string& message) {
                      Debug::LogException(exceptionType, message);
                    })
      .StaticMethod("LogException", [](const std::string& exceptionType, const std::string& message,
                                       const std::string& stackTrace) {
        Debug::LogException(exceptionType, message, stackTrace);
      });
}

void RegisterResources(reflect::Registry& registry) {
  // The one member lets a script poll an operation. It is a property here, though a method in C++,
  // so scripts read it without a call.
  reflect::Class<AsyncOperation>("engine.AsyncOperation", registry)
      .Property("IsDone", &AsyncOperation::IsDone);
  // Load also exists as a template with the asset type as its argument, so the lambda settles on
  // the untyped form: the script gets the object whatever its type, or null when the path is
  // refused or nothing is found. UnloadUnusedAssets returns an operation that completes in the
  // next frame, not at once.
  reflect::Class<Resources>("engine.Resources", registry)
      .StaticMethod("Load", [](const std::string& path) { return Resources::Load(path); })
      .StaticMethod("UnloadAsset", &Resources::UnloadAsset)
      .StaticMethod("UnloadUnusedAssets", &Resources::UnloadUnusedAssets);
}

// Editor tools read project files through it; setting the project stays host-only.
void RegisterAssetDatabase(reflect::Registry& registry) {
  reflect::Class<AssetDatabase>("engine.AssetDatabase", registry)
      .StaticProperty("scriptFolder", &AssetDatabase::scriptFolder)
      .StaticMethod("LoadTextAsset",
                    [](const std::string& path) { return AssetDatabase::LoadTextAsset(path); });
}

// Scripts own the requests they make: a request lives while a script holds it, and its
// destruction aborts a transfer still running.
void RegisterWebRequest(reflect::Registry& registry) {
  using WRR = WebRequestResult;
  reflect::Enum<WRR>("engine.WebRequestResult", registry)
      .Value("InProgress", WRR::InProgress)
      .Value("Success", WRR::Success)
      .Value("ConnectionError", WRR::ConnectionError)
      .Value("ProtocolError", WRR::ProtocolError)
      .Value("DataProcessingError", WRR::DataProcessingError);
  using WR = WebRequest;
  using Shared = std::shared_ptr<WR>;
  // The factories wrap their results in a shared_ptr, the form in which a script's hold on a
  // request is counted. Post has two entries told apart by their arguments: a URL with a table of
  // form fields, or a URL with a body and its content type.
  reflect::Class<WR>("engine.WebRequest", registry)
      .StaticMethod("Get", [](std::string url) { return Shared(WR::Get(std::move(url))); })
      // A script table has no order of its own: the form goes in key order.
      .StaticMethod("Post",
                    [](std::string url, const std::map<std::string, std::string>& form) {
                      // std::map iterates in ascending key order, so a table holding b=2 and a=1
                      // becomes the fields a=1, b=2 on every run.
                      return Shared(WR::Post(std::move(url), WR::Fields(form.begin(), form.end())));
                    })
      .StaticMethod(
          "Post",
          [](std::string url, std::string body, std::string contentType) {
            // The strings arrive by value and are moved on, so a large body is not copied a second
            // time here.
            return Shared(WR::Post(std::move(url), std::move(body), std::move(contentType)));
          })
      .StaticMethod(
          "Put",
          [](std::string url, std::string body, std::string contentType) {
            return Shared(WR::Put(std::move(url), std::move(body), std::move(contentType)));
          })
      .Property("method", &WR::method)
      .Property("url", &WR::url)
      .Method("SetRequestHeader",
              [](WR& request, std::string name, std::string value) {
                request.SetRequestHeader(std::move(name), std::move(value));
              })
      .Property("timeout", &WR::timeout, &WR::SetTimeout)
      .Method("SendWebRequest", &WR::SendWebRequest)
      .Property("IsDone", &WR::IsDone)
      .Property("result", &WR::result)
      .Property("responseCode", &WR::responseCode)
      .Property("text", &WR::text)
      // Bytes cross as a Lua string.
      .Property("data",
                [](const WR& request) {
                  // Read once into a local, so that begin and end belong to the same object even
                  // if data() returns a new one per call. Building the string from a range keeps
                  // zero bytes, where a C string would end at the first.
                  const auto bytes = request.data();
                  return std::string(bytes.begin(), bytes.end());
                })
      .Property("error", &WR::error)
      .Property("responseHeaders",
                [](const WR& request) {
                  // A new map is built on each read, so a script that changes it does not alter
                  // the request's own headers. A script that needs many headers does better to
                  // keep the map than to read the property again for each.
                  reflect::Map headers;
                  for (const auto& [name, value] : request.responseHeaders()) {
                    headers.Set(name, reflect::Value(value));
                  }
                  return headers;
                })
      .Method("GetResponseHeader",
              [](const WR& request, const std::string& name) {
                return request.GetResponseHeader(name);
              })
      .Method("Wait", &WR::Wait)
      .Method("Dispose", &WR::Dispose);
}

}  // namespace

// The entry point for the host: one call registers every group above in the given registry. A new
// helper has to be added to this list to take effect.
void RegisterServiceTypes(reflect::Registry& registry) {
  RegisterTime(registry);
  RegisterScreen(registry);
  RegisterInput(registry);
  RegisterApplication(registry);
  RegisterDebug(registry);
  RegisterResources(registry);
  RegisterAssetDatabase(registry);
  RegisterWebRequest(registry);
}

}  // namespace engine
