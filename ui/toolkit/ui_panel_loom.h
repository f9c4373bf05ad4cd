#pragma once

#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "ui/toolkit/display_object.h"
#include "ui/toolkit/em_render_support.h"
#include "ui/toolkit/g_component.h"
#include "ui/toolkit/ui_panel.h"

namespace Loomkit {

// The preview panel that content places in a scene to show one component with the shared
// preview packages, all from the engine's built-in resources. In play mode, before its first
// frame, it adds those packages and its own, and makes its component with its placement. A
// render target among the panels for as long as it lives. Main thread only.
class UIPanelLoom final : public engine::Behaviour, public EMRenderTarget {
 public:
  static constexpr const char* kPackageRoot = "Assets/Sources/UI/LOOM";
  // Added first, below kPackageRoot, in this order.
  static constexpr const char* kPreviewPackages[] = {"/preview/preview", "/common/common",
                                                     "/com/com",         "/back/back",
                                                     "/txt-ch/txt-ch",   "/txt-com/txt-com"};

  // The built-in resource path of the panel's own package ("Assets/Sources/UI/LOOM/Login/Login").
  std::string packagePath;
  std::string packageName;
  std::string componentName;
  // The effect to start on the component, when not empty.
  std::string effectName;
  engine::Vector3 position;
  engine::Vector2 scale{1, 1};
  engine::Vector3 rotation;
  HitTestMode hitTestMode = HitTestMode::Default;
  int sortingOrder = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  Container* container() const { return container_.get(); }
  GComponent* ui() const { return ui_.get(); }

  int EM_sortingOrder() const override { return sortingOrder; }
  void EM_BeforeUpdate() override {}
  void EM_Update(UpdateContext&) override {}
  void EM_Reload() override {}

 private:
  void CreateUI();

  std::shared_ptr<Container> container_;
  std::shared_ptr<GComponent> ui_;
};

}  // namespace Loomkit
