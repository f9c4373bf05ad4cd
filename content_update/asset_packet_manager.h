#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "content_update/ab_info.h"
#include "content_update/missing_bundle_table.h"
#include "core/framework_delegates.h"
#include "core/singleton.h"

namespace Mox::Dravel {

// The packet manager: keeps the table of bundles a packet build left out ("miss.md5.txt"),
// fetches them into "packet" on demand (up to 10 at a time, unlimited, 3 retries) and in the
// background by level (3 at a time, speed-limited, 1 retry), checks their digests once all
// have arrived and records when the packet download is finished. Main thread only; its
// callbacks may run synchronously and may call back into it, and one that fails is logged
// without stopping the step that called it.
class AssetPacketManager : public Singleton<AssetPacketManager> {
 public:
  static constexpr std::string_view kTypeName = "AssetPacketManager";
  static constexpr const char* packetFileName = "miss.md5.txt";
  static constexpr const char* downloadFinishStroageKey = "PACKET_DOWNLOAD_FINISH";
  static constexpr const char* integrityStroageKey = "PACKET_DOWNLOAD_INTEGRITY_CHECK";
  // Every bundle path begins with the catalogue's content folder.
  static constexpr std::string_view kContentHead = "aa/";
  static constexpr int kAbsentUIPriority = 999;
  // A level past this one is read as this one: each level is a list of the background queue.
  static constexpr std::int32_t kHighestLevel = 1024;

  enum class STATE {
    STATIC_DOWNLOAD_STOP = 1,
    STATIC_DOWNLOAD_START = 2,
    SINGLE_DOWNLOAD_START = 3,
    SINGLE_DOWNLOAD_FINISH = 4,
    DYNAMIC_DOWNLOAD_START = 5,
    DOWNLOAD_CANCEL = 6,
    NETWORK_CHANGE_STOP = 7,
  };

  std::string UIABPrefix = "aa/Android/loom_assets_loom/";
  std::vector<std::string> spPrefixList{
      "aa/Android/varrow_spine_assets_",
      "aa/Android/art_assets_art/character/",
      "aa/Android/audio_assets_audio/voice/varrow/",
      "aa/Android/audio_assets_audio/effect/battle/",
      "aa/Android/battle_assets_battle/effects/",
      "aa/Android/image_assets_images/pic/varrow",
  };
  bool isPacket = false;
  bool hasDownloadFinish = true;
  std::string updatePath;
  std::int64_t totalSize = 0;
  MissingBundleTable missABDict;
  // The combined callback of each path, as the list of the callbacks it combines.
  std::unordered_map<std::string, std::vector<ActionBool>> downloadCB;
  std::unordered_map<std::string, std::int32_t> uiABPriorityDict;
  PacketDownloadCallback downloadCompleteCB;
  bool autoDownloadEffect = true;
  bool onlyDownloadWithWifi = false;
  bool checkIntegrity = false;
  bool enableLimitDownload = true;
  bool enableMD5Check = true;
  std::int32_t curSpeed = 256;
  std::unordered_map<std::string, std::int32_t> retryTimesDict;
  std::vector<std::string> abLoadedBeforeInitList;
  ActionString abLoadCB;
  ActionInt priorityLoadedCB;
  PacketStateChangeCallback stateChangeCB;
  std::vector<std::string> dynamicList;
  std::vector<std::string> dynamicDownloadingList;
  std::int32_t dynamicListLimit = 10;
  std::int32_t dynamicRetryTimes = 3;
  bool isDownloading = false;
  // Entry n holds the paths of level n.
  std::vector<std::vector<std::string>> priorityList;
  std::vector<std::string> staticDownloadingList;
  std::int32_t staticListLimit = 3;
  std::int32_t staticRetryTimes = 1;
  bool mustDownloadAll = false;

  // Starts packet handling with the download root of the missing bundles.
  void init(const std::string& path);
  // Empties the packet folders when the app's version code differs from the stored one.
  void checkVersion();
  // Whether every bundle the asset key depends on is present.
  bool hasResDownloaded(const std::string& key);
  // Fetches every missing bundle of the key; onComplete gets one combined result.
  void downloadRes(const std::string& key, ActionBool onComplete);
  // On-demand download of one bundle; a path without "aa/" gets it in front.
  void downloadAB(const std::string& abPath, ActionBool onComplete);
  void startDownload();
  void stopDownload();
  // Verifies the fetched bundles once against the list; a mismatching file is deleted and the
  // download counted as unfinished.
  bool checkResIntegrity(const std::string& missABJson);
  // Records whether the packet download has finished; an unfinished download also needs its
  // integrity checked again. Saves the settings.
  void updateDownloadFinishRecord(bool isFinish);
  std::int32_t getUIABPriority(const std::string& packageName) const;
  std::int32_t getMissABCount() const { return static_cast<std::int32_t>(missABDict.size()); }

  // The shipped missing-file list; "" when it cannot be read. Blocks until the engine read it.
  static std::string GetMissABList();
  // Whether the shipped file exists. Blocks until the engine's request is done.
  static bool isResExists(const std::string& resPath);
  // Whether the bundle, given by its path below "aa", lies in "packet".
  static bool hasPacketDownloaded(const std::string& abName);

  void ABLoaded(int type, const std::string& abName);
  void setDownloadCompleteCB(PacketDownloadCallback callback);
  void setPriorityLoadedCB(ActionInt callback);
  void setABLoadCB(ActionString callback);
  void setStateChangeCB(PacketStateChangeCallback callback);
  // Called by the entry object before the script environment starts; it has nothing to prepare.
  void setABLoadBeforeInit() {}
  // The restart: packet state back to its defaults, callbacks and queues dropped; the settings
  // (limits, switches, prefixes, speed) stay.
  void ResetEnv();

 private:
  void BuildMissingTable(const std::string& missABJson);
  void RaiseState(STATE state);
  void RaiseState(STATE state, const std::string& param);

  void DynamicStep();
  void StaticStep();
  void Attempt(const std::string& path, bool isDynamic, bool limited);
  void OnDynamicDownloaded(bool success, const std::string& path, const std::string& err);
  void OnStaticDownloaded(bool success, const std::string& path, const std::string& err);

  void OnSucceeded(const std::string& path);
  void OnAttemptFailed(const std::string& path, const std::string& err);
  void OnGivenUp(const std::string& path);
  // Hands the path's callbacks the result; they are taken out first, so one that asks for the
  // same bundle again registers anew.
  void Answer(const std::string& path, bool success);

  // Bundles the background gave up on since it was last switched on: picked again at once, a
  // bundle the server cannot give would be asked for without pause.
  std::unordered_set<std::string> givenUpInPass;
};

}  // namespace Mox::Dravel
