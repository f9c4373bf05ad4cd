/*
 * Takes one bundle from its URL to the packet folder through a single HttpLimitDownloader.
 * DownloadPacket stores the request in members and starts the transfer into the staging folder.
 * The completion handler then looks at cancellation, transfer error, digest and move, in that
 * order, and each way out passes once through InvokeCallback.
 */
#include "content_update/http_limit_packet_downloader.h"

#include <exception>
#include <utility>

#include "content_update/asset_download_manager.h"
#include "core/file_util.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace Mox::Dravel {

using engine::Debug;

HttpLimitPacketDownloader::HttpLimitPacketDownloader() {
  // The handler is never removed: the downloader holding it is a member and goes together with
  // this object.
  downloadHandler.AddCompleted([this](const HttpLimitDownloader::Result& result, bool isCancel) {
    OnLimitPacketDownloaded(result, isCancel);
  });
}

bool HttpLimitPacketDownloader::DownloadPacket(const std::string& url, const std::string& filePath,
                                               DownloadCallback downloadCallback, int speed,
                                               std::optional<std::string> md5) {
  // Checked before the members are set, or a refused call would replace the path and callback of
  // the running download.
  if (!downloadHandler.IsDone()) {
    Debug::LogError("[packet] HttpLimitPacketDownloader is Downloading");
    return false;
  }
  downloadPath = filePath;
  fileMd5 = std::move(md5);
  downloadCB = std::move(downloadCallback);
  startTime = static_cast<float>(engine::Time::time());
  return downloadHandler.StartDownload(
      url, AssetDownloadManager::ContentPath(AssetDownloadManager::kStagingFolder, filePath),
      speed);
}

void HttpLimitPacketDownloader::OnLimitPacketDownloaded(const HttpLimitDownloader::Result& result,
                                                        bool isCancel) {
  // A copy, since the callback may start another download here and overwrite downloadPath while
  // still using its path argument.
  const std::string path = downloadPath;
  std::string error;
  // Tested first because a cancelled transfer can have an empty error, which would otherwise pass
  // for success.
  if (isCancel) {
    error = "download canceled";
  } else if (result.error.empty()) {
    const std::string source =
        AssetDownloadManager::ContentPath(AssetDownloadManager::kStagingFolder, path);
    std::string digest;
    bool digestRead = true;
    if (fileMd5 && !fileMd5->empty()) {
      // A staged copy that cannot be read counts as a mismatch: it is not the file that was sent.
      try {
        digest = FileUtil::GetFileMd5(source);
      } catch (const std::exception&) {
        digestRead = false;
      }
    }
    // Without an expected digest, absent or empty, the file is accepted unchecked. Otherwise the
    // texts must match exactly, letter case included.
    if (!fileMd5 || fileMd5->empty() || (digestRead && digest == *fileMd5)) {
      const std::string destination =
          AssetDownloadManager::ContentPath(AssetDownloadManager::kPacketFolder, path);
      FileUtil::EnsureFolder(destination);
      std::string moveError;
      const bool moved = FileUtil::MoveOverwrite(source, destination, moveError);
      Debug::Log("[packet]DownloadPacket ReplaceResource " + destination + " " +
                 std::to_string(engine::Time::time() - double(startTime)) + " " + moveError);
      if (moved) {
        Debug::Log("[packet]DownloadPacket success:" + path);
        InvokeCallback(true, path, "");
        return;
      }
      Debug::Log("[packet]DownloadPacket error:" + moveError + path);
      error = moveError;
    } else {
      Debug::Log("[packet]DownloadPacket MD5 error:" + digest);
      error = "MD5_CHECK_ERROR";
    }
  } else {
    Debug::Log("[packet]DownloadPacket error:" + result.error + path);
    error = result.error;
  }
  InvokeCallback(false, path, error);
}

void HttpLimitPacketDownloader::InvokeCallback(bool success, const std::string& path,
                                               const std::string& err) {
  // Back in the pool first: the callback may start the next download at once.
  DownloadCallback callback = downloadCB;
  // From here on another request may own the members, so only the copied callback and the caller's
  // strings are used.
  AssetDownloadManager::ReturnLimitPacketDownloader(this);
  if (callback) callback(success, path, err);
}

}  // namespace Mox::Dravel
