#pragma once

#include "platform/reflect/registry.h"

namespace Mox::Dravel {

// Registers the sixteen volume effects (for generic access: scripts read
// profile.components[i].amount.value), their two own parameter kinds and PostProcessManager,
// with the render pipeline's types they build on; the effects also join the stack's component
// types. Registering twice changes nothing. Main thread, at
// start-up.
void RegisterPostfxTypes(reflect::Registry& registry = reflect::Registry::Global());

}  // namespace Mox::Dravel
