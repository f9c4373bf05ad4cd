/*
 * Keeps track of the content bundles that a packet build left out and fetches them through two
 * queues. init reads the shipped list and fills missABDict and the per-level priorityList, so it
 * has to run before any download is asked for. downloadAB feeds the on-demand queue and
 * startDownload the background one; both go through Attempt, and its completion frees the slot and
 * calls the queue's step again. The queues share missABDict, retryTimesDict and downloadCB, so a
 * bundle fetched by one counts as present for the other and answers the callbacks registered for
 * it. Once missABDict runs empty, the finished state is stored in LocalStorage.
 */
#include "content_update/asset_packet_manager.h"

#include <algorithm>
#include <any>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "assets/asset_manager.h"
#include "assets/asset_system.h"
#include "content_update/asset_download_manager.h"
#include "content_update/integer_text.h"
#include "content_update/missing_bundle_list.h"
#include "core/guarded_call.h"
#include "core/file_util.h"
#include "core/local_storage.h"
#include "native_bridge/zenk.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/relative_path.h"
#include "platform/lua/lua_delegate.h"

namespace Mox::Dravel {
namespace {

using engine::Debug;

constexpr const char* kVersionModule = "tool_sdk";
constexpr const char* kVersionFunc = "getVersionCode";

// The list's bundles; every listed path reaches the disk (presence tests, deletion), so one
// that could leave the content folders is refused.
std::vector<ListedBundle> ListedBundles(const std::string& missABJson) {
  MissingBundleList list = ReadMissingBundleList(missABJson);
  for (const std::string& path : list.refusedPaths) {
    Debug::LogError("[packet] refused the bundle path \"" + path + "\"");
  }
  // The move is needed because a member of a local is not moved out implicitly; without it the
  // vector would be copied.
  return std::move(list.bundles);
}

// A dependency id from the catalogue, cut to the part from its first "aa/" on.
std::string BundlePathOf(const std::string& id) {
  const auto head = id.find(AssetPacketManager::kContentHead);
  // For example, "root/aa/Android/x.bundle" becomes "aa/Android/x.bundle", the form in which
  // missABDict holds its keys.
  return head == std::string::npos ? id : id.substr(head);
}

bool Holds(const std::vector<std::string>& list, const std::string& path) {
  return std::find(list.begin(), list.end(), path) != list.end();
}

// Erases the first match and does nothing when the path is absent.
void RemoveFrom(std::vector<std::string>& list, const std::string& path) {
  if (auto found = std::find(list.begin(), list.end(), path); found != list.end()) {
    list.erase(found);
  }
}

std::string PacketFilePath(const std::string& path) {
  return AssetDownloadManager::ContentPath(AssetDownloadManager::kPacketFolder, path);
}

// The digest of a fetched bundle; a file that cannot be read counts as a mismatch.
std::string DigestOrEmpty(const std::string& file) {
  try {
    return FileUtil::GetFileMd5(file);
  } catch (const std::exception& failure) {
    Debug::LogError(std::string("[packet] _checkResIntegrity read error:") + failure.what());
    return {};
  }
}

}  // namespace

// The table is built from what lies on disk, so checkVersion, which may empty the packet folders,
// has to come first. An empty list leaves isPacket false and hasDownloadFinish as it was.
void AssetPacketManager::init(const std::string& path) {
  updatePath = path;
  const std::string missABJson = GetMissABList();
  checkVersion();
  if (!missABJson.empty()) {
    isPacket = true;
    hasDownloadFinish = LocalStorage::GetValue(downloadFinishStroageKey) == "true";
    // An unfinished download skips the digest check and goes straight to the table. A finished one
    // that fails the check has had its bad files deleted, so BuildMissingTable finds them absent
    // and queues them again.
    if (!hasDownloadFinish || !checkResIntegrity(missABJson)) BuildMissingTable(missABJson);
  }
  abLoadedBeforeInitList.clear();
}

void AssetPacketManager::checkVersion() {
  const int code = Zenk::GetInstance().CallInt(kVersionModule, kVersionFunc, "");
  const std::optional<std::string> text = LocalStorage::ReadPacket();
  // An absent or unreadable stored version counts as 0, which never clears the folders. With code
  // 7, a first run stores "7" and clears nothing; a later run with code 8 finds 7, clears the
  // folders and stores "8".
  const int stored = text ? ParseInteger<int>(*text).value_or(0) : 0;
  Debug::Log("[packet] version:" + std::to_string(code) + " " + std::to_string(stored));
  if (stored == code) return;
  if (stored >= 1) AssetSystem::Instance()->clearPacketFolder();
  LocalStorage::SavePacket(std::to_string(code));
}

void AssetPacketManager::BuildMissingTable(const std::string& missABJson) {
  for (const ListedBundle& bundle : ListedBundles(missABJson)) {
    const std::string& path = bundle.path;
    const bool isUI = path.starts_with(UIABPrefix);
    // Only the leading content folder goes: "packet" mirrors the layout below "aa".
    const std::string belowContent =
        path.starts_with(kContentHead) ? path.substr(kContentHead.size()) : path;
    // A bundle already on disk stays out of the table and the queue, but a UI bundle still gets
    // its priority entry, with the level as the list gives it.
    if (hasPacketDownloaded(belowContent)) {
      if (isUI) uiABPriorityDict[path] = bundle.downloadLevel;
      continue;
    }
    // The level becomes an index into priorityList, so it must not be negative or huge: -3 is read
    // as 0 and 5000 as 1024.
    ABInfo info{bundle.md5, bundle.sizeB, std::clamp(bundle.downloadLevel, 0, kHighestLevel)};
    const bool special =
        std::any_of(spPrefixList.begin(), spPrefixList.end(),
                    [&](const std::string& head) { return path.starts_with(head); });
    // A bundle with one of the special prefixes moves from level 0 to 1, so the background fetches
    // it before the ordinary level 0 ones. Levels above 0 stay as they are.
    if (info.level == 0 && special) info.level = 1;

    totalSize += info.size;
    if (isUI) uiABPriorityDict[path] = info.level;
    const auto level = static_cast<std::size_t>(info.level);
    missABDict.insert(path, std::move(info));
    // Levels in between come into being as empty lists: a first bundle of level 3 makes four
    // entries, three of them empty. StaticStep drops the empty ones on its way down.
    if (priorityList.size() < level + 1) priorityList.resize(level + 1);
    priorityList[level].push_back(path);
  }
  // Nothing is missing, so the finish is recorded here; no download will follow that could do it
  // in OnSucceeded.
  if (missABDict.empty()) {
    hasDownloadFinish = true;
    updateDownloadFinishRecord(true);
  }
}

bool AssetPacketManager::checkResIntegrity(const std::string& missABJson) {
  // A check that passed before is not repeated, and with checkIntegrity off the files are taken as
  // they are.
  if (LocalStorage::GetValue(integrityStroageKey) == "true" || !checkIntegrity) return true;
  Debug::Log("[packet] _checkResIntegrity startCheck");
  bool failed = false;
  for (const ListedBundle& bundle : ListedBundles(missABJson)) {
    const std::string file = PacketFilePath(bundle.path);
    const std::string actual = DigestOrEmpty(file);
    // The loop goes on after a mismatch so that one run removes all the bad files, not just the
    // first.
    if (bundle.md5 == actual) continue;
    Debug::Log("[packet] _checkResIntegrity md5 error:" + bundle.path + " " + bundle.md5 + " " +
               actual);
    std::error_code ignored;
    // The error_code overload does not throw, so a file that is already gone or cannot be removed
    // does not stop the check.
    std::filesystem::remove(file, ignored);
    failed = true;
  }
  Debug::Log("[packet] _checkResIntegrity finishCheck");
  if (failed) {
    hasDownloadFinish = false;
    updateDownloadFinishRecord(false);
    return false;
  }
  LocalStorage::SetValue(integrityStroageKey, "true");
  LocalStorage::Save();
  return true;
}

void AssetPacketManager::updateDownloadFinishRecord(bool isFinish) {
  LocalStorage::SetValue(downloadFinishStroageKey, isFinish ? "true" : "false");
  // Dropping the integrity record makes checkResIntegrity hash the files again once the download
  // has finished. A finish leaves that record untouched.
  if (!isFinish) LocalStorage::SetValue(integrityStroageKey, "false");
  LocalStorage::Save();
}

bool AssetPacketManager::hasResDownloaded(const std::string& key) {
  if (hasDownloadFinish) return true;
  // A bundle counts as present when missABDict does not hold it, so one that the list never named
  // passes too, as does a key without dependencies.
  for (const std::string& id : AssetManager::Instance().getDependentABByKey(key)) {
    if (missABDict.contains(BundlePathOf(id))) return false;
  }
  return true;
}

void AssetPacketManager::downloadRes(const std::string& key, ActionBool onComplete) {
  Debug::Log("[packet] downloadRes key:" + key);
  const std::vector<std::string> ids = AssetManager::Instance().getDependentABByKey(key);
  if (!onComplete) {
    for (const std::string& id : ids) downloadAB(BundlePathOf(id), nullptr);
    return;
  }
  // Nothing to fetch answers at once, as hasResDownloaded answers true for such a key.
  if (ids.empty()) {
    CallGuarded(onComplete, true);
    return;
  }
  struct Combined {
    std::size_t remaining;
    bool success = true;
    ActionBool onComplete;
  };
  // The count is set before the first downloadAB call, because a bundle that is not missing
  // answers at once. With three ids of which two are present, it drops from 3 to 1 inside the loop
  // and the last answer comes with the fetch. One failure makes the combined result false, but it
  // is still given only after all have answered.
  auto combined = std::make_shared<Combined>(Combined{ids.size(), true, std::move(onComplete)});
  for (const std::string& id : ids) {
    downloadAB(BundlePathOf(id), [combined](bool success) {
      combined->success = combined->success && success;
      // The direct call is enough here: downloadAB and Answer run this lambda through CallGuarded.
      if (--combined->remaining == 0) combined->onComplete(combined->success);
    });
  }
}

void AssetPacketManager::downloadAB(const std::string& abPath, ActionBool onComplete) {
  const std::string path =
      abPath.find(kContentHead) == std::string::npos ? std::string(kContentHead) + abPath : abPath;
  if (!missABDict.contains(path)) {
    CallGuarded(onComplete, true);
    return;
  }
  if (onComplete) {
    std::vector<ActionBool>& callbacks = downloadCB[path];
    // The same function registered twice for a path is kept once, so it gets one answer.
    std::erase_if(callbacks, [&](const ActionBool& held) {
      return lua::SameFunction<void(bool)>(held, onComplete);
    });
    callbacks.push_back(std::move(onComplete));
  }
  // A path already queued or under way, in the background too, is not fetched twice; the callback
  // stored above is answered when that fetch ends. A path still waiting in priorityList is not
  // held back: it is fetched now and StaticStep passes over it later.
  if (Holds(dynamicList, path) || Holds(dynamicDownloadingList, path) ||
      Holds(staticDownloadingList, path)) {
    return;
  }
  dynamicList.push_back(path);
  DynamicStep();
}

// Starts at most one download. It runs once for each path queued and once for each download that
// ends, which keeps the slots filled in first in, first out order.
void AssetPacketManager::DynamicStep() {
  // A negative limit cast to size_t would become a huge number and lift the limit, so it is raised
  // to 0, which starts nothing.
  if (dynamicDownloadingList.size() >= static_cast<std::size_t>(std::max(dynamicListLimit, 0))) {
    return;
  }
  if (dynamicList.empty()) return;
  const std::string path = dynamicList.front();
  dynamicList.erase(dynamicList.begin());
  Debug::Log("[packet] downloadDynamic: " + path);
  // The path is listed as under way before the state callback runs, so a callback asking for the
  // same bundle does not queue it again.
  dynamicDownloadingList.push_back(path);
  RaiseState(STATE::DYNAMIC_DOWNLOAD_START, path);
  Attempt(path, true, false);
}

void AssetPacketManager::startDownload() {
  if (isDownloading) return;
  isDownloading = true;
  // Bundles given up earlier get a new chance with each start.
  givenUpInPass.clear();
  RaiseState(STATE::STATIC_DOWNLOAD_START);
  StaticStep();
}

void AssetPacketManager::stopDownload() {
  if (!isDownloading) return;
  // Only the flag changes: background downloads under way run to their end, retries included, and
  // StaticStep then starts no further ones.
  isDownloading = false;
  RaiseState(STATE::STATIC_DOWNLOAD_STOP);
}

// Starts one download and calls itself until the slots are full or nothing is left to pick: with a
// limit of 3, the fourth call returns at the size test.
void AssetPacketManager::StaticStep() {
  if (missABDict.empty()) {
    stopDownload();
    return;
  }
  if (staticDownloadingList.size() >= static_cast<std::size_t>(std::max(staticListLimit, 0))) {
    return;
  }
  if (!isDownloading) return;
  // Tested before each pick, so losing the local network ends the pass at the next step. Listeners
  // get NETWORK_CHANGE_STOP first, then STATIC_DOWNLOAD_STOP.
  if (onlyDownloadWithWifi && engine::Application::internetReachability() !=
                                  engine::NetworkReachability::ReachableViaLocalAreaNetwork) {
    RaiseState(STATE::NETWORK_CHANGE_STOP);
    stopDownload();
    return;
  }
  // Highest level first, last in first out within a level; paths fetched on demand meanwhile
  // and paths given up in this pass are passed over.
  std::string path;
  // The path starts out empty, which is not in the table, so the loop runs until it finds a usable
  // path or the levels run out.
  while (!priorityList.empty() && (!missABDict.contains(path) || givenUpInPass.contains(path))) {
    std::vector<std::string>& level = priorityList.back();
    if (!level.empty()) {
      path = std::move(level.back());
      level.pop_back();
    }
    if (level.empty()) {
      const auto handedOut = static_cast<int>(priorityList.size() - 1);
      priorityList.pop_back();
      // Tells that the level's last path was taken from the list, not that its bundles have
      // arrived. With three levels left the callback gets 2, and it is called for a level that
      // held no bundles as well.
      CallGuarded(priorityLoadedCB, handedOut);
    }
  }
  // The loop may also end because the levels ran out while it held a path given up in this pass.
  if (givenUpInPass.contains(path)) path.clear();
  if (path.empty()) {
    // While background downloads are under way nothing is decided here: each calls StaticStep
    // again when it ends.
    if (!staticDownloadingList.empty() || missABDict.empty()) return;
    // Finds missing bundles that no level holds any more, such as those given up in an earlier
    // pass.
    const std::string* next = missABDict.firstPathNotIn(givenUpInPass);
    // Only bundles this pass gave up on are left: the pass is over, the next one tries them.
    if (next == nullptr) {
      Debug::Log("[packet] downloadStatic gave up on " + std::to_string(missABDict.size()) +
                 " bundles, stops until the next start");
      stopDownload();
      return;
    }
    path = *next;
  }
  Debug::Log("[packet] downloadStatic: " + path);
  staticDownloadingList.push_back(path);
  Attempt(path, false, enableLimitDownload);
  StaticStep();
}

void AssetPacketManager::Attempt(const std::string& path, bool isDynamic, bool limited) {
  auto completion = [this, isDynamic](bool success, const std::string& donePath,
                                      const std::string& err) {
    if (isDynamic) {
      OnDynamicDownloaded(success, donePath, err);
    } else {
      OnStaticDownloaded(success, donePath, err);
    }
  };
  const ABInfo* info = missABDict.find(path);
  // A path that left the table in the meantime ends as a success, so that its slot is freed and
  // the queue moves on.
  if (info == nullptr) {
    Debug::LogError("[packet] AssetPacketManager not is missABDict:" + path);
    completion(true, path, "");
    return;
  }
  std::optional<std::string> md5;
  // The digest is copied out before RaiseState, as a state callback may change the table that info
  // points into. With the check off, no digest is passed.
  if (enableMD5Check) md5 = info->md5;
  RaiseState(STATE::SINGLE_DOWNLOAD_START);
  AssetDownloadManager::DownloadPacket(updatePath + "/" + path, path, std::move(completion),
                                       std::move(md5), limited, curSpeed);
}

void AssetPacketManager::OnDynamicDownloaded(bool success, const std::string& path,
                                             const std::string& err) {
  if (success) {
    // The slot is freed before the callbacks run, so one that asks for the bundle again is not
    // turned away by downloadAB as already under way.
    RemoveFrom(dynamicDownloadingList, path);
    OnSucceeded(path);
  } else {
    OnAttemptFailed(path, err);
    const std::int32_t retries = retryTimesDict.contains(path) ? retryTimesDict[path] : 0;
    // A retry keeps its slot in dynamicDownloadingList. With 3 retries the counts 0, 1 and 2 try
    // again and 3 gives up, so a bundle gets four attempts in all. The count is kept per path and
    // shared with the background queue.
    if (retries < dynamicRetryTimes) {
      retryTimesDict[path] = retries + 1;
      Attempt(path, true, false);
      return;
    }
    RemoveFrom(dynamicDownloadingList, path);
    OnGivenUp(path);
  }
  DynamicStep();
}

void AssetPacketManager::OnStaticDownloaded(bool success, const std::string& path,
                                            const std::string& err) {
  if (success) {
    RemoveFrom(staticDownloadingList, path);
    OnSucceeded(path);
  } else {
    OnAttemptFailed(path, err);
    const std::int32_t retries = retryTimesDict.contains(path) ? retryTimesDict[path] : 0;
    // With the default of 1 retry a bundle gets two attempts before the pass gives it up.
    if (retries < staticRetryTimes) {
      retryTimesDict[path] = retries + 1;
      Attempt(path, false, enableLimitDownload);
      return;
    }
    RemoveFrom(staticDownloadingList, path);
    givenUpInPass.insert(path);
    if (mustDownloadAll) {
      // Once every level was handed out there is no list to go back to: a new one holds it.
      if (priorityList.empty()) {
        priorityList.push_back({path});
      } else {
        // StaticStep takes paths from the back, so the front of the level puts this one behind the
        // others there.
        priorityList.back().insert(priorityList.back().begin(), path);
      }
    }
    OnGivenUp(path);
  }
  StaticStep();
}

void AssetPacketManager::OnSucceeded(const std::string& path) {
  // ResetEnv empties the table while a download may still be under way. Without this return, such
  // a late success would be recorded as a finished packet download.
  if (missABDict.empty()) return;
  // The entry is copied before it is erased, since downloadCompleteCB still needs it. Erasing
  // before Answer lets a callback that asks hasResDownloaded see the bundle as present.
  const ABInfo info = missABDict.lookup(path);
  missABDict.erase(path);
  Answer(path, true);
  if (missABDict.empty()) {
    hasDownloadFinish = true;
    updateDownloadFinishRecord(true);
  }
  CallGuarded(downloadCompleteCB, true, path, info, std::string());
}

// Runs for each failed attempt, also those that are retried, so the listener may get several
// failures for one bundle before a success.
void AssetPacketManager::OnAttemptFailed(const std::string& path, const std::string& err) {
  CallGuarded(downloadCompleteCB, false, path, missABDict.lookup(path), err);
}

void AssetPacketManager::OnGivenUp(const std::string& path) {
  // The count goes back to 0 so that a later request gets its full retries; the bundle itself
  // stays in missABDict.
  retryTimesDict[path] = 0;
  // The size follows the path without a separator: "aa/Android/x.bundle" with 2048 bytes gives
  // "aa/Android/x.bundle2048".
  RaiseState(STATE::DOWNLOAD_CANCEL, path + std::to_string(missABDict.lookup(path).size));
  Answer(path, false);
}

void AssetPacketManager::Answer(const std::string& path, bool success) {
  const auto found = downloadCB.find(path);
  if (found == downloadCB.end()) return;
  const std::vector<ActionBool> callbacks = std::move(found->second);
  downloadCB.erase(found);
  for (const ActionBool& callback : callbacks) CallGuarded(callback, success);
}

void AssetPacketManager::RaiseState(STATE state) {
  // States without a parameter pass an empty std::any, so a listener has to test for a value
  // before reading one.
  CallGuarded(stateChangeCB, static_cast<int>(state), std::any());
}

void AssetPacketManager::RaiseState(STATE state, const std::string& param) {
  CallGuarded(stateChangeCB, static_cast<int>(state), std::any(param));
}

std::int32_t AssetPacketManager::getUIABPriority(const std::string& packageName) const {
  // With the default prefix, "shop" is looked up as "aa/Android/loom_assets_loom/shop.bundle"; a
  // name without an entry gives 999.
  const auto found = uiABPriorityDict.find(UIABPrefix + packageName + ".bundle");
  return found == uiABPriorityDict.end() ? kAbsentUIPriority : found->second;
}

std::string AssetPacketManager::GetMissABList() {
  return FileUtil::ReadShippedFile(std::string(kContentHead) + packetFileName).value_or("");
}

bool AssetPacketManager::isResExists(const std::string& resPath) {
  return FileUtil::ReadShippedFile(resPath).has_value();
}

bool AssetPacketManager::hasPacketDownloaded(const std::string& abName) {
  // A path that could leave the folder counts as not downloaded, without touching the disk.
  if (!engine::IsSafeRelativePath(abName)) return false;
  return FileUtil::Exists(PacketFilePath(std::string(kContentHead) + abName));
}

void AssetPacketManager::ABLoaded(int type, const std::string& abName) {
  if (type != 0) return;
  CallGuarded(abLoadCB, abName);
  // An empty updatePath means that init has not set it yet; init clears the names collected until
  // then.
  if (updatePath.empty()) abLoadedBeforeInitList.push_back(abName);
}

void AssetPacketManager::setDownloadCompleteCB(PacketDownloadCallback callback) {
  downloadCompleteCB = std::move(callback);
}

void AssetPacketManager::setPriorityLoadedCB(ActionInt callback) {
  priorityLoadedCB = std::move(callback);
}

void AssetPacketManager::setABLoadCB(ActionString callback) {
  abLoadCB = std::move(callback);
}

void AssetPacketManager::setStateChangeCB(PacketStateChangeCallback callback) {
  stateChangeCB = std::move(callback);
}

void AssetPacketManager::ResetEnv() {
  isPacket = false;
  // With the finish flag set, hasResDownloaded answers true for any key until init finds out
  // otherwise.
  hasDownloadFinish = true;
  updatePath.clear();
  totalSize = 0;
  downloadCompleteCB = nullptr;
  priorityLoadedCB = nullptr;
  abLoadCB = nullptr;
  stateChangeCB = nullptr;
  missABDict.clear();
  // Callbacks still waiting here are dropped without an answer.
  downloadCB.clear();
  uiABPriorityDict.clear();
  retryTimesDict.clear();
  abLoadedBeforeInitList.clear();
  dynamicList.clear();
  dynamicDownloadingList.clear();
  priorityList.clear();
  staticDownloadingList.clear();
  givenUpInPass.clear();
  isDownloading = false;
}

}  // namespace Mox::Dravel
