#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content_update/md5_manifest.h"
#include "core/framework_delegates.h"

namespace Mox::Dravel {

// The hot update from the MD5 manifest and the repair counter. The update fetches the server's
// manifest, downloads every new or changed file into "download", four at a time, and then moves
// them, and last the manifest, into "upgrade"; the scripts drive each step and learn the outcome
// through UPDATE_EVENT codes. All state is process-wide. Main thread only.
class AssetUpdateManager {
 public:
  static constexpr std::string_view kTypeName = "AssetUpdateManager";

  enum class UPDATE_EVENT {
    DownloadEnsure = 1,
    DownloadSuccess = 2,
    DownloadFinish = 3,
    CopyFinish = 4,
    DownloadMD5Error = 101,
    DownloadFileError = 102,
    WriteFileError = 103,
    ReadLocalMD5Error = 104,
  };
  enum class VIDEO_POS { DOWNLOAD = 1, STREAMING = 2 };
  enum class UPDATE_COUNTER_TYPE {
    NONE = 0,
    PLAY_ANIM = 1,
    PLATFORM_CONFIG = 2,
    PATCH = 3,
    UPDATE = 4,
    FINISH = 5,
  };

  static constexpr const char* md5FileName = "md5.bytes";
  // The manifest lies in the catalogue's content folder of each root.
  static constexpr const char* kManifestFolder = "aa";
  // A counter found at this value or above offers the repair.
  static constexpr int kRepairThreshold = 6;
  static constexpr const char* kRepairReport = "UpdateCounter:clearUpgradeFolder";
  static constexpr const char* kRepairModule = "tool_sdk";
  static constexpr const char* kRepairFunc = "alert";
  static constexpr const char* kRepairDialog =
      R"({"tools_content":"系统检测到您的客户端存在异常资源，需进行修复。点击确定将清空异常资源，并自动重新下载更新内容。是否进行修复？","tools_title":"客户端修复","tools_button":"取消|确定"})";
  // The one attempt at the server manifest: no retry, HttpManager's default timeout.
  static constexpr int kManifestRetryTimes = 0;
  static constexpr int kManifestTimeoutMs = -1;

  // Files still to download, from the front; failed ones go back at the end.
  static inline std::vector<std::string> updateKeys;
  // Files ready in "download", in the order they became ready, still to be moved.
  static inline std::vector<std::string> downloadKeys;
  // Byte totals: 64-bit, since a content build may pass 4 GiB.
  static inline std::uint64_t size = 0;
  static inline std::uint64_t downloadSize = 0;
  static inline std::uint64_t copySize = 0;
  static inline int downloadCount = 0;
  static inline int downloadSuccessCount = 0;
  static inline std::string errMessage;
  // The server's manifest of the current run.
  static inline std::optional<cproto::MD5Message> md5Info;
  static inline std::optional<std::string> updatePath;
  static inline int downloadThread = 4;
  static inline bool checkMD5 = true;
  // Set by the first failed download; while set no new download starts.
  static inline bool downloadFail = false;
  static inline ActionInt eventCallback;
  static inline int REPLACE_RETRY_TIMES = 1;

  AssetUpdateManager() = delete;

  // Back to the initial run state; downloadFail, errMessage, md5Info, updatePath, checkMD5 and
  // downloadThread stay. Answers of requests begun before are dropped.
  static void init();
  // Fetches remotePath + "/aa/md5.bytes" and compares it with the local manifest.
  static void CheckUpdate(const std::string& remotePath);
  // Starts the downloads of this run's comparison; before it is done, a warning and nothing
  // else.
  static void StartUpdate();
  static void RetryDownload();
  static void DownloadCallback(bool success, const std::string& filePath, const std::string& err);
  static void DownloadSuccess(const std::string& filePath);
  // Moves the ready files and then the staged manifest into "upgrade"; only once this run has
  // compared and downloaded every file it listed.
  static void DownloadEnd();
  // "download"/filePath over "upgrade"/filePath.
  static bool ReplaceResource(const std::string& filePath);
  // The upgrade copy, else the shipped copy; none when neither reads as a manifest. Blocks the
  // main thread while the shipped copy is read.
  static std::optional<cproto::MD5Message> GetLocalMd5();
  // Empties "download", "upgrade" and the packet folders.
  static void ClearCache();
  static VIDEO_POS CheckVideoPos(const std::string& path);

  // The repair check at start-up: true when it offered the repair.
  static bool InitCounter();
  static void ClearCounter(bool stop);
  static void UpdateCounter(int deltaCount);
  static int GetCounter();
  static void UpdateCounterType(UPDATE_COUNTER_TYPE type);
  static void UpdateCounterWhenPause(bool isPause);
  static void TestFunc();

 private:
  // The refill step.
  static void StartDownload();
  static void OnServerManifest(std::span<const std::uint8_t> bytes);
  // Queues what differs from the local manifest, reusing staged copies that are already right.
  static void Compare(const Md5Manifest& server, const cproto::MD5Message& local);
  static void Raise(UPDATE_EVENT event);
  static void ShowRepairDialog();
  // The entry of a file in the server manifest; the empty entry when it is not listed.
  static const cproto::MD5Struct& ServerEntry(const std::string& filePath);

  static inline int downloadIndex = 0;
  // Set once this run's comparison is done (DownloadEnsure): the staged manifest may lie there
  // from an earlier run that never finished, and only a run that compared may download and then
  // promote it.
  static inline bool compared = false;
  // Raised by init(): completions of an earlier run must not count in this one.
  static inline int runGeneration = 0;
  static inline int updateCounter = 0;
  static inline bool counting = false;
  static inline UPDATE_COUNTER_TYPE counterType = UPDATE_COUNTER_TYPE::NONE;
};

}  // namespace Mox::Dravel
