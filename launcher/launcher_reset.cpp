/*
 * Restarts the scripts in place by running one ordered table of named steps, spread over three
 * frames. ResetToLaunch refuses a second restart while one is under way, and ResetEnv runs the
 * frame 0 rows at once. One of those rows starts the ResetLuaEnv routine, which runs the rows of
 * frames 1 and 2. Script functions are released in frame 0, the Lua state is destroyed one frame
 * later, and the assets are initialised last.
 */
#include <array>
#include <string>

#include "assets/asset_loader_manager.h"
#include "assets/asset_manager.h"
#include "content_update/asset_download_manager.h"
#include "content_update/asset_packet_manager.h"
#include "launcher/global_lua_env.h"
#include "launcher/launcher.h"
#include "launcher/lua_exception.h"
#include "native_bridge/zenk.h"
#include "net/network_manager.h"
#include "net/pb_generate_manager.h"
#include "platform/engine/log.h"
#include "ui/toolkit/font_manager.h"
#include "ui/toolkit/n_texture.h"
#include "ui/toolkit/ui_package.h"
#include "ui/ui_root.h"

namespace {

using Mox::Dravel::AssetDownloadManager;
using Mox::Dravel::AssetLoaderManager;
using Mox::Dravel::AssetManager;
using Mox::Dravel::AssetPacketManager;
using Mox::Dravel::LuaException;
using Mox::Dravel::NetworkManager;
using Mox::Dravel::PbGenerateManager;
using Mox::Dravel::UIRoot;

constexpr const char* kResetLog = "Reset to launch";
constexpr const char* kResetBusyLog = "Reset to launch: a restart is already in progress";
constexpr const char* kStepFailedLog = "Reset to launch: step failed: ";

}  // namespace

// A row's frame counts from the ResetEnv call. Both loops scan the table from the top and pick the
// matching number, so rows of one frame run in table order. ResetLuaEnv stops at 2, so a row with
// a higher number would never run.
std::span<const Launcher::ResetStep> Launcher::ResetSteps() {
  // The whole restart, in order. A state a step tears down is completed inside its call, never by
  // a row of its own, so the order stays the one table.
  static constexpr std::array<ResetStep, 17> kResetSteps{{
      {"UIRoot::ResetEnv", 0,
       [](Launcher&) {
         // Without a UI root there is nothing of it to tear down.
         if (UIRoot* root = UIRoot::instance.get()) root->ResetEnv();
       }},
      {"UIPackage::RemoveAllPackages", 0,
       [](Launcher&) { Loomkit::UIPackage::RemoveAllPackages(); }},
      {"NetworkManager::CloseSocket", 0,
       [](Launcher&) {
         if (NetworkManager* network = NetworkManager::instance()) network->CloseSocket();
       }},
      {"NTexture::Empty", 0, [](Launcher&) { Loomkit::NTexture::SetEmpty(nullptr); }},
      {"FontManager::ClearFontCache", 0, [](Launcher&) { Loomkit::FontManager::ClearFontCache(); }},
      {"Zenk::ResetEnv", 0, [](Launcher&) { Zenk::GetInstance().ResetEnv(); }},
      {"ResetLuaDelegate", 0, [](Launcher& launcher) { launcher.ResetLuaDelegate(); }},
      {"GlobalLuaEnv::CollectAll", 0, [](Launcher&) { GlobalLuaEnv::Instance().CollectAll(true); }},
      {"PbGenerateManager::ResetLuaEnv", 0,
       [](Launcher&) {
         if (PbGenerateManager* hook = PbGenerateManager::instance()) hook->ResetLuaEnv();
       }},
      {"LuaException::ResetLuaEnv", 0, [](Launcher&) { LuaException::ResetLuaEnv(); }},
      {"AssetPacketManager::ResetEnv", 0,
       [](Launcher&) { AssetPacketManager::Instance().ResetEnv(); }},
      {"AssetDownloadManager::ResetEnv", 0, [](Launcher&) { AssetDownloadManager::ResetEnv(); }},
      {"ResetLuaEnv", 0,
       [](Launcher& launcher) { launcher.StartCoroutine(launcher.ResetLuaEnv()); }},
      {"AssetLoaderManager::ResetResEnv", 1,
       [](Launcher&) { AssetLoaderManager::Instance().ResetResEnv(false); }},
      {"GlobalLuaEnv::Destroy", 1, [](Launcher&) { GlobalLuaEnv::Instance().Destroy(); }},
      {"AssetManager::Reset", 1, [](Launcher&) { AssetManager::Instance().Reset(); }},
      {"AssetManager::Initialize", 2, [](Launcher& launcher) { launcher.InitializeAssets(); }},
  }};
  return kResetSteps;
}

void Launcher::ResetToLaunch() {
  if (_resetting) {
    engine::Debug::LogWarning(kResetBusyLog);
    return;
  }
  engine::Debug::Log(kResetLog);
  ResetEnv();
}

void Launcher::ResetEnv() {
  // Set before the first row runs, so a step or script that calls ResetToLaunch meanwhile gets the
  // busy warning instead of nesting a second restart.
  _resetting = true;
  // A start-up requested before the restart must not start the old scripts again.
  ++_startRequest;
  // Rethrown only after the loop, so the caller learns of the first failure while the row that
  // starts the later frames has still had its turn.
  std::exception_ptr failure;
  for (const ResetStep& step : ResetSteps()) {
    if (step.frame == 0) RunResetStep(step, &failure);
  }
  if (failure) std::rethrow_exception(failure);
}

// The observer is called inside the try: if it throws, the step itself is skipped and logged as
// failed under its own name.
bool Launcher::RunResetStep(const ResetStep& step, std::exception_ptr* failure) {
  try {
    if (resetStepObserver) resetStepObserver(step.name);
    step.call(*this);
    return true;
  } catch (const std::exception& error) {
    engine::Debug::LogError(std::string(kStepFailedLog) + step.name + ": " + error.what());
    if (failure != nullptr && !*failure) *failure = std::current_exception();
    return false;
  }
}

void Launcher::ResetLuaDelegate() {
  // The copy keeps the function alive for the whole call, even if the script's onDestroy causes
  // _luaDestroy to be cleared.
  const lua::LuaFunction onDestroy = _luaDestroy;
  const auto clear = [this] {
    _luaStart = {};
    _luaUpdate = {};
    _luaLateUpdate = {};
    _pauseEvent = {};
    _quitEvent = {};
    _luaDestroy = {};
  };
  try {
    if (onDestroy) onDestroy.Invoke({});
  } catch (...) {
    // The handles are dropped on failure too, before the CollectAll row runs; the rethrow lets
    // RunResetStep log the error.
    clear();
    throw;
  }
  clear();
}

engine::Routine Launcher::ResetLuaEnv() {
  for (int frame = 1; frame <= 2; ++frame) {
    co_await engine::NextFrame{};
    for (const ResetStep& step : ResetSteps()) {
      if (step.frame == frame) RunResetStep(step);
    }
  }
}
