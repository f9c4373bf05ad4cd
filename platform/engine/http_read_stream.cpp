/*
 * Turns libcurl's callbacks into a blocking stream. Open starts the transfer and waits for the
 * final headers, and Read then waits for body bytes; both do so through DriveUntil, and the
 * transfer only moves on while one of them runs. The callbacks fill pending_ and the header state
 * from inside that loop. Open has to come before Read, since it attaches the transfer to the multi
 * handle. Cancel ends a wait early by setting a flag and waking the poll.
 */
#include "platform/engine/http_read_stream.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

#include "platform/engine/http_transfer_rule.h"

namespace engine {
namespace {

// The longest single wait for socket activity, so that cancellation and the read timeout are
// looked at even while the peer stays silent.
constexpr int kLongestPollMs = 100;

CURL* Easy(void* handle) {
  return static_cast<CURL*>(handle);
}
CURLM* Multi(void* handle) {
  return static_cast<CURLM*>(handle);
}

}  // namespace

HttpReadStream::HttpReadStream(std::string url, std::chrono::milliseconds readTimeout)
    : url_(std::move(url)), readTimeout_(readTimeout), errorBuffer_(CURL_ERROR_SIZE, '\0') {
  // A local static, so the global set-up runs once per process even if several threads create
  // streams.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
  easy_ = curl_easy_init();
  multi_ = curl_multi_init();
  CURL* easy = Easy(easy_);
  curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  // Keeps libcurl from using signals, which would be unsafe in a program with several threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // libcurl keeps this pointer and the two to this object below, so neither the buffer nor the
  // stream may move while the handle lives.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_.data());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpReadStream::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpReadStream::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  HttpTransferRule::FollowRedirects(easy);
}

HttpReadStream::~HttpReadStream() {
  // The easy handle must leave the multi handle before either is cleaned up.
  curl_multi_remove_handle(Multi(multi_), Easy(easy_));
  curl_easy_cleanup(Easy(easy_));
  curl_multi_cleanup(Multi(multi_));
}

void HttpReadStream::Open() {
  if (curl_multi_add_handle(Multi(multi_), Easy(easy_)) != CURLM_OK) {
    throw HttpStreamError("HttpReadStream: the transfer could not start");
  }
  // Also returns when the transfer ends without final headers. Body bytes that arrive meanwhile
  // stay in pending_ for the first Read.
  DriveUntil([this] { return headersDone_; });
  // Too many hops ends on a redirect status, reported as such below.
  if (transferResult_ != CURLE_TOO_MANY_REDIRECTS) ThrowIfFailed();
  if (responseCode_ == 0) throw HttpStreamError("HttpReadStream: no response from " + url_);
  if (!HttpTransferRule::IsSuccessStatus(responseCode_)) {
    throw HttpStreamError("The remote server returned an error: (" + std::to_string(responseCode_) +
                          ").");
  }
}

// Waits until the whole buffer can be filled or the transfer ends, so a short count, or 0 for a
// buffer that is not empty, means the end of the body. With 10 bytes in all and a buffer of 4, the
// calls return 4, 4, 2 and 0. After a failed transfer, full buffers are still served, but a
// remainder too short to fill one gives an error instead.
std::size_t HttpReadStream::Read(std::span<std::uint8_t> buffer) {
  DriveUntil([&] { return pending_.size() - pendingStart_ >= buffer.size(); });
  const std::size_t available = pending_.size() - pendingStart_;
  if (available < buffer.size()) ThrowIfFailed();
  const std::size_t count = std::min(available, buffer.size());
  std::memcpy(buffer.data(), pending_.data() + pendingStart_, count);
  pendingStart_ += count;
  // Bytes already read stay at the front until all are consumed, which saves moving the rest after
  // each call.
  if (pendingStart_ == pending_.size()) {
    pending_.clear();
    pendingStart_ = 0;
  }
  return count;
}

void HttpReadStream::Cancel() {
  // Set before the wake-up, so the woken loop finds it. curl_multi_wakeup may be called from
  // another thread while the poll is waiting.
  cancelled_ = true;
  curl_multi_wakeup(Multi(multi_));
}

template <class Condition>
void HttpReadStream::DriveUntil(Condition done) {
  // The timeout measures silence, not total time: it starts anew with each call and whenever body
  // bytes or the final headers arrive. Interim and redirect headers do not count as activity.
  auto lastActivity = std::chrono::steady_clock::now();
  while (!finished_ && !done()) {
    if (cancelled_) throw HttpStreamError(std::string(kCancelledError));
    const std::size_t before = pending_.size();
    const bool headersBefore = headersDone_;
    int running = 0;
    curl_multi_perform(Multi(multi_), &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &queued)) {
      // There is only one transfer on this multi handle, so any DONE message is about it.
      if (message->msg == CURLMSG_DONE) {
        finished_ = true;
        transferResult_ = message->data.result;
      }
    }
    // The callbacks ran inside curl_multi_perform, so the condition may hold by now; checking here
    // avoids a needless wait.
    if (finished_ || done()) break;
    const auto now = std::chrono::steady_clock::now();
    if (pending_.size() != before || headersDone_ != headersBefore) lastActivity = now;
    if (now - lastActivity >= readTimeout_) throw HttpStreamError(std::string(kTimeoutError));
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(readTimeout_ - (now - lastActivity));
    // The cast rounds down, so 0.4 ms left would become a wait of 0 and the loop would spin;
    // adding 1 prevents that. With 250 ms left, the wait is 100 ms.
    const int waitMs = static_cast<int>(std::min<std::int64_t>(kLongestPollMs, left.count() + 1));
    curl_multi_poll(Multi(multi_), nullptr, 0, waitMs, nullptr);
  }
  // Cancellation wins even if the data asked for has just arrived.
  if (cancelled_) throw HttpStreamError(std::string(kCancelledError));
}

void HttpReadStream::ThrowIfFailed() const {
  // A transfer still under way is not a failure.
  if (!finished_ || transferResult_ == CURLE_OK) return;
  const char* detail = errorBuffer_.c_str();
  throw HttpStreamError(
      std::string("HttpReadStream: ") +
      (*detail != '\0' ? detail : curl_easy_strerror(static_cast<CURLcode>(transferResult_))));
}

std::size_t HttpReadStream::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto* stream = static_cast<HttpReadStream*>(self);
  stream->pending_.insert(stream->pending_.end(), data, data + size * count);
  // Any other count would make libcurl abort the transfer.
  return size * count;
}

std::size_t HttpReadStream::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto* stream = static_cast<HttpReadStream*>(self);
  const std::size_t length = size * count;
  // The blank line ends a header block. An interim 1xx block is followed by the final one, and so
  // is a redirect that is followed; one that is not ends the transfer with its status.
  if (length <= 2 && (length == 0 || data[0] == '\r' || data[0] == '\n')) {
    long code = 0;
    curl_easy_getinfo(Easy(stream->easy_), CURLINFO_RESPONSE_CODE, &code);
    // A 100 changes nothing, a 302 only stores its status, and a 200 or 404 also ends the wait in
    // Open. After a followed redirect, the final status replaces the stored one.
    if (code >= 200) stream->responseCode_ = code;
    if (code >= 200 && (code < 300 || code >= 400)) stream->headersDone_ = true;
  }
  return length;
}

}  // namespace engine
