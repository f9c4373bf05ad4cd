/*
 * Sorts a request's outcome into success or failure. ReportRequest chooses the callback;
 * ReportRequestGuarded passes an exception from it on to OnceFailure, which logs what its own
 * callback raises, and then disposes the request.
 */
#include "platform_sdk/request_callbacks.h"

#include <exception>

#include "platform_sdk/cv_request.h"
#include "platform_sdk/logger.h"

namespace CorvelFramework {

void OnceFailure::operator()(std::int64_t code, const std::string& text) {
  if (ran_) return;
  // Set before the call, so a callback that raises or calls back in here cannot run twice.
  ran_ = true;
  try {
    if (failure_) failure_(code, text);
  } catch (const std::exception& error) {
    Logger::i(logPrefix_ + error.what());
  }
}

void ReportRequest(const engine::WebRequest& request, bool done, const RequestCallback& success,
                   const RequestCallback& failure) {
  if (!done || request.error() == engine::WebRequest::kTimeoutError) {
    if (failure) failure(-1, std::string(engine::WebRequest::kTimeoutError));
  } else if (CVRequest::Succeeded(request)) {
    if (success) success(request.responseCode(), request.text());
  } else if (failure) {
    failure(request.responseCode(), request.error());
  }
}

void ReportRequestGuarded(engine::WebRequest& request, bool done, const RequestCallback& success,
                          OnceFailure& failure) {
  try {
    // The lambda refers to the caller's object; storing OnceFailure itself in the std::function
    // would copy its `ran_` flag.
    ReportRequest(request, done, success,
                  [&failure](std::int64_t code, const std::string& text) { failure(code, text); });
  } catch (const std::exception& error) {
    failure(-1, error.what());
  }
  request.Dispose();
}

}  // namespace CorvelFramework
