/*
 * Runs the UI's root display tree, pointer input and per-frame work as a singleton made on first
 * use. inst() fills the slot and then builds the root, whose display object hangs in the stage's
 * container; the constructor registers a frame step that calls Step after the engine's update.
 * Step handles a changed screen size, sorts panels, turns presses and releases into clicks,
 * refreshes queued lists, and then runs timers, render support and afterUpdate. When the engine
 * destroys the stage's object, StageEngine empties the slot.
 */
#include "ui/toolkit/stage.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/screen.h"
#include "platform/engine/time.h"
#include "ui/toolkit/em_render_support.h"
#include "ui/toolkit/g_list.h"
#include "ui/toolkit/g_root.h"
#include "ui/toolkit/timers.h"
#include "ui/toolkit/ui_content_scaler.h"
#include "ui/toolkit/ui_panel.h"

namespace Loomkit {

void StageEngine::OnDestroy() {
  std::unique_ptr<Stage>& slot = Stage::Slot();
  if (!slot || slot.get() != stage) return;
  // The engine is destroying the stage's whole tree: nothing of it is destroyed a second time.
  const DisplayObject::ExternalTeardown teardown;
  // Moving the stage out of the slot first makes hasInstance() false while it is torn down. This
  // local is declared after teardown, so it is destroyed before it, with the teardown mark still
  // in force.
  const std::unique_ptr<Stage> gone = std::move(slot);
}

std::unique_ptr<Stage>& Stage::Slot() {
  static std::unique_ptr<Stage> stage;
  return stage;
}

Stage& Stage::inst() {
  std::unique_ptr<Stage>& slot = Slot();
  if (!slot) {
    slot.reset(new Stage());
    // Built after the slot is filled: the root asks for the stage while it sizes itself.
    slot->root_ = std::make_shared<GRoot>();
    slot->root_->SetName("GRoot");
    slot->container_->AddChild(slot->root_->sharedDisplayObject());
    slot->root_->ApplyContentScaleFactor();
  }
  return *slot;
}

bool Stage::hasInstance() {
  return Slot() != nullptr;
}

Stage::Stage() : container_(std::make_shared<Container>(kObjectName)) {
  engine::GameObject* object = container_->gameObject();
  object->AddComponent<StageEngine>()->stage = this;
  engine::DontDestroyOnLoad(object);
  engine::GameObject* cameraObject = engine::GameObject::Create(kCameraName);
  cameraObject->transform()->SetParent(object->transform(), false);
  engine::Camera* stageCamera = cameraObject->AddComponent<engine::Camera>();
  stageCamera->SetOrthographic(true);
  stageCamera->SetOrthographicSize(kDefaultCameraSize);
  camera_ = stageCamera;
  width_ = engine::Screen::width();
  height_ = engine::Screen::height();
  // The step captures no pointer to the stage and asks the slot instead, so it does nothing when
  // no stage exists.
  frameStep_ = engine::Engine::Current().AddFrameStep(engine::FramePhase::AfterUpdate, [] {
    if (Slot()) Slot()->Step();
  });
}

Stage::~Stage() {
  if (gameObject() != nullptr) engine::Engine::Current().RemoveFrameStep(frameStep_);
  if (root_) root_->Dispose();
  container_->Dispose();
}

engine::Vector2 Stage::PointerPosition() {
  const engine::Vector2 screen =
      engine::Input::touchCount() > 0
          ? engine::Input::GetTouch(0).position
          : engine::Vector2{engine::Input::mousePosition().x, engine::Input::mousePosition().y};
  // Screens count y up from the bottom; the stage counts down from the top.
  return {screen.x, static_cast<float>(engine::Screen::height()) - screen.y};
}

bool Stage::isTouchOnUI() {
  if (!hasInstance()) return false;
  Stage& stage = *Slot();
  stage.touchPosition_ = PointerPosition();
  return stage.HitTest(stage.touchPosition_) != nullptr;
}

DisplayObject* Stage::HitTest(engine::Vector2 stagePoint) const {
  // SortPanels orders panels by ascending sortingOrder, so walking backwards tries the highest
  // first; the root comes after them.
  for (auto it = panels_.rbegin(); it != panels_.rend(); ++it) {
    Container* shown = (*it)->container();
    if (shown == nullptr) continue;
    if (DisplayObject* hit = shown->HitTest(shown->ParentToLocal(stagePoint))) return hit;
  }
  if (!root_ || root_->isDisposed()) return nullptr;
  DisplayObject* shown = root_->displayObject();
  return shown->HitTest(shown->ParentToLocal(stagePoint));
}

void Stage::QueueVirtualRefresh(const std::shared_ptr<GList>& list) {
  pendingRefreshes_.push_back(list);
}

// Panels are held as raw pointers, so one has to be removed before it is destroyed.
void Stage::AddPanel(UIPanel* panel) {
  panels_.push_back(panel);
  panelsDirty_ = true;
}

void Stage::RemovePanel(UIPanel* panel) {
  std::erase(panels_, panel);
}

void Stage::SortPanels() {
  // Stable, so panels of equal order keep their sequence, and of two such panels the later added
  // is hit first.
  std::stable_sort(panels_.begin(), panels_.end(), [](const UIPanel* a, const UIPanel* b) {
    return a->sortingOrder() < b->sortingOrder();
  });
  panelsDirty_ = false;
}

void Stage::HandleScreenSizeChanged(int width, int height) {
  width_ = width;
  height_ = height;
  // A true result ends the handling here: scaler, root, panels and screenSizeChangedCB are then
  // not told of the change.
  if (onStageResized.Call()) return;
  // The root keeps its own inset: setting the same value again does not reach the scaler.
  if (UIContentScaler* scaler = UIContentScaler::instance.get()) {
    scaler->physicalTopOffset = 0;
    scaler->ApplyChange();
  }
  if (root_) root_->ApplyContentScaleFactor();
  // A panel's handler may add or remove panels, so the loop walks a copy and skips those no longer
  // registered.
  const std::vector<UIPanel*> snapshot = panels_;
  for (UIPanel* panel : snapshot) {
    if (std::find(panels_.begin(), panels_.end(), panel) != panels_.end()) {
      panel->HandleScreenSizeChanged();
    }
  }
  if (screenSizeChangedCB) {
    // The copy stays valid if the callback replaces or clears screenSizeChangedCB while it runs.
    const std::function<void()> changed = screenSizeChangedCB;
    changed();
  }
}

void Stage::StepPointer() {
  touchPosition_ = PointerPosition();
  bool pressed = engine::Input::GetMouseButtonDown(0);
  bool released = engine::Input::GetMouseButtonUp(0);
  if (engine::Input::touchCount() > 0) {
    const engine::TouchPhase phase = engine::Input::GetTouch(0).phase;
    pressed = phase == engine::TouchPhase::Began;
    released = phase == engine::TouchPhase::Ended;
  }
  if (!pressed && !released) return;
  DisplayObject* hit = HitTest(touchPosition_);
  if (pressed) {
    // Held weakly, so an object that is destroyed before the release gets no click.
    pressed_ = hit ? hit->weak_from_this() : std::weak_ptr<DisplayObject>();
    return;
  }
  const std::shared_ptr<DisplayObject> target = pressed_.lock();
  pressed_.reset();
  if (!target || target.get() != hit) return;
  // The click goes to the nearest UI object and then up through its parents; each is held, as
  // a handler may dispose any of them.
  std::vector<std::shared_ptr<GObject>> chain;
  for (DisplayObject* at = target.get(); at != nullptr; at = at->parent()) {
    if (at->owner == nullptr) continue;
    std::shared_ptr<GObject> owner = at->owner->shared_from_this();
    // Neighbouring display objects in the chain can belong to one UI object, which is then clicked
    // once.
    if (chain.empty() || chain.back() != owner) chain.push_back(std::move(owner));
  }
  for (const auto& owner : chain) {
    if (!owner->isDisposed()) owner->onClick.Call();
  }
}

void Stage::Step() {
  if (engine::Screen::width() != width_ || engine::Screen::height() != height_) {
    HandleScreenSizeChanged(engine::Screen::width(), engine::Screen::height());
  }
  if (panelsDirty_) SortPanels();
  StepPointer();
  std::vector<std::weak_ptr<GList>> refreshes;
  // Swapped out first, so a list queued during a refresh waits for the next step and does not
  // change the vector being walked.
  refreshes.swap(pendingRefreshes_);
  for (const auto& weak : refreshes) {
    if (auto list = weak.lock()) list->HandleVirtualRefresh();
  }
  Timers::inst().Update(engine::Time::deltaTime());
  UpdateContext context{engine::Time::frameCount()};
  EMRenderSupport::Update(context);
  afterUpdate.Call();
}

}  // namespace Loomkit
