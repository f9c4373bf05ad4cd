#include "platform_sdk/platform_types.h"

#include <string>

#include "platform/reflect/class_builder.h"
#include "platform_sdk/cv_game_data.h"
#include "platform_sdk/cv_platform_callback.h"
#include "platform_sdk/cv_platform_module.h"

namespace CorvelFramework {
namespace {

void RegisterGameData(reflect::Registry& registry) {
  using D = CVGameData;
  reflect::Class<D>(std::string(D::kTypeName), registry)
      .StaticMethod("instance", []() -> D& { return D::instance(); })
      .Method("updateGameData", &D::updateGameData)
      .Method("clearData", &D::clearData)
      .Field("server_id", &D::server_id)
      .Field("sp_server_id", &D::sp_server_id)
      .Field("server_name", &D::server_name)
      .Field("role_id", &D::role_id)
      .Field("role_name", &D::role_name)
      .Field("level", &D::level)
      .Field("uuid", &D::uuid)
      .Field("sdk_uuid", &D::sdk_uuid)
      .Field("user_id", &D::user_id)
      .Field("server_open_time", &D::server_open_time);
}

void RegisterCallback(reflect::Registry& registry) {
  using C = CVPlatformCallback;
  reflect::Class<C>(std::string(C::kTypeName), registry)
      .StaticMethod("CorvelInitPlatform", &C::CorvelInitPlatform)
      .StaticMethod("CorvelLoginPlatform", &C::CorvelLoginPlatform)
      .StaticMethod("CorvelPayOrderIdPlatform", &C::CorvelPayOrderIdPlatform)
      .StaticMethod("CorvelPayPlatform", &C::CorvelPayPlatform)
      .StaticMethod("CorvelLogoutPlatform", &C::CorvelLogoutPlatform)
      .StaticMethod("CommonCallback", &C::CommonCallback)
      .StaticMethod("callback", &C::callback);
}

void RegisterModule(reflect::Registry& registry) {
  using M = CVPlatformModule;
  using Text = const std::string&;
  reflect::Class<M>(std::string(M::kTypeName), registry)
      .Constructor<>()
      .StaticMethod("GetInstance", []() -> M& { return M::GetInstance(); })
      .Method("init", &M::init)
      .Method("start", &M::start)
      .Method("login", reflect::Select<void()>(&M::login))
      .Method("login", reflect::Select<void(Text)>(&M::login))
      .Method("createRole", &M::createRole)
      .Method("enterGame", &M::enterGame)
      .Method("pay", &M::pay)
      .Method("getChannel", &M::getChannel)
      .Method("hasLogout", &M::hasLogout)
      .Method("hasCustomerService", &M::hasCustomerService)
      .Method("hasUserCenter", &M::hasUserCenter)
      .Method("logout", &M::logout)
      .Method("openCustomerService", &M::openCustomerService)
      .Method("openUserCenter", &M::openUserCenter)
      .Method("exit", &M::exit)
      .Method("requestStats", &M::requestStats)
      .Method("getProductsInfo", reflect::Select<void()>(&M::getProductsInfo))
      .Method("getProductsInfo", reflect::Select<void(Text)>(&M::getProductsInfo))
      .Method("setAchievement", &M::setAchievement)
      .Method("clearAchievement", &M::clearAchievement)
      .Method("otherFunction", &M::otherFunction)
      .Method("syncOtherFunction", &M::syncOtherFunction)
      .Method("setGameObjectName", &M::setGameObjectName)
      .Method("SetPrefabFunc", &M::SetPrefabFunc)
      .StaticField("handler", &M::handler);
}

}  // namespace

void RegisterPlatformTypes(reflect::Registry& registry) {
  RegisterGameData(registry);
  RegisterCallback(registry);
  RegisterModule(registry);
}

}  // namespace CorvelFramework
