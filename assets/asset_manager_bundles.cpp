/*
 * Works through a list of bundle keys one at a time, with a pause after each reported bundle.
 * PredownloadBundles and StartPreload build the list, DoPreloadBundles stores it as the current
 * run, and StepBundle hands one key on with a callback. That callback reaches ContinueRun, which
 * removes the finished key from the table and starts the pause that leads to NextBundle. The
 * _isDownloading flag marks the single run and doubles as the stop signal, so it is checked after
 * a report and again after the pause. Each step runs inside Guarded.
 */
#include <algorithm>
#include <array>
#include <exception>
#include <string_view>

#include "assets/asset_manager.h"
#include "launcher/launcher.h"
#include "platform/engine/log.h"
#include "platform/engine/routine.h"

namespace Mox::Dravel {

namespace {

// The place in this array is the rank, so moving an entry changes the download order. The match is
// exact, including case.
constexpr std::array<std::string_view, 6> kGroupOrder = {"LOOM",         "LOOMBG", "Image",
                                                         "Varrow_Spine", "Battle", "Effect"};
// Both pauses are in seconds.
constexpr double kAllBundlesDelay = 5.0;
constexpr double kPriorityDelay = 0.5;

// "LOOM/w" gives "LOOM", while "Effect" and "/x" are groups of their own. The result points into
// the argument, which must outlive it.
std::string_view GroupOf(std::string_view key) {
  const std::size_t slash = key.find('/');
  return slash == std::string_view::npos || slash == 0 ? key : key.substr(0, slash);
}

int GroupPosition(std::string_view group) {
  auto found = std::find(kGroupOrder.begin(), kGroupOrder.end(), group);
  return found == kGroupOrder.end() ? -1 : int(found - kGroupOrder.begin());
}

// The action is taken by value so that the coroutine owns it during the wait; a reference to the
// caller's temporary would dangle by then.
engine::Routine WaitThen(double seconds, std::function<void()> next) {
  co_await engine::Seconds{seconds};
  next();
}

}  // namespace

// A strict order, as std::sort requires: two keys of one group are not before each other, and
// their relative order is left open. "Image/y" (2) precedes "Battle/x" (4), both precede
// "Alpha/v", which is not listed, and "Alpha/v" precedes "Zeta/z" by name.
bool AssetManager::GroupBefore(const std::string& a, const std::string& b) {
  const std::string_view groupA = GroupOf(a);
  const std::string_view groupB = GroupOf(b);
  const int positionA = GroupPosition(groupA);
  const int positionB = GroupPosition(groupB);
  if (positionA >= 0 && positionB >= 0) return positionA < positionB;
  if (positionA >= 0) return true;
  if (positionB >= 0) return false;
  return groupA < groupB;
}

void AssetManager::PredownloadBundles() {
  ParseBundleDict();
  if (_bundlesDict.empty()) {
    engine::Debug::Log("--------------------\n[Asset] PredownloadBundles: No bundle need cache!\n");
    return;
  }
  engine::Debug::LogFormat(engine::LogType::Log,
                           "--------------------\n[Asset] PredownloadBundles: count = {0}!\n",
                           _bundlesDict.size());
  std::vector<std::string> keys;
  // The keys are copied because the run erases entries from the table as it goes.
  for (const auto& [key, url] : _bundlesDict) keys.push_back(key);
  engine::Debug::LogFormat(engine::LogType::Log, "[Asset] DoPreloadBundles: length = {0}",
                           keys.size());
  std::sort(keys.begin(), keys.end(), &AssetManager::GroupBefore);
  DoPreloadBundles(std::move(keys), kAllBundlesDelay,
                   [] { engine::Debug::Log("PredownloadBundles:finish all preload list!"); });
}

void AssetManager::StartPreload(const std::vector<std::string>& priorityList) {
  std::vector<std::string> kept;
  // Repeated keys are kept, so a key listed twice gets two turns.
  for (const std::string& key : priorityList) {
    if (_bundlesDict.contains(key)) {
      kept.push_back(key);
    } else {
      engine::Debug::Log("[Asset] startPreload: filter " + key);
    }
  }
  if (kept.empty()) {
    PredownloadBundles();
    return;
  }
  engine::Debug::LogFormat(engine::LogType::Log,
                           "--------------------\n[Asset] StartPreload: length = {0}", kept.size());
  // When this runs, NextBundle has already cleared the running flag, so the full run can start
  // from inside it.
  DoPreloadBundles(std::move(kept), kPriorityDelay, [this] {
    engine::Debug::Log(
        "--------------------\n[Asset] PredownloadBundles:finish all priorityList list!");
    PredownloadBundles();
  });
}

// Works apart from the queue and leaves its state alone. A URL in the table takes precedence over
// bundleUrl, and a key that is not in the table counts as done.
void AssetManager::PreloadBundle(const std::string& primaryKey, const std::string& bundleUrl,
                                 const BundleCallback& callback) {
  auto found = _bundlesDict.find(primaryKey);
  if (found != _bundlesDict.end()) {
    CheckExistAndDownload(found->second, primaryKey, callback);
  } else if (callback) {
    callback(primaryKey, bundleUrl, true);
  }
}

void AssetManager::OnHide() const {
  engine::Debug::LogFormat(engine::LogType::Log, "[Asset] OnHide: downloading = {0}",
                           _isDownloading);
}

void AssetManager::OnActive() const {
  engine::Debug::LogFormat(engine::LogType::Log, "[Asset] OnActive: downloading = {0}",
                           _isDownloading);
}

void AssetManager::DoPreloadBundles(std::vector<std::string> bundleList, double delay,
                                    Action finishCB) {
  // Checked before the running flag, so an empty list finishes at once even during another run.
  if (bundleList.empty()) {
    if (finishCB) finishCB();
    return;
  }
  // The new list is dropped together with its finish action, which is not called.
  if (_isDownloading) return;
  _isDownloading = true;
  _runList = std::move(bundleList);
  _runNext = 0;
  _runDelay = delay;
  _runFinish = std::move(finishCB);
  // The state above must be complete first, since the step can report before it returns. _runNext
  // already points at the following key by then.
  Guarded([this] { StepBundle(_runList[_runNext++]); });
}

void AssetManager::StepBundle(const std::string& key) {
  // The table may have lost the key since the list was made: at() then throws into the guard.
  CheckExistAndDownload(_bundlesDict.at(key), key,
                        [this](const std::string& url, const std::string& bundleKey, bool success) {
                          Guarded([&] { ContinueRun(url, bundleKey, success); });
                        });
}

bool AssetManager::EndIfStopped() {
  if (_isDownloading) return false;
  engine::Debug::LogFormat(engine::LogType::Log, "[Asset] Stop download! left cache count = {0}",
                           _bundlesDict.size());
  return true;
}

void AssetManager::ContinueRun(const std::string& /*url*/, const std::string& key, bool success) {
  // The erase comes before the stop check, so a bundle that finished after a stop does not come
  // back. The url argument may refer to the erased entry and must not be read afterwards.
  if (success && !key.empty()) _bundlesDict.erase(key);
  if (EndIfStopped()) return;
  Launcher* host = Launcher::Instance();
  if (host == nullptr) {
    _isDownloading = false;
    return;
  }
  // The pause resumes outside the current try block, so the next step needs a guard of its own.
  host->StartCoroutine(WaitThen(_runDelay, [this] { Guarded([this] { NextBundle(); }); }));
}

void AssetManager::NextBundle() {
  // A stop during the pause ends the run here.
  if (EndIfStopped()) return;
  if (_runNext < _runList.size()) {
    StepBundle(_runList[_runNext++]);
    return;
  }
  // The flag and the stored action are cleared before the call, because finish may start a new run
  // that sets both; clearing them later would wipe that run.
  _isDownloading = false;
  Action finish = std::move(_runFinish);
  _runFinish = nullptr;
  if (finish) finish();
}

// The rest of the list is abandoned, but its keys stay in the table for a later run.
void AssetManager::Guarded(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& error) {
    // A broken run must not keep the queue marked as running: nothing would start it again.
    _isDownloading = false;
    engine::Debug::LogError(std::string("An error occurred in callback: ") + error.what() + "\n");
  }
}

void AssetManager::CheckExistAndDownload(const std::string& bundleUrl, const std::string& bundleKey,
                                         const BundleCallback& callback) {
  // An empty URL reports success within the call, so ContinueRun runs before StepBundle returns.
  if (bundleUrl.empty()) {
    if (callback) callback(bundleUrl, bundleKey, true);
    return;
  }
  DownloadResource(bundleKey, bundleUrl, callback);
}

void AssetManager::DownloadResource(const std::string& key, const std::string& url,
                                    const BundleCallback& callback) {
  // Fetching a bundle has no source in this system: only an empty key reports.
  if (key.empty() && callback) callback(url, key, true);
}

}  // namespace Mox::Dravel
