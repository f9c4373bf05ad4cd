#pragma once

#include "platform/reflect/registry.h"

namespace engine {

// Registers the engine's services under "engine." (time, screen, input, application, log,
// built-in resources, the editor's asset database, web requests) with what the engine gives
// scripts; what only drives the stand-in (device facts set by tests and the player, injected
// input, log plumbing, resets) stays host-only. Needs RegisterEngineTypes first. Registering twice
// changes nothing. Main thread, at start-up.
void RegisterServiceTypes(reflect::Registry& registry = reflect::Registry::Global());

}  // namespace engine
