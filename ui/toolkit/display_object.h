#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "ui/toolkit/hit_test.h"

namespace Loomkit {

class Container;
class DisplayObject;
class GObject;
class NTexture;

// Links an engine object back to the display object it shows, so that an engine object
// destroyed from outside the toolkit disposes its UI object.
class DisplayObjectInfo final : public engine::Behaviour {
 public:
  void OnDestroy() override;

  // Cleared by the display object when it is disposed or goes away first.
  DisplayObject* displayObject = nullptr;
};

// One engine object of the UI, positioned in its parent container's space: x to the right, y
// down, in UI units. Its transform holds (x, -y, 0) (shifted by the pivot when the object is
// scaled or rotated about it), scale (scaleX, scaleY, 1) and angles (rotationX, rotationY,
// -rotation). Shared: a UI object, scripts and callbacks may each hold one; a disposed one stays
// safe to use and reports isDisposed. Main thread only.
class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  explicit DisplayObject(const std::string& name = "DisplayObject");
  virtual ~DisplayObject();
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  engine::GameObject* gameObject() const { return gameObject_.get(); }
  // The UI object this shows, or null; cleared when that object goes.
  GObject* owner = nullptr;
  Container* parent() const { return parent_; }

  const std::string& name() const { return name_; }
  void SetName(const std::string& name);
  float x() const { return x_; }
  float y() const { return y_; }
  void SetPosition(float x, float y);
  float width() const { return width_; }
  float height() const { return height_; }
  void SetSize(float width, float height);
  float scaleX() const { return scaleX_; }
  float scaleY() const { return scaleY_; }
  void SetScale(float scaleX, float scaleY);
  float rotation() const { return rotation_; }
  void SetRotation(float degrees);
  float rotationX() const { return rotationX_; }
  float rotationY() const { return rotationY_; }
  void SetRotationXY(float x, float y);
  // The point, in content units from the top left, that scale and rotation turn about.
  engine::Vector2 pivot() const { return pivot_; }
  void SetPivot(engine::Vector2 pivot);
  // Every placement value at once, applied to the transform once.
  void SetPlacement(float x, float y, float scaleX, float scaleY, float rotation, float rotationX,
                    float rotationY, engine::Vector2 pivot);
  bool visible() const { return visible_; }
  void SetVisible(bool visible);
  bool touchable = true;
  float alpha = 1;
  bool perspective = false;
  std::shared_ptr<IHitTest> hitArea;

  // From the parent's space into this object's content space.
  engine::Vector2 ParentToLocal(engine::Vector2 point) const;
  // From stage space (y down, origin top left) into this object's content space.
  engine::Vector2 GlobalToLocal(engine::Vector2 point) const;
  // The topmost touchable object under a point of this object's content space, or null.
  virtual DisplayObject* HitTest(engine::Vector2 local);

  // Destroys the engine object at once (unless the engine is already destroying it) and leaves
  // the parent container. Safe to call again, and on an object whose engine object is gone.
  virtual void Dispose();
  bool isDisposed() const { return disposed_; }

  // While one lives, disposals leave engine objects to the engine, which is destroying the tree
  // they are in (a panel's object going with its layer).
  class ExternalTeardown {
   public:
    ExternalTeardown() { ++s_externalTeardown; }
    ~ExternalTeardown() { --s_externalTeardown; }
    ExternalTeardown(const ExternalTeardown&) = delete;
    ExternalTeardown& operator=(const ExternalTeardown&) = delete;
  };

 protected:
  // A display object over an engine object that something else owns and destroys.
  explicit DisplayObject(engine::GameObject* existing);
  bool ContainsLocal(engine::Vector2 local) const;

 private:
  friend class Container;
  friend class DisplayObjectInfo;
  void ApplyTransform();
  void OnEngineObjectDestroyed();

  // Set while the engine destroys a tree of UI engine objects from outside: the disposals that
  // follow must not destroy any part of that tree a second time.
  static inline int s_externalTeardown = 0;

  engine::Ref<engine::GameObject> gameObject_;
  engine::Ref<DisplayObjectInfo> info_;
  bool ownsObject_ = true;
  Container* parent_ = nullptr;
  std::string name_;
  float x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  float scaleX_ = 1, scaleY_ = 1, rotation_ = 0, rotationX_ = 0, rotationY_ = 0;
  engine::Vector2 pivot_;
  bool visible_ = true;
  bool disposed_ = false;
  // What the last ApplyTransform derived from the angles, keyed by their bits.
  struct PlacementCache {
    std::array<std::uint32_t, 3> angles;
    float cosRotation;
    float sinRotation;
    engine::Quaternion rotation;
  };
  std::optional<PlacementCache> placementCache_;
};

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// A display object with ordered children; its engine object's children follow the same order.
class Container : public DisplayObject {
 public:
  explicit Container(const std::string& name = "Container") : DisplayObject(name) {}
  // Over an engine object owned elsewhere (a panel's own object).
  explicit Container(engine::GameObject* existing) : DisplayObject(existing) {}
  ~Container() override;

  int numChildren() const { return static_cast<int>(children_.size()); }
  DisplayObject* GetChildAt(int index) const;
  int GetChildIndex(const DisplayObject* child) const;
  void AddChild(const std::shared_ptr<DisplayObject>& child);
  void AddChildAt(const std::shared_ptr<DisplayObject>& child, int index);
  void RemoveChild(DisplayObject* child);
  void SetChildIndex(DisplayObject* child, int index);
  const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  // Empty space inside the rectangle catches touches.
  bool opaque = false;
  int sortingOrder = 0;

  DisplayObject* HitTest(engine::Vector2 local) override;
  void Dispose() override;
  // Lets go of every child without touching the engine objects: for a container whose engine
  // object is about to be destroyed with all of them.
  void ReleaseChildren();

 private:
  friend class DisplayObject;
  // Drops a child from the list only, its engine object left in place.
  void ForgetChild(DisplayObject* child);
  // The engine sibling index of the child at `index`.
  int EngineIndexOf(int index) const;

  std::vector<std::shared_ptr<DisplayObject>> children_;
};

// A picture from a texture, tinted.
class Image : public DisplayObject {
 public:
  Image() : DisplayObject("Image") {}
  std::shared_ptr<NTexture> texture;
  engine::Color color{1, 1, 1, 1};
};

// Text, split into lines at line feeds.
class TextField : public DisplayObject {
 public:
  TextField() : DisplayObject("TextField") {}
  const std::string& text() const { return text_; }
  void SetText(const std::string& text);
  const std::vector<std::string>& lines() const { return lines_; }
  std::string font;
  int fontSize = 12;
  engine::Color color{0, 0, 0, 1};

 private:
  std::string text_;
  std::vector<std::string> lines_;
};

// A filled rectangle; empty until drawn.
class Shape : public DisplayObject {
 public:
  Shape() : DisplayObject("Shape") {}
  void DrawRect(float lineSize, engine::Color lineColor, engine::Color fillColor);
  void Clear() { isEmpty = true; }
  bool isEmpty = true;
  engine::Color fillColor;
  engine::Color lineColor;
  float lineSize = 0;

  DisplayObject* HitTest(engine::Vector2 local) override;
};

}  // namespace Loomkit
