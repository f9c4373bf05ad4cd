#pragma once

#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace Vexel {

// Whether an object of an effect is to be shown; scripts record these on a unit.
struct EffectGoState {
  engine::Ref<engine::GameObject> go;
  bool isActive = false;

  friend bool operator==(const EffectGoState& a, const EffectGoState& b) {
    return a.go == b.go && a.isActive == b.isActive;
  }
};

}  // namespace Vexel
