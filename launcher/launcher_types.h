#pragma once

#include "platform/reflect/registry.h"

namespace Mox::Dravel {

// Registers the entry object, the Lua host and the script error channel as script types (under
// "Launcher", "GlobalLuaEnv" and "Mox.Dravel.LuaException"). Main thread only.
void RegisterLauncherTypes(reflect::Registry& registry);
// The loading screen ("LauncherLayer") and the script-facing engine helpers under "Mox.Dravel."
// (ParticleSystemUtil, PhysicsUtil, ResourceUtil, TimelineUtil). Part of RegisterLauncherTypes.
void RegisterScriptHelperTypes(reflect::Registry& registry);

}  // namespace Mox::Dravel
