/*
 * Keeps an ordered, shared list of children and mirrors it into a display container. The two
 * orders agree but the indexes can differ, because a child without a display object takes a place
 * only in the list. container_ starts as the root container and SetupOverflow may swap it for an
 * inner one, so the child methods go through container_ and work alike in both cases.
 */
#include "ui/toolkit/g_component.h"

#include <algorithm>

#include "ui/toolkit/scroll_pane.h"

namespace Loomkit {

GComponent::GComponent() {
  auto root = std::make_shared<Container>("GComponent");
  root->opaque = true;
  container_ = root;
  SetDisplayObject(std::move(root));
}

GComponent::~GComponent() {
  // Another holder may keep a child longer than this component, so its link back is cleared.
  for (const auto& child : children_) child->parent_.reset();
}

GObject* GComponent::GetChildAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[static_cast<std::size_t>(index)].get();
}

GObject* GComponent::GetChild(const std::string& name) const {
  for (const auto& child : children_) {
    if (child->name() == name) return child.get();
  }
  return nullptr;
}

int GComponent::GetChildIndex(const GObject* child) const {
  for (int i = 0; i < numChildren(); ++i) {
    if (children_[static_cast<std::size_t>(i)].get() == child) return i;
  }
  return -1;
}

GObject* GComponent::AddChild(const std::shared_ptr<GObject>& child) {
  // A child already here is part of numChildren: with 3 children, adding one of them again moves
  // it to index 2, while a new one goes to 3.
  const bool mine = child && child->parent() == this;
  return AddChildAt(child, numChildren() - (mine ? 1 : 0));
}

GObject* GComponent::AddChildAt(const std::shared_ptr<GObject>& child, int index) {
  if (!child || child.get() == this || child->isDisposed() || isDisposed()) return child.get();
  // Held across the removal from the old parent, which may hold the only other reference.
  const std::shared_ptr<GObject> keep = child;
  if (GComponent* old = child->parent()) {
    if (old == this) {
      SetChildIndex(child.get(), index);
      return child.get();
    }
    old->RemoveChild(child.get());
  }
  index = std::clamp(index, 0, numChildren());
  const bool appended = index == numChildren();
  children_.insert(children_.begin() + index, child);
  // shared_from_this needs a shared owner, so children cannot be added in a constructor or to a
  // component on the stack.
  child->parent_ = std::static_pointer_cast<GComponent>(shared_from_this());
  if (child->sharedDisplayObject()) {
    container_->AddChildAt(child->sharedDisplayObject(),
                           appended ? container_->numChildren() : DisplayIndexOf(index));
  }
  ChildStateChanged(child.get());
  return child.get();
}

void GComponent::RemoveChild(GObject* child, bool dispose) {
  const int index = GetChildIndex(child);
  if (index >= 0) RemoveChildAt(index, dispose);
}

void GComponent::RemoveChildAt(int index, bool dispose) {
  if (index < 0 || index >= numChildren()) return;
  // The list may hold the last reference; this one keeps the child usable until the end of the
  // call.
  const std::shared_ptr<GObject> child = children_[static_cast<std::size_t>(index)];
  children_.erase(children_.begin() + index);
  child->parent_.reset();
  if (DisplayObject* shown = child->displayObject()) container_->RemoveChild(shown);
  if (dispose) child->Dispose();
  ChildStateChanged(child.get());
}

void GComponent::RemoveChildren(bool dispose) {
  while (!children_.empty()) RemoveChildAt(numChildren() - 1, dispose);
}

void GComponent::SetChildIndex(GObject* child, int index) {
  const int from = GetChildIndex(child);
  if (from < 0) return;
  const std::shared_ptr<GObject> moved = children_[static_cast<std::size_t>(from)];
  children_.erase(children_.begin() + from);
  // Clamped after the erase, so the index counts the remaining children: of 4, the last valid
  // place is 3.
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, moved);
  if (DisplayObject* shown = moved->displayObject()) {
    container_->SetChildIndex(shown, DisplayIndexOf(index));
  }
  ChildStateChanged(moved.get());
}

int GComponent::DisplayIndexOf(int index) const {
  // With children A, B and C, where B has no display object, index 2 gives 1.
  int shown = 0;
  for (int i = 0; i < index; ++i) {
    if (children_[static_cast<std::size_t>(i)]->displayObject()) ++shown;
  }
  return shown;
}

void GComponent::SetupOverflow(bool clip, bool scroll, const Margin& margin) {
  margin_ = margin;
  if (scroll && !scrollPane_) scrollPane_ = std::make_unique<ScrollPane>(this);
  const bool inner = clip || scroll || !margin.isEmpty();
  // This happens once. Afterwards container_ differs from the root, so later calls only change the
  // margin or add a scroll pane, and the inner container stays even if nothing needs it any more.
  if (inner && container_.get() == rootContainer()) {
    auto innerContainer = std::make_shared<Container>(kInnerContainerName);
    // Children shown so far move along, in order.
    const auto shown = container_->children();
    for (const auto& child : shown) innerContainer->AddChild(child);
    rootContainer()->AddChild(innerContainer);
    container_ = std::move(innerContainer);
  }
  UpdateContainerPosition();
}

void GComponent::UpdateContainerPosition() {
  // Without an inner container, container_ is the component's own display object, which the margin
  // must not move.
  if (container_.get() == rootContainer()) return;
  const float scrollX = scrollPane_ ? scrollPane_->posX() : 0;
  const float scrollY = scrollPane_ ? scrollPane_->posY() : 0;
  // A left margin of 10 with the pane scrolled to 25 gives x = -15. A width of 200 with side
  // margins of 10 and 20 leaves 170.
  container_->SetPosition(margin_.left - scrollX, margin_.top - scrollY);
  container_->SetSize(width() - margin_.left - margin_.right,
                      height() - margin_.top - margin_.bottom);
}

void GComponent::HandleSizeChanged() {
  UpdateContainerPosition();
}

void GComponent::Dispose() {
  if (isDisposed()) return;
  // Disposing a child may drop the last outside reference to this component. Unlike
  // shared_from_this, lock gives null instead of throwing when there is no shared owner.
  const std::shared_ptr<GObject> keep = weak_from_this().lock();
  // The children's engine objects are all below this component's: one destruction of that tree
  // takes them, so the children are let go of and disposed without destroying their own.
  std::vector<std::shared_ptr<GObject>> released;
  // Emptied first, so code called during a child's disposal finds no children here.
  released.swap(children_);
  container_->ReleaseChildren();
  {
    // Lasts to the end of this block only: the root container, disposed by GObject::Dispose below,
    // must still destroy the tree.
    const DisplayObject::ExternalTeardown inTree;
    for (const auto& child : released) {
      child->parent_.reset();
      child->Dispose();
    }
    if (container_.get() != rootContainer()) container_->Dispose();
  }
  scrollPane_.reset();
  GObject::Dispose();
}

}  // namespace Loomkit
