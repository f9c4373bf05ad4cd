/*
 * Checks the camera helpers against real engine objects, with expected corners small enough to
 * work out by hand. The mask test needs no engine and runs without the fixture. The others create
 * cameras by name and compare vectors within a small tolerance, because rotation and tangent leave
 * rounding errors.
 */
#include "ui/camera_util.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/render/additional_camera_data.h"

namespace Mox::Dravel {
namespace {

class CameraUtilTest : public ::testing::Test {
 protected:
  engine::Camera* MakeCamera(const std::string& name) {
    return engine::GameObject::Create(name)->AddComponent<engine::Camera>();
  }
  static void ExpectNear(engine::Vector3 actual, engine::Vector3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
  }

  engine::Engine engine;
};

TEST(CameraUtilMaskTest, LayersModuloThirtyTwoNegativeOnesToo) {
  struct Case {
    std::vector<int> layers;
    std::uint32_t mask;
  };
  // Layers 5 and 37 share bit 5, so with layer 0 the mask is 0x21. For -27, the & 31 gives 5 and
  // thus 0x20; -32 and 64 both land on bit 0.
  const Case cases[] = {
      {{0, 5, 37}, 0x21u}, {{}, 0u},       {{31}, 0x80000000u},
      {{-1}, 0x80000000u}, {{-27}, 0x20u}, {{-32, 64}, 0x1u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CameraUtil::CalcCullingMask(c.layers), c.mask) << ::testing::PrintToString(c.layers);
  }
}

TEST_F(CameraUtilTest, PlacesTheCameraAndFindsTheViewPlaneCornersInOrder) {
  engine::Camera* camera = MakeCamera("Main Camera");
  camera->SetFieldOfView(90);
  camera->SetAspect(2);
  CameraUtil::SetPosition(camera, 1, 2, 3);
  CameraUtil::SetScale(camera, 2, 2, 2);
  EXPECT_EQ(camera->transform()->localPosition(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(camera->transform()->localScale(), (engine::Vector3{2, 2, 2}));
  // With 90 degrees, aspect 2 and distance 1, the half height is 1 and the half width 2. From (1,
  // 2, 3) the top left is (1 - 2, 2 + 1, 3 + 1) = (-1, 3, 4). The scale of 2 plays no part.
  const auto ahead = CameraUtil::getCameraFovPositionByDistance(camera, 1);
  ExpectNear(ahead[0], {-1, 3, 4}, "top left");
  ExpectNear(ahead[1], {3, 3, 4}, "top right");
  ExpectNear(ahead[2], {-1, 1, 4}, "bottom left");
  ExpectNear(ahead[3], {3, 1, 4}, "bottom right");

  CameraUtil::SetRotation(camera, 0, 90, 0);
  ExpectNear(camera->transform()->eulerAngles(), {0, 90, 0}, "world angles");
  const engine::Vector3 f = camera->transform()->forward();
  const engine::Vector3 r = camera->transform()->right();
  const auto turned = CameraUtil::getCameraFovPositionByDistance(camera, 2);
  const engine::Vector3 centre = engine::Vector3{1, 2, 3} + f * 2;
  // At distance 2 the half width is 4, so the top edge is 8 long.
  ExpectNear(turned[1] - turned[0], r * 8, "the top edge runs right");
  // Corners 0 and 3 are diagonal opposites, so their midpoint is the centre of the plane.
  ExpectNear(turned[0] + (turned[3] - turned[0]) * 0.5f, centre, "centred on the view axis");
}

TEST_F(CameraUtilTest, StackCamerasBecomeOverlaysOnce) {
  engine::Camera* main = MakeCamera("Main Camera");
  engine::Camera* ui = MakeCamera("UI Camera");
  CameraUtil::addStackCamera(main, ui);
  // The repeated call must leave a single entry in the stack.
  CameraUtil::addStackCamera(main, ui);
  ASSERT_NE(render::AdditionalCameraData::Of(ui), nullptr);
  EXPECT_EQ(render::AdditionalCameraData::Of(ui)->renderType(), render::CameraRenderType::Overlay);
  EXPECT_EQ(render::AdditionalCameraData::Of(main)->cameraStack(),
            std::vector<engine::Camera*>{ui});
  engine::Camera* lone = MakeCamera("Lone");
  CameraUtil::addStackCamera(nullptr, lone);
  // Null data shows that the refused call did not touch the camera that was present.
  EXPECT_EQ(render::AdditionalCameraData::Of(lone), nullptr);
  EXPECT_EQ(CameraUtil::GetCameraComponent(main, "dolly"), nullptr);
}

TEST_F(CameraUtilTest, NoCameraIsTheCallersError) {
  engine::Camera* gone = MakeCamera("Gone");
  // The pointer is still non-null but its object is destroyed, which tests the check for living
  // objects and not just for null.
  engine::DestroyImmediate(gone->gameObject());
  EXPECT_THROW(CameraUtil::SetPosition(nullptr, 0, 0, 0), std::invalid_argument);
  EXPECT_THROW(CameraUtil::SetRotation(gone, 0, 0, 0), std::invalid_argument);
  EXPECT_THROW(CameraUtil::SetScale(gone, 1, 1, 1), std::invalid_argument);
  EXPECT_THROW(CameraUtil::getCameraFovPositionByDistance(nullptr, 1), std::invalid_argument);
}

}  // namespace
}  // namespace Mox::Dravel
