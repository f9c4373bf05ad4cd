#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/web_request.h"

namespace CorvelFramework {

using RequestCallback = std::function<void(std::int64_t code, const std::string& text)>;

// Runs a request's failure callback once at most; what it raises is logged after the prefix, so
// a broken handler cannot be called a second time for the same request.
class OnceFailure {
 public:
  OnceFailure(RequestCallback failure, std::string logPrefix)
      : failure_(std::move(failure)), logPrefix_(std::move(logPrefix)) {}
  void operator()(std::int64_t code, const std::string& text);

 private:
  RequestCallback failure_;
  std::string logPrefix_;
  bool ran_ = false;
};

// Hands a sent request to its callbacks: success(status, body) for a 2xx answer, failure(-1,
// the engine's timeout text) when it is still running (done false) or ended by its own timeout,
// else failure(status, error). Errors in the callbacks reach the caller.
void ReportRequest(const engine::WebRequest& request, bool done, const RequestCallback& success,
                   const RequestCallback& failure);
// As ReportRequest, an error on the way ending in failure(-1, message) unless failure already
// ran; the request is disposed afterwards.
void ReportRequestGuarded(engine::WebRequest& request, bool done, const RequestCallback& success,
                          OnceFailure& failure);

}  // namespace CorvelFramework
