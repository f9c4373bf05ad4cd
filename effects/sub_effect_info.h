#pragma once

#include <string>

#include "effects/effect_struct.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace Vexel {

// A nested effect a unit's nested-effect track started: a restart of the parent puts the
// nested objects back to their start values from it.
struct SubEffectInfo {
  engine::Ref<engine::GameObject> go;
  EffectStruct effectStruct;
  std::string effectName;
};

}  // namespace Vexel
