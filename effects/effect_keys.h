#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Vexel {

// Asset keys of an effect's parts. The group of a name is its part before the first "_".
struct EffectKeys {
  static constexpr std::string_view effectRootPath = "VX/EffectJson/";
  static constexpr std::string_view timeLinePath = "VX/TimeLine/";
  static constexpr std::string_view templatePath = "VX/Effects/";

  // "VX/EffectJson/" + group + "/" + name + ".json"; the empty name gives ".json" alone (a
  // description handed over as text asset is checked under it). None for a name without "_".
  static std::optional<std::string> Description(std::string_view effectName);
  // The folder of a sequence asset's key: "VX/TimeLine/" + group + "/", or "" when the name
  // has no "_" or starts with one.
  static std::string TimeLineFolder(std::string_view timelineName);
  // The folder + timelineName + ".playable".
  static std::string TimeLine(std::string_view timelineName);
  // A particle or move-to template: "VX/Effects/" + group + "/" + name + ".prefab". None for a
  // name without "_".
  static std::optional<std::string> Template(std::string_view templateName);
};

}  // namespace Vexel
