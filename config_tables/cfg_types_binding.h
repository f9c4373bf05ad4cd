#pragma once

#include "platform/reflect/registry.h"

namespace Mox::Dravel {

// Registers the configuration-table reader and tables as the script types "CfgReader" and
// "Mox.Dravel.CfgTable". Main thread only.
void RegisterCfgScriptTypes(reflect::Registry& registry);

}  // namespace Mox::Dravel
