#pragma once

#include <functional>
#include <optional>
#include <string>

#include "content_update/http_limit_downloader.h"

namespace Mox::Dravel {

// One pooled speed-limited bundle download: stages the file in "packet_download", checks its
// digest, moves it into "packet" and gives the downloader back to the pool before reporting.
// Main thread only.
class HttpLimitPacketDownloader {
 public:
  using DownloadCallback =
      std::function<void(bool success, const std::string& filePath, const std::string& err)>;

  HttpLimitPacketDownloader();

  // False (with an error log) while this downloader is busy.
  bool DownloadPacket(const std::string& url, const std::string& filePath,
                      DownloadCallback downloadCallback, int speed, std::optional<std::string> md5);
  void Dispose() { downloadHandler.Dispose(); }

  HttpLimitDownloader downloadHandler;
  DownloadCallback downloadCB;
  std::string downloadPath;
  std::optional<std::string> fileMd5;
  float startTime = 0;

 private:
  void OnLimitPacketDownloaded(const HttpLimitDownloader::Result& result, bool isCancel);
  void InvokeCallback(bool success, const std::string& path, const std::string& err);
};

}  // namespace Mox::Dravel
