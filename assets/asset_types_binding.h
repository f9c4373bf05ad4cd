#pragma once

#include "platform/reflect/registry.h"

namespace Mox::Dravel {

// Registers the asset facade as the script type "Mox.Dravel.AssetManager", its instance under
// the static "Instance" of its closed singleton "Mox.Dravel.Singleton<AssetManager>". Needs the
// engine's object and asset types first. Main thread only.
void RegisterAssetScriptTypes(reflect::Registry& registry);

}  // namespace Mox::Dravel
