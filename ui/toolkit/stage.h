#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "ui/toolkit/display_object.h"
#include "ui/toolkit/event_dispatcher.h"

namespace Loomkit {

class GList;
class GRoot;
class Stage;
class UIPanel;

// The stage's engine side: its component on the "Stage" object, which lives across scene
// loads; the stage goes when the engine destroys it.
class StageEngine final : public engine::Behaviour {
 public:
  void OnDestroy() override;

  // The stage this component belongs to, compared only.
  const Stage* stage = nullptr;
};

// The root of the UI: a container over its own engine object, kept across scene loads, with an
// orthographic stage camera, the root object GRoot and the registered panels. Made on first use
// (again once the engine destroyed the last one). Once a frame, in the engine's AfterUpdate
// phase, it steps: the pointer (clicks), pending virtual list refreshes, timers, render targets,
// then afterUpdate. A screen of another size makes it resize: onStageResized is raised, and
// unless a handler prevented it, the content scaler (its insets cleared), the root and the
// panels follow, and then screenSizeChangedCB is called. Main thread only.
class Stage : public EventDispatcher {
 public:
  static constexpr const char* kObjectName = "Stage";
  static constexpr const char* kCameraName = "Stage Camera";
  static constexpr float kDefaultCameraSize = 5;

  static Stage& inst();
  // Whether a stage exists (without making one).
  static bool hasInstance();
  // Whether the pointer (the first touch, else the mouse) is over a display object of the UI;
  // hit-tested when read.
  static bool isTouchOnUI();

  ~Stage() override;

  engine::GameObject* gameObject() const { return container_->gameObject(); }
  Container* container() const { return container_.get(); }
  engine::Camera* camera() const { return camera_.get(); }
  GRoot* root() const { return root_.get(); }
  const std::shared_ptr<GRoot>& sharedRoot() const { return root_; }
  int stageWidth() const { return width_; }
  int stageHeight() const { return height_; }
  // The pointer in stage space (y down), as of the last step or read.
  engine::Vector2 touchPosition() const { return touchPosition_; }

  // The topmost touchable display object at a stage point: panels by sorting order, then the
  // root's tree; null over nothing.
  DisplayObject* HitTest(engine::Vector2 stagePoint) const;

  void QueueVirtualRefresh(const std::shared_ptr<GList>& list);
  void AddPanel(UIPanel* panel);
  void RemovePanel(UIPanel* panel);
  // Panels in drawing order: by sorting order, equal orders in the order they were added.
  void SortPanels();
  void MarkPanelsDirty() { panelsDirty_ = true; }
  const std::vector<UIPanel*>& panels() const { return panels_; }

  // A screen size change, as the step notices it.
  void HandleScreenSizeChanged(int width, int height);

  // Called after the stage has handled a screen-size change.
  std::function<void()> screenSizeChangedCB;

  EventListener onStageResized{this, "onStageResized"};
  EventListener afterUpdate{this, "afterUpdate"};

 private:
  Stage();
  void Step();
  void StepPointer();
  static engine::Vector2 PointerPosition();

  std::shared_ptr<Container> container_;
  engine::Ref<engine::Camera> camera_;
  std::shared_ptr<GRoot> root_;
  std::vector<std::weak_ptr<GList>> pendingRefreshes_;
  std::vector<UIPanel*> panels_;
  std::weak_ptr<DisplayObject> pressed_;
  engine::Vector2 touchPosition_;
  int width_ = 0, height_ = 0;
  int frameStep_ = 0;
  bool panelsDirty_ = false;

  friend class StageEngine;
  static std::unique_ptr<Stage>& Slot();
};

}  // namespace Loomkit
