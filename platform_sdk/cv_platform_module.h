#pragma once

#include <string>
#include <string_view>

#include "platform/reflect/value.h"

namespace CorvelFramework {

// The platform module ("platform_sdk"): drives the configured platform handler for login,
// payment and user services and keeps the game data up to date. Routed calls run on fresh
// instances, so the handler is class-wide. Main thread only.
class CVPlatformModule {
 public:
  static constexpr std::string_view kTypeName = "CorvelFramework.CVPlatformModule";

  static CVPlatformModule& GetInstance();

  // The handler named jar_name, its init with param, then its setGameObjectName with the routine
  // host's name (nil while none is set). A failure is the "init" result with -1.
  void init(const reflect::Map& param, const std::string& jar_name);
  void start() {}

  void login();
  void login(const std::string& param);
  void createRole(const std::string& json);
  void enterGame(const std::string& json);
  void pay(const std::string& json);
  std::string getChannel();
  reflect::Value hasLogout();
  reflect::Value hasCustomerService();
  reflect::Value hasUserCenter();
  void logout();
  void openCustomerService();
  void openUserCenter();
  void exit();
  void requestStats();
  void getProductsInfo();
  void getProductsInfo(const std::string& json);
  void setAchievement(const std::string& param);
  void clearAchievement(const std::string& param);
  void otherFunction(const std::string& json);
  std::string syncOtherFunction(const std::string& json);
  void setGameObjectName(const std::string& name);
  void SetPrefabFunc();

  static reflect::Value handler;

  // Forgets the handler (tests).
  static void Reset() { handler = {}; }
};

}  // namespace CorvelFramework
