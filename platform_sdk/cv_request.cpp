/*
 * Builds the SDK's web requests, each given the current timeout as it is made, and sends them
 * either as a routine that yields until the transfer ends or as a blocking wait. A JSON post is
 * compressed by Gzip first. The caller owns the returned request and keeps it alive until sending
 * is over.
 */
#include "platform_sdk/cv_request.h"

#include <zlib.h>

#include <stdexcept>

namespace CorvelFramework {
namespace {

// Shared by all requests; a change affects requests built later, not those that already exist.
int& ConfiguredTimeout() {
  static int seconds = CVRequest::kTimeoutSeconds;
  return seconds;
}

std::unique_ptr<engine::WebRequest> WithTimeout(std::unique_ptr<engine::WebRequest> request) {
  request->SetTimeout(CVRequest::Timeout());
  return request;
}

}  // namespace

int CVRequest::Timeout() {
  return ConfiguredTimeout();
}

void CVRequest::SetTimeout(int seconds) {
  ConfiguredTimeout() = seconds > 0 ? seconds : kTimeoutSeconds;
}

std::unique_ptr<engine::WebRequest> CVRequest::Get(const std::string& url) {
  return WithTimeout(engine::WebRequest::Get(url));
}

std::unique_ptr<engine::WebRequest> CVRequest::FormPost(const std::string& url,
                                                        const engine::WebRequest::Fields& form) {
  return WithTimeout(engine::WebRequest::Post(url, form));
}

std::unique_ptr<engine::WebRequest> CVRequest::GzipJsonPost(const std::string& url,
                                                            const std::string& json) {
  auto request = engine::WebRequest::Post(url, Gzip(json), "application/json");
  request->SetRequestHeader("Content-Type", "application/json");
  request->SetRequestHeader("Content-Encoding", "gzip");
  return WithTimeout(std::move(request));
}

engine::Routine CVRequest::Send(engine::WebRequest& request) {
  request.SendWebRequest();
  co_await request;
}

bool CVRequest::SendAndWait(engine::WebRequest& request) {
  request.SendWebRequest();
  // Waits a second longer than the transfer's own limit, 16 seconds with the default of 15, so the
  // transfer normally ends first. True therefore covers a timed-out request too.
  if (request.Wait(Timeout() + kGraceSeconds)) return true;
  request.Dispose();
  return false;
}

bool CVRequest::Succeeded(const engine::WebRequest& request) {
  return request.result() == engine::WebRequestResult::Success;
}

std::string CVRequest::Gzip(const std::string& bytes) {
  z_stream stream{};
  // 16 + window bits writes the gzip header and trailer around the deflate stream.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("gzip: cannot start");
  }
  // deflateBound gives the largest size this stream can need, so a single deflate call with
  // Z_FINISH can write everything.
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  // total_out is read before deflateEnd, and the stream is released before the status check so
  // that a failed deflate does not leak it.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("gzip: cannot compress");
  return out;
}

}  // namespace CorvelFramework
