#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"
#include "platform/engine/transform.h"

namespace Mox::Dravel {

enum class ParallaxType { POSITION = 0, ROTATION = 1 };

// Moves its object against the main camera's movement (or turning) for parallax backgrounds:
// it follows by (1 - multiplier) of the camera's change since the reference moment. It takes the
// camera one frame after it is created and sets its position after every frame handler. Main
// thread only.
class ParallaxLayer final : public engine::Behaviour {
 public:
  float multiplier = 0;
  bool horizontalOnly = true;
  engine::Ref<engine::Transform> cameraTransform;
  engine::Vector3 startCameraPos;
  engine::Vector3 startPos;
  engine::Vector3 startCameraRotate;
  engine::Vector3 startRotate;
  bool hasInitBool = false;
  float conversionFloat = 0;
  ParallaxType parallaxType = ParallaxType::POSITION;

  // Waits one frame, then takes the main camera and records the reference moment. Without a
  // main camera the layer stays put.
  void Init();
  void RefreshStartPos();
  void RefreshStartRotation();
  // Into (-180, 180].
  static float GetRotateAngle(float angle);

  void Awake() override { Init(); }
  void LateUpdate() override;

 private:
  engine::Routine InitAfterAFrame();
  void WarnOnce(const char* what);

  bool warned_ = false;
};

}  // namespace Mox::Dravel
