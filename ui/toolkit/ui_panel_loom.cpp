/*
 * Previews one component inside a scene, loading its packages from built-in resources. Awake only
 * registers the panel as a render target; in play mode Start adds the shared packages, makes the
 * container, adds the panel's own package and calls CreateUI, which places, shows and decorates
 * the component.
 */
#include "ui/toolkit/ui_panel_loom.h"

#include "effects/vexel_helper.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/lua/lua_table.h"
#include "ui/toolkit/ui_package.h"

namespace Loomkit {
namespace {

// The Raycast touch area of the preview: the component's rectangle, fixed when it was made.
class PreviewHitBox final : public IHitTest {
 public:
  explicit PreviewHitBox(engine::Rect rect) : rect_(rect) {}
  bool HitTest(float, float, float x, float y) const override { return rect_.Contains({x, y}); }

 private:
  engine::Rect rect_;
};

}  // namespace

void UIPanelLoom::Awake() {
  EMRenderSupport::Add(this);
}

void UIPanelLoom::Start() {
  // Outside play mode container_ and ui_ stay null.
  if (!engine::Application::isPlaying()) return;
  for (const char* preview : kPreviewPackages) {
    UIPackage::AddPackage(std::string(kPackageRoot) + preview);
  }
  container_ = std::make_shared<Container>(gameObject());
  container_->renderMode = RenderMode::ScreenSpaceOverlay;
  container_->sortingOrder = sortingOrder;
  // The path serves as the package id, so a second panel on the same package does not add it
  // again.
  if (!packagePath.empty() && UIPackage::GetById(packagePath) == nullptr) {
    UIPackage::AddPackage(packagePath);
  }
  CreateUI();
}

void UIPanelLoom::CreateUI() {
  ui_ = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject(packageName, componentName));
  if (!ui_) {
    engine::Debug::LogError("Create " + packageName + "/" + componentName + " failed!");
    return;
  }
  ui_->SetPosition(position.x, position.y, position.z);
  if (scale.x != 0 && scale.y != 0) ui_->SetScale(scale.x, scale.y);
  ui_->SetRotationX(rotation.x);
  ui_->SetRotationY(rotation.y);
  ui_->SetRotation(rotation.z);
  if (hitTestMode == HitTestMode::Raycast) {
    // Measured after the placement, as the box does not follow later moves.
    const engine::Rect box{ui_->x(), ui_->y(), ui_->width() * ui_->scaleX(),
                           ui_->height() * ui_->scaleY()};
    container_->hitArea = std::make_shared<PreviewHitBox>(box);
    container_->SetSize(box.x + box.width, box.y + box.height);
  }
  container_->AddChildAt(ui_->sharedDisplayObject(), 0);
  // Started last, when the component is already in the container.
  if (!effectName.empty())
    Vexel::VexelHelper::AddEffect(effectName, ui_.get(), {}, {}, {}, nullptr, nullptr);
}

void UIPanelLoom::OnDestroy() {
  EMRenderSupport::Remove(this);
  const DisplayObject::ExternalTeardown teardown;
  if (ui_) ui_->Dispose();
  ui_.reset();
  // Null when Start returned early or never ran.
  if (container_) container_->Dispose();
}

}  // namespace Loomkit
