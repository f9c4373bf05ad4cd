/*
 * Checks which camera counts as main, where the aspect comes from, and the rays for both
 * projections. The tests create cameras on scene objects in a fresh engine and set the screen size
 * by hand, so the expected points can be worked out on paper.
 */
#include "platform/engine/camera.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/screen.h"

namespace engine {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  // The screen size is static, so a resolution set by a test would otherwise outlive its engine.
  void TearDown() override { Screen::Reset(); }
  Engine engine;
};

// Compares with a tolerance, because tangents and rotations leave rounding errors.
void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST_F(CameraTest, MainIsTheFirstLiveEnabledMarkedCamera) {
  auto* plain = GameObject::Create("plain")->AddComponent<Camera>();
  auto* first = GameObject::Create("first")->AddComponent<Camera>();
  auto* second = GameObject::Create("second")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), nullptr);
  // Marked in reverse, to show that creation order decides and not the order of marking.
  second->SetMainCamera(true);
  first->SetMainCamera(true);
  EXPECT_EQ(Camera::main(), first);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(), second);
  first->SetEnabled(true);
  first->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), second);
  engine.Destroy(second->gameObject());
  // Destroy only queues the object; the end of this step carries it out. The first camera's object
  // is still inactive, so no candidate is left.
  engine.Step(0.02);
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{plain, first}));
}

TEST_F(CameraTest, AspectFollowsTheScreenUntilSet) {
  auto* camera = GameObject::Create("c")->AddComponent<Camera>();
  Screen::SetResolution(1000, 500);
  EXPECT_FLOAT_EQ(camera->aspect(), 2);
  camera->SetAspect(0.5f);
  Screen::SetResolution(300, 300);
  EXPECT_FLOAT_EQ(camera->aspect(), 0.5f);
  camera->ResetAspect();
  EXPECT_FLOAT_EQ(camera->aspect(), 1);
}

TEST_F(CameraTest, ScreenPointToRay) {
  Screen::SetResolution(200, 100);
  auto* camera = GameObject::Create("c")->AddComponent<Camera>();
  camera->transform()->SetPosition({1, 2, -10});
  camera->SetNearClipPlane(1);

  camera->SetOrthographic(true);
  camera->SetOrthographicSize(5);
  Ray centre = camera->ScreenPointToRay({100, 50, 0});
  // Both offsets are zero at the centre, so only the near plane moves the origin: -10 + 1 = -9.
  ExpectNear(centre.origin, {1, 2, -9});
  ExpectNear(centre.direction, {0, 0, 1});
  // The top right corner: half height 5, half width 10 at aspect 2.
  ExpectNear(camera->ScreenPointToRay({200, 100, 0}).origin, {11, 7, -9});

  camera->SetOrthographic(false);
  camera->SetFieldOfView(90);
  ExpectNear(camera->ScreenPointToRay({100, 50, 0}).direction, {0, 0, 1});
  // At 90 degrees the top edge lies one unit up per unit forward.
  Ray top = camera->ScreenPointToRay({100, 100, 0});
  ExpectNear(top.origin, {1, 3, -9});
  const float d = 1 / std::sqrt(2.0f);
  ExpectNear(top.direction, {0, d, d});

  // A quarter turn about y swings the forward axis from +z to +x.
  camera->transform()->SetEulerAngles({0, 90, 0});
  ExpectNear(camera->ScreenPointToRay({100, 50, 0}).direction, {1, 0, 0});
}

}  // namespace
}  // namespace engine
