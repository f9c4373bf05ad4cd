#pragma once

namespace reflect {
class Registry;
}

namespace Mox::Dravel {

// Makes the packet manager, its bundle record and its state codes known to the type registry,
// so that scripts reach them by name. Main thread, once per registry.
void RegisterPacketScriptTypes(reflect::Registry& registry);

}  // namespace Mox::Dravel
