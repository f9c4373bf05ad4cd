#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/sequencer/director.h"

namespace Vexel {

// A preview aid for effects with nested directors: while the parent director is paused, a
// listed director found playing gets paused a step of the counter later. The counter advances
// once per listed director, not once per frame, so with several listed the pause lands on the
// next one in the list. Main thread only.
class VexelPreviewUtil final : public engine::Behaviour {
 public:
  engine::Ref<sequencer::Director> parentEffect;
  std::vector<engine::Ref<sequencer::Director>> effectList;
  std::int32_t frameId = 0;
  std::int32_t pauseFrameId = 0;

  void Update() override;
};

}  // namespace Vexel
