#include "launcher/launcher.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <utility>

#include "assets/asset_manager.h"
#include "assets/asset_system.h"
#include "content_update/asset_download_manager.h"
#include "content_update/asset_packet_manager.h"
#include "content_update/asset_update_manager.h"
#include "core/fire.h"
#include "core/local_storage.h"
#include "diagnostics/local_log.h"
#include "diagnostics/real_time_log.h"
#include "launcher/crash_reporter_config.h"
#include "launcher/global_lua_env.h"
#include "launcher/launcher_layer.h"
#include "launcher/script_functions.h"
#include "launcher/lua_exception.h"
#include "launcher/script_binding_config.h"
#include "native_bridge/adapter.h"
#include "native_bridge/zenk.h"
#include "net/msg_transform.h"
#include "net/network_manager.h"
#include "platform/crash_report/crash_report_agent.h"
#include "platform/engine/application.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/process.h"
#include "platform/engine/screen.h"
#include "platform/engine/time.h"
#include "platform/reflect/convert.h"
#include "ui/ui_root.h"

namespace {

using Mox::Dravel::AssetManager;
using Mox::Dravel::AssetSystem;
using Mox::Dravel::CallDelegate;
using Mox::Dravel::LocalStorage;
using Mox::Dravel::ScriptFunction;

std::string_view Trimmed(std::string_view text) {
  const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// A decimal int filling the whole text (blanks around it allowed), else none.
std::optional<int> ParseInt(std::string_view text) {
  text = Trimmed(text);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The installed version code: a missing file or a text that is not an int counts as 0.
int StoredVersionCode() {
  const std::optional<std::string> stored = LocalStorage::ReadVersion();
  return stored ? ParseInt(*stored).value_or(0) : 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) ==
                  std::toupper(static_cast<unsigned char>(b));
         });
}

// The local port of one netstat line ("TCP  0.0.0.0:9966  ..."), when it has one: runs of
// blanks separate the fields, and the second is the local address.
std::optional<int> LocalPort(const std::string& rawLine) {
  const std::string_view line = Trimmed(rawLine);
  if (!StartsWithNoCase(line, "TCP") && !StartsWithNoCase(line, "UDP")) return std::nullopt;
  std::istringstream fields{std::string(line)};
  std::string protocol;
  std::string local;
  if (!(fields >> protocol >> local)) return std::nullopt;
  return ParseInt(std::string_view(local).substr(local.rfind(':') + 1));
}

void ClearContentFolders() {
  if (AssetSystem* assets = AssetSystem::Instance()) assets->clearUpgradeFolder();
}

}  // namespace

void Launcher::Awake() {
  // The engine's message send reaches only registered types: native answers may come before
  // the first Lua state registers them.
  Mox::Dravel::ScriptBindingConfig::RegisterScriptTypes(reflect::Registry::Global());
  engine::DontDestroyOnLoad(gameObject());
  // An undecodable game-server payload is a host failure for the error channel, not only a log
  // line.
  Mox::Dravel::MsgTransform::SetExceptionReporter(&Mox::Dravel::LuaException::ReportExcetionHost);

  Zenk& bridge = Zenk::GetInstance();
  const int appCode = bridge.CallInt(kToolModule, kVersionCodeFunc, "");
  const int storedCode = StoredVersionCode();
  engine::Debug::Log("[version]" + std::to_string(appCode) + " " + std::to_string(storedCode));
  // The very first start has no stored code and counts as a cover install too.
  if (storedCode >= 0 && storedCode < appCode) {
    ClearContentFolders();
    LocalStorage::SaveVersion(std::to_string(appCode));
    isCoverInstall = true;
  }

  const engine::Ref<Launcher> self(this);
  bridge.Init(
      [self](const std::string& module, const std::string& func, const std::string& result) {
        if (Launcher* launcher = self.get()) launcher->ZenkCallback(module, func, result);
      },
      kPersistRootName, kReceiverMethod);
  InitializeAssets();
  engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
  engine::Input::SetMultiTouchEnabled(false);
}

// Nothing waits for the first frame: the start-up ran at creation.
void Launcher::Start() {}

void Launcher::InitializeAssets() {
  const engine::Ref<Launcher> self(this);
  const std::uint64_t request = ++_startRequest;
  _startServed = false;
  // Overlapping start-ups call the latest completion once per start-up: one _initEnv each.
  AssetManager::Instance().Initialize([self, request] {
    Launcher* launcher = self.get();
    if (launcher == nullptr || launcher->_startRequest != request || launcher->_startServed) {
      return;
    }
    launcher->_startServed = true;
    launcher->_initEnv();
  });
}

void Launcher::_initEnv() {
  engine::Debug::Log("_initEnv:enter");
  _resetting = false;
  Mox::Dravel::AssetPacketManager::Instance().setABLoadBeforeInit();
  GlobalLuaEnv& host = GlobalLuaEnv::Instance();
  host.Initialize();
  _scriptEnv = host.LoadMain(MainLua);
  BindScriptFunctions();
  engine::Debug::Log("_initEnv: call main.start");
  // Dropped before the call: start runs once, whatever it does.
  const lua::LuaFunction start = std::exchange(_luaStart, {});
  const reflect::Value self = reflect::ToValueIn(this, reflect::Registry::Global());
  CallDelegate(start, std::span(&self, 1));
}

