/*
 * Builds one libcurl transfer from a request and turns its outcome into a result, a status and an
 * error text. SendWebRequest hands the request to the current pump, which calls PrepareTransfer to
 * create the easy handle, lets libcurl feed AppendHeader and AppendBody, and ends with Complete or
 * Fail. The request owns the handle, the header list and the buffers that libcurl points into, so
 * they must stay in place until the transfer is released. Dispose leaves the pump first and then
 * frees them. sent_ closes the request to further set-up, and a result other than InProgress marks
 * it as done.
 */
#include "platform/engine/web_request.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <new>

#include "platform/engine/http_transfer_rule.h"
#include "platform/engine/relative_path.h"
#include "platform/engine/trust_store.h"
#include "platform/engine/web_request_pump.h"

namespace engine {

using namespace std::string_view_literals;

namespace {

constexpr std::string_view kJarPrefix = "jar:file://";
constexpr std::string_view kAssetsMarker = "!/assets/";
constexpr std::string_view kAllowedProtocols = "http,https,file";
// A wait longer than this is as good as endless, and keeps the deadline arithmetic in range.
constexpr double kLongestWaitSeconds = 7 * 24 * 3600.0;
// The most a body's announced length reserves at once.
constexpr curl_off_t kLargestReservation = 256 * 1024 * 1024;

// Folds ASCII letters only, so the comparison does not depend on the locale.
bool SameHeaderName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

bool HasHeader(const WebRequest::Fields& headers, std::string_view name) {
  return std::ranges::any_of(headers, [&](const auto& h) { return SameHeaderName(h.first, name); });
}

bool IsValidHeader(const std::pair<std::string, std::string>& header) {
  const auto& [name, value] = header;
  // The sv suffix keeps the NUL in the set, where a plain C string would end before it. Line
  // breaks would start another header line, and ':' or ';' in a name would change how libcurl
  // reads the line.
  bool nameOk = !name.empty() && name.find_first_of(":;\r\n\t \0"sv) == std::string::npos;
  return nameOk && value.find_first_of("\r\n\0"sv) == std::string::npos;
}

// Returns a view into the same text, so the text must outlive it. Text made up of whitespace alone
// gives an empty view.
std::string_view Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::string UrlEscape(std::string_view text) {
  // libcurl reads a length of 0 as "up to the terminating NUL", which a view does not have.
  if (text.empty()) return {};
  // The result is allocated by libcurl and must go back through curl_free.
  char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
  if (escaped == nullptr) throw std::bad_alloc();
  std::string out(escaped);
  curl_free(escaped);
  return out;
}

std::string EncodeForm(const WebRequest::Fields& form) {
  std::string body;
  for (const auto& [name, value] : form) {
    // Even an empty name and value leave "=" in the body, so the separator is missing only before
    // the first field: ("a", "1 2") and ("b", "") give "a=1%202&b=".
    if (!body.empty()) body += '&';
    body += UrlEscape(name);
    body += '=';
    body += UrlEscape(value);
  }
  return body;
}

// A "file://" URL naming the path exactly, whatever characters its segments hold.
std::string FileUrlOf(const std::filesystem::path& path) {
  std::string url = "file://";
  const std::string text = path.generic_string();
  std::string_view rest = text;
  while (!rest.empty()) {
    auto slash = rest.find('/');
    url += UrlEscape(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    url += '/';
    rest.remove_prefix(slash + 1);
  }
  return url;
}

// Adds the trust store's authorities to the system's for https:// transfers; peer and host-name
// verification stay as libcurl sets them (on).
CURLcode TrustAddedAuthorities(CURL*, void* sslContext, void*) {
  // The store still belongs to the SSL context and must not be freed here.
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
  for (const std::string& pem : TrustStore::AddedAuthorities()) {
    // The BIO reads straight from pem without copying it; the loop's own copy of the list keeps
    // the string alive until BIO_free.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (bio == nullptr) return CURLE_OUT_OF_MEMORY;
    // One PEM string may hold several certificates, so reading goes on until none is left.
    while (X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
      X509_STORE_add_cert(store, certificate);
      // The store takes its own reference to the certificate, so the one from the read is dropped
      // here.
      X509_free(certificate);
    }
    BIO_free(bio);
    // The read ends on "no more certificates", which is no failure of the transfer.
    ERR_clear_error();
  }
  return CURLE_OK;
}

bool IsJarUrl(std::string_view url) {
  return url.starts_with(kJarPrefix);
}

// Where a shipped-data URL reads from, or why it may not be read (failure set).
struct ShippedFile {
  std::string fileUrl;
  // InProgress stands for "no failure", in which case fileUrl is set.
  WebRequestResult failure = WebRequestResult::InProgress;
  std::string error;
};

ShippedFile ResolveShippedFile(std::string_view url, const std::filesystem::path& folder) {
  auto marker = url.find(kAssetsMarker);
  if (marker == std::string_view::npos) {
    return {
        {}, WebRequestResult::DataProcessingError, "Not a shipped-data URL: " + std::string(url)};
  }
  std::string_view relative = url.substr(marker + kAssetsMarker.size());
  // Refused rather than normalised: the read must stay inside the folder.
  if (!IsSafeRelativePath(relative)) {
    return {{},
            WebRequestResult::DataProcessingError,
            "Refused shipped-data path: " + std::string(relative)};
  }
  if (folder.empty()) {
    return {{}, WebRequestResult::ConnectionError, "No shipped-data folder is set"};
  }
  std::error_code error;
  // A file URL needs a full path, so a relative folder is resolved against the working directory.
  std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  if (error) return {{}, WebRequestResult::ConnectionError, error.message()};
  return {FileUrlOf(absolute / std::filesystem::path(relative)), WebRequestResult::InProgress, {}};
}

}  // namespace

WebRequest::WebRequest(std::string method, std::string url)
    : method_(std::move(method)), url_(std::move(url)) {}

WebRequest::~WebRequest() {
  Dispose();
}

std::unique_ptr<WebRequest> WebRequest::Get(std::string url) {
  return std::unique_ptr<WebRequest>(new WebRequest("GET", std::move(url)));
}

std::unique_ptr<WebRequest> WebRequest::Post(std::string url, const Fields& form) {
  return Post(std::move(url), EncodeForm(form), std::string(kFormContentType));
}

std::unique_ptr<WebRequest> WebRequest::Post(std::string url, std::string body,
                                             std::string contentType) {
  std::unique_ptr<WebRequest> request(new WebRequest("POST", std::move(url)));
  request->requestBody_ = std::move(body);
  request->contentType_ = std::move(contentType);
  return request;
}

std::unique_ptr<WebRequest> WebRequest::Put(std::string url, std::string body,
                                            std::string contentType) {
  std::unique_ptr<WebRequest> request(new WebRequest("PUT", std::move(url)));
  request->requestBody_ = std::move(body);
  request->contentType_ = std::move(contentType);
  return request;
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
  // The pump builds the header list when the request is sent, so a later change would have no
  // effect on the transfer.
  if (sent_) return;
  auto same = std::ranges::find_if(requestHeaders_,
                                   [&](const auto& h) { return SameHeaderName(h.first, name); });
  if (same != requestHeaders_.end()) {
    same->second = std::move(value);
    return;
  }
  requestHeaders_.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SetTimeout(int seconds) {
  if (sent_) return;
  timeoutSeconds_ = std::max(seconds, 0);
}

void WebRequest::SendWebRequest() {
  if (sent_ || IsDone()) return;
  // Set before the pump is looked up, so a request that failed for want of a pump cannot be sent
  // again.
  sent_ = true;
  WebRequestPump* pump = WebRequestPump::Current();
  if (pump == nullptr) {
    Fail(WebRequestResult::ConnectionError, "No web request pump is running");
    return;
  }
  pump->Add(*this);
}

// The view points into body_ and holds only while the request lives and its body does not change.
std::span<const std::uint8_t> WebRequest::data() const {
  return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
}

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
  // Repeated response headers are all kept in the list, but this look-up gives the first one.
  auto found = std::ranges::find_if(responseHeaders_,
                                    [&](const auto& h) { return SameHeaderName(h.first, name); });
  if (found == responseHeaders_.end()) return std::nullopt;
  return found->second;
}

bool WebRequest::Wait(double timeoutSeconds) {
  if (!sent_) SendWebRequest();
  if (IsDone()) return true;
  // Written so that NaN waits not at all and infinity waits the longest.
  double seconds = timeoutSeconds > 0 ? std::min(timeoutSeconds, kLongestWaitSeconds) : 0.0;
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(seconds));
  // pump_ is set here: a request that was sent and is not done is still held by its pump, which
  // clears the pointer only when it completes, fails or removes the request.
  return pump_->DriveUntilDone(*this, deadline);
}

void WebRequest::Dispose() {
  // The easy handle must leave the pump's multi handle before ReleaseTransfer frees it.
  if (pump_ != nullptr) pump_->Remove(*this);
  ReleaseTransfer();
  // Keeps a request that was disposed of before sending from being sent later.
  sent_ = true;
  if (!IsDone()) {
    result_ = WebRequestResult::ConnectionError;
    error_ = kAbortedError;
  }
}

// Returns nothing when the transfer is ready, or the reason it cannot start. The URL and headers
// are checked before a handle exists. A failure after that point may leave easy_ and headerList_
// set; they are freed when the pump reports it through Fail.
std::optional<WebRequest::StartFailure> WebRequest::PrepareTransfer(const WebRequestPump& pump) {
  try {
    std::string transferUrl = url_;
    if (IsJarUrl(url_)) {
      ShippedFile shipped = ResolveShippedFile(url_, pump.ShippedDataFolder());
      if (shipped.failure != WebRequestResult::InProgress) {
        return StartFailure{shipped.failure, std::move(shipped.error)};
      }
      transferUrl = std::move(shipped.fileUrl);
    }
    auto invalid = std::ranges::find_if_not(requestHeaders_, IsValidHeader);
    if (invalid != requestHeaders_.end()) {
      return StartFailure{WebRequestResult::DataProcessingError,
                          "Invalid request header: " + invalid->first};
    }
    easy_ = curl_easy_init();
    if (easy_ == nullptr) {
      return StartFailure{WebRequestResult::ConnectionError, "Cannot create a transfer"};
    }
    SetTransferOptions(transferUrl);
    BuildHeaderList();
    // Set only once the list is complete, since the first append creates its head. libcurl keeps
    // the pointer without copying the list, so headerList_ must live as long as the transfer.
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(headerList_));
    return std::nullopt;
  } catch (const std::exception& e) {
    return StartFailure{WebRequestResult::DataProcessingError, e.what()};
  }
}

