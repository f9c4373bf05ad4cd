#pragma once

#include <memory>
#include <string>

#include "platform/engine/routine.h"
#include "platform/engine/web_request.h"

namespace CorvelFramework {

// The SDK's web requests: each has the subsystem's timeout, a timeout failing the request like
// any transport failure. Sent as frame-stepped routines or, where the SDK must answer at once, as
// a wait bounded by the same timeout. Main thread only.
class CVRequest {
 public:
  static constexpr int kTimeoutSeconds = 15;
  static constexpr double kGraceSeconds = 1;

  static int Timeout();
  // For host tests; 0 or less restores kTimeoutSeconds.
  static void SetTimeout(int seconds);

  static std::unique_ptr<engine::WebRequest> Get(const std::string& url);
  static std::unique_ptr<engine::WebRequest> FormPost(const std::string& url,
                                                      const engine::WebRequest::Fields& form);
  // The JSON text's UTF-8 bytes, gzip-compressed, with "Content-Type: application/json" and
  // "Content-Encoding: gzip".
  static std::unique_ptr<engine::WebRequest> GzipJsonPost(const std::string& url,
                                                          const std::string& json);

  // Sends the request and ends once it is done. The request must outlive the routine.
  static engine::Routine Send(engine::WebRequest& request);
  // Sends the request and blocks until it is done: the transfer's own timeout ends it, with
  // engine::WebRequest::kTimeoutError. Should the pump not report it within a grace second
  // more, the request is disposed and false returned.
  static bool SendAndWait(engine::WebRequest& request);
  // A successful transport with a 2xx answer.
  static bool Succeeded(const engine::WebRequest& request);

  static std::string Gzip(const std::string& bytes);
};

}  // namespace CorvelFramework
