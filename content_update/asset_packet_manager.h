#pragma once

#include "core/singleton.h"

namespace Mox::Dravel {

// The packet manager: on-demand and background download of the bundles a packet build leaves
// out. Main thread only.
class AssetPacketManager : public Singleton<AssetPacketManager> {
 public:
  static constexpr const char* packetFileName = "miss.md5.txt";
  static constexpr const char* downloadFinishStroageKey = "PACKET_DOWNLOAD_FINISH";
  static constexpr const char* integrityStroageKey = "PACKET_DOWNLOAD_INTEGRITY_CHECK";

  // Records whether the packet download has finished; an unfinished download also needs its
  // integrity checked again. Saves the settings.
  void updateDownloadFinishRecord(bool isFinish);
  // Called by the entry object before the script environment starts; it has nothing to prepare.
  void setABLoadBeforeInit() {}
};

}  // namespace Mox::Dravel
