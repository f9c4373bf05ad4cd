#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/engine/routine.h"
#include "platform/reflect/value.h"

namespace CorvelFramework {

// Uploads advert logs to the advert server's "/report", gzip-compressed and signed, retrying a
// failed upload, and keeps what still failed in the settings store until a later module start
// sends it again. The store always holds exactly the undelivered reports: those of a running
// re-send plus FailedReports. Main thread only.
class CVAdvertHttp {
 public:
  static constexpr std::string_view kTypeName = "CorvelFramework.CVAdvertHttp";
  static constexpr const char* kPath = "/report";
  static constexpr const char* kStoreKey = "CORVEL_GORVAN_LOGS";
  static constexpr int kAttempts = 4;
  static constexpr double kRetryDelaySeconds = 10;

  static void setDomain(const std::string& url) { domain = url; }
  static void setAppid(const std::string& id) { app_id = id; }
  static void setSecret(const std::string& key) { secret = key; }
  // No retries and no storing of failed uploads, for the rest of the process.
  static void DisableRetry() { _retryEnabled = false; }

  // (success, error text); the answer body is not read.
  using Callback = std::function<void(bool success, const std::string& error)>;
  static engine::Routine reportOnce(reflect::List logs, Callback callback);
  // Up to kAttempts attempts kRetryDelaySeconds of game time apart (one without retries); the
  // logs of an upload that failed in the end join FailedReports and the store.
  static engine::Routine report(reflect::List logs);
  // One attempt with the stored reports; one re-send at a time.
  static engine::Routine RetryFailedReports();

  static std::string domain;
  static std::string app_id;
  static std::string secret;
  static bool _retryEnabled;
  static reflect::List FailedReports;

  // Back to the start of a process (tests).
  static void Reset();

 private:
  // The undelivered reports, written whole and saved.
  static void WriteStore();

  static std::mutex _lock;
  static reflect::List resending_;
  static bool resendRunning_;
};

}  // namespace CorvelFramework
