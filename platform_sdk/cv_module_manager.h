#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/reflect/value.h"
#include "platform_sdk/corvel_types.h"
#include "platform_sdk/module_table.h"

namespace CorvelFramework {

// The module host: sets up the configured modules, starts them in order, routes (module,
// function, argument text) calls to fresh instances of their classes, found by name in the
// type registry under "CorvelFramework.", and hands every result to the one result callback.
// Main thread only.
class CVModuleManager {
 public:
  static constexpr std::string_view kTypeName = "CorvelFramework.CVModuleManager";
  static constexpr std::string_view kNamespace = "CorvelFramework";

  using Callback = std::function<void(const std::string& moduleName, const std::string& funcName,
                                      const std::string& result)>;

  static CVModuleManager& instance();
  // Forgets the host, its table and callback (tests).
  static void Reset();

  // Configuration and module set-up. Error when the configuration is unusable or a configured
  // statistics, H5, game-server or advert class does not exist; what was set up stays.
  void init(Callback callback);
  // "start" on every configured module in table order; a failing one is logged and passed.
  void StartEngine();

  // invoke on the class configured for the module; Error for a module not configured.
  reflect::Value call(const std::string& moduleName, const std::string& funcName,
                      const std::string& args);
  // A new instance's method taking nothing (args empty) or one text. Failures are logged and
  // answer nil.
  reflect::Value invoke(const std::string& classname, const std::string& funcName,
                        const std::string& args);
  // A static method taking nothing (args nil) or exactly the argument's kind. Failures are
  // logged and answer nil.
  reflect::Value invokeStatic(const std::string& classname, const std::string& funcName,
                              const reflect::Value& args);
  // A new instance's method found by name alone, with the one argument. Error on any failure,
  // unlogged.
  reflect::Value invokeDic(const std::string& classname, const std::string& funcName,
                           const reflect::Value& args);
  // The result of the class's static method taking nothing; nil when the class (logged) or the
  // method is missing.
  reflect::Value getInstance(const std::string& classname, const std::string& funcName);
  // A method of an existing object whose parameters take exactly the arguments' kinds, else the
  // only method of that name; false when there is none. Errors reach the caller.
  reflect::Value invokeInstance(const reflect::Value& instance, const std::string& funcName,
                                const std::optional<reflect::List>& args);
  // The one way results reach `cb`: through a copy, and a callback that raises is logged and
  // goes no further, so the reporter's own handling is never re-entered.
  void callback(const std::string& moduleName, const std::string& funcName,
                const std::string& result) const;
  // A statistics event to the statistics module; nothing without one.
  void CorvelStat(CorvelLogType log_type, int sub_type, const std::string& type_name,
                  const std::optional<std::string>& extra);

  std::shared_ptr<ModuleTable> allModules = std::make_shared<ModuleTable>();
  Callback cb;
  reflect::Value stathandler;

 private:
  // The registered class "CorvelFramework." + classname, or null.
  static const reflect::Type* FindClass(const std::string& classname);
  // The set-up of one module that is a class-wide instance: its GetInstance result, Error
  // when the class does not exist.
  reflect::Value ModuleInstance(const std::string& key);
};

}  // namespace CorvelFramework