void WebRequest::SetTransferOptions(const std::string& transferUrl) {
  // Sized before its address is given to libcurl, which may write up to CURL_ERROR_SIZE bytes into
  // it. The zero fill lets Complete tell whether a message was written.
  errorBuffer_.assign(CURL_ERROR_SIZE, '\0');
  curl_easy_setopt(easy_, CURLOPT_URL, transferUrl.c_str());
  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, kAllowedProtocols.data());
  // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  // The pump reads this pointer back to find the request that a finished handle belongs to.
  curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
  curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_.data());
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &WebRequest::AppendBody);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &WebRequest::AppendHeader);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy_, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds_));
  curl_easy_setopt(easy_, CURLOPT_SSL_CTX_FUNCTION, &TrustAddedAuthorities);
  HttpTransferRule::FollowRedirects(easy_);
  if (!requestBody_) {
    curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    return;
  }
  // CURLOPT_POSTFIELDS below selects POST, so another method such as PUT has to replace the verb.
  if (method_ != "POST") curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method_.c_str());
  // The explicit size lets the body hold NUL bytes and be empty. libcurl does not copy the
  // POSTFIELDS data, so requestBody_ must not change while the transfer runs.
  curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                   static_cast<curl_off_t>(requestBody_->size()));
  curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, requestBody_->data());
}

