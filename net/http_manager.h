#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/framework_delegates.h"
#include "net/http_data.h"
#include "net/http_pack.h"
#include "platform/engine/routine.h"

namespace engine {
class Behaviour;
class WebRequest;
}  // namespace engine

namespace Mox::Dravel {

// The client's small HTTP helper: GET, POST and PUT of whole bodies in memory, each request a
// frame-stepped routine on the entry object with a timeout in whole seconds and immediate
// retries, ending in exactly one completion on the main thread. Nothing is logged here.
// Main thread only.
class HttpManager {
 public:
  static constexpr std::string_view kTypeName = "HttpManager";
  static constexpr int DefaultTimeoutMs = 3000;
  static constexpr std::string_view JsonContentType = "application/json";
  // The completion's error for a POST or PUT given no body at all (an empty one is fine).
  static constexpr std::string_view kMissingBodyError = "Request body is missing";

  HttpManager() = delete;

  // Each returns at once; the completion follows on a later frame. retryTimes is the number of
  // attempts allowed after the first; for timeoutMs see TimeoutSeconds.
  static void Get(std::string url, ActionHttpData callback, int retryTimes, int timeoutMs);
  static void Post(std::string url, std::string contentType, std::optional<std::string> postData,
                   ActionHttpData callback, int retryTimes, int timeoutMs);
  static void PostJson(std::string url, std::optional<std::string> postData,
                       ActionHttpData callback, int retryTimes, int timeoutMs);
  static void Put(std::string url, std::string contentType, std::optional<std::string> putData,
                  ActionHttpData callback, int retryTimes, int timeoutMs);
  static void PutJson(std::string url, std::optional<std::string> putData, ActionHttpData callback,
                      int retryTimes, int timeoutMs);

  // Whole seconds of each attempt: DefaultTimeoutMs / 1000 for a negative timeoutMs, else
  // timeoutMs / 1000 rounded down. So 1 to 999 ms give 0, which means no timeout at all.
  static int TimeoutSeconds(int timeoutMs);

  // Finds the component each attempt runs on; none means nothing is sent or reported.
  using RoutineHost = std::function<engine::Behaviour*()>;
  // The entry object hosts the routines; a test that has none gives its own host here, and an
  // empty one goes back to the entry object.
  static void SetRoutineHost(RoutineHost host);

 private:
  static void Send(HttpType type, std::string url, std::string contentType,
                   std::optional<std::string> body, ActionHttpData callback, int retryTimes,
                   int timeoutMs);
  // Starts one attempt on the host; without one nothing is sent and nothing reported.
  static void BeginRoutine(const std::shared_ptr<HttpPack>& pack);
  static engine::Routine Attempt(std::shared_ptr<HttpPack> pack);
  static void HandleResponse(const std::shared_ptr<HttpPack>& pack,
                             const engine::WebRequest& request);
  static void ReportFailure(const HttpPack& pack, const std::string& error);
};

}  // namespace Mox::Dravel
