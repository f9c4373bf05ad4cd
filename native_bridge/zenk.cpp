/*
 * Carries calls from the game to a Java class on Android and brings native messages back to a host
 * callback and a script callback. Outgoing calls share one gate, Java(), and do nothing or return
 * an empty value when there is no class to call; exceptions from Java calls are logged and go no
 * further. Incoming messages arrive either as JSON text, which is checked and delivered at once,
 * or as three strings, which wait in a cache until both callbacks are set. Log lines for events
 * pass through ResultForLog, which hides the results of certain functions.
 */
#include "native_bridge/zenk.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

#include "platform/engine/application.h"
#include "platform/engine/log.h"

namespace {

// There is no default case, so that a compiler can warn about a platform that is not listed; Other
// and unlisted values end at the last return.
const char* PlatformName(engine::RuntimePlatform platform) {
  using engine::RuntimePlatform;
  switch (platform) {
    case RuntimePlatform::Android:
      return "Android";
    case RuntimePlatform::IPhonePlayer:
      return "IPhonePlayer";
    case RuntimePlatform::WindowsPlayer:
      return "WindowsPlayer";
    case RuntimePlatform::WindowsEditor:
      return "WindowsEditor";
    case RuntimePlatform::OSXEditor:
      return "OSXEditor";
    case RuntimePlatform::OSXPlayer:
      return "OSXPlayer";
    case RuntimePlatform::LinuxPlayer:
      return "LinuxPlayer";
    case RuntimePlatform::WebGLPlayer:
      return "WebGLPlayer";
    case RuntimePlatform::Other:
      break;
  }
  return "Other";
}

bool IsAndroid() {
  return engine::Application::platform() == engine::RuntimePlatform::Android;
}

// Why a native message cannot be read, or none when it is a message; member values that are
// missing or null read as "". Never quotes the text: it may hold a ticket.
std::optional<std::string_view> MalformedKind(const nlohmann::json& message) {
  // The order gives the most exact reason: broken text is "not JSON", [1] is "not a JSON object",
  // and {"Result": 5} has a member that is not text. Other members are ignored.
  if (message.is_discarded()) return "not JSON";
  if (!message.is_object()) return "not a JSON object";
  for (const char* key : {"ModuleName", "FuncName", "Result"}) {
    const auto found = message.find(key);
    if (found != message.end() && !found->is_null() && !found->is_string()) {
      return "a member that is not text";
    }
  }
  return std::nullopt;
}

// Call this only after MalformedKind has found no fault, because get throws on a value that is not
// a string.
std::string TextMember(const nlohmann::json& message, const char* key) {
  const auto found = message.find(key);
  if (found == message.end() || found->is_null()) return {};
  return found->get<std::string>();
}

// The event log lines are built here so that the result is masked in each of them.
std::string EventLine(const char* prefix, const std::string& module, const std::string& func,
                      const std::string& result) {
  return std::string(prefix) + module + "; funcName:" + func +
         "; result:" + Zenk::ResultForLog(func, result);
}

}  // namespace

Zenk& Zenk::GetInstance() {
  if (!_instance) _instance.reset(new Zenk());
  return *_instance;
}

// References handed out earlier dangle after this, and the next GetInstance call runs the
// constructor again.
void Zenk::ResetInstance() {
  _instance.reset();
}

Zenk::Zenk() {
  const engine::RuntimePlatform platform = engine::Application::platform();
  engine::Debug::Log(std::string("Zenk: running on ") + PlatformName(platform));
  if (platform != engine::RuntimePlatform::Android) return;
  try {
    // A class that cannot be loaded leaves javaCaller null, so later calls act as they do off
    // Android instead of failing.
    javaCaller = std::make_unique<java::JavaClass>(ANDROID_CLASS);
  } catch (const std::exception& error) {
    engine::Debug::Log(error.what());
  }
}

const java::JavaClass* Zenk::Java() const {
  return IsAndroid() ? javaCaller.get() : nullptr;
}

// R is taken from the fallback value, so its type matters: 0.0f asks Java for a float, 0 for an
// int. The fallback is returned off Android, without a loaded class, and when the call throws, so
// a caller cannot tell these from a real 0, false or empty text.
template <class R, class... A>
R Zenk::CallJava(R empty, std::string_view method, const A&... args) const {
  const java::JavaClass* javaClass = Java();
  if (javaClass == nullptr) return empty;
  try {
    return javaClass->CallStatic<R>(method, args...);
  } catch (const std::exception& error) {
    engine::Debug::Log(error.what());
    return empty;
  }
}

// The host callback is kept on every platform; only the SetHostObject part needs Java. Messages
// already cached stay there until doNativeCbList next runs.
void Zenk::Init(NativeCallback callback, const std::string& gameObjectName,
                const std::string& methodName) {
  hostCallback = std::move(callback);
  engine::Debug::Log("ZenkInit: start");
  SetHostObject(gameObjectName, methodName);
  engine::Debug::Log("ZenkInit: SetHostObject " + gameObjectName + " " + methodName);
  engine::Debug::Log("ZenkInit:Corvel:Init");
}

