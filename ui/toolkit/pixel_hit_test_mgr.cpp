/*
 * Loads packs of pixel masks and hands out single masks by name. loadConfig answers at once for a
 * filed pack, joins a load under way, or starts one through initConfigFromCache, which files the
 * masks before Answer calls those waiting. GetPixelHitTest only looks up what is filed, so a mask
 * is found after its pack's load has completed.
 */
#include "ui/toolkit/pixel_hit_test_mgr.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "assets/asset_manager.h"
#include "config_tables/pixel_pack.h"
#include "platform/engine/text_asset.h"

namespace Loomkit {
namespace {

constexpr std::string_view kPackageRoot = "LOOM";
constexpr std::string_view kUrlPrefix = "ui://";

std::string WithoutExtension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder: "ui/v1.2/pack" stays whole, while
  // "ui/pack.bytes" loses its ending.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

}  // namespace

PixelHitTestMgr& PixelHitTestMgr::inst() {
  static PixelHitTestMgr instance;
  return instance;
}

std::string PixelHitTestMgr::KeyOf(const std::string& url) {
  const std::string path = WithoutExtension(url);
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(0, slash);
}

void PixelHitTestMgr::loadConfig(const std::string& url, ActionBool onComplete) {
  if (url.empty()) {
    if (onComplete) onComplete(false);
    return;
  }
  std::string path = url;
  // Keys are cut at '/', so backslashes have to be replaced before the lookups.
  std::replace(path.begin(), path.end(), '\\', '/');
  const bool filed =
      path.starts_with(kPackageRoot) ? _loadedUrls.contains(path) : _map.contains(KeyOf(path));
  if (filed) {
    if (onComplete) onComplete(true);
    return;
  }
  // Loading it again would only take another reference on the pack.
  auto [waiting, first] = _loading.try_emplace(path);
  // Queued before the load starts, so the callback is found even if the answer comes at once. An
  // empty callback is queued too, and Answer skips it.
  waiting->second.push_back(std::move(onComplete));
  if (!first) return;
  initConfigFromCache(path, [this, path](bool success) { Answer(path, success); });
}

void PixelHitTestMgr::initConfigFromCache(const std::string& url, ActionBool onComplete) {
  // The pack is not released: its masks are in use for the process.
  Mox::Dravel::AssetManager::Instance().LoadAssetAsync<engine::TextAsset>(
      url, std::function<void(engine::TextAsset*)>([this, url, onComplete = std::move(onComplete)](
                                                       engine::TextAsset* asset) {
        std::optional<Mox::Dravel::PixelPack::Masks> masks;
        if (asset != nullptr) masks = Mox::Dravel::PixelPack::Read(asset->bytes(), url);
        if (masks) {
          Masks shared;
          for (auto& [name, mask] : *masks) {
            shared.emplace(name, std::make_shared<PixelHitTest>(std::move(mask)));
          }
          File(url, url.starts_with(kPackageRoot) ? kCommonKey : KeyOf(url), std::move(shared));
        }
        // Runs after File, so the callback can already look masks up. The optional still has a
        // value although its masks were moved out; a missing asset or an unreadable pack gives
        // false.
        if (onComplete) onComplete(masks.has_value());
      }));
}

void PixelHitTestMgr::File(const std::string& url, const std::string& key, Masks masks) {
  // A second pack under a key adds the names it brings; the first mask of a name wins.
  Masks& filed = _map[key];
  // The reference above creates the key's entry even for a pack without masks, so that key counts
  // as filed from then on.
  for (auto& [name, mask] : masks) filed.try_emplace(name, std::move(mask));
  _loadedUrls.insert(url);
}

void PixelHitTestMgr::Answer(const std::string& url, bool success) {
  auto waiting = _loading.find(url);
  if (waiting == _loading.end()) return;
  const std::vector<ActionBool> callbacks = std::move(waiting->second);
  // The entry goes before any callback runs, so a callback may call loadConfig for the same url
  // and start a new load after a failure. The callbacks sit in a local vector that such a call
  // cannot disturb.
  _loading.erase(waiting);
  for (const ActionBool& callback : callbacks) {
    if (callback) callback(success);
  }
}

std::shared_ptr<PixelHitTest> PixelHitTestMgr::GetPixelHitTest(const std::string& url,
                                                               const std::string& subkey) const {
  std::string key;
  std::string name;
  if (!subkey.empty()) {
    key = kCommonKey;
    name = WithoutExtension(subkey);
  } else if (url.starts_with(kUrlPrefix)) {
    key = kCommonKey;
    name = url.substr(kUrlPrefix.size());
  } else {
    const std::string path = WithoutExtension(url);
    const std::size_t slash = path.rfind('/');
    key = slash == std::string::npos ? path : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
  }
  const auto masks = _map.find(key);
  if (masks == _map.end()) return nullptr;
  const auto mask = masks->second.find(name);
  return mask == masks->second.end() ? nullptr : mask->second;
}

// Callbacks still waiting are dropped without being called, and Answer ignores a load that
// finishes later.
void PixelHitTestMgr::ResetForTests() {
  _map.clear();
  _loadedUrls.clear();
  _loading.clear();
}

}  // namespace Loomkit
