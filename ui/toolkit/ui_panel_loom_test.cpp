/*
 * Runs preview panels against packages packed into the built-in resource folder. The helpers write
 * and pack a package and create a panel that points at it; a step of the engine then runs the
 * panel's Start, and the tests look at the component, its touch box, its effect and the log.
 */
#include "ui/toolkit/ui_panel_loom.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "effects/vexel_behaviour.h"
#include "effects/vexel_unit.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "tools/ui_pack/ui_packer.h"
#include "ui/toolkit/em_render_support.h"
#include "ui/toolkit/g_image.h"
#include "ui/toolkit/stage.h"
#include "ui/toolkit/ui_package.h"
#include "ui/toolkit/ui_test_content.h"

namespace Loomkit {
namespace {

// Packages written as the app package's built-in resources, below the preview root.
class UIPanelLoomTest : public testing::UIContentTest {
 protected:
  UIPanelLoomTest() {
    // The effect file refers to its timeline by name, so the started effect is later known as
    // fx_glow_seq and not as fx_glow.
    Write("VX/EffectJson/fx/fx_glow.json",
          R"({"timelineName": "fx_glow_seq", "trackInfoList": []})");
    Write("VX/TimeLine/fx/fx_glow_seq.playable", R"({"duration": 1, "tracks": []})");
    PackAndStart();
  }
  // Play mode is global state that one test turns off, so it is restored for whatever runs next.
  ~UIPanelLoomTest() override { engine::Application::SetPlaying(true); }

  // Writes the description and real PNG files of the given sizes into a source folder, then packs
  // that folder to where the engine looks for built-in resources.
  void WriteResourcePackage(const std::string& name, const std::string& description,
                            const std::map<std::string, std::pair<int, int>>& images = {}) {
    const auto folder = root / "resource_source" / name;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / uipack::UIPacker::kDescriptionFile) << description;
    for (const auto& [file, size] : images) {
      const auto bytes =
          engine.CreateObject<engine::Texture2D>("png", size.first, size.second)->EncodeToPNG();
      std::ofstream(folder / file, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const auto target = root / "shipped" / engine::Resources::kFolderName / "Assets/Sources/UI";
    const uipack::UIPacker::Result packed = uipack::UIPacker::Pack(folder, target);
    ASSERT_TRUE(packed.ok()) << packed.error;
  }

  UIPanelLoom* Preview(const std::string& packageName, const std::string& componentName) {
    // AddComponent has already run Awake when the fields are set; Start reads them at the next
    // step, so tests can still change them after this returns.
    auto* panel = engine::GameObject::Create("Preview")->AddComponent<UIPanelLoom>();
    panel->packagePath =
        std::string(UIPanelLoom::kPackageRoot) + "/" + packageName + "/" + packageName;
    panel->packageName = packageName;
    panel->componentName = componentName;
    return panel;
  }
};

TEST_F(UIPanelLoomTest, ShowsItsComponentWithThePreviewPackagesFromBuiltInResources) {
  // Of the shared preview packages only common is written, so the panel also has to get along
  // without the others.
  WriteResourcePackage("common", R"({"images": ["star.png"], "components": [
      {"name": "Badge", "width": 8, "height": 8,
       "children": [{"kind": "image", "name": "icon", "image": "star"}]}]})",
                       {{"star.png", {8, 8}}});
  // The badge comes from common, so it can be built only if that package was added before Main is
  // made.
  WriteResourcePackage("Login", R"({"components": [{"name": "Main", "width": 40, "height": 30,
      "children": [{"kind": "component", "name": "badge", "component": "ui://common/Badge"}]}]})");
  UIPanelLoom* panel = Preview("Login", "Main");
  panel->position = {10, 20, 0};
  panel->scale = {2, 2};
  panel->hitTestMode = HitTestMode::Raycast;
  // True before the first step, because registration happens in Awake.
  EXPECT_TRUE(EMRenderSupport::Has(panel));
  Step();

  ASSERT_NE(panel->ui(), nullptr);
  EXPECT_NE(UIPackage::GetByName("common"), nullptr);
  EXPECT_NE(UIPackage::GetById(panel->packagePath), nullptr);
  EXPECT_EQ(panel->ui()->position(), (engine::Vector3{10, 20, 0}));
  EXPECT_EQ(panel->ui()->scaleX(), 2);
  EXPECT_EQ(ChildNames(panel->gameObject()), std::vector<std::string>{"Main"});
  auto* icon = static_cast<GImage*>(panel->ui()->GetChild("badge")->asCom()->GetChild("icon"));
  ASSERT_NE(icon->image()->texture, nullptr);
  EXPECT_NE(icon->image()->texture->nativeTexture(), nullptr)
      << "the atlas page came from the resources";
  // The box starts at 10, 20 and measures 40 x 30 at scale 2, so it ends at 90, 80: the point 89,
  // 79 is inside and 91, 81 outside.
  EXPECT_NE(panel->container()->HitTest({89, 79}), nullptr) << "inside the scaled box";
  EXPECT_EQ(panel->container()->HitTest({91, 81}), nullptr);
  EXPECT_EQ(panel->ui()->displayObject()->gameObject()->GetComponent<Vexel::VexelBehaviour>(),
            nullptr)
      << "no effect named, none started";

  // The package is registered by now, so this panel finds it by its id and goes straight to its
  // component.
  UIPanelLoom* withEffect = Preview("Login", "Main");
  withEffect->effectName = "fx_glow";
  Step();
  ASSERT_NE(withEffect->ui(), nullptr);
  auto* effect =
      withEffect->ui()->displayObject()->gameObject()->GetComponent<Vexel::VexelBehaviour>();
  ASSERT_NE(effect, nullptr) << "the effect starts on the component";
  EXPECT_EQ(effect->vexelUnit()->name, "fx_glow_seq");

  // Destroying the object runs OnDestroy, which takes the panel off the render targets.
  engine::DestroyImmediate(panel->gameObject());
  EXPECT_FALSE(EMRenderSupport::Has(panel));
}

TEST_F(UIPanelLoomTest, AMissingComponentOrPackageIsLoggedAndOutsidePlayNothingLoads) {
  WriteResourcePackage("Login", R"({"components": [{"name": "Main"}]})");
  // Two ways to fail with the same kind of message: here the package exists without the component,
  // below the package itself is absent.
  UIPanelLoom* missingComponent = Preview("Login", "Nothing");
  UIPanelLoom* missingPackage = Preview("Gone", "Main");
  Step();
  EXPECT_EQ(missingComponent->ui(), nullptr);
  EXPECT_EQ(missingPackage->ui(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Create Login/Nothing failed!"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Create Gone/Main failed!"));

  // Login is still registered from the first half; removing it makes the last check show that the
  // editing panel added nothing.
  UIPackage::RemoveAllPackages();
  engine::Application::SetPlaying(false);
  UIPanelLoom* editing = Preview("Login", "Main");
  Step();
  EXPECT_EQ(editing->ui(), nullptr);
  EXPECT_EQ(UIPackage::GetByName("Login"), nullptr);
}

}  // namespace
}  // namespace Loomkit
