/*
 * Describes the native bridge and the mini-game adapter to the reflection registry, so that
 * scripts can reach them by name. The bridge is registered as an instance that scripts get through
 * GetInstance, together with its nested enums and message records; the adapter is registered as
 * static fields and methods only. Nearly every entry binds a C++ member directly, and a small
 * lambda stands in where the C++ signature does not suit a script.
 */
#include "native_bridge/native_bridge_types.h"

#include <map>
#include <optional>
#include <string>

#include "native_bridge/adapter.h"
#include "native_bridge/zenk.h"
#include "platform/reflect/class_builder.h"

namespace {

using Code = Zenk::E_LOG_CODE;
using LogType = Zenk::LOG_TYPE_ENUM;

// The dotted names, such as "Zenk.E_LOG_CODE", go together with DeclaredIn, which ties each type
// to Zenk as its outer class. RegisterZenk calls this while it sets up that class.
void RegisterZenkCodes(reflect::Registry& registry) {
  reflect::Enum<LogType>("Zenk.LOG_TYPE_ENUM", registry)
      .DeclaredIn<Zenk>()
      .Value("LAUNCH", LogType::LAUNCH)
      .Value("EXCEPTION", LogType::EXCEPTION);
  // An enumerator added to the C++ enum stays unknown to scripts by name until it gets a line
  // here.
  reflect::Enum<Code>("Zenk.E_LOG_CODE", registry)
      .DeclaredIn<Zenk>()
      .Value("LAUNCH", Code::LAUNCH)
      .Value("SHOW_LOADING_LAYER", Code::SHOW_LOADING_LAYER)
      .Value("SHOW_LOADING_LAYER_SUCCESS", Code::SHOW_LOADING_LAYER_SUCCESS)
      .Value("SHOW_LOADING_LAYER_FAILED", Code::SHOW_LOADING_LAYER_FAILED)
      .Value("LOADING_FILE_START", Code::LOADING_FILE_START)
      .Value("LOADING_FILE_SUCCESS", Code::LOADING_FILE_SUCCESS)
      .Value("LOADING_FILE_FAILED", Code::LOADING_FILE_FAILED)
      .Value("LOADING_FINISHED", Code::LOADING_FINISHED)
      .Value("LUA_EXCEPTION", Code::LUA_EXCEPTION);
  using Message = Zenk::ZenkNativeCbMsg;
  // The empty constructor lets a script create a message and then fill in its three fields one by
  // one.
  reflect::Class<Message>("Zenk.ZenkNativeCbMsg", registry)
      .DeclaredIn<Zenk>()
      .Constructor<>()
      .Field("ModuleName", &Message::ModuleName)
      .Field("FuncName", &Message::FuncName)
      .Field("Result", &Message::Result);
  using Result = Zenk::ZenkResultMsg;
  // Like the message record, this can be created empty; its field names are the lower-case ones
  // scripts use.
  reflect::Class<Result>("Zenk.ZenkResultMsg", registry)
      .DeclaredIn<Zenk>()
      .Constructor<>()
      .Field("code", &Result::code)
      .Field("data", &Result::data)
      .Field("msg", &Result::msg);
}

void RegisterZenk(reflect::Registry& registry) {
  // The outer class is opened before the nested types that refer to it, and its members follow
  // after them, since reportLogInfo takes two of those enums. ResetInstance is not among the
  // members, so a script cannot destroy the bridge while it holds a reference to it.
  reflect::Class<Zenk> zenk(std::string(Zenk::kTypeName), registry);
  RegisterZenkCodes(registry);
  // The trailing Zenk& on the GetInstance lambda is needed: without it the lambda would return by
  // value and try to copy the single instance. The first script call may be the one that creates
  // it.
  zenk.StaticField("ANDROID_CLASS", &Zenk::ANDROID_CLASS)
      .StaticMethod("GetInstance", []() -> Zenk& { return Zenk::GetInstance(); })
      .Method("Init", &Zenk::Init)
      .Method("SetHostObject", &Zenk::SetHostObject)
      .Method("Call", &Zenk::Call)
      .Method("CallString", &Zenk::CallString)
      .Method("CallInt", &Zenk::CallInt)
      .Method("CallFloat", &Zenk::CallFloat)
      .Method("CallBool", &Zenk::CallBool)
      .Method("openLog", &Zenk::openLog)
      .Method("ReceiveNativeMsg", &Zenk::ReceiveNativeMsg)
      .Method("SetLuaCallBack", &Zenk::SetLuaCallBack)
      .Method("OnCorvelCallBack", &Zenk::OnCorvelCallBack)
      .Method("doNativeCbList", &Zenk::doNativeCbList)
      .Method("ResetEnv", &Zenk::ResetEnv)
      // A script table has no order of its own: its entries go in key order.
      .Method("reportLogInfo",
              [](Zenk& bridge, LogType logType, Code subType,
                 std::optional<std::map<std::string, std::string>> param, bool immediate) {
                // A missing table stays none, while an empty table becomes an empty list, so the
                // bridge can tell the two apart. With entries b and a, the map hands them over as
                // a, then b.
                std::optional<Zenk::LogParams> ordered;
                if (param) ordered.emplace(param->begin(), param->end());
                bridge.reportLogInfo(logType, subType, std::move(ordered), immediate);
              });
}

// Each string is the name scripts call, so changing one, SetOnErrpr included, breaks the scripts
// that use it. The fields are bound by address: a script that sets Platform to "ios" changes what
// isIphone answers. s_startDT and _isListening are left out, so a script moves the start time only
// through Init.
void RegisterAdapter(reflect::Registry& registry) {
  using A = Adapter;
  reflect::Class<Adapter>(std::string(Adapter::kTypeName), registry)
      .StaticField("Top", &A::Top)
      .StaticField("Bottom", &A::Bottom)
      .StaticField("Left", &A::Left)
      .StaticField("Right", &A::Right)
      .StaticField("Width", &A::Width)
      .StaticField("Height", &A::Height)
      .StaticField("hostName", &A::hostName)
      .StaticField("Platform", &A::Platform)
      .StaticField("Model", &A::Model)
      .StaticField("System", &A::System)
      .StaticField("Version", &A::Version)
      .StaticField("Brand", &A::Brand)
      .StaticField("SdkVersion", &A::SdkVersion)
      .StaticField("BenchmarkLevel", &A::BenchmarkLevel)
      .StaticMethod("Init", &A::Init)
      .StaticMethod("dumpDelta", &A::dumpDelta)
      .StaticMethod("SetOnShow", &A::SetOnShow)
      .StaticMethod("SetOnHide", &A::SetOnHide)
      .StaticMethod("SetOnUnhandledRejection", &A::SetOnUnhandledRejection)
      .StaticMethod("SetOnErrpr", &A::SetOnErrpr)
      .StaticMethod("SetMiniTouchEndCallback", &A::SetMiniTouchEndCallback)
      .StaticMethod("SensitiveWordCheck", &A::SensitiveWordCheck)
      .StaticMethod("ReplaceSensitiveWords", &A::ReplaceSensitiveWords)
      .StaticMethod("GetLaunchOptionsSync", &A::GetLaunchOptionsSync)
      .StaticMethod("GetOnShowParam", &A::GetOnShowParam)
      .StaticMethod("requestSubscribe", &A::requestSubscribe)
      .StaticMethod("isIphone", &A::isIphone)
      .StaticMethod("ReportAnalyticsDelta", &A::ReportAnalyticsDelta)
      .StaticMethod("ReportEvent", &A::ReportEvent)
      .StaticMethod("InitWX", &A::InitWX)
      .StaticMethod("InitTT", &A::InitTT)
      .StaticMethod("OnWXShow", &A::OnWXShow)
      .StaticMethod("OnWXHide", &A::OnWXHide)
      .StaticMethod("ReportScene", &A::ReportScene)
      .StaticMethod("ReportAnalytics", &A::ReportAnalytics)
      .StaticMethod("ReportAnalyticsNum", &A::ReportAnalyticsNum)
      .StaticMethod("CheckUpgrade", &A::CheckUpgrade)
      .StaticMethod("CheckUpgradeTT", &A::CheckUpgradeTT)
      .StaticMethod("CheckUpgradeWX", &A::CheckUpgradeWX)
      .StaticMethod("TriggerGC", &A::TriggerGC)
      .StaticMethod("Restart", &A::Restart)
      .StaticMethod("PlayAd", &A::PlayAd)
      .StaticMethod("getSubscribeStatus", &A::getSubscribeStatus)
      .StaticMethod("AddShortcut", &A::AddShortcut)
      .StaticMethod("CheckShortcut", &A::CheckShortcut)
      .StaticMethod("CheckScene", &A::CheckScene)
      .StaticMethod("NavigateToScene", &A::NavigateToScene)
      .StaticMethod("OpenServiceConversation", &A::OpenServiceConversation)
      .StaticMethod("SetClipboardData", &A::SetClipboardData)
      .StaticMethod("GetClipboardData", &A::GetClipboardData)
      .StaticMethod("RequirePrivacyAuthorize", &A::RequirePrivacyAuthorize)
      .StaticMethod("Share", &A::Share);
}

}  // namespace

void RegisterNativeBridgeTypes(reflect::Registry& registry) {
  // Neither registration names a type of the other, so their order does not matter.
  RegisterZenk(registry);
  RegisterAdapter(registry);
}
