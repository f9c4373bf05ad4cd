/*
 * Runs a small table of starting counts through one engine step and compares the number of stage
 * cameras before and after it. It then checks that the object carries a single orthographic engine
 * camera of the default size, however many stage cameras there are.
 */
#include "effects/add_camera_component.h"

#include <gtest/gtest.h>

#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "ui/toolkit/stage.h"
#include "ui/toolkit/stage_camera.h"

namespace Vexel {
namespace {

int StageCameras(const engine::GameObject& object) {
  int count = 0;
  for (const auto& component : object.components()) {
    if (dynamic_cast<Loomkit::StageCamera*>(component.get()) != nullptr) ++count;
  }
  return count;
}

TEST(AddCameraComponentTest, AddsAStageCameraBeforeItsFirstFrameEvenBesideAnother) {
  struct Case {
    int existing;
    int adders;
    int stageCameras;
  } cases[] = {{0, 1, 1}, {1, 1, 2}, {0, 2, 2}};
  for (const Case& c : cases) {
    engine::Engine engine;
    engine::GameObject* object = engine::GameObject::Create("fx_camera");
    for (int i = 0; i < c.existing; ++i) object->AddComponent<Loomkit::StageCamera>();
    for (int i = 0; i < c.adders; ++i) object->AddComponent<AddCameraComponent>();
    // AddComponent alone must not create the camera; that waits for Start, which runs within the
    // step below.
    EXPECT_EQ(StageCameras(*object), c.existing) << "nothing before the first frame";
    engine.Step(0.125);
    EXPECT_EQ(StageCameras(*object), c.stageCameras)
        << c.existing << " existing, " << c.adders << " adders";
    const auto* camera = object->GetComponent<engine::Camera>();
    ASSERT_NE(camera, nullptr);
    // Holds for the cases that end with two stage cameras as well: they share one engine camera.
    EXPECT_EQ(object->GetComponentsInChildren<engine::Camera>().size(), 1u);
    EXPECT_TRUE(camera->orthographic());
    EXPECT_EQ(camera->orthographicSize(), Loomkit::Stage::kDefaultCameraSize);
  }
}

}  // namespace
}  // namespace Vexel
