/*
 * Runs one Lua script against sprite sheets, the quality level and touch input, to show that
 * scripts can reach them. The script stores its results in globals, which outlive the chunk, and
 * the test reads them back through Eval.
 */
#include <gtest/gtest.h>

#include <string>

#include "launcher/launcher_test_content.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input.h"

namespace Mox::Dravel {
namespace {

using reflect::Value;

// The sheet is 100 wide with frames at x 0 and 50, so their left edges have u 0.00 and 0.50.
constexpr const char* kAtlas = R"({"frames":{
  "h-run_0.png":{"frame":{"x":0,"y":0,"w":10,"h":10},"spriteSourceSize":{"x":0,"y":0,"w":10,"h":10},"sourceSize":{"w":10,"h":10}},
  "h-run_1.png":{"frame":{"x":50,"y":0,"w":10,"h":10},"spriteSourceSize":{"x":0,"y":0,"w":10,"h":10},"sourceSize":{"w":10,"h":10}}},
  "meta":{"size":{"w":100,"h":10}}})";

class SceneScriptsTest : public LuaHostTest {
 protected:
  // Input state is static, so the touch set here must not remain for other tests.
  ~SceneScriptsTest() override { engine::Input::Reset(); }
};

TEST_F(SceneScriptsTest, ScriptsDriveSpriteSheetsReadTheQualityLevelAndHearTheInput) {
  Write("fx/hero.json", kAtlas);
  // The mesh filter is needed: without one, Init logs an error and frames never advance.
  Write("fx/hero.prefab", R"({"name": "hero", "components": [
      {"type": "engine.MeshFilter"},
      {"type": "SpriteSheets", "fields": {"dataAsset": {"asset": "fx/hero.json"}}}]})");
  StartContent();
  Host().Initialize();
  engine::GameObject::Create("PersistRoot");

  // Init gives the filter a new mesh, so the script fetches the mesh only afterwards.
  Host().DoString(R"(
    local hero = host.Mox.Dravel.AssetManager.Instance:InstantiateSync("fx/hero.prefab")
    local sheets = hero:GetComponent("SpriteSheets")
    sheets:Init()
    local mesh = hero:GetComponent("engine.MeshFilter").mesh
    shown = {}
    for _, dt in ipairs({0, 0.07, 0.07}) do
      sheets:UpdateFrame(dt)
      shown[#shown + 1] = string.format("%.2f", mesh.uv[1].x)
    end
    valid = sheets:IsValidAnimation("run")
    level = host.Mox.Dravel["Singleton<QualityManager>"].Instance:GetLevel()
    host.Mox.Dravel.InputBrain.instance:AddDownListener(function(pos, onUI)
      down = string.format("%g,%g,%s", pos.x, pos.y, tostring(onUI))
    end)
  )",
                  "test");
  // Each 0.07 advances one frame, and the second one loops back to the first.
  EXPECT_EQ(Eval("return table.concat(shown, ' ')"), Value("0.00 0.50 0.00"));
  EXPECT_EQ(Eval("return valid"), Value(true));
  EXPECT_EQ(Eval("return level"), Value(2));

  engine::Input::SetTouches({{0, {100, 200}, {}}});
  engine.Step(0.05);
  EXPECT_EQ(Eval("return down"), Value("100,200,false"));
}

}  // namespace
}  // namespace Mox::Dravel
