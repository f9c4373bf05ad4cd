#pragma once

#include "platform/engine/component.h"

namespace Vexel {

// Sits on a move-to track's target and holds the copies the track moves from their start
// objects to their destinations. Main thread only.
class MoveToCurve : public engine::Behaviour {};

}  // namespace Vexel
