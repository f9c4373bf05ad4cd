#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/framework_delegates.h"
#include "platform/engine/math.h"
#include "ui/toolkit/display_object.h"
#include "ui/toolkit/event_dispatcher.h"
#include "ui/toolkit/relations.h"
#include "ui/toolkit/timers.h"
#include "ui/toolkit/ui_animation_types.h"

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
struct ItemDescription;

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

  // The alpha an effect multiplies with.
  float originAlpha = 1;
  // While its group transforms it, an object turns and scales about groupPivot (from
  // groupPosition); otherwise about its own normalPivot (from normalPosition).
  engine::Vector3 groupPosition;
  engine::Vector2 groupPivot;
  engine::Vector3 normalPosition;
  engine::Vector2 normalPivot;
  bool isFromGroup = false;
  // The total displacement the object's relations have applied to it.
  engine::Vector2 relationOffset;
  // This object's part in a show animation (seconds; values are (x, y, alpha)).
  float aniDelay = 0, curAniTime = 0;
  engine::Vector3 originValue, destValue;
  bool isAniPlaying = false;
  // The object was invisible when its animation started.
  bool isHide = false;
  // The step of the animation this object runs as its owner, made at construction.
  TimerCallback aniCallback;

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
  void SetScaleX(float x) { SetScale(x, scaleY_, false); }
  void SetScaleY(float y) { SetScale(scaleX_, y, false); }
  void SetScale(float x, float y) { SetScale(x, y, false); }
  // The transforms a group (fromGroup) or the object itself applies: each switches the pivot
  // first (ChangeProperty).
  void SetScale(float x, float y, bool fromGroup);
  // Kept for the object's description; an engine transform holds no shear.
  engine::Vector2 skew() const { return skew_; }
  void SetSkew(engine::Vector2 skew) { SetSkew(skew, false); }
  void SetSkew(engine::Vector2 value, bool fromGroup);
  float rotation() const { return rotation_; }
  void SetRotation(float degrees) { SetRotationZ(degrees, false); }
  void SetRotationZ(float value, bool fromGroup);
  float rotationX() const { return rotationX_; }
  void SetRotationX(float degrees) { SetRotationX(degrees, false); }
  void SetRotationX(float value, bool fromGroup);
  float rotationY() const { return rotationY_; }
  void SetRotationY(float degrees) { SetRotationY(degrees, false); }
  void SetRotationY(float value, bool fromGroup);
  // Into group mode (fromGroup) the object takes groupPivot, back out of it normalPivot, its
  // position shifted so that nothing moves on screen. Nothing when already in that mode.
  void ChangeProperty(bool fromGroup);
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
  // Reads the object's texts again from its description: child `beginPos` of the component
  // description `buffer` (after a string table change). Nothing for objects without texts.
  virtual void refreshText(const ItemDescription& buffer, std::size_t beginPos);

  // Show animations, stepped by the owner's timer (every 0.016 s). Each object of compList (or
  // the object itself) starts displaced and transparent by the orientation, 0.03 x delay later
  // than the one before it, and comes to its place over 0.2 / ratio seconds. A null object is a
  // caller error (std::invalid_argument), raised before anything changes; a ratio that gives no
  // finite positive duration ends every object at its first step. unitType is not used here.
  virtual void PlayUIAnimation(const std::vector<std::shared_ptr<GObject>>& compList,
                               AnimOrientation orien, bool isFlip, float moveDistance, float delay,
                               float ratio, float overshot, AnimUnitType unitType);
  // The object itself, `delay` seconds after the call (a virtual list: its items).
  virtual void PlayUIAnimation(AnimOrientation orien, bool isFlip, float moveDistance, float delay,
                               float ratio, float overshot, AnimUnitType unitType);
  // Each object of compList moves to its target (x, y, alpha), or stays, i x delay seconds after
  // the call, over `duration` seconds (none: it ends at the first step); callback runs once all
  // have ended, cleared first, so a tween it starts keeps its own.
  virtual void PlayTween(const std::vector<std::shared_ptr<GObject>>& compList,
                         const std::vector<engine::Vector3>& targetPosList, float duration,
                         float delay, PlayCompleteCallback callback);
  // Every animated object jumps to where its animation ends; the finish callback is dropped.
  void StopAllUIAnimation();
  void InitUIAnimation(GObject* obj, float delay);
  // The timer's step: every object advances by the time since the owner's last step.
  void AniUpdate();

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
  // A rotation changed by these angles (degrees, about x, y and z).
  virtual void HandleRotationChanged(float dx, float dy, float dz);
  void ApplyPivot();

 private:
  friend class GComponent;
  friend class GGroup;
  friend class GList;
  friend class Relations;
  void NotifyMoved(float dx, float dy);
  void StartAnimationTimer();
  void StopAnimationTimer();
  // The owner's settings, kept for its objects; the duration is 0 unless finite and positive.
  void SetAnimationSettings(AnimOrientation orien, bool isFlip, float moveDistance,
                            float duringTime, float overshot);
  void SingleAnimationUpdate(GObject* obj, float deltaTime);
  void StopObjAnimation(GObject* obj);
  // The objects the owner animates: its list, a list owner's current children, or itself.
  std::vector<std::shared_ptr<GObject>> AnimatedObjects();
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

  // The show animation this object runs as its owner.
  float _aniDuringTime = 0;
  bool _isAniFlipped = false;
  float _aniMoveDistance = 0;
  AnimOrientation _aniOrientation = AnimOrientation::Horizontal;
  float _overshot = 0;
  int _animationShowCount = 0;
  std::vector<std::shared_ptr<GObject>> _animationCompList;
  PlayCompleteCallback _uiAnimationFinishCallback;
  // A list owner animates its children as they are at each step, not a copy.
  bool animatesOwnChildren_ = false;
  bool aniTimerRunning_ = false;
  double aniLastStepTime_ = 0;
};

}  // namespace Loomkit
