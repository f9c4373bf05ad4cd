/*
 * Starts the catalogue and decides which folder its files are read from. Initialize stores the
 * completion and installs the id transform before it starts the routine, because the catalogue's
 * own files must already pass through the transform. The transform looks at the disk on each call,
 * so filling or emptying a content folder changes its next answer.
 */
#include "assets/asset_system.h"

#include <chrono>
#include <filesystem>

#include "content_update/asset_packet_manager.h"
#include "core/file_util.h"
#include "launcher/launcher.h"
#include "platform/catalog/catalog.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"

namespace Mox::Dravel {
namespace {

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // An empty search text matches at every position, so the loop below would never end.
  if (from.empty()) return text;
  // The search goes on behind the inserted text, so a replacement that contains the search text is
  // not replaced again: "a" to "aa" turns "aba" into "aabaa".
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string PersistentFolder(const char* folder) {
  return engine::Application::persistentDataPath() + "/" + folder;
}

}  // namespace

void AssetSystem::Initialize(std::function<void()> onCompleteCb) {
  _completeFunc = std::move(onCompleteCb);
  catalog::Catalog::Instance().SetInternalIdTransformFunc(&InternalIdTransformFuncNative);
  StartCoroutine(InitializeImpl());
}

engine::Routine AssetSystem::InitializeImpl() {
  const auto started = std::chrono::steady_clock::now();
  engine::Debug::Log("AssetManager:InitializeAsync");
  auto handle = catalog::Catalog::Instance().InitializeAsync(false);
  // Marks the start request, not the end.
  engine::Debug::Log("AssetManager:InitializeAsync finish");
  co_await handle;

  if (!handle.IsValid()) {
    engine::Debug::LogWarning("AssetManager: Is Not Valid.");
  } else if (handle.Status() == catalog::AsyncOperationStatus::Succeeded) {
    engine::Debug::Log("AssetManager: Initialize Done.");
  } else {
    engine::Debug::LogWarning("AssetManager: Initialize Failed.");
  }
  // The status has been read for the last time, so the handle can be given back before the
  // completion runs.
  handle.Release();
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  engine::Debug::LogFormat(engine::LogType::Log, "AssetManager: Initialize took {0} ms",
                           elapsed.count());
  // A failed start-up still continues the system's start-up; later loads fail one by one.
  if (_completeFunc) _completeFunc();
}

std::string AssetSystem::InternalIdTransformFuncNative(const catalog::ResourceLocation& location) {
  using Kind = catalog::ResourceLocationKind;
  const std::string& id = location.InternalId();
  if (location.Kind() != Kind::Bundle && location.Kind() != Kind::RuntimeSettings &&
      location.Kind() != Kind::ContentCatalog) {
    return id;
  }
  const std::string runtimePath = catalog::Catalog::RuntimePath();
  for (const char* folder : {UPGRADE_FOLDER, PACKET_FOLDER}) {
    // With a runtime path of /app/aa, /app/aa/x.bundle becomes upgrade/aa/x.bundle under the
    // persistent folder. An id without the runtime path stays as it is, and both outcomes then
    // return that same id.
    std::string candidate = ReplaceAll(id, runtimePath, PersistentFolder(folder) + "/aa");
    // With an error code the probe does not throw; a path that cannot be examined counts as
    // absent.
    std::error_code error;
    if (std::filesystem::exists(candidate, error)) return candidate;
  }
  return id;
}

std::string AssetSystem::InternalIdTransformFuncWx(const catalog::ResourceLocation& location) {
  static constexpr std::string_view kCatalogFile = "catalog.json";
  const std::string& id = location.InternalId();
  if (id.empty() || !id.ends_with(kCatalogFile)) return id;
  std::string renamed = id.substr(0, id.size() - kCatalogFile.size()) +
                        engine::Format("catalog_{0}.json", Launcher::Version);
  engine::Debug::Log("[catalog] id = " + renamed);
  // Reached only after a rename, so other ids passing earlier leave the hook in place.
  catalog::Catalog::Instance().SetInternalIdTransformFunc(nullptr);
  return renamed;
}

void AssetSystem::clearUpgradeFolder() {
  FileUtil::EmptyFolder(PersistentFolder(DOWNLOAD_FOLDER));
  FileUtil::EmptyFolder(PersistentFolder(UPGRADE_FOLDER));
  clearPacketFolder();
}

void AssetSystem::clearPacketFolder() {
  FileUtil::EmptyFolder(PersistentFolder(PACKET_DOWNLOAD_FOLDER));
  FileUtil::EmptyFolder(PersistentFolder(PACKET_FOLDER));
  // The stored record must change together with the files, or it would still report a finished
  // download after they are gone.
  AssetPacketManager::Instance().updateDownloadFinishRecord(false);
}

}  // namespace Mox::Dravel
