/*
 * Holds a UI object's geometry, alpha, visibility and touch state and mirrors them onto a display
 * object when there is one; what was set before it arrives is replayed by SetDisplayObject. A move
 * or resize goes from the setter to the display object, then to the dependents in the relations,
 * then to the event listeners. Scale, skew and rotation first pass through ChangeProperty, which
 * decides whether the object's own pivot or its group's is in force. Dispose cuts the links to
 * parent, relations, group and timer but keeps the display object pointer, so later setters still
 * have a target.
 */
#include "ui/toolkit/g_object.h"

#include "ui/toolkit/g_component.h"
#include "ui/toolkit/g_group.h"

namespace Loomkit {

// The timer is taken off in the destructor and Dispose, so the step never outlives the object.
GObject::GObject()
    : aniCallback([this](const reflect::Value&) { AniUpdate(); }), relations_(this) {}

// The back pointer is cleared first because the display object is shared and may outlive this
// object.
GObject::~GObject() {
  StopAnimationTimer();
  if (displayObject_) {
    displayObject_->owner = nullptr;
    displayObject_->Dispose();
  }
}

void GObject::SetName(const std::string& name) {
  name_ = name;
  if (displayObject_) displayObject_->SetName(name);
}

// An unchanged position returns early, so relations and listeners hear only of real moves. The
// fields are stored before the notifications, so handlers read the new position while the
// arguments carry the difference.
void GObject::SetXY(float x, float y) {
  const float dx = x - x_, dy = y - y_;
  if (dx == 0 && dy == 0) return;
  x_ = x;
  y_ = y;
  HandlePositionChanged(dx, dy);
  NotifyMoved(dx, dy);
}

// A change of z alone is stored but notifies nobody, since SetXY compares just x and y.
void GObject::SetPosition(float x, float y, float z) {
  z_ = z;
  SetXY(x, y);
}

void GObject::SetSize(float width, float height) {
  const float dw = width - width_, dh = height - height_;
  if (dw == 0 && dh == 0) return;
  width_ = width;
  height_ = height;
  if (displayObject_) displayObject_->SetSize(width, height);
  // The display object takes its pivot in units, not fractions, so a new size needs it computed
  // again.
  ApplyPivot();
  HandleSizeChanged();
  NotifyResized(dw, dh);
}

void GObject::SetPivot(float x, float y) {
  pivot_ = {x, y};
  // In group mode the pivot is the group's; the object's own comes back when it leaves it.
  if (!isFromGroup) normalPivot = pivot_;
  ApplyPivot();
}

// Turns the fractional pivot into units: 0.5 on a width of 200 gives 100.
void GObject::ApplyPivot() {
  if (displayObject_) displayObject_->SetPivot({pivot_.x * width_, pivot_.y * height_});
}

void GObject::ChangeProperty(bool fromGroup) {
  if (fromGroup == isFromGroup) return;
  const engine::Vector2 target = fromGroup ? groupPivot : normalPivot;
  // The content origin lies at position + pivot x size x (1 - scale): the position takes up the
  // pivot's move so that the origin stays put.
  const float shiftX = (target.x - pivot_.x) * width_ * (scaleX_ - 1);
  // With height 100, scale 2 and the pivot going from 0 to 0.5, the shift is 0.5 x 100 x 1 = 50.
  // The origin was at y and is now at y + 50 + 0.5 x 100 x (1 - 2), which is y again.
  const float shiftY = (target.y - pivot_.y) * height_ * (scaleY_ - 1);
  (fromGroup ? normalPosition : groupPosition) = position();
  isFromGroup = fromGroup;
  pivot_ = target;
  // Written directly rather than through SetXY: nothing moves on screen, so relations and position
  // listeners are not told.
  x_ += shiftX;
  y_ += shiftY;
  (fromGroup ? groupPosition : normalPosition) = position();
  if (displayObject_) {
    displayObject_->SetPlacement(x_, y_, scaleX_, scaleY_, rotation_, rotationX_, rotationY_,
                                 {pivot_.x * width_, pivot_.y * height_});
  }
}

void GObject::SetScale(float x, float y, bool fromGroup) {
  ChangeProperty(fromGroup);
  scaleX_ = x;
  scaleY_ = y;
  if (displayObject_) displayObject_->SetScale(x, y);
}

void GObject::SetSkew(engine::Vector2 value, bool fromGroup) {
  ChangeProperty(fromGroup);
  skew_ = value;
}

void GObject::SetRotationZ(float value, bool fromGroup) {
  ChangeProperty(fromGroup);
  // Runs before the new angle is stored, so an override still reads the old one from rotation().
  // Going from 30 to 90 degrees passes 60.
  HandleRotationChanged(0, 0, value - rotation_);
  rotation_ = value;
  if (displayObject_) displayObject_->SetRotation(value);
}

void GObject::SetRotationX(float value, bool fromGroup) {
  ChangeProperty(fromGroup);
  HandleRotationChanged(value - rotationX_, 0, 0);
  rotationX_ = value;
  if (displayObject_) displayObject_->SetRotationXY(rotationX_, rotationY_);
}

void GObject::SetRotationY(float value, bool fromGroup) {
  ChangeProperty(fromGroup);
  HandleRotationChanged(0, value - rotationY_, 0);
  rotationY_ = value;
  if (displayObject_) displayObject_->SetRotationXY(rotationX_, rotationY_);
}

void GObject::HandleRotationChanged(float, float, float) {}

void GObject::refreshText(const ItemDescription&, std::size_t) {}

void GObject::SetAlpha(float alpha) {
  alpha_ = alpha;
  if (displayObject_) displayObject_->alpha = alpha;
}

void GObject::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  if (displayObject_) displayObject_->SetVisible(visible);
  // The parent is told last, when both the flag and the display object already have the new state.
  if (auto owner = parent_.lock()) owner->ChildStateChanged(this);
}