void WebRequest::BuildHeaderList() {
  // Each line joins the member list at once, so that a failed append still frees what was built.
  auto addHeader = [&](const std::string& line) {
    curl_slist* grown = curl_slist_append(static_cast<curl_slist*>(headerList_), line.c_str());
    if (grown == nullptr) throw std::bad_alloc();
    headerList_ = grown;
  };
  for (const auto& [name, value] : requestHeaders_) {
    // libcurl drops a header written "Name:"; "Name;" is its form for an empty value.
    addHeader(value.empty() ? name + ";" : name + ": " + value);
  }
  if (requestBody_ && !HasHeader(requestHeaders_, "Content-Type")) {
    // A line with nothing after the colon tells libcurl to leave the header out, including the
    // form type it would otherwise add to a POST.
    addHeader(contentType_.empty() ? "Content-Type:" : "Content-Type: " + contentType_);
  }
  // Headers libcurl would add on its own are switched off unless the caller set them.
  for (std::string_view automatic : {"Accept"sv, "Expect"sv}) {
    if (!HasHeader(requestHeaders_, automatic)) addHeader(std::string(automatic) + ":");
  }
}

// Called by the pump after the handle has left the multi. A transfer that libcurl finished can
// still fail here on its HTTP status; the body and headers received stay readable in that case.
void WebRequest::Complete(int curlCode) {
  auto code = static_cast<CURLcode>(curlCode);
  // Must come before ReleaseTransfer, which frees the handle that holds the status.
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &responseCode_);
  ReleaseTransfer();
  try {
    // The buffer belongs to the request, so it is still readable after the release. c_str() cuts
    // the text at its NUL instead of taking the whole fixed-size buffer; without a message,
    // libcurl's general text for the code is used.
    std::string curlText = errorBuffer_[0] != '\0' ? std::string(errorBuffer_.c_str())
                                                   : std::string(curl_easy_strerror(code));
    switch (code) {
      case CURLE_OK:
      // Too many hops ends on a redirect status, reported as such below.
      case CURLE_TOO_MANY_REDIRECTS:
        break;
      case CURLE_OPERATION_TIMEDOUT:
        Fail(WebRequestResult::ConnectionError, std::string(kTimeoutError));
        return;
      // AppendBody and AppendHeader end the transfer with a write error when they run out of
      // memory, so these count as trouble with the data and not with the connection.
      case CURLE_WRITE_ERROR:
      case CURLE_BAD_CONTENT_ENCODING:
      case CURLE_OUT_OF_MEMORY:
        Fail(WebRequestResult::DataProcessingError, std::move(curlText));
        return;
      default:
        Fail(WebRequestResult::ConnectionError, std::move(curlText));
        return;
    }
    // A file read ends without an HTTP status, so 0 together with a good curl code is a success.
    bool fileRead = responseCode_ == 0;
    if (fileRead || HttpTransferRule::IsSuccessStatus(responseCode_)) {
      result_ = WebRequestResult::Success;
      return;
    }
    // The error is the status line as received, such as "HTTP/1.1 404 Not Found", or "HTTP 404"
    // when none was kept.
    Fail(WebRequestResult::ProtocolError,
         statusLine_.empty() ? "HTTP " + std::to_string(responseCode_) : statusLine_);
  } catch (const std::exception& e) {
    Fail(WebRequestResult::DataProcessingError, e.what());
  }
}

