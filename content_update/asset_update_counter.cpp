// The repair counter and the content-folder helpers of AssetUpdateManager.
#include <string>

#include "assets/asset_system.h"
#include "content_update/asset_download_manager.h"
#include "content_update/asset_update_manager.h"
#include "core/const.h"
#include "core/file_util.h"
#include "core/local_storage.h"
#include "launcher/lua_exception.h"
#include "native_bridge/zenk.h"
#include "platform/engine/log.h"
#include "platform/engine/relative_path.h"

namespace Mox::Dravel {

void AssetUpdateManager::ClearCache() {
  // Without an asset system there is nothing to clear with, and the call does nothing.
  if (AssetSystem* assets = AssetSystem::Instance()) assets->clearUpgradeFolder();
}

// The path check comes first, so a refused path is not looked up on disk. STREAMING is the answer
// for whatever is not found in the upgrade folder; it does not confirm that a shipped copy exists.
AssetUpdateManager::VIDEO_POS AssetUpdateManager::CheckVideoPos(const std::string& path) {
  if (engine::IsSafeRelativePath(path) &&
      FileUtil::Exists(AssetDownloadManager::ContentPath(Const::s_upgradeFolderName, path))) {
    return VIDEO_POS::DOWNLOAD;
  }
  return VIDEO_POS::STREAMING;
}

void AssetUpdateManager::ShowRepairDialog() {
  Zenk::GetInstance().Call(kRepairModule, kRepairFunc, kRepairDialog);
}

// Counts this start and offers the repair once enough earlier starts have left their count behind.
// A stored 5 is below the threshold of 6, so it is saved as 6 without an offer; the next start
// finds 6, offers, clears to 0 and saves 1.
bool AssetUpdateManager::InitCounter() {
  updateCounter = LocalStorage::ReadUpdateCounter();
  engine::Debug::Log("AssetUpdateManager InitCounter " + std::to_string(updateCounter));
  bool offered = false;
  if (updateCounter >= kRepairThreshold) {
    LuaException::ReportExcetionHost(kRepairReport, "", "");
    ShowRepairDialog();
    // Cleared before this start is counted, so the next offer needs a fresh series of starts.
    ClearCounter(false);
    offered = true;
  }
  UpdateCounter(1);
  counting = true;
  return offered;
}

void AssetUpdateManager::ClearCounter(bool stop) {
  updateCounter = 0;
  LocalStorage::SaveUpdateCounter(updateCounter);
  if (stop) counting = false;
}

void AssetUpdateManager::UpdateCounter(int deltaCount) {
  updateCounter += deltaCount;
  LocalStorage::SaveUpdateCounter(updateCounter);
}

int AssetUpdateManager::GetCounter() {
  return updateCounter;
}

void AssetUpdateManager::UpdateCounterType(UPDATE_COUNTER_TYPE type) {
  counterType = type;
}

void AssetUpdateManager::UpdateCounterWhenPause(bool) {}

void AssetUpdateManager::TestFunc() {
  ShowRepairDialog();
}

}  // namespace Mox::Dravel
