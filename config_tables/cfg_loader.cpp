#include "config_tables/cfg_loader.h"

#include "assets/asset_manager.h"
#include "platform/engine/log.h"
#include "platform/engine/text_asset.h"

namespace Mox::Dravel {

std::optional<std::vector<std::uint8_t>> CfgLoader::Loader(std::string& cfgPath) {
  cfgPath = kKeyPrefix + cfgPath + kKeySuffix;
  std::vector<std::uint8_t> sourceCode;
  if (!LoadCfgFile(cfgPath, sourceCode)) {
    engine::Debug::LogError("Load cfg file[" + cfgPath + "] failed.");
    return std::nullopt;
  }
  return sourceCode;
}

bool CfgLoader::LoadCfgFile(const std::string& cfgPath, std::vector<std::uint8_t>& sourceCode) {
  AssetManager& assets = AssetManager::Instance();
  const auto* asset = assets.LoadAssetSync<engine::TextAsset>(cfgPath);
  // The failed load keeps the reference it counted, as every load does.
  if (asset == nullptr) {
    engine::Debug::Log("LoadCfgFile: load " + cfgPath + " failed!");
    return false;
  }
  sourceCode.assign(asset->bytes().begin(), asset->bytes().end());
  // Held for the copy only: the loader moves to the released pool, which serves the next load.
  assets.ReleaseAsset(cfgPath, 1);
  return true;
}

}  // namespace Mox::Dravel