void WebRequest::Fail(WebRequestResult result, std::string error) {
  ReleaseTransfer();
  result_ = result;
  error_ = std::move(error);
}

// May run twice, as when Complete releases and then calls Fail: the pointers are reset and libcurl
// accepts a null list. The handle goes first because it refers to the list.
void WebRequest::ReleaseTransfer() {
  if (easy_ != nullptr) curl_easy_cleanup(easy_);
  easy_ = nullptr;
  curl_slist_free_all(static_cast<curl_slist*>(headerList_));
  headerList_ = nullptr;
}

// libcurl calls this for each piece of the body. Any return value other than the number of bytes
// offered aborts the transfer, and no exception may pass through libcurl's C code.
std::size_t WebRequest::AppendBody(char* bytes, std::size_t size, std::size_t count, void* self) {
  auto* request = static_cast<WebRequest*>(self);
  try {
    if (request->body_.empty()) request->ReserveBody();
    request->body_.append(bytes, size * count);
    return size * count;
  } catch (const std::bad_alloc&) {
    return 0;  // libcurl ends the transfer with a write error
  }
}

void WebRequest::ReserveBody() {
  // Growing a large body step by step copies it over and over. The announced length is a hint
  // only: a body that outgrows it still grows.
  curl_off_t announced = -1;
  curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  // Unknown lengths are reported as -1, so there is nothing to reserve.
  if (announced <= 0) return;
  try {
    // An announced 1 GiB reserves 256 MiB, so a false length cannot claim more than that up front.
    body_.reserve(static_cast<std::size_t>(std::min<curl_off_t>(announced, kLargestReservation)));
  } catch (const std::bad_alloc&) {
    // No room for it all at once: the body grows as it comes, as without the hint.
  }
}

// libcurl passes one complete header line per call, line break included, which Trim removes. The
// blank line that ends the headers has no colon and is passed over.
std::size_t WebRequest::AppendHeader(char* bytes, std::size_t size, std::size_t count, void* self) {
  auto* request = static_cast<WebRequest*>(self);
  std::string_view line = Trim(std::string_view(bytes, size * count));
  try {
    if (line.starts_with("HTTP/")) {
      // An interim answer (100 Continue) comes first; only the final response's headers count.
      request->statusLine_ = line;
      request->responseHeaders_.clear();
      return size * count;
    }
    // Only the first colon separates, so "Host: a:80" gives "Host" and "a:80".
    auto colon = line.find(':');
    if (colon != std::string_view::npos) {
      request->responseHeaders_.emplace_back(Trim(line.substr(0, colon)),
                                             Trim(line.substr(colon + 1)));
    }
    return size * count;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

std::string WebRequest::FileUrl(const std::filesystem::path& path) {
  return FileUrlOf(path);
}

}  // namespace engine
