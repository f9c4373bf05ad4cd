/*
 * Runs Lua scripts against the bound PostProcessManager and compares the values they return with
 * the expected ones. The fixture adds a Lua environment to PostfxScene, so a script's changes can
 * also be followed through a rendered frame into the materials.
 */
#include <gtest/gtest.h>

#include "launcher/script_binding_config.h"
#include "platform/lua/lua_env.h"
#include "postfx/post_process_manager.h"
#include "postfx/postfx_test_scene.h"

namespace Mox::Dravel {
namespace {

using reflect::Value;

class PostProcessManagerScriptTest : public PostfxScene {
 protected:
  PostProcessManagerScriptTest() {
    // The types go into the global registry first; Apply then works on the environment, which must
    // exist by that point.
    ScriptBindingConfig::RegisterScriptTypes(reflect::Registry::Global());
    env = std::make_unique<lua::LuaEnv>();
    ScriptBindingConfig::Apply(*env);
  }
  // Ends the Lua environment while the scene's pipeline and engine still exist, since the base
  // destructor runs afterwards.
  ~PostProcessManagerScriptTest() override { env.reset(); }

  std::unique_ptr<lua::LuaEnv> env;
};

TEST_F(PostProcessManagerScriptTest, ScriptsBuildAGlobalVolumeSwitchEffectsAndReadTheValuesBack) {
  Install();
  const std::vector<Value> results = env->DoString(R"(
    local V2, Color = host.engine.Vector2, host.engine.Color
    local M = host.Mox.Dravel.PostProcessManager
    local volume = host.render.Volume.Add(host.engine.GameObject.Create('Lua Volume'))
    local profile = host.render.VolumeProfile.Create()
    volume.profile = profile
    volume.priority = 5
    M.UpdateRadialBlurEffect(profile, true, V2(1.5, -0.2), 0.5, 10, 40)
    M.UpdateRadialLineEffect(profile, true, Color(1, 0, 0, 1), V2(0.5, 0.5), V2(1, 500), 0.25,
      0.1, 0.1)
    M.UpdateInvertEffect(profile, false, V2(0, 0), 1)
    local blur, line = profile.components[1], profile.components[2]
    local scatterWithout = M.GetBloomScatter(profile)
    profile:Add('render.Bloom', false)
    M.SetBloomScatter(profile, 1.5)
    return #profile.components, blur.times.value, blur.center.value.x, blur.center.value.y,
      line.color.value.r, line.amount.overrideState, blur:IsActive(), scatterWithout,
      M.GetBloomScatter(profile), volume.isGlobal
  )",
                                                   "volume.lua");
  // Three components: blur, line and bloom, as hiding the missing invert adds none. Times 40
  // became 16, center (1.5, -0.2) became (1, 0) and scatter 1.5 became 1.
  EXPECT_EQ(results, (std::vector<Value>{3, 16, 1.0, 0.0, 1.0, true, true, 0.0, 1.0, true}));

  Step();
  // The vector packs the clamped center, then blur 10 and times 16.
  EXPECT_EQ(materials().radialBlur->GetVector("_Center"), (engine::Vector4{1, 0, 10, 16}));
  EXPECT_FLOAT_EQ(materials().radialLine->GetFloat("_amount"), 0.25f);
}

TEST_F(PostProcessManagerScriptTest, ScriptsMakeShowAndDestroyTheCaptureTexture) {
  // The script clears nTexture before destroying, so DestroyFrameTexture finds no wrapper to
  // dispose and the loader's own one still reports its width.
  const std::vector<Value> results = env->DoString(R"(
    local M = host.Mox.Dravel.PostProcessManager
    local loader = host.Loomkit.GLoader()
    M.ShowFrame(loader)
    local shownBefore = loader.texture
    M.GenerateFrameTexture()
    M.ShowFrame(loader)
    M.ShowFrame(nil)
    local texture = M.texture
    local readOnly = pcall(function() M.captureFrame = true end)
    M.nTexture = nil
    M.DestroyFrameTexture()
    return shownBefore, texture.width, texture.height, texture.depth, loader.texture.width,
      texture:IsCreated(), M.texture, M.captureFrame, readOnly
  )",
                                                   "capture.lua");
  // The last false is pcall's answer: assigning captureFrame from a script fails.
  EXPECT_EQ(results,
            (std::vector<Value>{Value(), 1280, 720, 0, 1280, false, Value(), false, false}));
  // Statics outlive the fixture, so the wrapper is cleared for later tests even if the script left
  // one.
  PostProcessManager::SetNTexture(nullptr);
}

}  // namespace
}  // namespace Mox::Dravel