void GObject::SetTouchable(bool touchable) {
  touchable_ = touchable;
  if (displayObject_) displayObject_->touchable = touchable;
}

void GObject::SetPerspective(bool perspective) {
  if (displayObject_) displayObject_->perspective = perspective;
}

// The pointer holds no reference: it is null without a living parent and lasts only while
// something else keeps the parent alive.
GComponent* GObject::parent() const {
  return parent_.lock().get();
}

GGroup* GObject::group() const {
  return group_.lock().get();
}

void GObject::SetGroup(const std::shared_ptr<GGroup>& group) {
  group_ = group;
}

void GObject::AddRelation(const std::shared_ptr<GObject>& target, RelationType type) {
  relations_.Add(target, type);
}

void GObject::RemoveRelation(const std::shared_ptr<GObject>& target, RelationType type) {
  relations_.Remove(target, type);
}

void GObject::RemoveFromParent() {
  if (auto owner = parent_.lock()) owner->RemoveChild(this);
}

void GObject::Dispose() {
  if (disposed_) return;
  // Set before the teardown, so a call that comes back in through the parent returns at once and
  // dependents' loops skip this object.
  disposed_ = true;
  // Held to the end: leaving the parent may drop the last other reference.
  const std::shared_ptr<GObject> keep = weak_from_this().lock();
  RemoveFromParent();
  relations_.ClearAll();
  group_.reset();
  StopAnimationTimer();
  _animationCompList.clear();
  _uiAnimationFinishCallback = nullptr;
  onClick.Clear();
  onPositionChanged.Clear();
  onSizeChanged.Clear();
  if (displayObject_) displayObject_->Dispose();
}

void GObject::SetDisplayObject(std::shared_ptr<DisplayObject> displayObject) {
  Container* container = nullptr;
  int index = -1;
  if (displayObject_) {
    container = displayObject_->parent();
    // The place is read before the old display object is disposed, while it still has its parent.
    if (container) index = container->GetChildIndex(displayObject_.get());
    displayObject_->owner = nullptr;
    displayObject_->Dispose();
  }
  displayObject_ = std::move(displayObject);
  if (!displayObject_) return;
  displayObject_->owner = this;
  if (!name_.empty()) displayObject_->SetName(name_);
  displayObject_->SetSize(width_, height_);
  displayObject_->SetPlacement(x_, y_, scaleX_, scaleY_, rotation_, rotationX_, rotationY_,
                               {pivot_.x * width_, pivot_.y * height_});
  if (!visible_) displayObject_->SetVisible(false);
  displayObject_->touchable = touchable_;
  displayObject_->alpha = alpha_;
  // Inserted last, so the new display object enters the container with its full state applied.
  if (container && index >= 0) container->AddChildAt(displayObject_, index);
}

void GObject::HandlePositionChanged(float, float) {
  if (displayObject_) displayObject_->SetPosition(x_, y_);
}

void GObject::HandleSizeChanged() {}

void GObject::NotifyMoved(float dx, float dy) {
  // A copy, so a dependent that adds or removes relations while reacting does not invalidate the
  // loop. Expired and disposed dependents are skipped.
  const auto dependents = relations_.dependents_;
  for (const auto& weak : dependents) {
    if (auto dependent = weak.lock(); dependent && !dependent->disposed_) {
      dependent->relations_.OnTargetMoved(this, dx, dy);
    }
  }
  onPositionChanged.Call();
}

void GObject::NotifyResized(float dw, float dh) {
  const auto dependents = relations_.dependents_;
  for (const auto& weak : dependents) {
    if (auto dependent = weak.lock(); dependent && !dependent->disposed_) {
      dependent->relations_.OnTargetResized(this, dw, dh);
    }
  }
  onSizeChanged.Call();
}

}  // namespace Loomkit
