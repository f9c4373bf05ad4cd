/*
 * Checks the UI helper functions from the script side, so that name lookup, overload choice and
 * value conversion are tested along with the results. One script calls the helpers and returns all
 * its values at once, and the C++ side compares them by position, so a value added to the return
 * list shifts the indexes after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "launcher/launcher_test_content.h"
#include "platform/engine/camera.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics.h"
#include "platform/engine/transform.h"

namespace Mox::Dravel {
namespace {

using reflect::Value;

class UiHelpersScriptTest : public LuaHostTest {
 protected:
  UiHelpersScriptTest() {
    StartContent();
    Host().Initialize();
  }
};

TEST_F(UiHelpersScriptTest, ScriptsParseUserDataHashPlaceCamerasAndTransforms) {
  engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
  // The script reaches this camera through Camera.main, so it has to be marked as the main one
  // first.
  cameraObject->AddComponent<engine::Camera>()->SetMainCamera(true);
  engine::GameObject::Create("box")->AddComponent<engine::BoxCollider>();
  // pcall turns a raised error into false, which lets the two failing calls be returned as
  // ordinary results.
  const auto results = Host().DoString(R"(
    local D = host.Mox.Dravel
    local data = 'order=3\npopup=1'
    local bad, err = pcall(D.Common.IntValue, 'order=x', 'order', 1)
    local camera = host.engine.Camera.main
    D.CameraUtil.SetPosition(camera, 0, 0, -10)
    local corners = D.CameraUtil.getCameraFovPositionByDistance(camera, 1)
    local go = host.engine.GameObject.Create('moved')
    D.GoUtil.SetPosition(go, 1, 2, 3, true)
    D.GoUtil.SetX(go.transform, 7, false)
    local noCamera = pcall(D.CameraUtil.SetScale, nil, 1, 1, 1)
    local box = host.engine.GameObject.Find('box'):GetComponent('engine.BoxCollider')
    return D.Common.IntValue(data, 'order', 1), D.Common.BoolValue(data, 'popup'), bad,
           D.CameraUtil.CalcCullingMask({0, 5, 37}), #corners, corners[1].z,
           D.CommonUtil.SHA256('abc'):sub(1, 8), D.CommonUtil.HmacSHA256('what do ya want for nothing?', 'Jefe'),
           go.transform.position.x, go.transform.position.y, noCamera, box.size.x,
           D.Common.GetShortName('a/b/c')
  )",
                                       "helpers.lua");
  ASSERT_EQ(results.size(), 13u);
  EXPECT_EQ(results[0], Value(3));
  EXPECT_EQ(results[1], Value(true));
  EXPECT_EQ(results[2], Value(false)) << "a value that is not a number is the script's error";
  // Layers 0 and 5 give 1 + 32 = 33, which is 0x21; layer 37 adds no further bit.
  EXPECT_EQ(results[3], Value(0x21));
  EXPECT_EQ(results[4], Value(4));
  // The camera stands at z -10 and the corners lie 1 in front of it, so -10 + 1 = -9.
  EXPECT_EQ(results[5], Value(-9.0));
  EXPECT_EQ(results[6], Value("ba7816bf"));
  EXPECT_EQ(results[7], Value("W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM="));
  // SetX replaced the 1 set by SetPosition and left y at 2.
  EXPECT_EQ(results[8], Value(7.0));
  EXPECT_EQ(results[9], Value(2.0));
  // A null camera is raised as a script error.
  EXPECT_EQ(results[10], Value(false));
  EXPECT_EQ(results[11], Value(1.0));
  EXPECT_EQ(results[12], Value("c"));
}

}  // namespace
}  // namespace Mox::Dravel
