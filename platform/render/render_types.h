#pragma once

#include "platform/reflect/registry.h"

namespace render {

// Registers the pipeline's script-facing types under "render." (volume parameters and
// components, profiles, volumes, the per-camera data) and the built-in effects with the stack.
// Registers the engine's types first. Registering twice changes nothing. Main thread, at start-up.
void RegisterRenderTypes(reflect::Registry& registry = reflect::Registry::Global());

}  // namespace render
