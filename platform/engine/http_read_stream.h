#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// Every failure of an HttpReadStream: no connection, an HTTP error status, a read that stayed
// silent past the timeout, a cancellation.
class HttpStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A blocking HTTP GET whose body is read as a stream, for worker threads: Open waits for the
// response status, Read pulls the body a buffer at a time, so a large file never sits in memory.
// One thread opens and reads; Cancel may come from any thread and makes the blocked call fail.
class HttpReadStream {
 public:
  static constexpr std::string_view kCancelledError = "The operation was canceled.";
  static constexpr std::string_view kTimeoutError = "The operation has timed out.";

  // readTimeout bounds every wait for bytes, from the connection to the last read.
  HttpReadStream(std::string url, std::chrono::milliseconds readTimeout);
  HttpReadStream(const HttpReadStream&) = delete;
  HttpReadStream& operator=(const HttpReadStream&) = delete;
  ~HttpReadStream();

  // Returns once the final status line and headers are in, redirects followed; throws for a
  // final status outside 200-299 (HttpTransferRule).
  void Open();
  long responseCode() const { return responseCode_; }
  // Fills the buffer as far as the body goes; 0 at the end of the body.
  std::size_t Read(std::span<std::uint8_t> buffer);
  void Cancel();

 private:
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  // Runs the transfer until the condition holds or the transfer ends.
  template <class Condition>
  void DriveUntil(Condition done);
  void ThrowIfFailed() const;

  std::string url_;
  std::chrono::milliseconds readTimeout_;
  void* easy_ = nullptr;
  void* multi_ = nullptr;
  std::vector<std::uint8_t> pending_;
  std::size_t pendingStart_ = 0;
  long responseCode_ = 0;
  bool headersDone_ = false;
  bool finished_ = false;
  int transferResult_ = 0;
  std::string errorBuffer_;
  std::atomic<bool> cancelled_{false};
};

}  // namespace engine
