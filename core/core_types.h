#pragma once

#include "platform/reflect/registry.h"

namespace Mox::Dravel {

// Registers the framework core's script-visible helpers ("Mox.Dravel.LocalStorage",
// "Mox.Dravel.FileUtil") with the registry. Main thread only.
void RegisterCoreTypes(reflect::Registry& registry);

}  // namespace Mox::Dravel
