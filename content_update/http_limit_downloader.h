#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Mox::Dravel {

// A speed-limited whole-file download: a worker streams the body in 69632-byte chunks with a pause
// after each, so a background download leaves bandwidth to the game. The chunks go to a staged
// copy beside the file (StagedFileWriter), which replaces the file only once it is whole. Started,
// disposed and completed on the main thread; handlers may be added and removed from any thread.
class HttpLimitDownloader {
 public:
  struct Result {
    // Empty when the download succeeded.
    std::string error;
    bool isHttpError() const { return !error.empty(); }
  };
  using CompletedHandler = std::function<void(const Result& result, bool isCancel)>;
  // Stands in for the pause after each chunk; tests record the pauses instead of waiting.
  using SleepHook = std::function<void(int milliseconds)>;

  static constexpr int DEFAULT_SLEEP_TIME = 17;
  static constexpr int DEFAULT_DOWNLOAD_SPEED = 4096;
  static constexpr int DEFAULT_DOWNLOAD_TIMEOUT = 40;
  static constexpr std::size_t kChunkSize = std::size_t(DEFAULT_DOWNLOAD_SPEED / 60) * 1024;

  HttpLimitDownloader();
  HttpLimitDownloader(const HttpLimitDownloader&) = delete;
  HttpLimitDownloader& operator=(const HttpLimitDownloader&) = delete;
  ~HttpLimitDownloader();

  // The pause per chunk at a speed in kilobytes (of 1000 bytes) per second, never below 17 ms.
  static int SleepTimeFor(int speed);

  // False (with an error log) while a download runs.
  bool StartDownload(const std::string& url, const std::string& file, int speed);
  // Cancels the download in progress; it still completes, cancelled, on the main thread.
  void Dispose();

  int AddCompleted(CompletedHandler handler);
  void RemoveCompleted(int handlerId);

  float Progress = 0;
  std::uint64_t DownloadedBytes() const;
  bool IsDone() const { return _isDone; }
  const std::string& m_File() const { return _file; }
  const std::string& m_Url() const { return _url; }
  int m_SleepTime() const { return _sleepTime; }

  static inline SleepHook sleepHook;
  // How long a read may wait for bytes: DEFAULT_DOWNLOAD_TIMEOUT seconds; tests shorten it.
  static inline std::chrono::milliseconds readTimeout =
      std::chrono::seconds(DEFAULT_DOWNLOAD_TIMEOUT);

 private:
  struct Transfer;

  void OnWorkerDone();
  void RaiseCompleted(const Result& result, bool isCancel);

  std::shared_ptr<Transfer> _transfer;
  std::string _file;
  std::string _url;
  int _sleepTime = DEFAULT_SLEEP_TIME;
  bool _isDone = true;

  std::mutex _handlersLock;
  std::vector<std::pair<int, CompletedHandler>> _handlers;
  int _nextHandlerId = 1;
};

}  // namespace Mox::Dravel
