#pragma once

#include "platform/engine/component.h"

namespace Vexel {

// The effect object component on a director's object. Only its two switches so far: the
// value-change clips read skipDestCheck to leave their destination snaps out.
class VexelBehaviour : public engine::Behaviour {
 public:
  bool shareMaterialBool = false;
  bool skipDestCheck = false;
};

}  // namespace Vexel