void Zenk::SetHostObject(const std::string& gameObjectName, const std::string& methodName) {
  const java::JavaClass* javaClass = Java();
  if (javaClass == nullptr) return;
  try {
    javaClass->CallStatic("setHostObject", gameObjectName, methodName);
  } catch (const std::exception& error) {
    engine::Debug::Log(error.what());
  }
}

// For calls without a result; a failure shows only in the log.
void Zenk::Call(const std::string& module, const std::string& func, const std::string& args) {
  const java::JavaClass* javaClass = Java();
  if (javaClass == nullptr) return;
  try {
    javaClass->CallStatic("call", module, func, args);
  } catch (const std::exception& error) {
    engine::Debug::Log(error.what());
  }
}

std::string Zenk::CallString(const std::string& module, const std::string& func,
                             const std::string& args) {
  return CallJava(std::string(), "callString", module, func, args);
}

int Zenk::CallInt(const std::string& module, const std::string& func, const std::string& args) {
  return CallJava(0, "callInt", module, func, args);
}

float Zenk::CallFloat(const std::string& module, const std::string& func, const std::string& args) {
  return CallJava(0.0f, "callFloat", module, func, args);
}

bool Zenk::CallBool(const std::string& module, const std::string& func, const std::string& args) {
  return CallJava(false, "callBool", module, func, args);
}

void Zenk::openLog(bool yesOrNot) {
  const java::JavaClass* javaClass = Java();
  if (javaClass == nullptr) return;
  try {
    javaClass->CallStatic("openLog", yesOrNot);
  } catch (const std::exception& error) {
    engine::Debug::Log(error.what());
  }
}

void Zenk::ReceiveNativeMsg(const std::string& message) {
  // The false argument makes the parser return a discarded value for bad text instead of throwing,
  // which MalformedKind then reports.
  const nlohmann::json json = nlohmann::json::parse(message, nullptr, false);
  if (const auto kind = MalformedKind(json)) {
    engine::Debug::LogWarning("Zenk: dropped a malformed native message of " +
                              std::to_string(message.size()) + " bytes: " + std::string(*kind));
    return;
  }
  const ZenkNativeCbMsg parsed{TextMember(json, "ModuleName"), TextMember(json, "FuncName"),
                               TextMember(json, "Result")};
  engine::Debug::Log(
      EventLine("onSdkEvent=>moduleName:", parsed.ModuleName, parsed.FuncName, parsed.Result));
  // Nothing is cached on this path: a callback that is not set at this moment does not get the
  // message.
  Deliver(parsed.ModuleName, parsed.FuncName, parsed.Result);
}

// Setting the callback delivers the waiting messages before this returns, so the callback must be
// ready to run by then. An empty callback delivers nothing.
void Zenk::SetLuaCallBack(NativeCallback callback) {
  scriptCallback = std::move(callback);
  doNativeCbList();
}

void Zenk::OnCorvelCallBack(const std::string& moduleName, const std::string& funcName,
                            const std::string& result) {
  // Both callbacks are required here, since a message delivered to one of them alone could not be
  // replayed for the other without repeating it.
  if (hostCallback && scriptCallback) {
    engine::Debug::Log(EventLine("onSdkEvent=>moduleName:", moduleName, funcName, result));
    Deliver(moduleName, funcName, result);
    return;
  }
  engine::Debug::Log(EventLine("onSdkEvent=>  cache moduleName:", moduleName, funcName, result));
  nativeCbList.push_back({moduleName, funcName, result});
}

// The condition is tested again for each message, because a callback may call ResetEnv, which ends
// the loop, or cause more messages to be cached. If a callback throws, the messages behind the
// current one remain for a later call.
void Zenk::doNativeCbList() {
  // Each message leaves the cache before it is delivered: a callback that fails must not get
  // the answers it already had again (a login or payment result twice).
  while (hostCallback && scriptCallback && !nativeCbList.empty()) {
    const ZenkNativeCbMsg message = std::move(nativeCbList.front());
    nativeCbList.erase(nativeCbList.begin());
    engine::Debug::Log(EventLine("doNativeCbList=> moduleName:", message.ModuleName,
                                 message.FuncName, message.Result));
    Deliver(message.ModuleName, message.FuncName, message.Result);
  }
}

// The host callback stays, so after a reset new messages are cached until a script callback is set
// again.
void Zenk::ResetEnv() {
  scriptCallback = nullptr;
  nativeCbList.clear();
}

// Each callback runs from a local copy, so it may replace or clear itself while running. The
// script callback is read after the host has returned: if the host calls ResetEnv, the script gets
// nothing, and if the host throws, the script is not called.
void Zenk::Deliver(const std::string& module, const std::string& func, const std::string& result) {
  if (const NativeCallback host = hostCallback) host(module, func, result);
  if (const NativeCallback script = scriptCallback) script(module, func, result);
}

// A "login" result of "abc" is logged as "<masked 3 bytes>". Only the log text changes; the
// callbacks get the full result. A further function with a secret result has to be added to this
// list.
std::string Zenk::ResultForLog(const std::string& funcName, const std::string& result) {
  static constexpr std::string_view kSecretFunctions[] = {"login", "pay", "payOrderId"};
  for (const std::string_view secret : kSecretFunctions) {
    if (funcName == secret) return "<masked " + std::to_string(result.size()) + " bytes>";
  }
  return result;
}
