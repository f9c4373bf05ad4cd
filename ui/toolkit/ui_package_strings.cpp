/*
 * Loads a text asset by name, at once or asynchronously, and hands its text to TranslationHelper
 * as XML. Both ways end in ApplyStringSource, which tells the action whether the strings were
 * applied and then releases the asset.
 */
#include <stdexcept>

#include "assets/asset_manager.h"
#include "ui/toolkit/translation_helper.h"
#include "ui/toolkit/ui_package.h"

namespace Loomkit {
namespace {

void ApplyStringSource(const std::string& name, engine::TextAsset* asset,
                       const UIPackage::ActionBool& action) {
  // A null asset skips the parse and reports false.
  const bool applied = asset != nullptr && TranslationHelper::LoadFromXML(asset->text());
  action(applied);
  Mox::Dravel::AssetManager::Instance().ReleaseAsset(name, 1);
}

}  // namespace

void UIPackage::SetStringSource(const std::string& name, bool async, const ActionBool& action) {
  if (!action) throw std::invalid_argument("SetStringSource needs an action");
  auto& facade = Mox::Dravel::AssetManager::Instance();
  if (!async) {
    ApplyStringSource(name, facade.LoadAssetSync<engine::TextAsset>(name), action);
    return;
  }
  facade.LoadAssetAsync<engine::TextAsset>(
      name, std::function<void(engine::TextAsset*)>([name, action](engine::TextAsset* asset) {
        // name and action are captured by copy, because this can run after SetStringSource has
        // returned.
        ApplyStringSource(name, asset, action);
      }));
}

}  // namespace Loomkit
