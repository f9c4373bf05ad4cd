/*
 * Drives UIRoot from Lua through its reflected type. A test writes its content, starts it and the
 * script host, and adds a UIRoot before any script runs, because the scripts reach the root
 * through UIRoot.instance. Callbacks leave their results in Lua globals; the test steps frames
 * until one is set, then compares the globals, read through Eval, with the state seen from C++.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "launcher/launcher_test_content.h"
#include "platform/engine/game_object.h"
#include "tools/ui_pack/ui_packer.h"
#include "ui/toolkit/ui_package.h"
#include "ui/ui_root.h"

namespace Mox::Dravel {
namespace {

using reflect::Value;

class UIRootScriptTest : public LuaHostTest {
 protected:
  ~UIRootScriptTest() override { Loomkit::UIPackage::RemoveAllPackages(); }
};

TEST_F(UIRootScriptTest, AScriptShowsAComponentAndBringsItToTheTop) {
  const auto folder = root / "ui_source" / "Login";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / uipack::UIPacker::kDescriptionFile)
      << R"({"components": [{"name": "Main", "userData": "order=3"}]})";
  ASSERT_TRUE(uipack::UIPacker::Pack(folder, root / "source").ok());
  StartContent();
  Host().Initialize();
  engine::GameObject::Create("UGUI")->AddComponent<UIRoot>();

  Host().DoString(R"(
    local ui = host.Mox.Dravel.UIRoot.instance
    ui:ShowComponent('Login', 'Main', nil, function(go, comp, userData, container)
      shown = go.name .. ' ' .. comp.name .. ' ' .. userData
      ui:BringToTop(3, go)
      order = go:GetComponent('Loomkit.UIPanel').sortingOrder
      layer = go.transform.parent.gameObject.name
    end)
  )",
                  "ui.lua");
  // Stops once the global is set, after five frames at the latest, so a callback that never comes
  // fails the checks below instead of hanging.
  for (int frame = 0; frame < 5 && Eval("return shown") == Value(); ++frame) Step();
  EXPECT_EQ(Eval("return shown"), Value("Main Main order=3"));
  // Order 3 starts at 3 * 1000, and the panel alone in its layer gets place 0: 3000.
  EXPECT_EQ(Eval("return order"), Value(3000));
  EXPECT_EQ(Eval("return layer"), Value("Order_Model"));
  // Lua counts from 1, so index 5 is the name of order 4.
  EXPECT_EQ(Eval("return host.Mox.Dravel.UIRoot.ORDER_NAME[5]"), Value("Tip"));
}

TEST_F(UIRootScriptTest, AScriptHostsAParticleAndSetsTheLateUpdateCallback) {
  Write("fx/spark.prefab", R"({"name": "spark"})");
  StartContent();
  Host().Initialize();
  UIRoot* root = engine::GameObject::Create("UGUI")->AddComponent<UIRoot>();

  Host().DoString(R"(
    local ui = host.Mox.Dravel.UIRoot.instance
    graph = host.Loomkit.GGraph()
    host.Loomkit.GRoot.inst:AddChild(graph)
    graph:AddParticle('fx/spark.prefab', function(go, wrapper)
      particle = go.name .. ' ' .. tostring(wrapper.wrapTarget == go) .. ' ' .. graph.particlePath
    end)
    late = 0
    ui.lateUpdateCB = function() late = late + 1 end
  )",
                  "particle.lua");
  for (int frame = 0; frame < 5 && Eval("return particle") == Value(); ++frame) Step();
  EXPECT_EQ(Eval("return particle"), Value("spark(Clone) true fx/spark.prefab"));
  EXPECT_EQ(root->particlePrefabCount(), 1u);
  // How many frames the loop took is not fixed, so this count is a baseline. No frame runs before
  // the next reading, so the script's own call adds exactly one.
  const std::int64_t lateCalls = Eval("return late").AsInt();
  EXPECT_GE(lateCalls, 1);

  // Read back, the callback is one function; a function written in is removed by itself.
  Host().DoString(R"(
    local ui = host.Mox.Dravel.UIRoot.instance
    ui.lateUpdateCB()
    function onLate() end
    ui.lateUpdateCB = onLate
    listed = ui.lateUpdateCB ~= nil
    ui:setLateUpdateCB(false, onLate)
    cleared = ui.lateUpdateCB == nil
    graph:Dispose()
  )",
                  "late.lua");
  EXPECT_EQ(Eval("return late").AsInt(), lateCalls + 1);
  EXPECT_EQ(Eval("return listed"), Value(true));
  EXPECT_EQ(Eval("return cleared"), Value(true));
  EXPECT_EQ(root->lateUpdateCount(), 0);
  // No frame is stepped after Dispose, so the graph must have unregistered and given back its
  // asset reference within that call.
  EXPECT_EQ(root->particlePrefabCount(), 0u);
  EXPECT_EQ(Refs("fx/spark.prefab"), 0u);
}

}  // namespace
}  // namespace Mox::Dravel
