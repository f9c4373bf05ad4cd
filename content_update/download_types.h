#pragma once

namespace reflect {
class Registry;
}

namespace Mox::Dravel {

// Makes the download dispatcher and the speed-limited downloader known to the type registry, so
// that scripts reach them by name. Main thread, once per registry.
void RegisterDownloadScriptTypes(reflect::Registry& registry);

}  // namespace Mox::Dravel
