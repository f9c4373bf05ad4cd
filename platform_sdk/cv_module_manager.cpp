/*
 * Sets up the SDK's modules from the configured table and routes calls to them by class and method
 * name through the reflection registry. init loads the configuration, starts statistics first so
 * that later steps can report, then prepares the other modules it finds in the table. Afterwards
 * call maps a module name to its class and invoke runs the method on a new object, while results
 * return through callback. init must run before call and StartEngine, which read allModules.
 * invoke and invokeStatic log errors and return nil; invokeDic and invokeInstance let them reach
 * the caller.
 */
#include "platform_sdk/cv_module_manager.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>

#include "core/guarded_call.h"
#include "platform/engine/log.h"
#include "platform/reflect/access.h"
#include "platform/reflect/convert.h"
#include "platform/reflect/error.h"
#include "platform/reflect/registry.h"
#include "platform_sdk/cv_config_module.h"
#include "platform_sdk/error_text.h"
#include "platform_sdk/cv_platform_module.h"
#include "platform_sdk/method_lookup.h"
#include "platform_sdk/sdk_types.h"

namespace CorvelFramework {
namespace {

// Held by pointer so that Reset can destroy the manager and the next instance() makes a new one;
// references taken before a Reset are dangling afterwards.
std::unique_ptr<CVModuleManager>& Instance() {
  static std::unique_ptr<CVModuleManager> manager;
  return manager;
}

// The configuration names bare classes, so "Push" is looked up as kNamespace, a dot and "Push".
std::string FullName(const std::string& classname) {
  return std::string(CVModuleManager::kNamespace) + "." + classname;
}

void LogMissingClass(const std::string& classname) {
  engine::Debug::LogError("反射调用失败：类型 " + FullName(classname) + " 不存在");
}

void LogMissingMethod(const std::string& funcName, const reflect::Type& type) {
  engine::Debug::LogError("方法不存在：" + funcName + " in " + type.FullName());
}

void LogUnexpected(const std::exception& error) {
  engine::Debug::LogError("反射调用异常：" + std::string(error.what()) + "\n" +
                          StackTraceOf(error));
}

// Calls a method the host found, logging what it raises under `prefix`: nil then.
reflect::Value CallLogged(const reflect::Overload& overload, const reflect::ObjectRef* object,
                          std::span<const reflect::Value> args, const std::string& prefix) {
  // ArgumentError has to be caught first, since the general handler would take it too. It means
  // the arguments did not fit and is logged with a stack trace, while an error from the method
  // itself is logged as its cause under the given prefix.
  try {
    return InvokeOn(overload, object, args);
  } catch (const reflect::ArgumentError& error) {
    LogUnexpected(error);
  } catch (const std::exception& error) {
    engine::Debug::LogError(prefix + CauseMessage(error));
  }
  return {};
}

std::string Dump(const nlohmann::ordered_json& json) {
  // Bytes that are not valid UTF-8 are replaced, so that a bad id or text cannot make the dump
  // throw.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

CVModuleManager& CVModuleManager::instance() {
  // Comes before the manager is made or used, because its lookups by class name depend on the
  // registered types.
  RegisterSdkTypes(reflect::Registry::Global());
  if (!Instance()) Instance() = std::make_unique<CVModuleManager>();
  return *Instance();
}

void CVModuleManager::Reset() {
  Instance().reset();
}

const reflect::Type* CVModuleManager::FindClass(const std::string& classname) {
  return reflect::Registry::Global().Find(FullName(classname));
}

void CVModuleManager::init(Callback callback) {
  // Stored before a module is touched, so that one reporting a result during its own init already
  // reaches the host.
  cb = std::move(callback);
  CVConfigModule& config = CVConfigModule::GetInstance();
  config.init();
  allModules = CVConfigModule::allModules;
  // Statistics go first because CorvelStat returns without a word while stathandler is nil. The
  // base data is handed over before the first event, so that the start event below already finds
  // the game and operator ids set.
  if (allModules->Contains("stat_sdk")) {
    stathandler = ModuleInstance("stat_sdk");
    const SDK& sdk = CVConfigModule::FirstSdk("stat_sdk");
    invokeInstance(stathandler, "init", reflect::List{sdk.extr, sdk.jar_name});
    nlohmann::ordered_json server;
    server["game_id"] = config.getGameId();
    server["op_id"] = config.getOpId();
    invokeInstance(stathandler, "updateBaseServer", reflect::List{Dump(server)});
  }
  CorvelStat(CorvelLogType::Init, 3001, "SDK初始化开始", std::nullopt);
  if (allModules->Contains("platform_sdk")) {
    const SDK& sdk = CVConfigModule::FirstSdk("platform_sdk");
    CVPlatformModule::GetInstance().init(sdk.extr, sdk.jar_name);
  }
  // The instance is not kept and gets no init call here; asking for it still makes a misconfigured
  // class fail during init.
  if (allModules->Contains("h5_sdk")) ModuleInstance("h5_sdk");
  if (allModules->Contains("server_sdk")) {
    const reflect::Value server = ModuleInstance("server_sdk");
    const SDK& sdk = CVConfigModule::FirstSdk("server_sdk");
    invokeInstance(server, "init", reflect::List{sdk.extr, sdk.jar_name});
  }
  if (allModules->Contains("ad_sdk")) {
    const reflect::Value ad = ModuleInstance("ad_sdk");
    reflect::List sdks;
    // The ad module gets its whole SDK list, where the other modules are given just the first
    // entry.
    for (const SDK& sdk : CVConfigModule::cvdk_module_config->ad_sdk->sdk_list) {
      sdks.push_back(reflect::ToValue(SDK(sdk)));
    }
    // The list is wrapped in a Value so that it counts as one argument. Passed bare, three SDKs
    // would become three arguments.
    invokeInstance(ad, "init", reflect::List{reflect::Value(std::move(sdks))});
  }
}

reflect::Value CVModuleManager::ModuleInstance(const std::string& key) {
  // The key must be in the table, as the result of Find is dereferenced; init tests Contains
  // before coming here.
  const std::string& classname = *allModules->Find(key);
  reflect::Value module = getInstance(classname, "GetInstance");
  // getInstance answers nil for an unknown class and for one without a static GetInstance. Setup
  // cannot go on without the object, so nil becomes an error here.
  if (module.IsNil()) {
    throw reflect::Error(key + ": " + FullName(classname) + " has no module instance");
  }
  return module;
}

void CVModuleManager::StartEngine() {
  // A start may run Init again, which rewrites the table: walk the keys as they were.
  for (const std::string& key : allModules->Keys()) {
    // Caught per module, so that one failing start does not keep the later modules from starting.
    // The empty text makes invoke choose the parameterless start.
    try {
      call(key, "start", "");
    } catch (const std::exception& error) {
      engine::Debug::LogError(key + " 模块初始化失败: " + error.what());
    }
  }
}

reflect::Value CVModuleManager::call(const std::string& moduleName, const std::string& funcName,
                                     const std::string& args) {
  const std::string* classname = allModules->Find(moduleName);
  // A module absent from the table throws, whereas a configured module whose class is unknown is
  // logged in invoke and gives nil.
  if (classname == nullptr) throw reflect::Error("no module " + moduleName + " is configured");
  return invoke(*classname, funcName, args);
}

// The object lives for this one call, so whatever a module must remember belongs in statics or in
// its shared instance, as with CVGServerModule's settings. Empty args mean no argument, not one
// empty string: a parameterless method is looked up then.
reflect::Value CVModuleManager::invoke(const std::string& classname, const std::string& funcName,
                                       const std::string& args) {
  try {
    const reflect::Type* type = FindClass(classname);
    if (type == nullptr) {
      LogMissingClass(classname);
      return {};
    }
    if (!type->CanMakeShared()) {
      engine::Debug::LogError("创建实例失败：" + type->FullName() + " 缺少无参构造函数");
      return {};
    }
    const reflect::ObjectRef object = type->MakeShared();
    if (args.empty()) {
      const reflect::Overload* method = FindParameterless(*type, funcName);
      if (method == nullptr) {
        LogMissingMethod(funcName, *type);
        return {};
      }
      return CallLogged(*method, &object, {}, "无参方法调用失败：");
    }
    const reflect::Overload* method = FindTextForm(*type, funcName);
    if (method == nullptr) {
      LogMissingMethod(funcName, *type);
      return {};
    }
    const reflect::Value text{args};
    return CallLogged(*method, &object, std::span<const reflect::Value>(&text, 1),
                      "带参方法调用失败：");
  } catch (const std::exception& error) {
    LogUnexpected(error);
    return {};
  }
}

reflect::Value CVModuleManager::invokeStatic(const std::string& classname,
                                             const std::string& funcName,
                                             const reflect::Value& args) {
  try {
    const reflect::Type* type = FindClass(classname);
    if (type == nullptr) {
      LogMissingClass(classname);
      return {};
    }
    // Nil stands for no argument, so a nil value cannot be passed on as one. Anything else is
    // handed over as a single argument that must match a parameter type exactly.
    if (args.IsNil()) {
      const reflect::Overload* method = FindParameterless(*type, funcName);
      if (method == nullptr || !method->isStatic) {
        LogMissingMethod(funcName, *type);
        return {};
      }
      return CallLogged(*method, nullptr, {}, "无参方法调用失败：");
    }
    const reflect::Overload* method = FindExact(*type, funcName, std::span(&args, 1));
    // An instance method counts as missing too, since there is no object to run it on.
    if (method == nullptr || !method->isStatic) {
      LogMissingMethod(funcName, *type);
      return {};
    }
    return CallLogged(*method, nullptr, std::span(&args, 1),
                      "参数类型不匹配：" + args.Describe() + " → ");
  } catch (const std::exception& error) {
    LogUnexpected(error);
    return {};
  }
}

reflect::Value CVModuleManager::invokeDic(const std::string& classname, const std::string& funcName,
                                          const reflect::Value& args) {
  const reflect::Type* type = FindClass(classname);
  if (type == nullptr) throw reflect::Error("no type " + FullName(classname));
  const reflect::ObjectRef object = type->MakeShared();
  // Call reports a failed lookup or invocation in its result; rethrowing it as an Error gives the
  // caller one way of failing for unknown types and failed calls.
  const reflect::Result result = reflect::Call(reflect::Value(object), funcName, {args});
  if (!result) throw reflect::Error(result.error);
  return result.value;
}

reflect::Value CVModuleManager::getInstance(const std::string& classname,
                                            const std::string& funcName) {
  const reflect::Type* type = FindClass(classname);
  if (type == nullptr) {
    LogMissingClass(classname);
    return {};
  }
  const reflect::Overload* method = FindParameterless(*type, funcName);
  // Returns nil without logging, leaving it to the caller whether a missing accessor matters;
  // ModuleInstance treats it as an error.
  if (method == nullptr || !method->isStatic) return {};
  return InvokeOn(*method, nullptr, {});
}

reflect::Value CVModuleManager::invokeInstance(const reflect::Value& instance,
                                               const std::string& funcName,
                                               const std::optional<reflect::List>& args) {
  // A named empty list, so that the reference below binds to something that lives until the call
  // is done.
  const reflect::List none;
  const reflect::List& arguments = args ? *args : none;
  const reflect::ObjectRef& object = instance.AsObject();
  // The value can outlast the object it refers to, as stathandler might, so this is checked before
  // the type is used.
  if (!object.IsAlive()) throw reflect::Error(funcName + " called on an object no longer alive");
  const reflect::Overload* method = FindExact(*object.type, funcName, arguments);
  if (method == nullptr) {
    const reflect::Method* named = object.type->FindMethod(funcName);
    // A missing method answers false instead of throwing, so a module may leave out optional ones
    // such as updateBaseServer. Callers that need the method to exist must look at the result.
    if (named == nullptr) return false;
    // With no exact match, a sole overload is tried and InvokeOn judges the arguments. With two or
    // more the choice would be a guess, hence the error.
    if (named->overloads.size() != 1) {
      throw reflect::Error("ambiguous match for " + named->DisplayName());
    }
    method = &named->overloads.front();
  }
  return InvokeOn(*method, &object, arguments);
}

void CVModuleManager::callback(const std::string& moduleName, const std::string& funcName,
                               const std::string& result) const {
  Mox::Dravel::CallGuarded(cb, moduleName, funcName, result);
}

void CVModuleManager::CorvelStat(CorvelLogType log_type, int sub_type, const std::string& type_name,
                                 const std::optional<std::string>& extra) {
  // Nil when no stat_sdk is configured; events are then dropped and callers need no check of their
  // own.
  if (stathandler.IsNil()) return;
  nlohmann::ordered_json event;
  event["log_type"] = static_cast<int>(log_type);
  event["type_name"] = type_name;
  event["sub_type"] = sub_type;
  // Without extra the key is left out instead of being written as null; the start event, sub_type
  // 3001, is sent this way.
  if (extra) event["extra"] = *extra;
  invokeInstance(stathandler, "report", reflect::List{Dump(event)});
}

}  // namespace CorvelFramework
