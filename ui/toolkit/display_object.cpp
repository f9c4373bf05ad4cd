#include "ui/toolkit/display_object.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "platform/engine/engine.h"
#include "ui/toolkit/g_object.h"

namespace Loomkit {
namespace {

constexpr float kDegreesToRadians = std::numbers::pi_v<float> / 180.0f;

// y-down rotation by the angle whose cosine and sine are `c` and `s`.
engine::Vector2 Rotate(engine::Vector2 v, float c, float s) {
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// y-down rotation by `degrees`: turning clockwise on screen.
engine::Vector2 Rotate(engine::Vector2 v, float degrees) {
  const float radians = degrees * kDegreesToRadians;
  return Rotate(v, std::cos(radians), std::sin(radians));
}

}  // namespace

void DisplayObjectInfo::OnDestroy() {
  if (displayObject != nullptr) displayObject->OnEngineObjectDestroyed();
}

DisplayObject::DisplayObject(const std::string& name) : name_(name) {
  engine::GameObject* created = engine::GameObject::Create(name);
  gameObject_ = created;
  DisplayObjectInfo* info = created->AddComponent<DisplayObjectInfo>();
  info->displayObject = this;
  info_ = info;
}

DisplayObject::DisplayObject(engine::GameObject* existing)
    : gameObject_(existing), ownsObject_(false), name_(existing ? existing->name() : "") {}

DisplayObject::~DisplayObject() {
  // A display object let go of without Dispose still takes its engine object with it.
  if (!disposed_) Dispose();
}

void DisplayObject::SetName(const std::string& name) {
  name_ = name;
  if (engine::GameObject* object = gameObject_.get()) object->SetName(name);
}

void DisplayObject::SetPosition(float x, float y) {
  x_ = x;
  y_ = y;
  ApplyTransform();
}

void DisplayObject::SetSize(float width, float height) {
  width_ = width;
  height_ = height;
}

void DisplayObject::SetScale(float scaleX, float scaleY) {
  scaleX_ = scaleX;
  scaleY_ = scaleY;
  ApplyTransform();
}

void DisplayObject::SetRotation(float degrees) {
  rotation_ = degrees;
  ApplyTransform();
}

void DisplayObject::SetRotationXY(float x, float y) {
  rotationX_ = x;
  rotationY_ = y;
  ApplyTransform();
}

void DisplayObject::SetPivot(engine::Vector2 pivot) {
  pivot_ = pivot;
  ApplyTransform();
}

void DisplayObject::SetPlacement(float x, float y, float scaleX, float scaleY, float rotation,
                                 float rotationX, float rotationY, engine::Vector2 pivot) {
  x_ = x;
  y_ = y;
  scaleX_ = scaleX;
  scaleY_ = scaleY;
  rotation_ = rotation;
  rotationX_ = rotationX;
  rotationY_ = rotationY;
  pivot_ = pivot;
  ApplyTransform();
}

void DisplayObject::SetVisible(bool visible) {
  visible_ = visible;
  if (engine::GameObject* object = gameObject_.get(); object && ownsObject_) {
    object->SetActive(visible);
  }
}

void DisplayObject::ApplyTransform() {
  engine::GameObject* object = gameObject_.get();
  if (object == nullptr) return;
  // Most writes leave the angles alone: the trigonometry and the quaternion are recomputed only
  // when their angles differ bit for bit (so -0 and NaN payloads still get their own).
  const std::array<std::uint32_t, 3> angles = {std::bit_cast<std::uint32_t>(rotationX_),
                                               std::bit_cast<std::uint32_t>(rotationY_),
                                               std::bit_cast<std::uint32_t>(rotation_)};
  if (!placementCache_ || placementCache_->angles[0] != angles[0] ||
      placementCache_->angles[1] != angles[1] || placementCache_->angles[2] != angles[2]) {
    const float radians = rotation_ * kDegreesToRadians;
    placementCache_ =
        PlacementCache{angles, std::cos(radians), std::sin(radians),
                       engine::Quaternion::Euler({rotationX_, rotationY_, -rotation_})};
  }
  const PlacementCache& cache = *placementCache_;
  // The content origin lands at position + pivot - rotated, scaled pivot.
  const engine::Vector2 turned =
      Rotate({pivot_.x * scaleX_, pivot_.y * scaleY_}, cache.cosRotation, cache.sinRotation);
  const float originX = x_ + pivot_.x - turned.x;
  const float originY = y_ + pivot_.y - turned.y;
  engine::Transform* transform = object->transform();
  transform->SetLocalPosition({originX, -originY, 0});
  transform->SetLocalScale({scaleX_, scaleY_, 1});
  transform->SetLocalRotation(cache.rotation);
}

engine::Vector2 DisplayObject::ParentToLocal(engine::Vector2 point) const {
  const engine::Vector2 aroundPivot = Rotate(point - engine::Vector2{x_, y_} - pivot_, -rotation_);
  // A zero scale squashes the object to nothing: no point lies inside it.
  if (scaleX_ == 0 || scaleY_ == 0) return {NAN, NAN};
  return {aroundPivot.x / scaleX_ + pivot_.x, aroundPivot.y / scaleY_ + pivot_.y};
}

engine::Vector2 DisplayObject::GlobalToLocal(engine::Vector2 point) const {
  std::vector<const DisplayObject*> chain;
  for (const DisplayObject* at = this; at != nullptr; at = at->parent_) chain.push_back(at);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) point = (*it)->ParentToLocal(point);
  return point;
}

bool DisplayObject::ContainsLocal(engine::Vector2 local) const {
  // Written so that NaN fails.
  return local.x >= 0 && local.y >= 0 && local.x < width_ && local.y < height_;
}

DisplayObject* DisplayObject::HitTest(engine::Vector2 local) {
  if (!visible_ || !touchable || !ContainsLocal(local)) return nullptr;
  if (hitArea && !hitArea->HitTest(width_, height_, local.x, local.y)) return nullptr;
  return this;
}

void DisplayObject::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  // In a tree the engine destroys as a whole, the engine object stays where it is.
  if (parent_ != nullptr && s_externalTeardown > 0) {
    parent_->ForgetChild(this);
  } else if (parent_ != nullptr) {
    parent_->RemoveChild(this);
  }
  if (DisplayObjectInfo* info = info_.get()) info->displayObject = nullptr;
  info_ = nullptr;
  engine::GameObject* object = gameObject_.get();
  gameObject_ = nullptr;
  if (object == nullptr || !ownsObject_ || s_externalTeardown > 0) return;
  if (engine::Engine* running = engine::Engine::TryCurrent()) running->DestroyImmediate(object);
}

