/*
 * Runs HTTP requests as coroutines on a host component. The public calls funnel into Send, which
 * packs the arguments into one shared HttpPack. BeginRoutine finds the host and starts Attempt
 * there, Attempt awaits one engine request, and HandleResponse then completes the callback, starts
 * another attempt or reports the failure. The pack is the state that the attempts of one request
 * share, so body, callback and retry count carry over between them.
 */
#include "net/http_manager.h"

#include <utility>
#include <vector>

#include "launcher/launcher.h"
#include "platform/engine/web_request.h"

namespace Mox::Dravel {
namespace {

HttpManager::RoutineHost& HostOverride() {
  static HttpManager::RoutineHost host;
  return host;
}

// Dereferences SendData for POST and PUT, so Attempt has to turn away a pack without a body first.
std::unique_ptr<engine::WebRequest> MakeRequest(const HttpPack& pack) {
  if (pack.HttpType == HttpType::Get) return engine::WebRequest::Get(pack.Url);
  if (pack.HttpType == HttpType::Post) {
    return engine::WebRequest::Post(pack.Url, *pack.SendData, pack.ContentType);
  }
  return engine::WebRequest::Put(pack.Url, *pack.SendData, pack.ContentType);
}

}  // namespace

void HttpManager::Get(std::string url, ActionHttpData callback, int retryTimes, int timeoutMs) {
  Send(HttpType::Get, std::move(url), {}, std::nullopt, std::move(callback), retryTimes, timeoutMs);
}

void HttpManager::Post(std::string url, std::string contentType,
                       std::optional<std::string> postData, ActionHttpData callback, int retryTimes,
                       int timeoutMs) {
  Send(HttpType::Post, std::move(url), std::move(contentType), std::move(postData),
       std::move(callback), retryTimes, timeoutMs);
}

void HttpManager::PostJson(std::string url, std::optional<std::string> postData,
                           ActionHttpData callback, int retryTimes, int timeoutMs) {
  Post(std::move(url), std::string(JsonContentType), std::move(postData), std::move(callback),
       retryTimes, timeoutMs);
}

void HttpManager::Put(std::string url, std::string contentType, std::optional<std::string> putData,
                      ActionHttpData callback, int retryTimes, int timeoutMs) {
  Send(HttpType::Put, std::move(url), std::move(contentType), std::move(putData),
       std::move(callback), retryTimes, timeoutMs);
}

void HttpManager::PutJson(std::string url, std::optional<std::string> putData,
                          ActionHttpData callback, int retryTimes, int timeoutMs) {
  Put(std::move(url), std::string(JsonContentType), std::move(putData), std::move(callback),
      retryTimes, timeoutMs);
}

int HttpManager::TimeoutSeconds(int timeoutMs) {
  return timeoutMs < 0 ? DefaultTimeoutMs / 1000 : timeoutMs / 1000;
}

void HttpManager::Send(HttpType type, std::string url, std::string contentType,
                       std::optional<std::string> body, ActionHttpData callback, int retryTimes,
                       int timeoutMs) {
  auto pack = std::make_shared<HttpPack>();
  pack->HttpType = type;
  pack->SendData = std::move(body);
  pack->Url = std::move(url);
  pack->ContentType = std::move(contentType);
  pack->RetryTimes = retryTimes;
  pack->Timeout = TimeoutSeconds(timeoutMs);
  pack->Callback = std::move(callback);
  BeginRoutine(pack);
}

void HttpManager::SetRoutineHost(RoutineHost host) {
  HostOverride() = std::move(host);
}

void HttpManager::BeginRoutine(const std::shared_ptr<HttpPack>& pack) {
  const RoutineHost& hostOverride = HostOverride();
  // Looked up anew for each attempt, so a retry whose host is gone stops at the check below.
  engine::Behaviour* host = hostOverride ? hostOverride() : Launcher::Instance();
  if (!engine::Alive(host)) return;
  host->StartCoroutine(Attempt(pack));
}

// Takes the pack by value: the coroutine frame must own a share, as Send's local one is gone when
// the routine resumes.
engine::Routine HttpManager::Attempt(std::shared_ptr<HttpPack> pack) {
  if (pack->HttpType != HttpType::Get && !pack->SendData) {
    // Every attempt would fail the same way, so there is no retry; the one failure still comes
    // on a later frame, as every other outcome does.
    co_await engine::NextFrame{};
    ReportFailure(*pack, std::string(kMissingBodyError));
    co_return;
  }
  // Owned by this frame: a routine ended early with its host disposes the request too.
  const std::unique_ptr<engine::WebRequest> request = MakeRequest(*pack);
  // Each attempt has the full timeout to itself: 2 seconds with RetryTimes 2 can take about 6
  // seconds before the failure is reported.
  request->SetTimeout(pack->Timeout);
  request->SendWebRequest();
  co_await request;
  HandleResponse(pack, *request);
}

void HttpManager::HandleResponse(const std::shared_ptr<HttpPack>& pack,
                                 const engine::WebRequest& request) {
  if (request.result() == engine::WebRequestResult::Success) {
    // Called through a copy, as every held script delegate is: the function stays whole
    // whatever its call does to the holders.
    const ActionHttpData callback = pack->Callback;
    if (!callback) return;
    // The span only views the request's bytes, and the request goes with the routine's frame, so
    // the body is copied into the HttpData that the callee may keep.
    const std::span<const std::uint8_t> body = request.data();
    callback(true,
             std::make_shared<const HttpData>(std::vector<std::uint8_t>(body.begin(), body.end())),
             {});
    return;
  }
  // With RetryTimes 2, counts 0 and 1 start another attempt and 2 falls through to the failure,
  // three attempts in all.
  if (pack->RetryCount < pack->RetryTimes) {
    ++pack->RetryCount;
    BeginRoutine(pack);
    return;
  }
  // The callback hears the last attempt's error; those of earlier attempts are dropped.
  ReportFailure(*pack, request.error());
}

void HttpManager::ReportFailure(const HttpPack& pack, const std::string& error) {
  const ActionHttpData callback = pack.Callback;
  if (callback) callback(false, nullptr, error);
}

}  // namespace Mox::Dravel
