#pragma once

#include "platform/reflect/registry.h"

namespace Vexel {

// The effect components and tracks that content places by full name beyond the value-change
// family: the camera adder, the transform-to-UI copier and the preview aid. Part of
// RegisterVexelTypes.
void RegisterVexelComponentTypes(reflect::Registry& registry);

}  // namespace Vexel
