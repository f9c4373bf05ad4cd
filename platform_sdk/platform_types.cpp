/*
 * Describes the platform side of the SDK to the reflection registry, so that its methods and
 * fields can be reached by name. RegisterPlatformTypes runs one function per area on the registry
 * it is given. Members are registered directly where their signature suits callers; overloaded
 * ones are picked by signature with reflect::Select, and requests with forms go through lambdas
 * that convert tables with FormOf and MapOf. The quoted names are what callers look up, so
 * renaming a C++ member must not change them.
 */
#include "platform_sdk/platform_types.h"

#include <string>

#include "platform/reflect/class_builder.h"
#include "platform_sdk/cv_game_data.h"
#include "platform_sdk/cv_gserver_module.h"
#include "platform_sdk/cv_platform_callback.h"
#include "platform_sdk/cv_platform_http.h"
#include "platform_sdk/cv_platform_module.h"
#include "platform_sdk/text_form.h"

namespace CorvelFramework {
namespace {

void RegisterGameData(reflect::Registry& registry) {
  using D = CVGameData;
  // No constructor is registered, so this entry offers the object only through `instance`. The
  // lambda spells out its reference return type because a deduced one would return a copy.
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

// The reporters are static, so a script can call them on the class without an object, as
// PlatformLuaTest does with CorvelPayOrderIdPlatform.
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

// login and getProductsInfo each exist with no argument and with one text. Select names the
// signature, since the address of an overloaded member is ambiguous by itself, and both versions
// share one registered name. FindExact then tells them apart by the arguments: none picks the
// first, one text the second.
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

// Scripts hand forms as tables and get them back as tables, in field order.
CVPlatformHttp::Form FormOf(const reflect::Map& fields) {
  // The fields keep the table's iteration order, and TextForm turns each value into text, whatever
  // its kind.
  CVPlatformHttp::Form form;
  for (const auto& [key, value] : fields) form.emplace_back(key, TextForm(value));
  return form;
}

// The reverse of FormOf in shape only: values that FormOf turned into text are not turned back
// into their earlier kinds.
reflect::Map MapOf(const CVPlatformHttp::Form& form) {
  reflect::Map fields;
  for (const auto& [key, value] : form) fields.Set(key, value);
  return fields;
}

void RegisterHttp(reflect::Registry& registry) {
  using H = CVPlatformHttp;
  using Text = const std::string&;
  // The two three-argument forms of Verify differ only in the last parameter, a success callback
  // or a text. A lookup by exact kind can therefore separate them: two texts and a function select
  // one, three texts the other.
  reflect::Class<H>(std::string(H::kTypeName), registry)
      .StaticMethod("Verify", reflect::Select<void(Text, Text, Text, H::VerifySuccess)>(&H::Verify))
      .StaticMethod("Verify", reflect::Select<void(Text, Text, H::VerifySuccess)>(&H::Verify))
      .StaticMethod("Verify", reflect::Select<void(Text, Text, Text)>(&H::Verify))
      .StaticMethod("Verify", reflect::Select<void(Text, Text)>(&H::Verify))
      .StaticMethod(
          "CreateOrder",
          [](const reflect::Map& form, H::ObjectSuccess success, H::TextCallback failure) {
            // FormOf builds a separate form before the request starts, so the request does not
            // work on the script's own table. The callbacks arrive by value and are moved on,
            // which saves a copy.
            H::CreateOrder(FormOf(form), std::move(success), std::move(failure));
          })
      .StaticMethod("Order",
                    [](const reflect::Map& form, H::TextCallback success, H::TextCallback failure) {
                      H::Order(FormOf(form), std::move(success), std::move(failure));
                    })
      .StaticMethod("Custom",
                    [](const reflect::Map& form, Text config_id, H::ObjectSuccess success,
                       H::TextCallback failure) {
                      // config_id sits between the form and the callbacks, so a script has to pass
                      // it as the second argument.
                      H::Custom(FormOf(form), config_id, std::move(success), std::move(failure));
                    })
      .StaticMethod("HttpPost",
                    [](Text path, const reflect::Map& form, H::TextCallback success,
                       H::TextCallback failure) {
                      H::HttpPost(path, FormOf(form), std::move(success), std::move(failure));
                    })
      .StaticMethod(
          "generatePaymentParams",
          [](Text price, Text product_id, Text product_name, Text extra) {
            // The parameters go back as a table, the same shape CreateOrder and Order accept as
            // their form.
            return MapOf(H::generatePaymentParams(price, product_id, product_name, extra));
          })
      .StaticMethod("generateToken", &H::generateToken)
      .StaticMethod("getConfig", &H::getConfig);
}

void RegisterGameServer(reflect::Registry& registry) {
  // The fields follow the order of the keys in the role text that PlatformLuaTest compares, from
  // app_id to offline_time.
  reflect::Class<RoleData>("CorvelFramework.RoleData", registry)
      .Constructor<>()
      .Field("app_id", &RoleData::app_id)
      .Field("uuid", &RoleData::uuid)
      .Field("user_id", &RoleData::user_id)
      .Field("server_id", &RoleData::server_id)
      .Field("name", &RoleData::name)
      .Field("op_group", &RoleData::op_group)
      .Field("extend", &RoleData::extend)
      .Field("level", &RoleData::level)
      .Field("vip", &RoleData::vip)
      .Field("offline_time", &RoleData::offline_time);
  using G = CVGServerModule;
  // CallBack and ConvertObj are static and need no object, while domain, app_id and app_key belong
  // to an instance, such as the one GetInstance returns.
  reflect::Class<G>(std::string(G::kTypeName), registry)
      .Constructor<>()
      .StaticMethod("GetInstance", []() -> G& { return G::GetInstance(); })
      .Method("init", &G::init)
      .Method("start", &G::start)
      .Method("queryGameRoles", &G::queryGameRoles)
      .StaticMethod("CallBack", &G::CallBack)
      .StaticMethod("ConvertObj", &G::ConvertObj)
      .Field("domain", &G::domain)
      .Field("app_id", &G::app_id)
      .Field("app_key", &G::app_key);
}

}  // namespace

// All five groups go into the same registry. TakesExactly looks up a parameter's class in the
// registry of the type being called, so a class used as a parameter must be registered there too.
void RegisterPlatformTypes(reflect::Registry& registry) {
  RegisterGameData(registry);
  RegisterCallback(registry);
  RegisterModule(registry);
  RegisterHttp(registry);
  RegisterGameServer(registry);
}

}  // namespace CorvelFramework
