/*
 * Keeps a tree of transforms and converts between local and world space by recursing through
 * parent_. Only local values are stored, so a world getter walks up to the root on each call, and
 * a world setter turns its argument back into the parent's space. A parent_ link and the matching
 * entry in the parent's children_ must change together, which is why SetParent detaches from the
 * old parent before it joins the new one.
 */
#include "platform/engine/transform.h"

#include <algorithm>

#include "platform/engine/game_object.h"

namespace engine {
namespace {

// Divides axis by axis. An axis with zero scale gives 0 instead of infinity or NaN, so a point
// taken back through a flattened transform loses that axis.
Vector3 Divide(Vector3 value, Vector3 scale) {
  auto safe = [](float v, float s) { return s == 0 ? 0.0f : v / s; };
  return {safe(value.x, scale.x), safe(value.y, scale.y), safe(value.z, scale.z)};
}

}  // namespace

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (parent_ == nullptr) return 0;
  auto& siblings = parent_->children_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (parent_ == nullptr) return;
  auto& siblings = parent_->children_;
  // Taken out first, so the index counts the remaining siblings: in [A, B, C], moving A to 2
  // leaves [B, C] and inserts at the end, giving [B, C, A]. An index of 9 is clamped to 2 as well.
  std::erase(siblings, this);
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

Transform* Transform::root() {
  Transform* top = this;
  while (top->parent_ != nullptr) top = top->parent_;
  return top;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    // For "a/b" the name is "a" and the rest "b"; with no slash left, substr takes the whole rest.
    // The first child with the name wins, with no return to a later namesake if the path fails
    // below it.
    std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* child : current->children_) {
      if (child->gameObject()->name() == name) {
        next = child;
        break;
      }
    }
    if (next == nullptr) return nullptr;
    current = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  // An empty path never leaves this transform and gives null, not the transform itself.
  return current == this ? nullptr : const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* at = this; at != nullptr; at = at->parent_) {
    if (at == ancestor) return true;
  }
  return false;
}

void Transform::Detach() {
  if (parent_ == nullptr) return;
  std::erase(parent_->children_, this);
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  // IsChildOf counts a transform as its own child, so this refuses the transform itself as well as
  // its descendants; either would close a loop that the walks along parent_ never leave.
  if (parent == parent_ || (parent != nullptr && parent->IsChildOf(this))) return;
  // Read before Detach, because these getters go through the old parent_.
  const Vector3 worldPosition = position();
  const Quaternion worldRotation = rotation();
  const Vector3 worldScale = lossyScale();

  Detach();
  parent_ = parent;
  GameObject* object = gameObject();
  if (parent != nullptr) {
    parent->children_.push_back(this);
    // A child lives in its parent's scene.
    std::vector<Transform*> pending{this};
    while (!pending.empty()) {
      Transform* at = pending.back();
      pending.pop_back();
      at->gameObject()->scene_ = parent->gameObject()->scene_;
      pending.insert(pending.end(), at->children_.begin(), at->children_.end());
    }
  }
  object->RefreshActiveInHierarchy(parent == nullptr || parent->gameObject()->activeInHierarchy());

  if (!worldPositionStays) return;
  SetPosition(worldPosition);
  SetRotation(worldRotation);
  // A world scale of 6 under a parent with lossy scale 2 becomes a local 3.
  localScale_ = parent ? Divide(worldScale, parent->lossyScale()) : worldScale;
}

// Scale, then rotate, then translate, and on to the parent. Unrotated, with scale 2 and position
// 5, a local x of 1 becomes 7.
Vector3 Transform::TransformPoint(Vector3 local) const {
  Vector3 inParent = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
  return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

// Undoes TransformPoint in the opposite order, outermost parent first: in that example (7 - 5) / 2
// gives 1 again.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
  return Divide(Quaternion::Inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

Vector3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 position) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(position) : position;
}

Quaternion Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion rotation) {
  localRotation_ = parent_ ? Quaternion::Inverse(parent_->rotation()) * rotation : rotation;
}

Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

}  // namespace engine
