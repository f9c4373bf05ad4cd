/*
 * Checks when the layer takes its reference, how far it follows in both modes, and what happens
 * without a camera. The tests change the camera between steps and read the layer after the next
 * one, since the position is written only in LateUpdate. The order matters: a camera move before
 * the reference is taken has no effect on the layer.
 */
#include "ui/parallax_layer.h"

#include <gtest/gtest.h>

#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace Mox::Dravel {
namespace {

using engine::Vector3;

// A main camera at the origin and a layer at (5, 1, 0), initialised by the first frame.
class ParallaxLayerTest : public ::testing::Test {
 protected:
  ParallaxLayerTest() {
    auto* camera = engine::GameObject::Create("camera")->AddComponent<engine::Camera>();
    // Made main before the first step, because the layer looks for the main camera during it.
    camera->SetMainCamera(true);
    cam = camera->transform();
    engine::GameObject* object = engine::GameObject::Create("layer");
    object->transform()->SetPosition({5, 1, 0});
    layer = object->AddComponent<ParallaxLayer>();
  }

  Vector3 LayerAfterFrame() {
    engine.Step(0.05);
    return layer->transform()->position();
  }

  engine::Engine engine;
  engine::Transform* cam = nullptr;
  ParallaxLayer* layer = nullptr;
};

TEST_F(ParallaxLayerTest, TakesTheCameraOneFrameAfterItIsCreated) {
  EXPECT_FALSE(layer->hasInitBool);
  // The layer is still waiting for its frame, so this move becomes part of the reference and the
  // change is zero.
  cam->SetPosition({3, 0, 0});
  EXPECT_EQ(LayerAfterFrame(), (Vector3{5, 1, 0})) << "the camera's move came before the reference";
  EXPECT_TRUE(layer->hasInitBool);
  EXPECT_EQ(layer->startCameraPos, (Vector3{3, 0, 0}));
}

TEST_F(ParallaxLayerTest, PositionModeFollowsByOneMinusTheMultiplier) {
  struct Case {
    float multiplier;
    bool horizontalOnly;
    Vector3 expected;
  };
  // The camera moves by (4, 2, 6). Multiplier 0 follows in full, 5 + 4 = 9, and 0.5 follows half,
  // 5 + 2 = 7. Without horizontalOnly, y becomes 1 + 2 = 3 and z becomes 6.
  const Case cases[] = {
      {1, true, {5, 1, 0}},
      {0, true, {9, 1, 0}},
      {0.5f, true, {7, 1, 0}},
      {0, false, {9, 3, 6}},
  };
  // Takes the reference with the camera still at the origin. The cases share it and do not add up,
  // because each frame starts from it again.
  engine.Step(0.05);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.multiplier);
    cam->SetPosition({0, 0, 0});
    layer->multiplier = c.multiplier;
    layer->horizontalOnly = c.horizontalOnly;
    cam->SetPosition({4, 2, 6});
    EXPECT_EQ(LayerAfterFrame(), c.expected);
  }
}

TEST_F(ParallaxLayerTest, RotationModeFollowsTheTurnTheShortWayRound) {
  layer->parallaxType = ParallaxType::ROTATION;
  layer->conversionFloat = 0.1f;
  struct Case {
    float from, to, expectedX;
  };
  // From 10 to 350 is 340, wrapped to -20 and times 0.1 gives -2. The way back gives +2, and 90
  // gives 9.
  for (const Case c : {Case{10, 350, 5 - 2.0f}, Case{350, 10, 5 + 2.0f}, Case{0, 90, 5 + 9.0f}}) {
    SCOPED_TRACE(c.to);
    cam->SetEulerAngles({0, c.from, 0});
    layer->transform()->SetPosition({5, 1, 0});
    // Records a new reference for each case, so the camera angle and the layer position must be
    // set before it.
    layer->Init();
    engine.Step(0.05);
    cam->SetEulerAngles({0, c.to, 0});
    const Vector3 p = LayerAfterFrame();
    EXPECT_NEAR(p.x, c.expectedX, 1e-3f);
    EXPECT_EQ(layer->transform()->eulerAngles(), (Vector3{0, 0, 0})) << "rotation untouched";
  }
  // Both half turns map to 180, because the range leaves out -180.
  EXPECT_FLOAT_EQ(ParallaxLayer::GetRotateAngle(-180), 180);
  EXPECT_FLOAT_EQ(ParallaxLayer::GetRotateAngle(180), 180);
  EXPECT_FLOAT_EQ(ParallaxLayer::GetRotateAngle(-340), 20);
}

TEST_F(ParallaxLayerTest, RefreshMovesTheReferenceMoment) {
  engine.Step(0.05);
  cam->SetPosition({10, 0, 0});
  layer->transform()->SetPosition({20, 1, 0});
  layer->RefreshStartPos();
  cam->SetPosition({11, 0, 0});
  // The camera moved 1 since the refresh, so 20 + 1 = 21; the first reference would give 5 + 11 =
  // 16.
  EXPECT_EQ(LayerAfterFrame(), (Vector3{21, 1, 0}));
}

// Builds its own engine because the fixture would supply a main camera.
TEST(ParallaxLayerWithoutCameraTest, StaysPutWithoutACameraOrOnceItIsGone) {
  engine::Engine engine;
  engine::GameObject* object = engine::GameObject::Create("layer");
  object->transform()->SetPosition({5, 1, 0});
  auto* layer = object->AddComponent<ParallaxLayer>();
  engine.Step(0.05);
  EXPECT_FALSE(layer->hasInitBool);
  layer->RefreshStartPos();
  EXPECT_EQ(object->transform()->position(), (Vector3{5, 1, 0}));

  engine::GameObject* cameraObject = engine::GameObject::Create("camera");
  cameraObject->AddComponent<engine::Camera>()->SetMainCamera(true);
  // The first attempt ended without a camera, so a new one has to be started by hand.
  layer->Init();
  engine.Step(0.05);
  ASSERT_TRUE(layer->hasInitBool);
  cameraObject->transform()->SetPosition({4, 0, 0});
  engine.Step(0.05);
  EXPECT_EQ(object->transform()->position(), (Vector3{9, 1, 0}));
  // The reference to the camera now gives null, and LateUpdate returns before it writes a
  // position.
  engine.DestroyImmediate(cameraObject);
  engine.Step(0.05);
  EXPECT_EQ(object->transform()->position(), (Vector3{9, 1, 0}));
}

}  // namespace
}  // namespace Mox::Dravel
