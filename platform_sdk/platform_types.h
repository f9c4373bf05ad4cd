#pragma once

#include "platform/reflect/registry.h"

namespace CorvelFramework {

// Registers the platform module, its game data, reporters and requests, and the game-server
// module, for the module host and scripts. Main thread only.
void RegisterPlatformTypes(reflect::Registry& registry);

}  // namespace CorvelFramework
