/*
 * Gives names to the result codes, log types, module keys and function names that the SDK passes
 * around as plain numbers and texts. There is no behaviour here; the values themselves are the
 * contract, since configuration, scripts and Java use them directly. The texts are plain character
 * pointers, so compare them through std::string: == between two pointers compares addresses.
 */
#pragma once

#include <cstdint>

namespace CorvelFramework {

// The "code" of every SDK result.
enum class ErrorCode : std::int32_t {
  // Success is 200 and not zero, so a result must be compared with this value and not tested for
  // being zero or non-zero. The negative values have gaps, and an integer cast to this type can
  // hold a code without a name.
  Success = 200,
  Failure = -1,
  Unknown = -2,
  Cancel = -4,
  VerifyFail = -100,
  RiskControl = -101,
};

// The "log_type" of statistics events.
enum class CorvelLogType : std::int32_t { Config = 2, Init = 3, Login = 5, Pay = 7 };

// The module keys of the configuration and the routing.
struct CorvelModule {
  // The one key the facade tests when it routes: its calls stay out of Java even when
  // CorvelNative::flag is set. The texts here must match the literals in ModuleConfig::Find, which
  // does not use these constants.
  static constexpr const char* MODULE_PLATFORM = "platform_sdk";
  static constexpr const char* MODULE_CONFIG = "config_sdk";
  static constexpr const char* MODULE_STAT_SDK = "stat_sdk";
  static constexpr const char* MODULE_TOOLS = "tool_sdk";
  static constexpr const char* MODULE_H5 = "h5_sdk";
  // ModuleConfig::Find does not know this key and answers none. It does know "push_sdk", which has
  // no constant here.
  static constexpr const char* MODULE_SHARE = "share_sdk";
  static constexpr const char* MODULE_GSERVER = "server_sdk";
  static constexpr const char* MODULE_AD = "ad_sdk";
};

// The SDK's function names.
struct CorvelFunc {
  // A misspelt constant fails to compile in C++, while a misspelt text is only noticed when the
  // call runs.
  static constexpr const char* FUNC_REPORT = "report";
  static constexpr const char* FUNC_REPORT_ONCE = "reportOnce";
  static constexpr const char* FUNC_GET_DEVICE_INFO = "getDeviceInfo";
  static constexpr const char* FUNC_SERVER = "baseServer";
  static constexpr const char* FUNC_APPEND_SERVER = "appendBaseServer";
  static constexpr const char* FUNC_GET_CONFIG = "getConfig";
  // Function names travel both ways: a call carries one out, and the callback gets one back with
  // the result.
  static constexpr const char* FUNC_INIT = "init";
  // The bridge passes the function name to ResultForLog, which masks login results, so this
  // spelling also matters for what reaches the log.
  static constexpr const char* FUNC_LOGIN = "login";
  static constexpr const char* FUNC_LOGOUT = "logout";
  static constexpr const char* FUNC_PAY = "pay";
  static constexpr const char* FUNC_EXIT = "exit";
  static constexpr const char* FUNC_PAY_ORDER_ID = "payOrderId";
  static constexpr const char* FUNC_OPEN_LOGIN_PAGE = "openLoginPage";
  static constexpr const char* FUNC_OPEN_HOME_PAGE = "openHomePage";
  static constexpr const char* FUNC_ENTER_GAME = "enterGame";
  // Has the same text as FUNC_GS_CREATE_ROLE, so a receiver must look at the module as well to
  // tell the two apart.
  static constexpr const char* FUNC_CREATE_ROLE = "createRole";
  static constexpr const char* FUNC_LEVEL_UP = "levelUp";
  static constexpr const char* FUNC_HAS_CUSTOMER_SERVICE = "hasCustomerService";
  // Scripts use the constant under exactly this name, so renaming it breaks them even though the
  // text would stay the same.
  static constexpr const char* FUNC_OPEN_CUSOMER_SERVICE = "openCustomerService";
  static constexpr const char* FUNC_HAS_FORUM = "hasForum";
  static constexpr const char* FUNC_OPEN_FORUM = "openForum";
  static constexpr const char* FUNC_HAS_USER_CENTER = "hasUserCenter";
  static constexpr const char* FUNC_OPEN_USER_CENTER = "openUserCenter";
  static constexpr const char* FUNC_HAS_PROTOCOL = "hasProtocol";
  static constexpr const char* FUNC_OPEN_PROTOCOL = "openProtocol";
  static constexpr const char* FUNC_GET_CHANNEL = "getChannel";
  static constexpr const char* FUNC_SYNC_OTHER_FUNCTION = "syncOtherFunction";
  static constexpr const char* OTHER_FUNC_NAME = "other_func_name";
  static constexpr const char* OTHER_FUNC_PARAMS = "other_func_params";
  static constexpr const char* FUNC_GET_PHONE_BRAND = "getPhoneBrand";
  static constexpr const char* FUNC_GET_PHONE_MODEL = "getPhoneModel";
  static constexpr const char* FUNC_GET_CPU_NAME = "getCPUName";
  static constexpr const char* FUNC_GET_CPU_FREQ = "getCPUFreq";
  // The text cannot be derived from the constant's name: this one ends in CoreNum,
  // FUNC_GET_SD_SIZE is getSDTotalSize and FUNC_GET_ABLE_MEMORY is getAvailableMemorySize.
  static constexpr const char* FUNC_GET_CPU_CORE = "getCPUCoreNum";
  static constexpr const char* FUNC_GET_MEMORY_SIZE = "getMemorySize";
  static constexpr const char* FUNC_GET_SD_SIZE = "getSDTotalSize";
  static constexpr const char* FUNC_GET_GPU_FREQ = "getGPUFreq";
  static constexpr const char* FUNC_GET_IP_INFO = "getClientIPInfo";
  static constexpr const char* FUNC_GET_LANGUAGE = "getLanguage";
  static constexpr const char* FUNC_GET_COUNTRY = "getCountry";
  static constexpr const char* FUNC_COPY_TO_CLIPBOARD = "copyToClipboard";
  static constexpr const char* FUNC_ALERT = "alert";
  static constexpr const char* FUNC_GET_PACKAGE_NAME = "getPackageName";
  static constexpr const char* FUNC_GET_VERSION_NAME = "getVersionName";
  static constexpr const char* FUNC_GET_VERSION_CODE = "getVersionCode";
  static constexpr const char* FUNC_GET_APP_NAME = "getAppName";
  static constexpr const char* FUNC_GET_META_DATA = "getMetaData";
  static constexpr const char* FUNC_GET_INFO_PLIST_VALUE = "getInfoPlistValue";
  static constexpr const char* FUNC_SET_SCREEN_LIGHT = "setScreenLight";
  static constexpr const char* FUNC_SAVE_DATA = "saveData";
  static constexpr const char* FUNC_GET_DATA = "getData";
  static constexpr const char* FUNC_GET_DEVICE_ID = "getDeviceId";
  static constexpr const char* FUNC_GET_COLLECTION_DATA = "getCollectionData";
  static constexpr const char* FUNC_GET_ABLE_MEMORY = "getAvailableMemorySize";
  static constexpr const char* FUNC_GET_BATTERY = "getBatteryQuantity";
  // IDFV and IDFA are identifiers of Apple's systems, while the Android ID below exists only on
  // Android.
  static constexpr const char* FUNC_GET_DEVICE_IDFV = "getDeviceIDFV";
  static constexpr const char* FUNC_GET_DEVICE_IDFA = "getDeviceIDFA";
  static constexpr const char* FUNC_GET_ANDROID_ID = "getAndroidId";
  static constexpr const char* FUNC_GET_IMEI = "getIMEI";
  static constexpr const char* FUNC_GET_IMSI = "getIMSI";
  // Takes its key inside JSON arguments: on "config_sdk", {"key": "channel"} answers the
  // configured channel.
  static constexpr const char* FUNC_GET_VALUE = "getValue";
  static constexpr const char* FUNC_GET_GAME_ID = "getGameId";
  // The text names H5 although the constant does not, and the same goes for FUNC_CLOSE.
  static constexpr const char* FUNC_OPEN = "openH5View";
  static constexpr const char* FUNC_CLOSE = "h5ViewDidClose";
  static constexpr const char* FUNC_GS_QUERY_ROLES = "queryGameRoles";
  static constexpr const char* FUNC_GS_CREATE_ROLE = "createRole";
  static constexpr const char* FUNC_GS_UPDATE_ROLE = "updateRole";
  static constexpr const char* FUNC_GS_DELETE_ROLE = "deleteRole";
  static constexpr const char* FUNC_GS_SET_UPDATE_INTERVAL = "setUpdateInterval";
  static constexpr const char* FUNC_TRACK = "track";
  // The text is oShare, not share, and has to be kept letter for letter because names are matched
  // as text.
  static constexpr const char* FUNC_SHARE = "oShare";
};

}  // namespace CorvelFramework
