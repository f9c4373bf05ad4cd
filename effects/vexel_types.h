#pragma once

#include "platform/reflect/registry.h"

namespace Vexel {

// Makes the effect system's content types known by full name ("Vexel.PosControlAsset"), so that
// sequence assets and object templates name them: the track kinds, the effect object component
// and the value-change tracks with their clip assets, behaviours and curves. Needs the engine's
// object, asset and sequencer types first. Main thread, at start-up.
void RegisterVexelTypes(reflect::Registry& registry = reflect::Registry::Global());

}  // namespace Vexel
