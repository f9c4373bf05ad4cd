#pragma once

namespace reflect {
class Registry;
}

namespace Mox::Dravel {

// Makes the game-server connection, the HTTP helper, its response data and the protobuf
// generation hook known to the type registry, so that scripts reach them by name. Main thread,
// once per registry.
void RegisterNetScriptTypes(reflect::Registry& registry);

}  // namespace Mox::Dravel
