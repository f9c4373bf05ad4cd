#pragma once

#include "platform/reflect/registry.h"

namespace Mox::Dravel {

// Registers the engine services the binding list names and scripts need from the first
// "main.lua" on: the engine log ("engine.Debug") and the application's quit request
// ("engine.Application"). Main thread only.
void RegisterEngineServiceTypes(reflect::Registry& registry);

}  // namespace Mox::Dravel
