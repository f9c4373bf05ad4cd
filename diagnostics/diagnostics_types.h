#pragma once

namespace reflect {
class Registry;
}

namespace Mox::Dravel {

// Makes the remote log, the local logs and the event log known to the type registry, so that
// scripts reach them by name. The issue reporter stays out: its credentials are not for
// scripts. Main thread, once per registry.
void RegisterDiagnosticsScriptTypes(reflect::Registry& registry);

}  // namespace Mox::Dravel