void DisplayObject::OnEngineObjectDestroyed() {
  const ExternalTeardown teardown;
  // Kept alive here: the disposal may drop the last other holder of either object.
  const std::shared_ptr<DisplayObject> self = weak_from_this().lock();
  std::shared_ptr<GObject> shown = owner ? owner->shared_from_this() : nullptr;
  if (shown) {
    shown->Dispose();
  } else {
    Dispose();
  }
}

Container::~Container() {
  for (const auto& child : children_) child->parent_ = nullptr;
}

DisplayObject* Container::GetChildAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[static_cast<std::size_t>(index)].get();
}

int Container::GetChildIndex(const DisplayObject* child) const {
  for (int i = 0; i < numChildren(); ++i) {
    if (children_[static_cast<std::size_t>(i)].get() == child) return i;
  }
  return -1;
}

void Container::AddChild(const std::shared_ptr<DisplayObject>& child) {
  AddChildAt(child, numChildren() - (child && child->parent_ == this ? 1 : 0));
}

void Container::AddChildAt(const std::shared_ptr<DisplayObject>& child, int index) {
  if (!child || child.get() == this || child->isDisposed()) return;
  if (child->parent_ != nullptr) {
    // Held here across the removal: the old parent may hold the only reference.
    const std::shared_ptr<DisplayObject> keep = child;
    child->parent_->RemoveChild(child.get());
  }
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, child);
  child->parent_ = this;
  engine::GameObject* own = gameObject();
  engine::GameObject* childObject = child->gameObject();
  if (own == nullptr || childObject == nullptr) return;
  // A reparented engine object comes last: only an insertion before the end needs moving.
  childObject->transform()->SetParent(own->transform(), false);
  if (index < numChildren() - 1) childObject->transform()->SetSiblingIndex(EngineIndexOf(index));
}

void Container::RemoveChild(DisplayObject* child) {
  const int index = GetChildIndex(child);
  if (index < 0) return;
  const std::shared_ptr<DisplayObject> keep = children_[static_cast<std::size_t>(index)];
  children_.erase(children_.begin() + index);
  child->parent_ = nullptr;
  if (engine::GameObject* childObject = child->gameObject()) {
    childObject->transform()->SetParent(nullptr, false);
  }
}

void Container::SetChildIndex(DisplayObject* child, int index) {
  const int from = GetChildIndex(child);
  if (from < 0) return;
  const std::shared_ptr<DisplayObject> moved = children_[static_cast<std::size_t>(from)];
  children_.erase(children_.begin() + from);
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, moved);
  if (engine::GameObject* childObject = moved->gameObject()) {
    childObject->transform()->SetSiblingIndex(EngineIndexOf(index));
  }
}

int Container::EngineIndexOf(int index) const {
  int shown = 0;
  for (int i = 0; i < index; ++i) {
    if (children_[static_cast<std::size_t>(i)]->gameObject() != nullptr) ++shown;
  }
  return shown;
}

void Container::ForgetChild(DisplayObject* child) {
  std::erase_if(children_, [child](const auto& entry) { return entry.get() == child; });
  child->parent_ = nullptr;
}

void Container::ReleaseChildren() {
  for (const auto& child : children_) child->parent_ = nullptr;
  children_.clear();
}

DisplayObject* Container::HitTest(engine::Vector2 local) {
  if (!visible() || !touchable) return nullptr;
  // A touch area bounds the children too: a shaped button is not hit through its title.
  const bool inArea =
      !hitArea || (ContainsLocal(local) && hitArea->HitTest(width(), height(), local.x, local.y));
  if (!inArea) return nullptr;
  // Topmost first; a snapshot, as nothing here may change the list but cheaply guarded anyway.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    DisplayObject* child = it->get();
    if (DisplayObject* hit = child->HitTest(child->ParentToLocal(local))) return hit;
  }
  if (hitArea) return this;
  return opaque && ContainsLocal(local) ? this : nullptr;
}

void Container::Dispose() {
  if (isDisposed()) return;
  // Children of no UI object go with their container; owned ones are their owners' to dispose.
  const std::vector<std::shared_ptr<DisplayObject>> snapshot = children_;
  for (const auto& child : snapshot) {
    if (child->owner == nullptr) child->Dispose();
  }
  DisplayObject::Dispose();
}

void TextField::SetText(const std::string& text) {
  text_ = text;
  lines_.clear();
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    lines_.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

void Shape::DrawRect(float lineSize, engine::Color lineColor, engine::Color fillColor) {
  this->lineSize = lineSize;
  this->lineColor = lineColor;
  this->fillColor = fillColor;
  isEmpty = false;
}

DisplayObject* Shape::HitTest(engine::Vector2 local) {
  return isEmpty ? nullptr : DisplayObject::HitTest(local);
}

}  // namespace Loomkit
