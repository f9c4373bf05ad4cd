#pragma once

#include <memory>
#include <string>

#include "core/framework_delegates.h"
#include "platform/engine/math.h"
#include "ui/toolkit/display_object.h"
#include "ui/toolkit/event_dispatcher.h"
#include "ui/toolkit/relations.h"

namespace engine {
class TextAsset;
}  // namespace engine
namespace lua {
class LuaTable;
}  // namespace lua
namespace sequencer {
class SequenceAsset;
}  // namespace sequencer

namespace Loomkit {

class GComponent;
class GGroup;
class PackageItem;

// The base of the UI objects: a rectangle in its parent component's space (x right, y down, UI
// units) shown by one display object. UI objects are shared: scripts, lists and callbacks may
// hold one after it was disposed; every member stays safe to call then and isDisposed tells.
// Main thread only.
class GObject : public EventDispatcher, public std::enable_shared_from_this<GObject> {
 public:
  GObject();
  ~GObject() override;
  GObject(const GObject&) = delete;
  GObject& operator=(const GObject&) = delete;

  std::string id;
  const std::string& name() const { return name_; }
  void SetName(const std::string& name);
  std::string data;
  // The package item this object was made from; empty once its package is gone.
  std::weak_ptr<PackageItem> packageItem;
  float sourceWidth = 0, sourceHeight = 0;

  float x() const { return x_; }
  float y() const { return y_; }
  void SetX(float x) { SetXY(x, y_); }
  void SetY(float y) { SetXY(x_, y); }
  void SetXY(float x, float y);
  engine::Vector3 position() const { return {x_, y_, z_}; }
  void SetPosition(float x, float y, float z);
  float width() const { return width_; }
  float height() const { return height_; }
  void SetWidth(float width) { SetSize(width, height_); }
  void SetHeight(float height) { SetSize(width_, height); }
  engine::Vector2 size() const { return {width_, height_}; }
  void SetSize(float width, float height);
  // In fractions of the size: the point that scale and rotation turn about.
  engine::Vector2 pivot() const { return pivot_; }
  void SetPivot(float x, float y);
  float scaleX() const { return scaleX_; }
  float scaleY() const { return scaleY_; }
  engine::Vector2 scale() const { return {scaleX_, scaleY_}; }
  void SetScale(float x, float y);
  // Kept for the object's description; an engine transform holds no shear.
  engine::Vector2 skew() const { return skew_; }
  void SetSkew(engine::Vector2 skew) { skew_ = skew; }
  float rotation() const { return rotation_; }
  void SetRotation(float degrees);
  float rotationX() const { return rotationX_; }
  void SetRotationX(float degrees);
  float rotationY() const { return rotationY_; }
  void SetRotationY(float degrees);
  float alpha() const { return alpha_; }
  void SetAlpha(float alpha);
  bool visible() const { return visible_; }
  void SetVisible(bool visible);
  bool touchable() const { return touchable_; }
  void SetTouchable(bool touchable);
  bool perspective() const { return displayObject_ && displayObject_->perspective; }
  void SetPerspective(bool perspective);

  GComponent* parent() const;
  GGroup* group() const;
  void SetGroup(const std::shared_ptr<GGroup>& group);
  Relations& relations() { return relations_; }
  void AddRelation(const std::shared_ptr<GObject>& target, RelationType type);
  void RemoveRelation(const std::shared_ptr<GObject>& target, RelationType type);

  DisplayObject* displayObject() const { return displayObject_.get(); }
  const std::shared_ptr<DisplayObject>& sharedDisplayObject() const { return displayObject_; }
  virtual GComponent* asCom() { return nullptr; }

  // Text and icon of objects that show one; nothing in the base.
  virtual std::string text() const { return {}; }
  virtual void SetText(const std::string&) {}
  virtual std::string icon() const { return {}; }
  virtual void SetIcon(const std::string&) {}

  // Starts an effect on this object, named or from its description asset; the script table
  // `assetManager` and the sequence asset are not used.
  void addEffect(const std::string& effectName, const lua::LuaTable& assetManager,
                 const Mox::Dravel::EffectCreateCallback& luaCallBack,
                 const Mox::Dravel::SignalReceiveCallback& signalReceiveCallback,
                 const lua::LuaTable& tb);
  void addEffect(engine::TextAsset* textAsset, sequencer::SequenceAsset* playableAsset,
                 const lua::LuaTable& assetManager,
                 const Mox::Dravel::EffectCreateCallback& luaCallBack,
                 const Mox::Dravel::SignalReceiveCallback& signalReceiveCallback,
                 const lua::LuaTable& tb);

  void RemoveFromParent();
  // Leaves the parent, disposes the display object (its engine object goes at once) and lets go
  // of relations and group. Safe to call again.
  virtual void Dispose();
  bool isDisposed() const { return disposed_; }

  EventListener onClick{this, "onClick"};
  EventListener onPositionChanged{this, "onPositionChanged"};
  EventListener onSizeChanged{this, "onSizeChanged"};

 protected:
  // Takes a new display object in place of the current one, at the same place in the parent.
  void SetDisplayObject(std::shared_ptr<DisplayObject> displayObject);
  virtual void HandlePositionChanged(float dx, float dy);
  virtual void HandleSizeChanged();
  void ApplyPivot();

 private:
  friend class GComponent;
  friend class GGroup;
  friend class Relations;
  void NotifyMoved(float dx, float dy);
  void NotifyResized(float dw, float dh);

  std::shared_ptr<DisplayObject> displayObject_;
  std::weak_ptr<GComponent> parent_;
  std::weak_ptr<GGroup> group_;
  Relations relations_;
  std::string name_;
  float x_ = 0, y_ = 0, z_ = 0, width_ = 0, height_ = 0;
  engine::Vector2 pivot_;
  engine::Vector2 skew_;
  float scaleX_ = 1, scaleY_ = 1, rotation_ = 0, rotationX_ = 0, rotationY_ = 0, alpha_ = 1;
  bool visible_ = true;
  bool touchable_ = true;
  bool disposed_ = false;
};

}  // namespace Loomkit
