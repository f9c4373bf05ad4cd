#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/engine/web_request.h"

namespace engine {

// Drives every sent WebRequest through one libcurl multi handle. The engine owns one and calls
// Poll once per frame; the most recently constructed pump still alive is Current(), the one
// SendWebRequest hands requests to. Destroying a pump aborts the requests it still drives.
// Main thread only.
class WebRequestPump {
 public:
  WebRequestPump();
  WebRequestPump(const WebRequestPump&) = delete;
  WebRequestPump& operator=(const WebRequestPump&) = delete;
  ~WebRequestPump();

  static WebRequestPump* Current();

  // The app package's shipped-data folder, which "jar:file://...!/assets/<relative>" URLs read.
  void SetShippedDataFolder(std::filesystem::path folder) {
    shippedDataFolder_ = std::move(folder);
  }
  // The folder set here, else the application's shipped-data folder.
  std::filesystem::path ShippedDataFolder() const;

  // Moves every transfer on as far as it can without blocking and completes those that ended.
  void Poll();

  // Requests sent to this pump and not yet done.
  std::size_t PendingCount() const { return running_.size() + startFailures_.size(); }

 private:
  friend class WebRequest;

  void Add(WebRequest& request);
  void Remove(WebRequest& request);
  // Polls, then waits for socket activity, until the request is done or the deadline passes.
  bool DriveUntilDone(const WebRequest& request, std::chrono::steady_clock::time_point deadline);
  void CompleteStartFailures();
  void CompleteFinishedTransfers();

  void* multi_;  // libcurl's CURLM*, opaque here like WebRequest's easy handle
  std::filesystem::path shippedDataFolder_;
  std::vector<WebRequest*> running_;
  std::vector<std::pair<WebRequest*, WebRequest::StartFailure>> startFailures_;
};

}  // namespace engine
