#pragma once

#include "platform/reflect/registry.h"

namespace CorvelFramework {

// Registers the statistics module, its event record, pipeline and uploader, and the advert
// module, its uploader and log record, for the module host and scripts. Main thread only.
void RegisterStatsTypes(reflect::Registry& registry);

}  // namespace CorvelFramework
