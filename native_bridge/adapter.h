#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/framework_delegates.h"
#include "platform/reflect/value.h"

// The scripts' interface to a mini-game host (host events, analytics, upgrade and content
// checks, subscriptions, adverts, clipboard, sharing). This build has no such host: the
// operations store or ignore what they get and answer at once where they answer at all, so the
// same scripts run on every target. All static; main thread only.
class Adapter {
 public:
  static constexpr std::string_view kTypeName = "Adapter";
  static constexpr const char* kIphonePlatform = "ios";
  static constexpr const char* kDeltaLog = "costDelta: tag={0}, delta={1}s";

  using Clock = std::chrono::system_clock;
  using Action = std::function<void()>;
  using ActionBoolString = Mox::Dravel::ActionBoolString;
  // (code, message, result table) of a sensitive-word replacement.
  using ReplaceCallback =
      std::function<void(int code, const std::string& msg, const reflect::Map& result)>;

  // Safe area and screen of the host; scripts may set them.
  static inline int Top = 0;
  static inline int Bottom = 0;
  static inline int Left = 0;
  static inline int Right = 0;
  static inline int Width = 0;
  static inline int Height = 0;
  static inline std::string hostName;
  static inline std::string Platform;
  static inline std::string Model;
  static inline std::string System;
  static inline std::string Version;
  static inline std::string Brand;
  static inline int SdkVersion = 0;
  static inline int BenchmarkLevel = 0;
  static inline bool _isListening = false;
  // When the class was first used; Init moves it to now.
  static inline Clock::time_point s_startDT = Clock::now();
  static Clock::time_point startDT() { return s_startDT; }

  static void Init() { s_startDT = Clock::now(); }
  // Seconds since startDT; with dump, also logged.
  static double dumpDelta(const std::string& tag, bool dump);

  static void SetOnShow(Action callback) { _onShow = std::move(callback); }
  static void SetOnHide(Action callback) { _onHide = std::move(callback); }
  static void SetOnUnhandledRejection(Mox::Dravel::ActionIntString callback) {
    _onUnhandleRejection = std::move(callback);
  }
  static void SetOnErrpr(Mox::Dravel::ActionIntStringString callback) {
    _onError = std::move(callback);
  }
  static void SetMiniTouchEndCallback(Mox::Dravel::ActionIntInt callback) {
    _onTouchEndCall = std::move(callback);
  }

  // Every word passes: checkSuccess(true) at once; checkFail is never called.
  static void SensitiveWordCheck(const std::string& word, Mox::Dravel::ActionBool checkSuccess,
                                 const Mox::Dravel::ActionString& checkFail);
  // Nothing is replaced: callback(0, "", {"audit_result" = 0, "audit_content" = word}) at once.
  static void ReplaceSensitiveWords(const std::string& word, const ReplaceCallback& callback);
  static std::string GetLaunchOptionsSync() { return {}; }
  static std::optional<std::string> GetOnShowParam() { return _onShowParam; }
  // No host can ask for the subscriptions: the callback is never called. A text that is not a
  // JSON object with "ids" fails the call.
  static void requestSubscribe(const std::string& jsonStr,
                               const Mox::Dravel::ActionIntIntString& callback);
  static bool isIphone() { return Platform == kIphonePlatform; }

  // Inert in this build: nothing is reported, checked, shown or called back.
  static void ReportAnalyticsDelta(const std::string& /*name*/) {}
  static void ReportEvent(const std::string& /*title*/, const std::string& /*msg*/,
                          const std::string& /*stack*/) {}
  static void InitWX() {}
  static void InitTT() {}
  static void OnWXShow() {}
  static void OnWXHide() {}
  static void ReportScene(int /*id*/, std::int64_t /*cost*/) {}
  static void ReportAnalytics(const std::string& /*name*/, const std::string& /*pName*/,
                              const std::string& /*pValue*/) {}
  static void ReportAnalyticsNum(const std::string& /*name*/, const std::string& /*pName*/,
                                 int /*pValue*/) {}
  static void CheckUpgrade() {}
  static void CheckUpgradeTT() {}
  static void CheckUpgradeWX(const std::string& /*tip*/, const Mox::Dravel::ActionBool&) {}
  static void TriggerGC() {}
  static void Restart() {}
  static void PlayAd(const std::string& /*adUnitId*/, const Mox::Dravel::ActionIntIntString&) {}
  static void getSubscribeStatus(const Mox::Dravel::ActionIntIntString&) {}
  static void AddShortcut(const Mox::Dravel::ActionBool&) {}
  static void CheckShortcut(const Mox::Dravel::ActionBool&) {}
  static void CheckScene() {}
  static void NavigateToScene() {}
  static void OpenServiceConversation(const std::string& /*jsonStr*/,
                                      const Mox::Dravel::ActionIntIntString&) {}
  static void SetClipboardData(const std::string& /*text*/, const ActionBoolString&) {}
  static void GetClipboardData(const ActionBoolString&) {}
  static void RequirePrivacyAuthorize(const Mox::Dravel::ActionBool&) {}
  static void Share(const std::string& /*jsonStr*/) {}

 private:
  static inline Action _onShow;
  static inline Action _onHide;
  static inline Mox::Dravel::ActionIntInt _onTouchEndCall;
  static inline std::optional<std::string> _onShowParam;
  static inline Mox::Dravel::ActionIntString _onUnhandleRejection;
  static inline Mox::Dravel::ActionIntStringString _onError;
};
