#pragma once

#include "platform/reflect/registry.h"

// Registers the native bridge (with its nested codes and records) and the mini-game adapter as
// script types, under "Zenk" and "Adapter". Main thread only.
void RegisterNativeBridgeTypes(reflect::Registry& registry);
