/*
 * Builds asset keys by putting a name's group between a fixed root folder and the full name.
 * Description and Template share one helper that yields none without a group, while sequence keys
 * fall back to the bare file name.
 */
#include "effects/effect_keys.h"

namespace Vexel {
namespace {

constexpr char kGroupEnd = '_';

// root + group + "/" + name + extension, or none when the name has no group mark.
std::optional<std::string> GroupedKey(std::string_view root, std::string_view name,
                                      std::string_view extension) {
  // The first mark counts, so "fx_hit_seq" has group "fx" and gives
  // "VX/Effects/fx/fx_hit_seq.prefab". A leading mark gives an empty group and a double slash.
  const std::size_t groupEnd = name.find(kGroupEnd);
  if (groupEnd == std::string_view::npos) return std::nullopt;
  std::string key(root);
  key.append(name.substr(0, groupEnd)).append("/").append(name).append(extension);
  return key;
}

}  // namespace

std::optional<std::string> EffectKeys::Description(std::string_view effectName) {
  // Tested first, as GroupedKey would return none here.
  if (effectName.empty()) return std::string(".json");
  return GroupedKey(effectRootPath, effectName, ".json");
}

std::string EffectKeys::TimeLineFolder(std::string_view timelineName) {
  const std::size_t groupEnd = timelineName.find(kGroupEnd);
  if (groupEnd == std::string_view::npos || groupEnd == 0) return {};
  std::string folder(timeLinePath);
  folder.append(timelineName.substr(0, groupEnd)).append("/");
  return folder;
}

std::string EffectKeys::TimeLine(std::string_view timelineName) {
  return TimeLineFolder(timelineName).append(timelineName).append(".playable");
}

std::optional<std::string> EffectKeys::Template(std::string_view templateName) {
  return GroupedKey(templatePath, templateName, ".prefab");
}

}  // namespace Vexel
