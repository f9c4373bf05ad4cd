#pragma once

namespace reflect {
class Registry;
}

namespace Mox::Dravel {

// Makes the scene-side helpers of the UI layer known to the type registry, so that scripts reach
// them by name. Main thread, once per registry.
void RegisterUiScriptTypes(reflect::Registry& registry);
// The static script helpers: Common, CameraUtil, CommonUtil, GoUtil and LOOMAssetUtil.
void RegisterUiHelperTypes(reflect::Registry& registry);
// The UI root component and its services.
void RegisterUiRootTypes(reflect::Registry& registry);

}  // namespace Mox::Dravel
