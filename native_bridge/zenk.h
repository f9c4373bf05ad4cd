#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/java/java_class.h"

// The bridge to the app's native platform layer on Android: static calls on its Java class
// (module, function, arguments), and its JSON answers, handed to the host callback and the
// scripts' callback; platform SDK results that arrive before both are set wait in a cache. Off
// Android every call answers the empty value. Main thread only.
class Zenk {
 public:
  static constexpr std::string_view kTypeName = "Zenk";

  // Launch statistics (reportLogInfo).
  enum class LOG_TYPE_ENUM { LAUNCH = 1, EXCEPTION = 20 };
  enum class E_LOG_CODE {
    LAUNCH = 1000,
    SHOW_LOADING_LAYER = 1008,
    SHOW_LOADING_LAYER_SUCCESS = 1009,
    SHOW_LOADING_LAYER_FAILED = 1010,
    LOADING_FILE_START = 1011,
    LOADING_FILE_SUCCESS = 1012,
    LOADING_FILE_FAILED = 1013,
    LOADING_FINISHED = 1017,
    LUA_EXCEPTION = 20001,
  };
  // The statistics module and its two functions.
  static constexpr const char* kStatModule = "stat_sdk";
  static constexpr const char* kReport = "report";
  static constexpr const char* kReportOnce = "reportOnce";
  static constexpr const char* kTopic = "client";
  static constexpr const char* kTimeKey = "time";

  // One native answer; also the JSON of a native message.
  struct ZenkNativeCbMsg {
    std::string ModuleName;
    std::string FuncName;
    std::string Result;
  };
  // Nothing in the system builds or reads it.
  struct ZenkResultMsg {
    int code = 0;
    std::string data;
    std::string msg;
  };

  using NativeCallback = std::function<void(const std::string& module, const std::string& func,
                                            const std::string& result)>;
  // Event parameters in their order.
  using LogParams = std::vector<std::pair<std::string, std::string>>;

  // Read once, by the constructor.
  static inline std::string ANDROID_CLASS = "com.zenk.ZenkPlatform";
  // The labels of the statistics codes that have one.
  static const std::map<E_LOG_CODE, std::string> LogTxt;

  static Zenk& GetInstance();
  // Drops the instance, so the next GetInstance makes a new one: for tests and hosts that
  // install another Java side.
  static void ResetInstance();

  void Init(NativeCallback callback, const std::string& gameObjectName,
            const std::string& methodName);
  void SetHostObject(const std::string& gameObjectName, const std::string& methodName);
  void Call(const std::string& module, const std::string& func, const std::string& args);
  std::string CallString(const std::string& module, const std::string& func,
                         const std::string& args);
  int CallInt(const std::string& module, const std::string& func, const std::string& args);
  float CallFloat(const std::string& module, const std::string& func, const std::string& args);
  bool CallBool(const std::string& module, const std::string& func, const std::string& args);
  void openLog(bool yesOrNot);

  // The native layer's message entry. A text that is not the JSON of a message is logged and
  // dropped: it must not fail the engine's message send.
  void ReceiveNativeMsg(const std::string& message);
  void SetLuaCallBack(NativeCallback callback);
  // A platform SDK result handed in by the scripts: delivered when both callbacks are set,
  // cached otherwise.
  void OnCorvelCallBack(const std::string& moduleName, const std::string& funcName,
                        const std::string& result);
  void doNativeCbList();
  void ResetEnv();

  // One launch statistics event to the statistics module; failures are logged and the event
  // dropped (implemented in zenk_log_info.cpp).
  void reportLogInfo(LOG_TYPE_ENUM logType, E_LOG_CODE subType,
                     std::optional<LogParams> param = std::nullopt, bool immediate = false);
  // The event's JSON text, "time" already set in the parameters.
  static std::string LogInfoJson(LOG_TYPE_ENUM logType, E_LOG_CODE subType, const LogParams& param);

  // A result as log lines show it: the results of login and payment functions carry tickets
  // and orders, so only their length is shown.
  static std::string ResultForLog(const std::string& funcName, const std::string& result);

  const std::vector<ZenkNativeCbMsg>& cachedMessages() const { return nativeCbList; }
  bool hasHostCallback() const { return static_cast<bool>(hostCallback); }
  bool hasScriptCallback() const { return static_cast<bool>(scriptCallback); }

 private:
  Zenk();

  // The Java handle when the engine reports Android, else null.
  const java::JavaClass* Java() const;
  // Both callbacks in order, each a copy: a callback may replace either while it runs.
  void Deliver(const std::string& module, const std::string& func, const std::string& result);
  template <class R, class... A>
  R CallJava(R empty, std::string_view method, const A&... args) const;

  static inline std::unique_ptr<Zenk> _instance;

  std::unique_ptr<java::JavaClass> javaCaller;
  NativeCallback hostCallback;
  NativeCallback scriptCallback;
  // Oldest first.
  std::vector<ZenkNativeCbMsg> nativeCbList;
};
