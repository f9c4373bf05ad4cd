/*
 * Fetches content files and stores them below the persistent data folder. Plain downloads go
 * through HttpManager, which hands the whole body to a callback that checks the digest and then
 * writes; limited ones are handed to a pooled HttpLimitPacketDownloader. A downloader moves
 * between an idle and a busy list, and the busy count decides the speed of the next one. Plain
 * requests remember the id they started under, and ResetEnv raises it, so answers from before the
 * restart are recognised and dropped.
 */
#include "content_update/asset_download_manager.h"

#include <algorithm>
#include <utility>

#include "content_update/staged_file_writer.h"
#include "core/file_util.h"
#include "net/http_data.h"
#include "net/http_manager.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/relative_path.h"

namespace Mox::Dravel {

using engine::Debug;

namespace {

// Writes the bytes below the persistent data folder and logs as the update expects; the error
// text is empty when the write succeeded. Staged beside the target: a cut write must not leave
// a partial file that the next start takes for a fetched one.
std::string Store(const char* folder, const std::string& filePath, const HttpData& data) {
  const std::string path = AssetDownloadManager::ContentPath(folder, filePath);
  FileUtil::EnsureFolder(path);
  std::string error;
  const bool written = StagedFileWriter::WriteWhole(path, data.Data, error);
  // Logged for a failed write too; the text after "state:" then holds the error.
  Debug::Log("Download success: " + filePath + "save path:" + path + "state:" + error);
  // The caller takes an empty text for success, so a failure that brought no text is given one.
  if (!written && error.empty()) error = "write failed: " + path;
  return written ? std::string() : error;
}

}  // namespace

// Joins the parts as they are. The downloads here pass their path through RefuseUnsafePath before
// it gets this far.
std::string AssetDownloadManager::ContentPath(std::string_view folder,
                                              const std::string& relativePath) {
  return engine::Application::persistentDataPath() + "/" + std::string(folder) + "/" + relativePath;
}

bool AssetDownloadManager::RefuseUnsafePath(const std::string& filePath,
                                            const DownloadCallback& callback) {
  if (engine::IsSafeRelativePath(filePath)) return false;
  Debug::LogError("AssetDownloadManager: refused the content path \"" + filePath + "\"");
  // Posted instead of called, so the caller is not re-entered from inside its own request. The
  // captured id drops the report if a restart comes in between.
  engine::Engine::Current().PostToMainThread([callback, filePath, requestId = id] {
    if (requestId == id && callback) callback(false, filePath, std::string(kInvalidPathError));
  });
  return true;
}

void AssetDownloadManager::DownloadFile(const std::string& url, const std::string& filePath,
                                        DownloadCallback downloadCallback,
                                        std::optional<std::string> md5) {
  if (RefuseUnsafePath(filePath, downloadCallback)) return;
  DownloadPlain({kDownloadFolder, true, nullptr}, url, filePath, std::move(downloadCallback),
                std::move(md5));
}

void AssetDownloadManager::DownloadPacket(const std::string& url, const std::string& filePath,
                                          DownloadCallback downloadCallback,
                                          std::optional<std::string> md5, bool isLimit,
                                          int limitSpeed) {
  if (RefuseUnsafePath(filePath, downloadCallback)) return;
  if (!isLimit) {
    Debug::Log("[packet]DownloadPacket unlimit path:" + filePath);
    DownloadPlain({kPacketFolder, false, "[packet]DownloadPacket Env has Reset"}, url, filePath,
                  std::move(downloadCallback), std::move(md5));
    return;
  }
  Debug::Log("[packet]DownloadPacket limit path:" + filePath);
  std::unique_ptr<HttpLimitPacketDownloader> downloader;
  // Idle downloaders are reused from the back, and a new one is made only when none is idle, so
  // the pool grows to the largest number that were busy at once.
  if (packetDownloaderList.empty()) {
    downloader = std::make_unique<HttpLimitPacketDownloader>();
  } else {
    downloader = std::move(packetDownloaderList.back());
    packetDownloaderList.pop_back();
  }
  // The reference stays valid while the lists grow or reorder, because they move the owning
  // pointers and not the downloader itself.
  HttpLimitPacketDownloader& started = *downloader;
  downloadingPacketDownloaderList.push_back(std::move(downloader));
  // The new downloader is already in the list, so the divisor is at least 1. Those already running
  // keep their speed: with a limit of 256, three starts in a row get 256, 128 and 85.
  const int speed = limitSpeed / static_cast<int>(downloadingPacketDownloaderList.size());
  // The callback is copied, not moved, because a refused start still needs it below. That failure
  // is reported before this call returns.
  if (!started.DownloadPacket(url, filePath, downloadCallback, speed, std::move(md5))) {
    if (downloadCallback) downloadCallback(false, filePath, "StartDownloadError");
  }
}

void AssetDownloadManager::DownloadPlain(const PlainKind& kind, const std::string& url,
                                         const std::string& filePath,
                                         DownloadCallback downloadCallback,
                                         std::optional<std::string> md5) {
  // The callback runs long after this call, so it owns copies of all it uses, the kind included.
  HttpManager::Get(
      url,
      [kind, url, filePath, callback = std::move(downloadCallback), md5 = std::move(md5),
       requestId = id](bool success, const std::shared_ptr<const HttpData>& data,
                       const std::string& error) {
        // This comes first, so a late answer neither writes a file nor reaches a callback of the
        // state before the restart.
        if (requestId != id) {
          if (kind.resetLog) Debug::Log(kind.resetLog);
          return;
        }
        if (!success) {
          Debug::Log("Download Error: " + error);
          Debug::Log("Download Error url: " + url);
          if (callback) callback(false, filePath, error);
          return;
        }
        // A null digest skips the check. An empty one is compared only for hot-update files, where
        // it fails, as a computed digest is not empty.
        if (md5 && (kind.checkEmptyMd5 || !md5->empty())) {
          // Checked on the bytes in memory, so a mismatch leaves any file already stored
          // untouched.
          const std::string digest = FileUtil::GetSteamingMd5(data->Data);
          if (digest != *md5) {
            Debug::Log("md5 Error: " + digest);
            if (callback) callback(false, filePath, std::string(kMd5CheckError));
            return;
          }
        }
        // A failed write is a failed download: the update queues the file again.
        const std::string writeError = Store(kind.folder, filePath, *data);
        if (callback) callback(writeError.empty(), filePath, writeError);
      },
      1, timeout);
}

void AssetDownloadManager::ReturnLimitPacketDownloader(HttpLimitPacketDownloader* downloader) {
  auto busy = std::ranges::find_if(downloadingPacketDownloaderList,
                                   [&](const auto& entry) { return entry.get() == downloader; });
  // One the restart has already put back is in the idle list once: it stays there.
  if (busy == downloadingPacketDownloaderList.end()) return;
  // The pointer is moved out before the erase, which would otherwise destroy the downloader.
  packetDownloaderList.push_back(std::move(*busy));
  downloadingPacketDownloaderList.erase(busy);
}

void AssetDownloadManager::ResetEnv() {
  // Raised before the cancelling, so that anything answered from here on already counts as old.
  ++id;
  // A cancelled downloader goes back to the idle list at once, even if it is still winding down;
  // taken again too early, it can refuse to start.
  for (auto& downloader : downloadingPacketDownloaderList) {
    downloader->Dispose();
    packetDownloaderList.push_back(std::move(downloader));
  }
  // Only moved-from null pointers are left. With the list empty, a downloader that returns itself
  // later is not found and so not added twice.
  downloadingPacketDownloaderList.clear();
}

}  // namespace Mox::Dravel
