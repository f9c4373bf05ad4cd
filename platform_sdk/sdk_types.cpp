/*
 * Publishes the SDK's C++ types to a reflection registry under text names, so a caller that has
 * only a name can find a class, its members and its constants. RegisterSdkTypes is the way in: it
 * passes over a registry it has already seen, makes sure the engine types are present, then runs
 * the group functions in turn and ends with the statistics and platform types. Name constants take
 * their own route, from tables of (name, value) through RegisterConstants to static properties.
 * The texts given here are what callers look up, so changing one breaks them even if the C++ still
 * compiles.
 */
#include "platform_sdk/sdk_types.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine_types.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/reflect/class_builder.h"
#include "platform_sdk/config_records.h"
#include "platform_sdk/corvel.h"
#include "platform_sdk/corvel_native.h"
#include "platform_sdk/corvel_types.h"
#include "platform_sdk/cv_config_module.h"
#include "platform_sdk/cv_coroutine_starter.h"
#include "platform_sdk/cv_module_manager.h"
#include "platform_sdk/cv_util.h"
#include "platform_sdk/logger.h"
#include "platform_sdk/platform_types.h"
#include "platform_sdk/stats_types.h"

namespace CorvelFramework {
namespace {

using Constants = std::vector<std::pair<const char*, const char*>>;

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The table holds pointers and not copies, so each value must have a lifetime at least as long. A
// new module key is invisible to callers of the registry until it has a row here.
const Constants& ModuleKeys() {
  static const Constants keys{
      {"MODULE_PLATFORM", CorvelModule::MODULE_PLATFORM},
      {"MODULE_CONFIG", CorvelModule::MODULE_CONFIG},
      {"MODULE_STAT_SDK", CorvelModule::MODULE_STAT_SDK},
      {"MODULE_TOOLS", CorvelModule::MODULE_TOOLS},
      {"MODULE_H5", CorvelModule::MODULE_H5},
      {"MODULE_SHARE", CorvelModule::MODULE_SHARE},
      {"MODULE_GSERVER", CorvelModule::MODULE_GSERVER},
      {"MODULE_AD", CorvelModule::MODULE_AD},
  };
  return keys;
}

}  // namespace

// Stands between the two unnamed namespaces because the header declares it for other files, so it
// needs external linkage; ModuleKeys is used only here and stays internal. The rows are written by
// hand: a constant added to CorvelFunc must be added here too, or neither the registry nor a
// caller that walks this list will see it. New rows should keep the existing order intact, since
// the header promises it.
const Constants& CorvelFuncConstants() {
  static const Constants names{
      {"FUNC_REPORT", CorvelFunc::FUNC_REPORT},
      {"FUNC_REPORT_ONCE", CorvelFunc::FUNC_REPORT_ONCE},
      {"FUNC_GET_DEVICE_INFO", CorvelFunc::FUNC_GET_DEVICE_INFO},
      {"FUNC_SERVER", CorvelFunc::FUNC_SERVER},
      {"FUNC_APPEND_SERVER", CorvelFunc::FUNC_APPEND_SERVER},
      {"FUNC_GET_CONFIG", CorvelFunc::FUNC_GET_CONFIG},
      {"FUNC_INIT", CorvelFunc::FUNC_INIT},
      {"FUNC_LOGIN", CorvelFunc::FUNC_LOGIN},
      {"FUNC_LOGOUT", CorvelFunc::FUNC_LOGOUT},
      {"FUNC_PAY", CorvelFunc::FUNC_PAY},
      {"FUNC_EXIT", CorvelFunc::FUNC_EXIT},
      {"FUNC_PAY_ORDER_ID", CorvelFunc::FUNC_PAY_ORDER_ID},
      {"FUNC_OPEN_LOGIN_PAGE", CorvelFunc::FUNC_OPEN_LOGIN_PAGE},
      {"FUNC_OPEN_HOME_PAGE", CorvelFunc::FUNC_OPEN_HOME_PAGE},
      {"FUNC_ENTER_GAME", CorvelFunc::FUNC_ENTER_GAME},
      {"FUNC_CREATE_ROLE", CorvelFunc::FUNC_CREATE_ROLE},
      {"FUNC_LEVEL_UP", CorvelFunc::FUNC_LEVEL_UP},
      {"FUNC_HAS_CUSTOMER_SERVICE", CorvelFunc::FUNC_HAS_CUSTOMER_SERVICE},
      {"FUNC_OPEN_CUSOMER_SERVICE", CorvelFunc::FUNC_OPEN_CUSOMER_SERVICE},
      {"FUNC_HAS_FORUM", CorvelFunc::FUNC_HAS_FORUM},
      {"FUNC_OPEN_FORUM", CorvelFunc::FUNC_OPEN_FORUM},
      {"FUNC_HAS_USER_CENTER", CorvelFunc::FUNC_HAS_USER_CENTER},
      {"FUNC_OPEN_USER_CENTER", CorvelFunc::FUNC_OPEN_USER_CENTER},
      {"FUNC_HAS_PROTOCOL", CorvelFunc::FUNC_HAS_PROTOCOL},
      {"FUNC_OPEN_PROTOCOL", CorvelFunc::FUNC_OPEN_PROTOCOL},
      {"FUNC_GET_CHANNEL", CorvelFunc::FUNC_GET_CHANNEL},
      {"FUNC_SYNC_OTHER_FUNCTION", CorvelFunc::FUNC_SYNC_OTHER_FUNCTION},
      {"OTHER_FUNC_NAME", CorvelFunc::OTHER_FUNC_NAME},
      {"OTHER_FUNC_PARAMS", CorvelFunc::OTHER_FUNC_PARAMS},
      {"FUNC_GET_PHONE_BRAND", CorvelFunc::FUNC_GET_PHONE_BRAND},
      {"FUNC_GET_PHONE_MODEL", CorvelFunc::FUNC_GET_PHONE_MODEL},
      {"FUNC_GET_CPU_NAME", CorvelFunc::FUNC_GET_CPU_NAME},
      {"FUNC_GET_CPU_FREQ", CorvelFunc::FUNC_GET_CPU_FREQ},
      {"FUNC_GET_CPU_CORE", CorvelFunc::FUNC_GET_CPU_CORE},
      {"FUNC_GET_MEMORY_SIZE", CorvelFunc::FUNC_GET_MEMORY_SIZE},
      {"FUNC_GET_SD_SIZE", CorvelFunc::FUNC_GET_SD_SIZE},
      {"FUNC_GET_GPU_FREQ", CorvelFunc::FUNC_GET_GPU_FREQ},
      {"FUNC_GET_IP_INFO", CorvelFunc::FUNC_GET_IP_INFO},
      {"FUNC_GET_LANGUAGE", CorvelFunc::FUNC_GET_LANGUAGE},
      {"FUNC_GET_COUNTRY", CorvelFunc::FUNC_GET_COUNTRY},
      {"FUNC_COPY_TO_CLIPBOARD", CorvelFunc::FUNC_COPY_TO_CLIPBOARD},
      {"FUNC_ALERT", CorvelFunc::FUNC_ALERT},
      {"FUNC_GET_PACKAGE_NAME", CorvelFunc::FUNC_GET_PACKAGE_NAME},
      {"FUNC_GET_VERSION_NAME", CorvelFunc::FUNC_GET_VERSION_NAME},
      {"FUNC_GET_VERSION_CODE", CorvelFunc::FUNC_GET_VERSION_CODE},
      {"FUNC_GET_APP_NAME", CorvelFunc::FUNC_GET_APP_NAME},
      {"FUNC_GET_META_DATA", CorvelFunc::FUNC_GET_META_DATA},
      {"FUNC_GET_INFO_PLIST_VALUE", CorvelFunc::FUNC_GET_INFO_PLIST_VALUE},
      {"FUNC_SET_SCREEN_LIGHT", CorvelFunc::FUNC_SET_SCREEN_LIGHT},
      {"FUNC_SAVE_DATA", CorvelFunc::FUNC_SAVE_DATA},
      {"FUNC_GET_DATA", CorvelFunc::FUNC_GET_DATA},
      {"FUNC_GET_DEVICE_ID", CorvelFunc::FUNC_GET_DEVICE_ID},
      {"FUNC_GET_COLLECTION_DATA", CorvelFunc::FUNC_GET_COLLECTION_DATA},
      {"FUNC_GET_ABLE_MEMORY", CorvelFunc::FUNC_GET_ABLE_MEMORY},
      {"FUNC_GET_BATTERY", CorvelFunc::FUNC_GET_BATTERY},
      {"FUNC_GET_DEVICE_IDFV", CorvelFunc::FUNC_GET_DEVICE_IDFV},
      {"FUNC_GET_DEVICE_IDFA", CorvelFunc::FUNC_GET_DEVICE_IDFA},
      {"FUNC_GET_ANDROID_ID", CorvelFunc::FUNC_GET_ANDROID_ID},
      {"FUNC_GET_IMEI", CorvelFunc::FUNC_GET_IMEI},
      {"FUNC_GET_IMSI", CorvelFunc::FUNC_GET_IMSI},
      {"FUNC_GET_VALUE", CorvelFunc::FUNC_GET_VALUE},
      {"FUNC_GET_GAME_ID", CorvelFunc::FUNC_GET_GAME_ID},
      {"FUNC_OPEN", CorvelFunc::FUNC_OPEN},
      {"FUNC_CLOSE", CorvelFunc::FUNC_CLOSE},
      {"FUNC_GS_QUERY_ROLES", CorvelFunc::FUNC_GS_QUERY_ROLES},
      {"FUNC_GS_CREATE_ROLE", CorvelFunc::FUNC_GS_CREATE_ROLE},
      {"FUNC_GS_UPDATE_ROLE", CorvelFunc::FUNC_GS_UPDATE_ROLE},
      {"FUNC_GS_DELETE_ROLE", CorvelFunc::FUNC_GS_DELETE_ROLE},
      {"FUNC_GS_SET_UPDATE_INTERVAL", CorvelFunc::FUNC_GS_SET_UPDATE_INTERVAL},
      {"FUNC_TRACK", CorvelFunc::FUNC_TRACK},
      {"FUNC_SHARE", CorvelFunc::FUNC_SHARE},
  };
  return names;
}

namespace {

// Turns a table into static properties of T, one for each row: the row named FUNC_PAY becomes a
// property FUNC_PAY whose getter returns that constant's text. T only supplies the C++ type behind
// fullName. No constructor is registered, since the class serves as a holder of names. An empty
// table would still register the class, with no properties.
template <class T>
void RegisterConstants(const char* fullName, const Constants& constants,
                       reflect::Registry& registry) {
  reflect::Class<T> type(fullName, registry);
  for (const auto& [name, value] : constants) {
    // The getter owns a std::string copy, made once here, and so does not depend on the loop
    // variables, which are gone by the time it is called. The value must not be null, because
    // std::string cannot be built from a null pointer.
    type.StaticProperty(name, [text = std::string(value)] { return text; });
  }
}

// The enumerators are passed as C++ values, so their numbers are set in one place, the enum
// itself, and this list only adds the names. An enumerator added to ErrorCode or CorvelLogType
// needs a Value line here before it can be reached by name.
void RegisterCodes(reflect::Registry& registry) {
  reflect::Enum<ErrorCode>("CorvelFramework.ErrorCode", registry)
      .Value("Success", ErrorCode::Success)
      .Value("Failure", ErrorCode::Failure)
      .Value("Unknown", ErrorCode::Unknown)
      .Value("Cancel", ErrorCode::Cancel)
      .Value("VerifyFail", ErrorCode::VerifyFail)
      .Value("RiskControl", ErrorCode::RiskControl);
  reflect::Enum<CorvelLogType>("CorvelFramework.CorvelLogType", registry)
      .Value("Config", CorvelLogType::Config)
      .Value("Init", CorvelLogType::Init)
      .Value("Login", CorvelLogType::Login)
      .Value("Pay", CorvelLogType::Pay);
  // These two classes hold only text constants, so they go through the shared template instead of
  // a written chain of properties.
  RegisterConstants<CorvelModule>("CorvelFramework.CorvelModule", ModuleKeys(), registry);
  RegisterConstants<CorvelFunc>("CorvelFramework.CorvelFunc", CorvelFuncConstants(), registry);
}

// Registers the configuration records as plain data. Each has an empty constructor, so a caller
// can create one by name and fill it field by field. The fields are bound as member pointers,
// which means no code of the record runs on a write and none of its own can check the value. A
// member added to a struct stays hidden until it is listed here.
void RegisterRecords(reflect::Registry& registry) {
  reflect::Class<SDK>("CorvelFramework.SDK", registry)
      .Constructor<>()
      .Field("sdk_type", &SDK::sdk_type)
      .Field("sdk_id", &SDK::sdk_id)
      .Field("jar_name", &SDK::jar_name)
      .Field("version", &SDK::version)
      .Field("fversion", &SDK::fversion)
      .Field("extr", &SDK::extr);
  reflect::Class<Module>("CorvelFramework.Module", registry)
      .Constructor<>()
      .Field("module_name", &Module::module_name)
      .Field("jar_name", &Module::jar_name)
      .Field("sdk_list", &Module::sdk_list);
  reflect::Class<Config>("CorvelFramework.Config", registry)
      .Constructor<>()
      .Field("cvdk_conf_id", &Config::cvdk_conf_id)
      .Field("game_type", &Config::game_type)
      .Field("cvdk_game_id", &Config::cvdk_game_id)
      .Field("os", &Config::os)
      .Field("encrypt", &Config::encrypt)
      .Field("region_id", &Config::region_id)
      .Field("orientation", &Config::orientation)
      .Field("server_url", &Config::server_url);
}

void RegisterModules(reflect::Registry& registry) {
  using M = CVConfigModule;
  // The lambda spells out its return type M& on purpose. Without it the type would be deduced as
  // M, and the caller would get a copy, or a compile error, in place of the shared instance. The
  // same form is used for the other singletons below. Here a constructor is registered as well, so
  // a caller can also create an instance of its own, apart from the shared one.
  reflect::Class<M>(std::string(M::kTypeName), registry)
      .Constructor<>()
      .StaticMethod("GetInstance", []() -> M& { return M::GetInstance(); })
      .StaticMethod("readConfigFile", &M::readConfigFile)
      .StaticMethod("GetValueFromDict", &M::GetValueFromDict)
      .Method("init", &M::init)
      .Method("start", &M::start)
      .Method("getValue", &M::getValue)
      .Method("getOpId", &M::getOpId)
      .Method("getGameId", &M::getGameId)
      .Method("getOpGroup", &M::getOpGroup);
  using H = CVModuleManager;
  // No constructor is registered for this class, unlike the configuration module above, so callers
  // of the registry get the manager through instance and work on the same state.
  reflect::Class<H>(std::string(H::kTypeName), registry)
      .StaticMethod("instance", []() -> H& { return H::instance(); })
      .Method("init", &H::init)
      .Method("StartEngine", &H::StartEngine)
      .Method("call", &H::call)
      .Method("invoke", &H::invoke)
      .Method("invokeStatic", &H::invokeStatic)
      .Method("invokeDic", &H::invokeDic)
      .Method("getInstance", &H::getInstance)
      .Method("invokeInstance", &H::invokeInstance)
      .Method("callback", &H::callback)
      .Method("CorvelStat", &H::CorvelStat);
  // Names engine::Behaviour as its base, a type that RegisterSdkTypes looks for, and registers if
  // absent, before it reaches this function. Keep that order when moving calls around.
  reflect::Class<CVCoroutineStarter>(std::string(CVCoroutineStarter::kTypeName), registry)
      .Base<engine::Behaviour>();
  using S = CVCoroutineStarterManager;
  // Instance is a static property, read without a call, while Init is a static method and must be
  // called. Changing one kind into the other would alter the syntax that scripts have to use.
  reflect::Class<S>(std::string(S::kTypeName), registry)
      .StaticField("name", &S::name)
      .StaticMethod("Init", &S::Init)
      .StaticProperty("Instance", &S::Instance);
}

void RegisterFacade(reflect::Registry& registry) {
  using C = Corvel;
  // Init has two overloads, so a bare &C::Init would be ambiguous; Select picks one by its full
  // signature. Both are registered under the same name, which leaves the choice to the arguments
  // of the call: Init(callback) fits the first, and Init("SdkHost", "onMsg", callback) fits the
  // second. CorvelStat, Canvas and Func are static and need no instance, while the other calls go
  // through the object that GetInstance returns.
  reflect::Class<C>(std::string(C::kTypeName), registry)
      .StaticMethod("GetInstance", []() -> C& { return C::GetInstance(); })
      .Method("Init", reflect::Select<void(C::Callback)>(&C::Init))
      .Method("Init",
              reflect::Select<void(const std::string&, const std::string&, C::Callback)>(&C::Init))
      .Method("setGameObjectName", &C::setGameObjectName)
      .Method("Call", &C::Call)
      .Method("CallString", &C::CallString)
      .Method("CallBool", &C::CallBool)
      .StaticMethod("CorvelStat", &C::CorvelStat)
      .Method("SetPrefabFunc", &C::SetPrefabFunc)
      .Method("SetCanvas", &C::SetCanvas)
      .StaticMethod("Canvas", &C::Canvas)
      .StaticMethod("Func", &C::Func)
      .Method("setReceive", &C::setReceive)
      .Field("isInit", &C::isInit);
  using N = CorvelNative;
  // The leading underscores are part of the registered names, so a caller must write _call and not
  // call.
  reflect::Class<N>(std::string(N::kTypeName), registry)
      .StaticMethod("instance", []() -> N& { return N::instance(); })
      .StaticField("flag", &N::flag)
      .Method("_call", &N::_call)
      .Method("_callString", &N::_callString)
      .Method("_callBool", &N::_callBool)
      .Method("SetHostObject", &N::SetHostObject)
      .Method("_init_corvel", &N::_init_corvel)
      .Method("_init", &N::_init)
      .Method("setReceive", &N::setReceive);
  reflect::Class<Logger>(std::string(Logger::kTypeName), registry)
      .StaticMethod("i", &Logger::i)
      .StaticMethod("d", &Logger::d);
}

// CVUtil belongs to the CorvelBasecore namespace, so its registered path comes from its own
// kTypeName and not from the prefix used for the enums and records above. Only static methods are
// listed, so callers need no instance.
void RegisterUtil(reflect::Registry& registry) {
  using U = CorvelBasecore::CVUtil;
  reflect::Class<U>(std::string(U::kTypeName), registry)
      .StaticMethod("GetDeviceId", &U::GetDeviceId)
      .StaticMethod("DeviceCookie", &U::DeviceCookie)
      .StaticMethod("getSDK", &U::getSDK)
      .StaticMethod("Timestamp", &U::Timestamp)
      .StaticMethod("GetTimestamp", &U::GetTimestamp)
      .StaticMethod("AssembleParam", &U::AssembleParam)
      .StaticMethod("BASE64HMACSHA256", &U::BASE64HMACSHA256)
      .StaticMethod("CalculateHMACSHA256", &U::CalculateHMACSHA256)
      .StaticMethod("ErrorMsg", &U::ErrorMsg);
}

}  // namespace

void RegisterSdkTypes(reflect::Registry& registry) {
  // Registries are told apart by address, and an address once stored stays for the life of the
  // process. No lock guards the set, which is one reason for the main thread rule in the header.
  static std::set<const reflect::Registry*> registered;
  // insert reports false in second when the address is already there, which makes a repeated call
  // do nothing. The mark is set before the work starts, so a nested call for the same registry
  // would also return at once instead of registering everything twice.
  if (!registered.insert(&registry).second) return;
  // Another part of the program may have registered the engine types first, so they are added only
  // if Behaviour cannot be found. This has to come before RegisterModules, which names Behaviour
  // as a base class.
  if (registry.Find<engine::Behaviour>() == nullptr) engine::RegisterEngineTypes(registry);
  RegisterCodes(registry);
  RegisterRecords(registry);
  RegisterModules(registry);
  RegisterFacade(registry);
  RegisterUtil(registry);
  RegisterStatsTypes(registry);
  RegisterPlatformTypes(registry);
}

}  // namespace CorvelFramework
