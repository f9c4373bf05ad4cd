#pragma once

#include "platform/reflect/registry.h"

namespace sequencer {

// Registers the sequencer's types under "sequencer." for scripts and generic access. Needs the
// engine's object types first. Registering twice changes nothing. Main thread, at start-up.
void RegisterSequencerTypes(reflect::Registry& registry = reflect::Registry::Global());

}  // namespace sequencer
