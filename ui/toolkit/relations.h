#pragma once

#include <memory>
#include <vector>

namespace Loomkit {

class GObject;

// How an object follows a target (another object, or its parent). The edge kinds keep the
// object's distance to that edge, or centre, of the target on one axis: a target that moves
// carries the object along (a parent's moves do not count, its children move with it anyway);
// a target that grows by d moves the object by 0 (Left, Top), d / 2 (Center, Middle) or d
// (Right, Bottom). Width and Height make the object grow with the target; Size does both.
enum class RelationType {
  Left = 0,
  Center = 1,
  Right = 2,
  Top = 3,
  Middle = 4,
  Bottom = 5,
  Width = 6,
  Height = 7,
  Size = 8,
};

// The relations of one object to its targets, and the objects that relate to it. Main thread
// only.
class Relations {
 public:
  explicit Relations(GObject* owner) : owner_(owner) {}

  void Add(const std::shared_ptr<GObject>& target, RelationType type);
  void Remove(const std::shared_ptr<GObject>& target, RelationType type);
  bool Contains(const std::shared_ptr<GObject>& target) const;
  void ClearAll();
  bool isEmpty() const { return items_.empty(); }

 private:
  friend class GObject;
  struct Item {
    std::weak_ptr<GObject> target;
    RelationType type;
  };

  void OnTargetMoved(const GObject* target, float dx, float dy);
  void OnTargetResized(const GObject* target, float dw, float dh);
  // Moves the owner by what its relations ask and counts it in its relationOffset.
  void MoveOwner(float dx, float dy);

  GObject* owner_;
  std::vector<Item> items_;
  // Objects whose relations name the owner as their target.
  std::vector<std::weak_ptr<GObject>> dependents_;
};

}  // namespace Loomkit
