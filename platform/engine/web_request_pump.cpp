/*
 * Runs the transfers of many requests on one libcurl multi handle, from the thread that polls it.
 * Add puts a request either in running_ or, if it cannot start, in startFailures_, whose entries
 * are reported by the next Poll. Poll moves the transfers on and completes the finished ones, and
 * DriveUntilDone repeats it until one request is done or time is up. The pump does not own its
 * requests: both lists hold plain pointers, so a request must be taken out through Remove before
 * it is destroyed.
 */
#include "platform/engine/web_request_pump.h"

#include <curl/curl.h>

#include <algorithm>

#include "platform/engine/application.h"

namespace engine {
namespace {

// The longest single wait for socket activity inside DriveUntilDone, so that libcurl's own
// timers (connect and transfer timeouts) are looked at even when the sockets stay silent.
constexpr std::chrono::milliseconds kLongestActivityWait{100};

// The newest pump is last and is the current one; when it is destroyed, the one before it becomes
// current again.
std::vector<WebRequestPump*>& LivePumps() {
  static std::vector<WebRequestPump*> pumps;
  return pumps;
}

void InitialiseCurlOnce() {
  // Never cleaned up: requests may outlive any one pump, and the process end frees it all.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

}  // namespace

WebRequestPump::WebRequestPump() {
  // libcurl's global set-up has to come before the first handle is made.
  InitialiseCurlOnce();
  multi_ = curl_multi_init();
  LivePumps().push_back(this);
}

WebRequestPump::~WebRequestPump() {
  // Leaves the list first, so that Current no longer returns a pump that is shutting down.
  std::erase(LivePumps(), this);
  CompleteStartFailures();
  for (WebRequest* request : std::exchange(running_, {})) {
    // Each easy handle leaves the multi before Fail frees it, and the multi itself is cleaned up
    // last.
    curl_multi_remove_handle(multi_, request->easy_);
    request->pump_ = nullptr;
    request->Fail(WebRequestResult::ConnectionError, std::string(WebRequest::kAbortedError));
  }
  curl_multi_cleanup(multi_);
}

WebRequestPump* WebRequestPump::Current() {
  const auto& pumps = LivePumps();
  return pumps.empty() ? nullptr : pumps.back();
}

void WebRequestPump::Poll() {
  CompleteStartFailures();
  if (running_.empty()) return;
  int stillRunning = 0;
  curl_multi_perform(multi_, &stillRunning);
  CompleteFinishedTransfers();
}

void WebRequestPump::Add(WebRequest& request) {
  request.pump_ = this;
  if (multi_ == nullptr) {
    startFailures_.emplace_back(
        &request,
        WebRequest::StartFailure{WebRequestResult::ConnectionError, "Cannot create a transfer"});
    return;
  }
  if (auto failure = request.PrepareTransfer(*this)) {
    startFailures_.emplace_back(&request, std::move(*failure));
    return;
  }
  if (curl_multi_add_handle(multi_, request.easy_) != CURLM_OK) {
    startFailures_.emplace_back(
        &request,
        WebRequest::StartFailure{WebRequestResult::ConnectionError, "Cannot start the transfer"});
    return;
  }
  running_.push_back(&request);
}

void WebRequestPump::Remove(WebRequest& request) {
  // Only a request in running_ has its handle in the multi; one that failed to start has just its
  // entry dropped.
  if (std::erase(running_, &request) > 0) curl_multi_remove_handle(multi_, request.easy_);
  std::erase_if(startFailures_, [&](const auto& entry) { return entry.first == &request; });
  request.pump_ = nullptr;
}

bool WebRequestPump::DriveUntilDone(const WebRequest& request,
                                    std::chrono::steady_clock::time_point deadline) {
  while (true) {
    // Polled before the clock is checked, so even a deadline already reached gives the request one
    // chance to finish.
    Poll();
    if (request.IsDone()) return true;
    auto remaining =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (remaining.count() <= 0) return false;
    // With 250 ms left this waits at most 100 ms, then polls again.
    auto wait = std::min(remaining, kLongestActivityWait);
    curl_multi_poll(multi_, nullptr, 0, static_cast<int>(wait.count()), nullptr);
  }
}

void WebRequestPump::CompleteStartFailures() {
  // The list is emptied before it is walked, so each failure is reported once.
  for (auto& [request, failure] : std::exchange(startFailures_, {})) {
    request->pump_ = nullptr;
    request->Fail(failure.result, std::move(failure.error));
  }
}

void WebRequestPump::CompleteFinishedTransfers() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    // Copied out now, because the message is no longer valid once its handle is removed from the
    // multi.
    CURL* easy = message->easy_handle;
    CURLcode code = message->data.result;
    char* owner = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
    auto* request = reinterpret_cast<WebRequest*>(owner);
    // Removed before completing: completion frees the easy handle, which must leave the multi
    // first.
    curl_multi_remove_handle(multi_, easy);
    std::erase(running_, request);
    request->pump_ = nullptr;
    request->Complete(code);
  }
}

std::filesystem::path WebRequestPump::ShippedDataFolder() const {
  // A folder set on the pump takes precedence over the application's own.
  if (!shippedDataFolder_.empty()) return shippedDataFolder_;
  return Application::streamingAssetsPath();
}

}  // namespace engine
