#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "native_bridge/zenk.h"

namespace CorvelFramework {

// The SDK's own bridge to its Java side on Android: static calls on the Java class, and the
// result messages that come back. The Java class is bound on its first use and every call
// fails while it is missing. Main thread only.
class CorvelNative {
 public:
  static constexpr std::string_view kTypeName = "CorvelFramework.CorvelNative";
  static constexpr const char* kJavaClass = "com.quillmere.corvel.CorvelApi";

  using Callback = std::function<void(const std::string& moduleName, const std::string& funcName,
                                      const std::string& result)>;

  static CorvelNative& instance();
  // Forgets the instance, its callback and the bound class (tests).
  static void Reset();

  // These raise what the Java side raises, a missing class included.
  void _call(const std::string& moduleName, const std::string& funcName, const std::string& args);
  std::string _callString(const std::string& moduleName, const std::string& funcName,
                          const std::string& args);
  bool _callBool(const std::string& moduleName, const std::string& funcName,
                 const std::string& args);
  // Names the engine object and method Java sends result messages to; a failure is logged.
  void SetHostObject(const std::string& gameObjectName, const std::string& methodName);
  void _init_corvel(const std::string& obj, const std::string& methodName, Callback callback);
  // Starts the Java side with the current activity of the engine's Java player class.
  void _init();
  // Reads a result message {"ModuleName", "FuncName", "Result"}, logs it with login and payment
  // results masked, and hands it whole to the callback; dropped without one. Error when the
  // text is not such a message.
  void setReceive(const std::string& message);

  Callback sdkCallback;
  // When set, the facade sends every module but "platform_sdk" to Java. Nothing sets it.
  static bool flag;

 private:
  static const java::JavaClass& Java();
};

}  // namespace CorvelFramework
