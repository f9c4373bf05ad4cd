/*
 * Forwards calls to static methods of a Java class and hands the results that come back to
 * sdkCallback. Everything outgoing passes through Java(), which binds the class on first use.
 * Incoming text goes through ReadMessage, is logged by way of ResultForLog and then reaches the
 * callback. The instance and the bound class are separate statics, so Reset has to clear both.
 */
#include "platform_sdk/corvel_native.h"

#include <nlohmann/json.hpp>

#include <memory>

#include "core/guarded_call.h"
#include "platform/engine/log.h"
#include "platform/java/player_class.h"
#include "platform/reflect/error.h"

namespace CorvelFramework {
namespace {

std::unique_ptr<CorvelNative>& Instance() {
  static std::unique_ptr<CorvelNative> native;
  return native;
}

// Kept outside the instance because Java() is static and needs none.
std::unique_ptr<java::JavaClass>& Bound() {
  static std::unique_ptr<java::JavaClass> javaClass;
  return javaClass;
}

// Never quotes the message: results carry tickets.
Zenk::ZenkNativeCbMsg ReadMessage(const std::string& message) {
  // The false turns off parse exceptions: bad text gives a discarded value, which is no object, so
  // one check covers both cases.
  const nlohmann::json json = nlohmann::json::parse(message, nullptr, false);
  if (!json.is_object()) {
    throw reflect::Error("setReceive: a result message of " + std::to_string(message.size()) +
                         " bytes that is not a JSON object");
  }
  Zenk::ZenkNativeCbMsg parsed;
  for (auto [key, into] :
       {std::pair{"ModuleName", &parsed.ModuleName}, std::pair{"FuncName", &parsed.FuncName},
        std::pair{"Result", &parsed.Result}}) {
    const auto found = json.find(key);
    // A missing or null key is allowed, so {} is a valid message. Result must be a text even when
    // its content is JSON; a nested object raises.
    if (found == json.end() || found->is_null()) continue;
    if (!found->is_string()) {
      throw reflect::Error(std::string("setReceive: the result message's ") + key +
                           " is not a text");
    }
    *into = found->get<std::string>();
  }
  return parsed;
}

}  // namespace

bool CorvelNative::flag = false;

CorvelNative& CorvelNative::instance() {
  if (!Instance()) Instance() = std::make_unique<CorvelNative>();
  return *Instance();
}

void CorvelNative::Reset() {
  Instance().reset();
  // The next call then looks the class up again instead of using the old binding.
  Bound().reset();
  flag = false;
}

// If binding throws, Bound() stays empty and the next call tries again.
const java::JavaClass& CorvelNative::Java() {
  // Bound here rather than at start-up: a class missing then must not end the process, and
  // one installed later is still found.
  if (!Bound()) Bound() = std::make_unique<java::JavaClass>(kJavaClass);
  return *Bound();
}

void CorvelNative::_call(const std::string& moduleName, const std::string& funcName,
                         const std::string& args) {
  Java().CallStatic("call", moduleName, funcName, args);
}

std::string CorvelNative::_callString(const std::string& moduleName, const std::string& funcName,
                                      const std::string& args) {
  // The template argument names the expected result type; _call has none because it expects no
  // answer.
  return Java().CallStatic<std::string>("callString", moduleName, funcName, args);
}

bool CorvelNative::_callBool(const std::string& moduleName, const std::string& funcName,
                             const std::string& args) {
  return Java().CallStatic<bool>("callBool", moduleName, funcName, args);
}

void CorvelNative::SetHostObject(const std::string& gameObjectName, const std::string& methodName) {
  // Unlike the calls above, a failure ends here, so _init_corvel completes even without the Java
  // class.
  try {
    Java().CallStatic("setHostObject", gameObjectName, methodName);
  } catch (const std::exception& error) {
    engine::Debug::LogError(error.what());
  }
}

void CorvelNative::_init_corvel(const std::string& obj, const std::string& methodName,
                                Callback callback) {
  // Stored before Java learns where to send results, so an early one already finds its callback.
  sdkCallback = std::move(callback);
  SetHostObject(obj, methodName);
}

void CorvelNative::_init() {
  // Fetched first, so without an activity this raises and Java's init is not called.
  const java::JavaObject activity =
      java::JavaClass(java::PlayerClass::kClassName)
          .GetStatic<java::JavaObject>(java::PlayerClass::kCurrentActivity);
  Java().CallStatic("init", activity);
}

void CorvelNative::setReceive(const std::string& message) {
  // A malformed message raises here, before anything is logged or called.
  const Zenk::ZenkNativeCbMsg parsed = ReadMessage(message);
  engine::Debug::Log("onSdkEvent=>moduleName:" + parsed.ModuleName +
                     "; funcName:" + parsed.FuncName +
                     "; result:" + Zenk::ResultForLog(parsed.FuncName, parsed.Result));
  // The callback gets the result unmasked. What it throws is logged and does not leave this
  // method.
  Mox::Dravel::CallGuarded(sdkCallback, parsed.ModuleName, parsed.FuncName, parsed.Result);
}

}  // namespace CorvelFramework
