#pragma once

#include "platform/reflect/registry.h"

namespace engine {

// Registers the renderers, property blocks, sorting groups, particle systems, animators and
// curves under "engine.". Needs the engine's object types and materials first (RegisterAssetTypes
// calls it). Main thread, at start-up.
void RegisterEffectTypes(reflect::Registry& registry = reflect::Registry::Global());

}  // namespace engine
