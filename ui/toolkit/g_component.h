#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/toolkit/g_object.h"

namespace Loomkit {

class ScrollPane;

// The kind of a component class.
enum class CompType {
  Component = 0,
  Button = 1,
  ComboBox = 2,
  Label = 3,
  List = 4,
  ProgressBar = 5,
  Root = 6,
  ScrollBar = 7,
  Slider = 8,
  Window = 9,
};

struct Margin {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool isEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

// A UI object with ordered children. Its display object is a container named after it; a
// component that clips, scrolls or has a margin shows its children in an inner container named
// "Container", offset by the margin (and the scroll position). Children's engine objects keep
// the children's order. Main thread only.
class GComponent : public GObject {
 public:
  static constexpr const char* kInnerContainerName = "Container";

  GComponent();
  ~GComponent() override;

  GComponent* asCom() override { return this; }
  Container* rootContainer() const { return static_cast<Container*>(displayObject()); }
  Container* container() const { return container_.get(); }

  // Children: shared, so a script, a list or a callback may keep a child after its removal.
  int numChildren() const { return static_cast<int>(children_.size()); }
  GObject* GetChildAt(int index) const;
  GObject* GetChild(const std::string& name) const;
  int GetChildIndex(const GObject* child) const;
  std::vector<std::shared_ptr<GObject>> GetChildren() const { return children_; }
  GObject* AddChild(const std::shared_ptr<GObject>& child);
  GObject* AddChildAt(const std::shared_ptr<GObject>& child, int index);
  // The removed child, still held by the caller's reference, or disposed when asked.
  void RemoveChild(GObject* child, bool dispose = false);
  void RemoveChildAt(int index, bool dispose = false);
  void RemoveChildren(bool dispose = false);
  void SetChildIndex(GObject* child, int index);

  // Clipping, scrolling or a margin: children go under the inner "Container".
  void SetupOverflow(bool clip, bool scroll, const Margin& margin);
  const Margin& margin() const { return margin_; }
  ScrollPane* scrollPane() const { return scrollPane_.get(); }
  bool opaque() const { return rootContainer()->opaque; }
  void SetOpaque(bool opaque) { rootContainer()->opaque = opaque; }

  CompType compType = CompType::Component;
  // The user data of the component's description, "" without one.
  std::string baseUserData;
  bool weaveBatching = false;

  // Disposes every child (each one's engine objects at once), then itself.
  void Dispose() override;

 protected:
  void HandleSizeChanged() override;
  // A child's visibility changed (lists lay out again).
  virtual void ChildStateChanged(GObject*) {}
  // The scroll position moved (virtual lists show other items).
  virtual void HandleScroll() {}
  // Places the inner container at the margin less the scroll position.
  void UpdateContainerPosition();

 private:
  friend class GObject;
  friend class ScrollPane;
  // The display index of the child at `index`: children without a display object do not count.
  int DisplayIndexOf(int index) const;

  std::vector<std::shared_ptr<GObject>> children_;
  std::shared_ptr<Container> container_;
  std::unique_ptr<ScrollPane> scrollPane_;
  Margin margin_;
};

}  // namespace Loomkit
