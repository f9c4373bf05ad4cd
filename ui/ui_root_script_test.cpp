#include <gtest/gtest.h>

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
  for (int frame = 0; frame < 5 && Eval("return shown") == Value(); ++frame) Step();
  EXPECT_EQ(Eval("return shown"), Value("Main Main order=3"));
  EXPECT_EQ(Eval("return order"), Value(3000));
  EXPECT_EQ(Eval("return layer"), Value("Order_Model"));
  EXPECT_EQ(Eval("return host.Mox.Dravel.UIRoot.ORDER_NAME[5]"), Value("Tip"));
}

}  // namespace
}  // namespace Mox::Dravel
