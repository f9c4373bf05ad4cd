/*
 * Sends each call to the Java bridge or to the module manager, depending on its module key, and
 * turns exceptions on that way into log lines and a neutral answer. Init must set up the manager
 * before the coroutine begun by setGameObjectName can start the modules. The static accessors go
 * through GetInstance, so they create the facade if there is none.
 */
#include "platform_sdk/corvel.h"

#include <exception>
#include <memory>

#include "platform/engine/log.h"
#include "platform/engine/transform.h"
#include "platform_sdk/corvel_native.h"
#include "platform_sdk/cv_coroutine_starter.h"
#include "platform_sdk/error_text.h"
#include "platform_sdk/logger.h"
#include "platform_sdk/text_form.h"

namespace CorvelFramework {
namespace {

// Holds a pointer rather than the object itself, so Reset can destroy the facade and the next
// GetInstance builds a fresh one.
std::unique_ptr<Corvel>& Instance() {
  static std::unique_ptr<Corvel> facade;
  return facade;
}

// Runs a routed call; any error on the way is logged under `prefix` with its stack, and the
// answer is `none`.
template <class R, class Body>
R Routed(const char* prefix, R none, Body&& body) {
  try {
    // Only std::exception and its descendants are caught; anything else thrown passes on to the
    // caller.
    return body();
  } catch (const std::exception& error) {
    Logger::i(prefix + std::string(error.what()));
    if (const std::string stack = StackTraceOf(error); !stack.empty()) {
      engine::Debug::LogError(stack);
    }
    return none;
  }
}

bool ToJava(const std::string& module) {
  // With the flag set, "stat_sdk" goes to Java and "platform_sdk" stays here; without it every
  // module stays here.
  return CorvelNative::flag && module != CorvelModule::MODULE_PLATFORM;
}

}  // namespace

Corvel& Corvel::GetInstance() {
  if (!Instance()) Instance() = std::make_unique<Corvel>();
  return *Instance();
}

void Corvel::Reset() {
  Instance().reset();
}

void Corvel::Init(Callback callback) {
  manager = &CVModuleManager::instance();
  manager->init(std::move(callback));
  // Set last, so it stays false when init raises.
  isInit = true;
}

void Corvel::Init(const std::string& obj, const std::string& /*methodName*/, Callback callback) {
  // Setting up first means the coroutine started next finds isInit true and need not wait.
  Init(std::move(callback));
  setGameObjectName(obj);
}

void Corvel::setGameObjectName(const std::string& obj) {
  _gameObjectName = obj;
  CVCoroutineStarterManager::name = obj;
  CVCoroutineStarterManager::Init()->StartCoroutine(WaitForInitialization());
}

// Used before Init, this polls every 0.1 seconds. Init sets manager before isInit, so manager is
// there once the loop ends.
engine::Routine Corvel::WaitForInitialization() {
  while (!isInit) co_await engine::Seconds{0.1};
  manager->StartEngine();
}

void Corvel::Call(const std::string& module, const std::string& func, const std::string& args) {
  Logger::i("call :" + module + "func：" + func);
  Routed("call handler:", 0, [&] {
    if (ToJava(module)) {
      CorvelNative::instance()._call(module, func, args);
    } else {
      CVModuleManager::instance().call(module, func, args);
    }
    // Routed needs a value to return, so a call without an answer gives an unused 0.
    return 0;
  });
}

std::string Corvel::CallString(const std::string& module, const std::string& func,
                               const std::string& args) {
  Logger::i("CallString:" + module + "func：" + func);
  return Routed("CallString handler:", std::string(), [&] {
    if (ToJava(module)) return CorvelNative::instance()._callString(module, func, args);
    const reflect::Value result = CVModuleManager::instance().call(module, func, args);
    // The caller gets the same empty text for nil, for an error and for an empty result; only the
    // log tells them apart.
    if (result.IsNil()) {
      engine::Debug::Log("CallString返回空值 [" + module + "." + func + "]");
      return std::string();
    }
    return TextForm(result);
  });
}

bool Corvel::CallBool(const std::string& module, const std::string& func, const std::string& args) {
  return Routed("CallBool handler:", false, [&] {
    if (ToJava(module)) return CorvelNative::instance()._callBool(module, func, args);
    const reflect::Value result = CVModuleManager::instance().call(module, func, args);
    // Only a real bool counts: the text "true" or the number 1 answers false.
    const bool* answer = result.GetIf<bool>();
    return answer != nullptr && *answer;
  });
}

void Corvel::CorvelStat(CorvelLogType log_type, int sub_type, const std::string& type_name,
                        const std::optional<std::string>& extra) {
  // Before Init there is no manager, and the event is dropped.
  if (CVModuleManager* host = GetInstance().manager) {
    host->CorvelStat(log_type, sub_type, type_name, extra);
  }
}

void Corvel::SetPrefabFunc(PrefabFunc func) {
  // Stored before the handler is invoked, so the handler can already get it through Func, and kept
  // even if the handler raises.
  _func = std::move(func);
  try {
    CVModuleManager::instance().invoke(kPlatformHandlerClass, "SetPrefabFunc", "");
  } catch (const std::exception& error) {
    Logger::i(error.what());
  }
}

void Corvel::SetCanvas(engine::Transform* transform) {
  _canvas = transform;
}

engine::Transform* Corvel::Canvas() {
  return GetInstance()._canvas.get();
}

Corvel::PrefabFunc Corvel::Func() {
  return GetInstance()._func;
}

// Not wrapped in Routed, so a malformed message raises to the caller.
void Corvel::setReceive(const std::string& msg) {
  CorvelNative::instance().setReceive(msg);
}

}  // namespace CorvelFramework
