#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class WebRequestPump;

enum class WebRequestResult {
  InProgress,
  Success,
  ConnectionError,
  ProtocolError,
  DataProcessingError
};

// One HTTP GET, POST or PUT, or one read of a local or shipped file ("file://",
// "jar:file://...!/assets/..."), driven by the current WebRequestPump: completed during its Poll,
// or during a blocking Wait. Nothing is sent beyond what the caller gave: no automatic "Accept:",
// "Expect:" or default content type. Redirects are followed as HttpTransferRule says, and a final
// status outside 200-299 is a ProtocolError with the status line as its error. Main thread only.
class WebRequest {
 public:
  using Fields = std::vector<std::pair<std::string, std::string>>;

  static constexpr std::string_view kFormContentType = "application/x-www-form-urlencoded";
  static constexpr std::string_view kAbortedError = "Request aborted";
  static constexpr std::string_view kTimeoutError = "Request timeout";

  static std::unique_ptr<WebRequest> Get(std::string url);
  // A "file://" URL naming the path exactly, whatever characters its segments hold.
  static std::string FileUrl(const std::filesystem::path& path);
  // The fields are sent url-encoded, in the order given.
  static std::unique_ptr<WebRequest> Post(std::string url, const Fields& form);
  // An empty content type sends the body without any Content-Type header.
  static std::unique_ptr<WebRequest> Post(std::string url, std::string body,
                                          std::string contentType);
  static std::unique_ptr<WebRequest> Put(std::string url, std::string body,
                                         std::string contentType);

  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;
  ~WebRequest();

  const std::string& method() const { return method_; }
  const std::string& url() const { return url_; }

  // Headers go out in the order set; a later value for the same name replaces the earlier one.
  // Ignored once the request is sent.
  void SetRequestHeader(std::string name, std::string value);
  // Whole seconds for the entire transfer; 0 means no limit. Ignored once the request is sent.
  void SetTimeout(int seconds);
  int timeout() const { return timeoutSeconds_; }

  // Hands the request to WebRequestPump::Current(). A request that cannot start (a refused
  // shipped-data path, a bad header) completes with its failure on the next Poll or Wait; without
  // any pump it fails at once. Sending twice, or after Dispose, does nothing.
  void SendWebRequest();

  bool IsDone() const { return result_ != WebRequestResult::InProgress; }
  WebRequestResult result() const { return result_; }
  // The HTTP status; 0 for file reads and for transfers that got no answer.
  long responseCode() const { return responseCode_; }
  const std::string& text() const { return body_; }
  std::span<const std::uint8_t> data() const;
  const std::string& error() const { return error_; }
  // The headers of the final response, in the order received.
  const Fields& responseHeaders() const { return responseHeaders_; }
  // Case-insensitive look-up among the response headers.
  std::optional<std::string> GetResponseHeader(std::string_view name) const;

  // Blocks for at most timeoutSeconds while the pump drives the transfer (an unsent request is
  // sent first); returns whether the request is done. Other requests of the pump may complete
  // during the wait too. A request still running afterwards goes on with the next Poll.
  bool Wait(double timeoutSeconds);

  // Aborts a running transfer: the request is then done with a ConnectionError and
  // kAbortedError. A finished request keeps its result. Runs from the destructor too.
  void Dispose();

 private:
  friend class WebRequestPump;

  WebRequest(std::string method, std::string url);

  // Why the request could not start; its failure is reported through the pump.
  struct StartFailure {
    WebRequestResult result;
    std::string error;
  };

  std::optional<StartFailure> PrepareTransfer(const WebRequestPump& pump);
  void SetTransferOptions(const std::string& transferUrl);
  void BuildHeaderList();
  void Complete(int curlCode);
  void Fail(WebRequestResult result, std::string error);
  void ReleaseTransfer();

  void ReserveBody();
  static std::size_t AppendBody(char* bytes, std::size_t size, std::size_t count, void* self);
  static std::size_t AppendHeader(char* bytes, std::size_t size, std::size_t count, void* self);

  std::string method_;
  std::string url_;
  Fields requestHeaders_;
  std::optional<std::string> requestBody_;
  std::string contentType_;
  int timeoutSeconds_ = 0;

  bool sent_ = false;
  WebRequestPump* pump_ = nullptr;  // set while the pump drives this request
  // libcurl's easy handle (CURL*) and header list (curl_slist*), opaque here so that engine
  // headers do not pull in curl.h; CURL is itself a typedef of void.
  void* easy_ = nullptr;
  void* headerList_ = nullptr;
  std::string errorBuffer_;  // libcurl's CURLOPT_ERRORBUFFER

  WebRequestResult result_ = WebRequestResult::InProgress;
  long responseCode_ = 0;
  std::string statusLine_;
  Fields responseHeaders_;
  std::string body_;
  std::string error_;
};

}  // namespace engine
