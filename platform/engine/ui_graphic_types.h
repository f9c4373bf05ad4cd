#pragma once

#include "platform/reflect/registry.h"

namespace engine {

// Registers the engine's UI graphics under "engine." (UIBehaviour, Graphic, MaskableGraphic,
// Image, Text), for scripts and for templates that carry them. Main thread, at start-up.
void RegisterUiGraphicTypes(reflect::Registry& registry);

}  // namespace engine
