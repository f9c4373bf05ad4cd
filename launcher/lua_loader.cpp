/*
 * Maps a dotted module name to an asset key and returns a copy of that script's bytes.
 */
#include "launcher/lua_loader.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "platform/engine/text_asset.h"

std::optional<std::vector<std::uint8_t>> LuaLoader::Loader(std::string& luaFilePath) {
  // The extension is added after the replacement, so its own dot survives. The caller's string is
  // changed too.
  std::replace(luaFilePath.begin(), luaFilePath.end(), '.', '/');
  luaFilePath += kScriptExtension;
  std::optional<std::vector<std::uint8_t>> sourceCode;
  LoadLuaFile(luaFilePath, sourceCode);
  return sourceCode;
}

bool LuaLoader::LoadLuaFile(const std::string& luaFilePath,
                            std::optional<std::vector<std::uint8_t>>& sourceCode) {
  sourceCode.reset();
  if (luaFilePath == kEmmyCoreKey) return true;
  auto& assets = Mox::Dravel::AssetManager::Instance();
  if (const auto* script = assets.LoadAssetSync<engine::TextAsset>(luaFilePath)) {
    // Copied before the release below, so the result does not depend on the asset staying loaded.
    sourceCode.emplace(script->bytes().begin(), script->bytes().end());
  }
  // Every load counts a reference on the key, found or not.
  assets.ReleaseAsset(luaFilePath, 1);
  // True even for a missing script; callers must test sourceCode.
  return true;
}
