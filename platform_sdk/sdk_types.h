#pragma once

#include <utility>
#include <vector>

#include "platform/reflect/registry.h"

namespace CorvelFramework {

// Registers the SDK's classes with what the module host and scripts call: the facade, the
// host, the configuration module and records, the native bridge, the routine host, the codes
// and name constants, and CorvelBasecore.CVUtil. Once per registry. Main thread only.
void RegisterSdkTypes(reflect::Registry& registry = reflect::Registry::Global());

// The CorvelFunc constants as (name, value), in their order.
const std::vector<std::pair<const char*, const char*>>& CorvelFuncConstants();

}  // namespace CorvelFramework
