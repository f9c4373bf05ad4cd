#pragma once

namespace reflect {
class Registry;
}

namespace Mox::Dravel {

// Makes the hot update, its event codes and the manifest it reads known to the type registry,
// so that scripts reach them by name. Main thread, once per registry.
void RegisterContentUpdateTypes(reflect::Registry& registry);

}  // namespace Mox::Dravel
