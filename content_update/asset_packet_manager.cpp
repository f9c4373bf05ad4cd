#include "content_update/asset_packet_manager.h"

#include "core/local_storage.h"

namespace Mox::Dravel {

void AssetPacketManager::updateDownloadFinishRecord(bool isFinish) {
  LocalStorage::SetValue(downloadFinishStroageKey, isFinish ? "true" : "false");
  if (!isFinish) LocalStorage::SetValue(integrityStroageKey, "false");
  LocalStorage::Save();
}

}  // namespace Mox::Dravel
