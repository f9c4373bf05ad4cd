/*
 * A batch of advert logs can be in flight, in the in-memory FailedReports list, or in the saved
 * text under kStoreKey. report repeats reportOnce and, when the last attempt fails, appends the
 * batch to the list and rewrites the text. RetryFailedReports goes the other way: it parses the
 * text, parks the reports in resending_ for one upload, then drops them or moves them back to the
 * list. The domain, app id and secret must be set before a routine runs, because reportOnce reads
 * them for each request.
 */
#include "platform_sdk/cv_advert_http.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

#include "platform/engine/log.h"
#include "platform/engine/player_prefs.h"
#include "platform_sdk/cv_request.h"
#include "platform_sdk/cv_stat_http.h"
#include "platform_sdk/text_form.h"

namespace CorvelFramework {

std::string CVAdvertHttp::domain;
std::string CVAdvertHttp::app_id;
std::string CVAdvertHttp::secret;
bool CVAdvertHttp::_retryEnabled = true;
reflect::List CVAdvertHttp::FailedReports;
std::mutex CVAdvertHttp::_lock;
reflect::List CVAdvertHttp::resending_;
bool CVAdvertHttp::resendRunning_ = false;

void CVAdvertHttp::Reset() {
  domain.clear();
  app_id.clear();
  secret.clear();
  _retryEnabled = true;
  FailedReports.clear();
  resending_.clear();
  resendRunning_ = false;
}

void CVAdvertHttp::WriteStore() {
  // The reports being re-sent go first, being the older ones: resending_ [1] and FailedReports [2]
  // are stored as [1, 2].
  reflect::List undelivered = resending_;
  undelivered.insert(undelivered.end(), FailedReports.begin(), FailedReports.end());
  engine::PlayerPrefs::SetString(kStoreKey, ToJson(reflect::Value(undelivered)).dump());
  if (!engine::PlayerPrefs::Save()) {
    engine::Debug::LogError(std::string("ad report: the settings store was not saved (") +
                            kStoreKey + ")");
  }
}

engine::Routine CVAdvertHttp::reportOnce(reflect::List logs, Callback callback) {
  auto request =
      CVRequest::GzipJsonPost(domain + kPath, CVStatHttp::Body("ad_log", logs, app_id, secret));
  co_await CVRequest::Send(*request);
  const bool success = CVRequest::Succeeded(*request);
  const std::string error = success ? std::string() : request->error();
  request->Dispose();
  if (callback) callback(success, error);
}

engine::Routine CVAdvertHttp::report(reflect::List logs) {
  for (int attempt = 1;; ++attempt) {
    bool success = false;
    co_await reportOnce(logs, [&success](bool ok, const std::string&) { success = ok; });
    if (success) co_return;
    // The fourth failure leaves without a wait, so a batch waits three times, 30 seconds in all.
    // DisableRetry called during a wait still lets the next attempt go out, then ends the loop.
    if (!_retryEnabled || attempt >= kAttempts) break;
    co_await engine::Seconds{kRetryDelaySeconds};
  }
  if (!_retryEnabled) co_return;
  std::lock_guard lock(_lock);
  FailedReports.insert(FailedReports.end(), logs.begin(), logs.end());
  WriteStore();
}

engine::Routine CVAdvertHttp::RetryFailedReports() {
  if (resendRunning_) co_return;
  const std::string stored = engine::PlayerPrefs::GetString(kStoreKey);
  if (stored.empty()) co_return;
  // With exceptions off, malformed text yields a discarded value, which is_array rejects, so the
  // stored text is left as it was.
  const auto json = nlohmann::ordered_json::parse(stored, nullptr, false);
  if (!json.is_array() || json.empty()) co_return;
  resendRunning_ = true;
  {
    // The lock ends with this block, before the upload is awaited: report takes the same
    // non-recursive mutex if a batch fails meanwhile.
    std::lock_guard lock(_lock);
    resending_ = FromJson(json).AsList();
    // Reports this process stored are in the store already: the re-send takes them over.
    for (const reflect::Value& report : resending_) {
      // Each stored report removes at most one equal entry, so duplicates are matched one for one.
      const auto found = std::ranges::find(FailedReports, report);
      if (found != FailedReports.end()) FailedReports.erase(found);
    }
  }
  bool success = false;
  co_await reportOnce(resending_, [&success](bool ok, const std::string&) { success = ok; });
  std::lock_guard lock(_lock);
  if (success) {
    // Clearing comes before the write, since WriteStore would otherwise save the delivered reports
    // again. Reports that failed meanwhile stay in FailedReports and are written.
    resending_.clear();
    WriteStore();
  } else {
    // The stored text already holds these reports; only the memory list takes them back.
    FailedReports.insert(FailedReports.end(), resending_.begin(), resending_.end());
    resending_.clear();
  }
  resendRunning_ = false;
}

}  // namespace CorvelFramework
