#include "content_update/asset_update_manager.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <utility>

#include "content_update/asset_download_manager.h"
#include "content_update/staged_file_writer.h"
#include "core/const.h"
#include "core/file_util.h"
#include "core/guarded_call.h"
#include "net/http_data.h"
#include "net/http_manager.h"
#include "platform/catalog/catalog.h"
#include "platform/engine/log.h"
#include "platform/engine/relative_path.h"
#include "platform/engine/web_request.h"

namespace Mox::Dravel {

using engine::Debug;

namespace {

// "aa/md5.bytes": the manifest's path below every content root and folder.
std::string ManifestPath() {
  return std::string(AssetUpdateManager::kManifestFolder) + "/" + AssetUpdateManager::md5FileName;
}

std::string Persistent(const char* folder, const std::string& relativePath) {
  return AssetDownloadManager::ContentPath(folder, relativePath);
}

// The shipped copy as the engine's request reads it: already a URL on the device, a plain
// folder elsewhere.
std::string ShippedManifestUrl() {
  const std::string location =
      catalog::Catalog::RuntimePath() + "/" + AssetUpdateManager::md5FileName;
  if (location.find("://") != std::string::npos) return location;
  return "file://" + location;
}

std::optional<cproto::MD5Message> ParseManifest(std::span<const std::uint8_t> bytes) {
  std::optional<Md5Manifest> manifest = Md5Manifest::Parse(bytes);
  if (!manifest) return std::nullopt;
  return manifest->message();
}

std::optional<cproto::MD5Message> ReadUpgradeCopy(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  return ParseManifest(bytes);
}

std::optional<cproto::MD5Message> ReadShippedCopy() {
  const auto request = engine::WebRequest::Get(ShippedManifestUrl());
  request->SendWebRequest();
  if (!request->Wait(std::numeric_limits<double>::infinity()) ||
      request->result() != engine::WebRequestResult::Success) {
    return std::nullopt;
  }
  return ParseManifest(request->data());
}

// Why the server's answer cannot be the new manifest, or none when it can. An empty body is
// refused too: a content build always lists its catalogue, and an empty manifest staged as the
// upgrade copy would make the next run download everything.
std::optional<std::string> RefusedManifest(std::span<const std::uint8_t> bytes,
                                           const std::optional<Md5Manifest>& manifest) {
  if (bytes.empty()) return "the server md5 is empty";
  if (!manifest) return "the server md5 does not parse";
  for (const std::string& path : manifest->paths()) {
    // Every key becomes a path below "download" and "upgrade".
    if (!engine::IsSafeRelativePath(path) || path == ManifestPath()) {
      return "the server md5 lists the refused path \"" + path + "\"";
    }
  }
  return std::nullopt;
}

// Whether a staged copy already holds the digest; a wrong one is deleted.
bool StagedCopyMatches(const std::string& staged, const std::string& digest) {
  if (!FileUtil::Exists(staged)) return false;
  std::string actual;
  try {
    actual = FileUtil::GetFileMd5(staged);
  } catch (const std::exception& failure) {
    Debug::LogWarning(std::string("staged copy unreadable: ") + failure.what());
  }
  if (!actual.empty() && actual == digest) return true;
  std::error_code ignored;
  std::filesystem::remove(staged, ignored);
  return false;
}

}  // namespace

void AssetUpdateManager::init() {
  ++runGeneration;
  compared = false;
  downloadIndex = 0;
  size = 0;
  downloadSize = 0;
  downloadCount = 0;
  downloadSuccessCount = 0;
  copySize = 0;
  updateKeys.clear();
  downloadKeys.clear();
  eventCallback = nullptr;
}

void AssetUpdateManager::Raise(UPDATE_EVENT event) {
  CallGuarded(eventCallback, static_cast<int>(event));
}

void AssetUpdateManager::CheckUpdate(const std::string& remotePath) {
  updatePath = remotePath;
  compared = false;
  const std::string url = remotePath + "/" + ManifestPath();
  HttpManager::Get(
      url,
      [generation = runGeneration](bool success, const std::shared_ptr<const HttpData>& data,
                                   const std::string&) {
        if (generation != runGeneration) return;
        if (!success) {
          Raise(UPDATE_EVENT::DownloadMD5Error);
          return;
        }
        OnServerManifest(data->Data);
      },
      kManifestRetryTimes, kManifestTimeoutMs);
}

void AssetUpdateManager::OnServerManifest(std::span<const std::uint8_t> bytes) {
  const std::optional<Md5Manifest> server = Md5Manifest::Parse(bytes);
  // A broken answer is reported like a failed fetch and never staged as the next manifest.
  if (const std::optional<std::string> refused = RefusedManifest(bytes, server)) {
    Debug::LogError(*refused);
    Raise(UPDATE_EVENT::DownloadMD5Error);
    return;
  }
  const std::optional<cproto::MD5Message> local = GetLocalMd5();
  if (!local) {
    Debug::Log("load local md5 error");
    Raise(UPDATE_EVENT::ReadLocalMD5Error);
    return;
  }
  md5Info = server->message();
  Compare(*server, *local);
  downloadCount = static_cast<int>(updateKeys.size());
  Debug::Log("need update count " + std::to_string(downloadCount));

  // The received bytes as they came: the upgrade copy must equal the server's.
  const std::string staged = Persistent(Const::s_downloadFolderName, ManifestPath());
  FileUtil::EnsureFolder(staged);
  std::string error;
  if (!StagedFileWriter::WriteWhole(staged, bytes, error)) {
    // A copy left by an earlier run must not be moved in as this run's: without one the move
    // step fails and the run ends in WriteFileError.
    std::error_code ignored;
    std::filesystem::remove(staged, ignored);
    Debug::LogWarning("staging the server md5 failed: " + error);
  }
  compared = true;
  Raise(UPDATE_EVENT::DownloadEnsure);
}

void AssetUpdateManager::Compare(const Md5Manifest& server, const cproto::MD5Message& local) {
  for (const std::string& path : server.paths()) {
    const cproto::MD5Struct& entry = *server.Find(path);
    const auto known = local.md5().find(path);
    if (known != local.md5().end() && known->second.md5() == entry.md5()) continue;
    if (StagedCopyMatches(Persistent(Const::s_downloadFolderName, path), entry.md5())) {
      downloadKeys.push_back(path);
      copySize += entry.sizeb();
      continue;
    }
    updateKeys.push_back(path);
    size += entry.sizeb();
  }
}

std::optional<cproto::MD5Message> AssetUpdateManager::GetLocalMd5() {
  const std::string upgrade = Persistent(Const::s_upgradeFolderName, ManifestPath());
  Debug::Log("check update path " + upgrade);
  if (FileUtil::Exists(upgrade)) {
    if (std::optional<cproto::MD5Message> manifest = ReadUpgradeCopy(upgrade)) return manifest;
    // A damaged upgrade copy must not stop every later update: the shipped copy still says
    // what the app package holds.
    Debug::LogWarning("the upgrade md5 does not parse: " + upgrade);
  }
  Debug::Log("check Local path " + catalog::Catalog::RuntimePath() + "/" + md5FileName);
  Debug::Log("load md5 android");
  return ReadShippedCopy();
}

void AssetUpdateManager::StartUpdate() {
  if (!compared) {
    Debug::LogWarning("[Update] StartUpdate before this run's comparison is done, ignored");
    return;
  }
  // A failure left over from an earlier run would stall this one before its first download.
  downloadFail = false;
  StartDownload();
}

void AssetUpdateManager::RetryDownload() {
  downloadFail = false;
  StartDownload();
}

const cproto::MD5Struct& AssetUpdateManager::ServerEntry(const std::string& filePath) {
  if (md5Info) {
    const auto found = md5Info->md5().find(filePath);
    if (found != md5Info->md5().end()) return found->second;
  }
  return cproto::MD5Struct::default_instance();
}

void AssetUpdateManager::StartDownload() {
  if (downloadCount == downloadSuccessCount) {
    Raise(UPDATE_EVENT::DownloadFinish);
    DownloadEnd();
    return;
  }
  while (downloadIndex < downloadThread && !updateKeys.empty()) {
    const std::string key = updateKeys.front();
    const cproto::MD5Struct& entry = ServerEntry(key);
    const std::string url = updatePath.value_or("") + "/" + key;
    Debug::Log("[Update] start download " + key);
    updateKeys.erase(updateKeys.begin());
    AssetDownloadManager::DownloadFile(
        url, key,
        [generation = runGeneration](bool success, const std::string& filePath,
                                     const std::string& err) {
          if (generation == runGeneration) DownloadCallback(success, filePath, err);
        },
        checkMD5 ? std::optional<std::string>(entry.md5()) : std::nullopt);
    ++downloadIndex;
  }
}

void AssetUpdateManager::DownloadCallback(bool success, const std::string& filePath,
                                          const std::string& err) {
  downloadIndex = std::max(0, downloadIndex - 1);
  if (success) {
    downloadSize += ServerEntry(filePath).sizeb();
    ++downloadSuccessCount;
    Raise(UPDATE_EVENT::DownloadSuccess);
    DownloadSuccess(filePath);
    return;
  }
  updateKeys.push_back(filePath);
  if (downloadFail) return;
  errMessage = err;
  downloadFail = true;
  Raise(UPDATE_EVENT::DownloadFileError);
}

void AssetUpdateManager::DownloadSuccess(const std::string& filePath) {
  downloadKeys.push_back(filePath);
  if (!downloadFail) StartDownload();
}

void AssetUpdateManager::DownloadEnd() {
  if (!compared || downloadSuccessCount != downloadCount) {
    Debug::LogWarning("[Update] DownloadEnd before this run's downloads are done, ignored");
    return;
  }
  // Each key leaves the list once moved: a repeated step after a failure moves only the rest.
  while (!downloadKeys.empty()) {
    if (!ReplaceResource(downloadKeys.front())) return;
    downloadKeys.erase(downloadKeys.begin());
  }
  if (!ReplaceResource(ManifestPath())) return;
  Raise(UPDATE_EVENT::CopyFinish);
  init();
}

bool AssetUpdateManager::ReplaceResource(const std::string& filePath) {
  std::string error;
  bool moved = false;
  if (!engine::IsSafeRelativePath(filePath)) {
    error = "refused path";
  } else {
    const std::string source = Persistent(Const::s_downloadFolderName, filePath);
    const std::string destination = Persistent(Const::s_upgradeFolderName, filePath);
    FileUtil::EnsureFolder(destination);
    moved = FileUtil::MoveOverwrite(source, destination, error);
    Debug::Log("ReplaceResource " + destination + " " + error);
  }
  if (moved) return true;
  errMessage = error;
  Debug::Log("ReplaceResource " + filePath + " error " + error);
  Raise(UPDATE_EVENT::WriteFileError);
  return false;
}

}  // namespace Mox::Dravel