void Launcher::BindScriptFunctions() {
  _luaStart = ScriptFunction(_scriptEnv, "start");
  _luaUpdate = ScriptFunction(_scriptEnv, "update");
  _luaLateUpdate = ScriptFunction(_scriptEnv, "lateUpdate");
  _pauseEvent = ScriptFunction(_scriptEnv, "onPause");
  _quitEvent = ScriptFunction(_scriptEnv, "onQuit");
  _luaDestroy = ScriptFunction(_scriptEnv, "onDestroy");
}

void Launcher::Update() {
  GlobalLuaEnv::Instance().Tick(engine::Time::deltaTime());
  if (Mox::Dravel::NetworkManager* network = Mox::Dravel::NetworkManager::instance()) {
    network->Process();
  }
  // A script error ends this frame's pump here.
  CallDelegate(_luaUpdate);
  if (Mox::Dravel::UIRoot* root = Mox::Dravel::UIRoot::instance.get()) root->checkScreenTouch();
}

void Launcher::LateUpdate() {
  CallDelegate(_luaLateUpdate);
}

void Launcher::OnApplicationPause(bool pause) {
  engine::Debug::Log(pause ? "True" : "False");
  const reflect::Value flag(pause);
  CallDelegate(_pauseEvent, std::span(&flag, 1));
}

void Launcher::OnApplicationQuit() {
  Mox::Dravel::RealTimeLog::Close();
  CallDelegate(_quitEvent);
}

void Launcher::OnDestroy() {
  // The environment goes whatever onDestroy does: dropped before the call, which keeps what it
  // needs of it through its own closure.
  const lua::LuaFunction onDestroy = _luaDestroy;
  _luaStart = {};
  _scriptEnv = {};
  CallDelegate(onDestroy);
}

void Launcher::receiver(const std::string& message) {
  // The engine's message send would keep only the text of a failure: a script callback's error
  // is logged here with its traceback.
  try {
    Zenk::GetInstance().ReceiveNativeMsg(message);
  } catch (const std::exception& error) {
    engine::Debug::LogException(error, this);
  }
}

void Launcher::ZenkCallback(const std::string& moduleName, const std::string& funcName,
                            const std::string& result) {
  engine::Debug::Log("ZenkCallback: " + moduleName + " " + funcName + " " +
                     Zenk::ResultForLog(funcName, result));
  if (moduleName == kPlatformModule && funcName == kInitFunc) {
    if (result.find(kInitSuccess) != std::string::npos) {
      hasSDKInit = true;
    } else {
      engine::Application::Quit();
    }
    return;
  }
  if (moduleName == kToolModule && funcName == kAlertFunc) {
    if (result.find(kRepairConfirm) != std::string::npos) {
      engine::Debug::Log("ZenkCallback: clearUpgradeFolder");
      ClearContentFolders();
    }
    // Every answer to the repair dialog starts the scripts again, without the restart's
    // tear-down: the running Lua state is replaced, not disposed. A restart in progress starts
    // them itself.
    if (!_resetting) InitializeAssets();
  }
}

void Launcher::InitCrashReporter() {
  crash_report::CrashReportAgent::Init(Mox::Dravel::CrashReporterConfig::AppId());
  crash_report::CrashReportAgent::SetDebugMode(false);
  crash_report::CrashReportAgent::EnableUnhandledExceptionHandler();
}

void Launcher::ShutDownScripts() {
  Zenk::GetInstance().ResetEnv();
  Adapter::SetOnShow(nullptr);
  Adapter::SetOnHide(nullptr);
  Adapter::SetOnUnhandledRejection(nullptr);
  Adapter::SetOnErrpr(nullptr);
  Adapter::SetMiniTouchEndCallback(nullptr);
  LauncherLayer::ResetLuaEnv();
  Mox::Dravel::AssetPacketManager::Instance().ResetEnv();
  Mox::Dravel::AssetDownloadManager::ResetEnv();
  Mox::Dravel::AssetUpdateManager::eventCallback = nullptr;
  Mox::Dravel::Fire::clear();
  Mox::Dravel::RealTimeLog::ResetLuaEnv();
  Mox::Dravel::LocalLog::ResetLuaEnv();
  // Last: a report from the steps above still reaches the scripts' callback.
  Mox::Dravel::LuaException::ResetLuaEnv();
  GlobalLuaEnv::Instance().Destroy();
}

void Launcher::OnCommand(const std::string& cmd, const std::vector<std::string>& paramLst) {
  engine::Debug::Log("Custom command: " + cmd + ", params: " + std::to_string(paramLst.size()));
}

int Launcher::GetAvailablePort() {
  // No shell: the program gets its argument as given.
  const engine::ProcessResult netstat = engine::ProcessStart("netstat", {"-an"});
  std::set<int> taken;
  std::istringstream lines(netstat.output);
  for (std::string line; std::getline(lines, line);) {
    const std::optional<int> port = LocalPort(line);
    if (port && *port >= kFirstPort) taken.insert(*port);
  }
  for (int port = kFirstPort; port <= kLastPort; ++port) {
    if (!taken.contains(port)) return port;
  }
  return kFirstPort;
}
