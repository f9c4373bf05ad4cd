/*
 * Tallies asset requests per key so that they can be given back together, and resolves template
 * names to keys.
 */
#include "effects/template_refs.h"

#include "assets/asset_manager.h"
#include "effects/effect_keys.h"
#include "platform/engine/format.h"
#include "platform/engine/log.h"

namespace Vexel {

void AddTemplateRef(TemplateRefs& refs, const std::string& key) {
  ++refs[key];
}

void ReleaseTemplateRefs(TemplateRefs& refs) {
  for (const auto& [key, count] : refs)
    Mox::Dravel::AssetManager::Instance().ReleaseAsset(key, count);
  // Forgetting the counts makes a second call release nothing, so no copy is given back twice.
  refs.clear();
}

std::optional<std::string> TemplateKeyOrLog(std::string_view owner, std::string_view name) {
  std::optional<std::string> key = EffectKeys::Template(name);
  if (!key) engine::Debug::LogError(engine::Format(kTemplateNameError, owner, name));
  return key;
}

}  // namespace Vexel
