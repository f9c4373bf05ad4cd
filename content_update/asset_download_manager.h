#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content_update/http_limit_packet_downloader.h"

namespace Mox::Dravel {

// The one place where content files are fetched: hot-update files into "download", missing
// bundles into "packet", plain through HttpManager or through the pool of speed-limited
// downloaders. Every request ends in exactly one callback on the main thread, unless ResetEnv
// came first. Main thread only.
class AssetDownloadManager {
 public:
  using DownloadCallback = HttpLimitPacketDownloader::DownloadCallback;

  static constexpr std::string_view kTypeName = "AssetDownloadManager";
  static constexpr const char* kDownloadFolder = "download";
  static constexpr const char* kPacketFolder = "packet";
  static constexpr const char* kStagingFolder = "packet_download";
  static constexpr std::string_view kMd5CheckError = "MD5_CHECK_ERROR";
  static constexpr std::string_view kInvalidPathError = "INVALID_CONTENT_PATH";

  static inline int RETRY_UPDATE_TIMES = 1;
  static inline int timeout = 40000;
  static inline int id = 0;
  static inline std::vector<std::unique_ptr<HttpLimitPacketDownloader>> packetDownloaderList;
  static inline std::vector<std::unique_ptr<HttpLimitPacketDownloader>>
      downloadingPacketDownloaderList;

  AssetDownloadManager() = delete;

  // A null md5 skips the check; any other, the empty one included, must match.
  static void DownloadFile(const std::string& url, const std::string& filePath,
                           DownloadCallback downloadCallback, std::optional<std::string> md5);
  // A null or empty md5 skips the check.
  static void DownloadPacket(const std::string& url, const std::string& filePath,
                             DownloadCallback downloadCallback, std::optional<std::string> md5,
                             bool isLimit, int limitSpeed);
  static void ReturnLimitPacketDownloader(HttpLimitPacketDownloader* downloader);
  // The restart: answers of earlier plain requests are dropped, limited downloads cancelled.
  static void ResetEnv();

  // folder/relativePath below the persistent data folder.
  static std::string ContentPath(std::string_view folder, const std::string& relativePath);

 private:
  // Paths come from the server: one that could leave the content folders is refused, with the
  // callback's failure on a later frame like any other.
  static bool RefuseUnsafePath(const std::string& filePath, const DownloadCallback& callback);
  // How the two plain downloads differ: the folder, whether an empty md5 is checked too, and
  // what an answer dropped by the restart logs.
  struct PlainKind {
    const char* folder;
    bool checkEmptyMd5;
    const char* resetLog;
  };
  static void DownloadPlain(const PlainKind& kind, const std::string& url,
                            const std::string& filePath, DownloadCallback downloadCallback,
                            std::optional<std::string> md5);
};

}  // namespace Mox::Dravel
