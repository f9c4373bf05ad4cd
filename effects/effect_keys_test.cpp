/*
 * Pins the exact keys built from effect, sequence and template names, including names with an
 * empty or absent group. One table runs each name through the three key builders, and a second
 * test checks the sequence folder alone.
 */
#include "effects/effect_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Vexel {
namespace {

TEST(EffectKeysTest, NamesGiveTheirKeysByGroup) {
  struct Case {
    const char* name;
    std::optional<std::string> description;
    std::string timeLine;
    std::optional<std::string> templateKey;
  };
  // "_x" shows where the builders differ: descriptions and templates keep the empty group as "//",
  // while the sequence key drops the folder. The empty name has a description key but no template
  // key.
  const Case cases[] = {
      {"fx_hit", "VX/EffectJson/fx/fx_hit.json", "VX/TimeLine/fx/fx_hit.playable",
       "VX/Effects/fx/fx_hit.prefab"},
      {"fx_hit_seq", "VX/EffectJson/fx/fx_hit_seq.json", "VX/TimeLine/fx/fx_hit_seq.playable",
       "VX/Effects/fx/fx_hit_seq.prefab"},
      {"intro", std::nullopt, "intro.playable", std::nullopt},
      {"_x", "VX/EffectJson//_x.json", "_x.playable", "VX/Effects//_x.prefab"},
      {"fxhit", std::nullopt, "fxhit.playable", std::nullopt},
      {"", ".json", ".playable", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EffectKeys::Description(c.name), c.description);
    EXPECT_EQ(EffectKeys::TimeLine(c.name), c.timeLine);
    EXPECT_EQ(EffectKeys::Template(c.name), c.templateKey);
  }
}

TEST(EffectKeysTest, TheSequenceFolderIsTheKeyWithoutTheName) {
  EXPECT_EQ(EffectKeys::TimeLineFolder("fx_hit_seq"), "VX/TimeLine/fx/");
  EXPECT_EQ(EffectKeys::TimeLineFolder("_x"), "");
  EXPECT_EQ(EffectKeys::TimeLineFolder("intro"), "");
}

}  // namespace
}  // namespace Vexel
