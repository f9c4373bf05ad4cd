#pragma once

#include "platform/reflect/registry.h"

namespace engine {

// Registers the engine's asset types (textures, sprites, shaders, materials, audio clips) and,
// through RegisterEffectTypes, the renderers that draw with them under "engine.", for scripts and
// generic access. Needs
// RegisterEngineTypes first (their base, engine.Object). Registering twice changes nothing. Main
// thread, at start-up.
void RegisterAssetTypes(reflect::Registry& registry = reflect::Registry::Global());

}  // namespace engine
