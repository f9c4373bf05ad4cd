#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

// A view into the scene. Cameras are kept in creation order; `main()` is the first live, enabled
// camera on an active object that is marked main. Main thread only.
class Camera final : public Behaviour {
 public:
  static constexpr int kEverything = ~0;

  Camera();
  ~Camera() override;

  static Camera* main();
  // Every live camera, in creation order.
  static std::vector<Camera*> allCameras();

  bool isMainCamera() const { return isMain_; }
  void SetMainCamera(bool isMain) { isMain_ = isMain; }

  bool orthographic() const { return orthographic_; }
  void SetOrthographic(bool orthographic) { orthographic_ = orthographic; }
  // Half the view's height in world units, when orthographic.
  float orthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float size) { orthographicSize_ = size; }
  // The vertical field of view in degrees, when perspective.
  float fieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  // Width over height: the screen's until set, again after ResetAspect.
  float aspect() const;
  void SetAspect(float aspect) { aspect_ = aspect; }
  void ResetAspect() { aspect_ = 0; }
  float nearClipPlane() const { return nearClipPlane_; }
  void SetNearClipPlane(float distance) { nearClipPlane_ = distance; }
  float farClipPlane() const { return farClipPlane_; }
  void SetFarClipPlane(float distance) { farClipPlane_ = distance; }
  int cullingMask() const { return cullingMask_; }
  void SetCullingMask(int mask) { cullingMask_ = mask; }
  float depth() const { return depth_; }
  void SetDepth(float depth) { depth_ = depth; }

  // The ray from the camera through a screen point in pixels (origin bottom left). Orthographic
  // rays start on the near plane and run along the camera's forward axis.
  Ray ScreenPointToRay(Vector3 screenPoint) const;

 private:
  bool isMain_ = false;
  bool orthographic_ = false;
  float orthographicSize_ = 5;
  float fieldOfView_ = 60;
  float aspect_ = 0;
  float nearClipPlane_ = 0.3f;
  float farClipPlane_ = 1000;
  int cullingMask_ = kEverything;
  float depth_ = 0;
};

}  // namespace engine
