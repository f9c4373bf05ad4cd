/*
 * Checks UIRoot from C++ against a running engine and packed test content. The fixture makes the
 * root first; a test that needs content then writes it, calls PackAndStart and steps frames,
 * because loads finish and callbacks arrive over later frames. Results are read from the scene
 * itself: parents, sorting orders, asset reference counts and the arguments handed to callbacks.
 */
#include "ui/ui_root.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "effects/particle_behaviour.h"
#include "platform/engine/camera.h"
#include "platform/engine/input.h"
#include "platform/engine/physics.h"
#include "platform/engine/renderer.h"
#include "platform/engine/screen.h"
#include "platform/engine/sorting_group.h"
#include "ui/toolkit/g_graph.h"
#include "ui/toolkit/g_root.h"
#include "ui/toolkit/ui_panel.h"
#include "ui/toolkit/ui_test_content.h"

namespace Mox::Dravel {
namespace {

using Loomkit::FitScreen;
using Loomkit::GComponent;
using Loomkit::UIPackage;
using Loomkit::UIPanel;

class UIRootTest : public Loomkit::testing::UIContentTest {
 protected:
  UIRootTest() { root = engine::GameObject::Create("UGUI")->AddComponent<UIRoot>(); }

  // Packages named `name` with one image and one component "Main" showing it.
  void WriteImagePackage(const std::string& name) {
    WriteUIPackage(name, R"({"images": ["bg.png"], "components": [{"name": "Main",
        "children": [{"kind": "image", "name": "bg", "image": "bg"}]}]})",
                   {{"bg.png", {4, 4}}});
  }

  // The called flag tells a callback that came with nulls, as for a missing package, from one that
  // did not come at all.
  struct Shown {
    engine::GameObject* parentGO = nullptr;
    GComponent* comp = nullptr;
    std::string userData;
    Loomkit::Container* container = nullptr;
    bool called = false;
  };
  // Steps up to five frames and stops once the callback has run. If none comes, the result keeps
  // its nulls and called stays false.
  Shown Show(const std::string& package, const std::string& component,
             const std::shared_ptr<GComponent>& parent = nullptr) {
    Shown shown;
    root->ShowComponent(package, component, parent,
                        [&shown](engine::GameObject* go, GComponent* comp, const std::string& data,
                                 Loomkit::Container* container) {
                          shown = {go, comp, data, container, true};
                        });
    for (int frame = 0; frame < 5 && !shown.called; ++frame) Step();
    return shown;
  }
  static UIPanel* PanelOf(engine::GameObject* object) {
    return object ? object->GetComponent<UIPanel>() : nullptr;
  }

  UIRoot* root;
};

// User data is read as key=value lines. order=0 picks Order_Map; a missing order, one without a
// layer (9) and one that is no number (x) fall back to Order_Main, the last with a warning.
// popup=1 turns off the fit to the screen, as Pop shows with order=4 in Order_Tip, while popup=0
// keeps it.
TEST_F(UIRootTest, UserDataPicksTheLayerAndTheFitOfANewPanel) {
  WriteUIPackage("Opts", R"({"components": [
      {"name": "Plain"}, {"name": "Nine", "userData": "order=9"},
      {"name": "Zero", "userData": "order=0"}, {"name": "Bad", "userData": "order=x"},
      {"name": "Pop", "userData": "order=4\npopup=1"}, {"name": "Flat", "userData": "popup=0"}]})");
  PackAndStart();
  struct Case {
    const char* component;
    const char* layer;
    FitScreen fit;
  };
  const Case cases[] = {
      {"Plain", "Order_Main", FitScreen::FitSize}, {"Nine", "Order_Main", FitScreen::FitSize},
      {"Zero", "Order_Map", FitScreen::FitSize},   {"Bad", "Order_Main", FitScreen::FitSize},
      {"Pop", "Order_Tip", FitScreen::None},       {"Flat", "Order_Main", FitScreen::FitSize},
  };
  for (const Case& c : cases) {
    const Shown shown = Show("Opts", c.component);
    ASSERT_NE(shown.comp, nullptr) << c.component;
    ASSERT_NE(PanelOf(shown.parentGO), nullptr) << c.component;
    EXPECT_EQ(shown.parentGO->name(), c.component);
    EXPECT_EQ(shown.parentGO->transform()->parent()->gameObject()->name(), c.layer) << c.component;
    EXPECT_EQ(shown.parentGO->transform()->parent()->parent(), root->transform());
    EXPECT_EQ(PanelOf(shown.parentGO)->fitScreen, c.fit) << c.component;
    EXPECT_EQ(PanelOf(shown.parentGO)->ui(), shown.comp);
    EXPECT_EQ(shown.container, PanelOf(shown.parentGO)->container());
    EXPECT_TRUE(shown.comp->weaveBatching);
  }
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "\"order\" is not a number: x"));
  EXPECT_EQ(root->packageRefCount("Opts"), 6) << "one reference per show";
}

// A show with a parent adds the component to it and makes no panel of its own: parentGO and
// container are the parent's. Failed shows still call back, with nulls, so a caller waiting for
// the callback is not left hanging. A null callback is refused at once with invalid_argument.
TEST_F(UIRootTest, ParentsMissingPackagesAndComponentsGiveTheirShapes) {
  WriteUIPackage("Opts", R"({"components": [{"name": "Main"}, {"name": "Part"}]})");
  WriteUIPackage("Later", R"({"components": [{"name": "Part"}]})");
  PackAndStart();
  const Shown host = Show("Opts", "Main");
  ASSERT_NE(host.comp, nullptr);
  const auto parent = std::static_pointer_cast<GComponent>(host.comp->shared_from_this());
  const Shown child = Show("Opts", "Part", parent);
  ASSERT_NE(child.comp, nullptr);
  EXPECT_EQ(child.comp->parent(), parent.get());
  EXPECT_EQ(child.parentGO, parent->displayObject()->gameObject());
  EXPECT_EQ(child.container, parent->container());

  const Shown missing = Show("Gone", "Main");
  EXPECT_TRUE(missing.called);
  EXPECT_EQ(missing.comp, nullptr);
  EXPECT_EQ(missing.parentGO, nullptr);
  // The reference is counted though the package was not found.
  EXPECT_EQ(root->packageRefCount("Gone"), 1);
  const Shown noComponent = Show("Opts", "Nothing");
  EXPECT_TRUE(noComponent.called);
  EXPECT_EQ(noComponent.comp, nullptr);

  std::optional<std::pair<GComponent*, GComponent*>> prefab;
  root->LoadPrefab("Opts", "Part", parent,
                   [&](GComponent* comp, GComponent* in) { prefab.emplace(comp, in); });
  // No frame was stepped: with Opts already loaded, LoadPrefab calls back before it returns.
  ASSERT_TRUE(prefab);
  EXPECT_EQ(prefab->first->parent(), parent.get());
  EXPECT_EQ(prefab->second, parent.get());

  // The parent goes before the package arrives: nothing is shown, the component is disposed.
  bool late = false;
  root->ShowComponent("Later", "Part", parent,
                      [&](engine::GameObject* go, GComponent* comp, const std::string&,
                          Loomkit::Container*) { late = go == nullptr && comp == nullptr; });
  // Disposed before a frame runs, while the show is still waiting for Later.
  parent->Dispose();
  Step(5);
  EXPECT_TRUE(late);
  EXPECT_THROW(root->ShowComponent("Opts", "Main", nullptr, nullptr), std::invalid_argument);
  EXPECT_THROW(root->LoadPrefab("Opts", "Main", nullptr, nullptr), std::invalid_argument);
  EXPECT_THROW(root->ShowScene("x.prefab", "x", nullptr), std::invalid_argument);
}

// Panels of an order are numbered from order * 1000. One with an offset is pinned to that base
// plus its offset and takes no place; the others count up from 0 in child order, with the target
// after them. For order 3, A, C and T get 3000, 3001 and 3002, while B with offset 5 stays at
// 3005.
TEST_F(UIRootTest, BringToTopPacksUnpinnedPanelsAndPlacesTheTargetAfterThem) {
  engine::GameObject* layer = root->GetPanelByOrder(3);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->name(), "Order_Model");
  EXPECT_EQ(root->GetPanelByOrder(3), layer);
  const auto panel = [&](const std::string& name, int offset, engine::GameObject* in) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform()->SetParent(in->transform(), true);
    object->AddComponent<UIPanel>()->offset = offset;
    return object;
  };
  engine::GameObject* a = panel("A", 0, layer);
  engine::GameObject* b = panel("B", 5, layer);
  engine::GameObject* c = panel("C", 0, layer);
  engine::GameObject* t = panel("T", 0, root->GetPanelByOrder(1));
  root->BringToTop(3, t);
  EXPECT_EQ(ChildNames(layer), (std::vector<std::string>{"A", "B", "C", "T"}))
      << "from another layer: last";
  EXPECT_EQ(PanelOf(a)->sortingOrder(), 3000);
  EXPECT_EQ(PanelOf(b)->sortingOrder(), 3005);
  EXPECT_EQ(PanelOf(c)->sortingOrder(), 3001);
  EXPECT_EQ(PanelOf(t)->sortingOrder(), 3002);

  // C and T close up to 3000 and 3001 and A takes 3002, though A is still the first child, so
  // sorting orders need not follow the order of the children.
  root->BringToTop(3, a);
  EXPECT_EQ(ChildNames(layer), (std::vector<std::string>{"A", "B", "C", "T"}))
      << "already there: its place kept";
  EXPECT_EQ(PanelOf(c)->sortingOrder(), 3000);
  EXPECT_EQ(PanelOf(t)->sortingOrder(), 3001);
  EXPECT_EQ(PanelOf(a)->sortingOrder(), 3002);
  EXPECT_EQ(PanelOf(b)->sortingOrder(), 3005);

  log.Clear();
  EXPECT_EQ(root->GetPanelByOrder(8), nullptr);
  EXPECT_EQ(root->GetPanelByOrder(-1), nullptr);
  root->BringToTop(9, a);
  EXPECT_EQ(a->transform()->parent(), layer->transform());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "no layer of order 9"));
}

// Releasing a package's last reference puts it at the front of uselessPackages, and unloading
// waits for a frame in which the list is over the limit. Five idle packages stay loaded. The sixth
// starts a trim from the oldest end that goes beyond the one extra: P1 to P4 lose their atlas, and
// P6 and P5 remain.
TEST_F(UIRootTest, ReleasedPackagesKeepTheirAssetsUpToTheLimit) {
  const std::vector<std::string> names{"P1", "P2", "P3", "P4", "P5", "P6"};
  for (const std::string& name : names) WriteImagePackage(name);
  PackAndStart();
  const auto atlas = [](const std::string& name) {
    return "LOOM/" + name + "/" + name + "_atlas0.png";
  };
  for (const std::string& name : names) {
    ASSERT_NE(Show(name, "Main").comp, nullptr) << name;
  }
  Step(2);
  for (const std::string& name : names) ASSERT_EQ(Refs(atlas(name)), 1u) << name;
  for (int i = 0; i < 5; ++i) root->SubPackageRef(names[i]);
  Step();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Refs(atlas(names[i])), 1u) << "five keep theirs";
  root->SubPackageRef("P6");
  Step();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Refs(atlas(names[i])), 0u) << names[i];
  EXPECT_EQ(Refs(atlas("P5")), 1u);
  EXPECT_EQ(Refs(atlas("P6")), 1u);
  EXPECT_EQ(root->uselessPackages(), (std::vector<std::string>{"P6", "P5"}));
  EXPECT_NE(UIPackage::GetByName("P1"), nullptr) << "unloaded packages stay registered";
  EXPECT_EQ(root->packageRefCount("P1"), 0);

  root->AddPackageRef("P5");
  EXPECT_EQ(root->uselessPackages(), std::vector<std::string>{"P6"}) << "rescued";
  // The count of an unknown name stays at 0 rather than going negative, yet the name is listed as
  // the newest.
  root->SubPackageRef("Unknown");
  EXPECT_EQ(root->packageRefCount("Unknown"), 0);
  EXPECT_EQ(root->uselessPackages(), (std::vector<std::string>{"Unknown", "P6"}));

  // A negative limit must not make the trim run past the end of the list: both names go, and it
  // ends there.
  root->uselessPackageLimit = -3;
  Step();
  EXPECT_TRUE(root->uselessPackages().empty()) << "a negative limit stops at the first name";
  EXPECT_EQ(Refs(atlas("P6")), 0u);
  root->uselessPackageLimit = 0;
  // P5 still has the reference taken above; with a limit of 0, its release is followed by an
  // unload in the next frame.
  root->SubPackageRef("P5");
  Step();
  EXPECT_TRUE(root->uselessPackages().empty());
}

// ResetEnv destroys the layers and clears counts and callbacks before it returns, which is why the
// first checks come without a step. A show already under way still calls back, but with nulls, so
// nothing begun before the reset lands in the new layers.
TEST_F(UIRootTest, ResetEnvDropsLayersCountsCallbacksAndPendingShows) {
  WriteUIPackage("Opts", R"({"components": [{"name": "Main"}]})");
  WriteUIPackage("Later", R"({"components": [{"name": "Main"}]})");
  PackAndStart();
  // Ref turns false once its object is destroyed, which a raw pointer could not show.
  engine::Ref<engine::GameObject> shownPanel = Show("Opts", "Main").parentGO;
  engine::Ref<engine::GameObject> oldLayer = root->GetPanelByOrder(1);
  int lateCalls = 0;
  root->setLateUpdateCB(true, UIRoot::LateUpdateListener([&] { ++lateCalls; }));
  Shown pending;
  root->ShowComponent(
      "Later", "Main", nullptr,
      [&](engine::GameObject* go, GComponent* comp, const std::string&, Loomkit::Container*) {
        pending = {go, comp, "", nullptr, true};
      });
  root->ResetEnv();
  EXPECT_FALSE(shownPanel);
  EXPECT_FALSE(oldLayer);
  EXPECT_EQ(root->packageRefCount("Opts"), 0);
  EXPECT_EQ(root->lateUpdateCount(), 0);
  Step(5);
  EXPECT_TRUE(pending.called);
  EXPECT_EQ(pending.comp, nullptr) << "begun before the reset: shows nothing";
  EXPECT_EQ(lateCalls, 0);
  engine::GameObject* fresh = root->GetPanelByOrder(1);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(ChildNames(fresh), std::vector<std::string>{});
}

// Adding the same listener twice lists it once, and self is removed while the list is being run,
// so the run has to stand a change under it. The first frame calls first and self, the second
// calls first alone and the third calls nothing, which leaves three calls in all.
TEST_F(UIRootTest, LateUpdateCallbacksAreListedOnceAndMayRemoveThemselves) {
  std::vector<std::string> calls;
  UIRoot::LateUpdateListener first([&] { calls.push_back("first"); });
  // Declared before it is assigned because its own lambda has to name it for the removal.
  UIRoot::LateUpdateListener self;
  self = UIRoot::LateUpdateListener([&] {
    calls.push_back("self");
    root->setLateUpdateCB(false, self);
  });
  root->setLateUpdateCB(true, first);
  root->setLateUpdateCB(true, first);
  root->setLateUpdateCB(true, self);
  Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "self"}));
  Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "self", "first"}));
  root->setLateUpdateCB(false, first);
  Step();
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(UIRootTest, AScreenSizeChangeReachesTheRootAfterTheStagesEarlierHandler) {
  std::vector<std::string> seen;
  // A handler set before the root came is kept; the root's runs after it.
  Loomkit::Stage::inst().screenSizeChangedCB = [&seen] { seen.push_back("earlier"); };
  UIRoot* second = engine::GameObject::Create("UGUI2")->AddComponent<UIRoot>();
  second->screenSizeChangedCB = [&seen] { seen.push_back("root"); };
  engine::Screen::SetResolution(engine::Screen::width() + 100, engine::Screen::height());
  Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"earlier", "root"}));

  // The stage's handler outlives this root, so it must find the root gone and still call the
  // earlier handler.
  engine::DestroyImmediate(second->gameObject());
  engine::Screen::SetResolution(engine::Screen::width() - 100, engine::Screen::height());
  Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"earlier", "root", "earlier"}))
      << "a destroyed root is held weakly and hears nothing";
}

// One inset is written through UIRoot and read from GRoot, the other goes the opposite way, so a
// value kept in UIRoot alone would fail.
TEST_F(UIRootTest, InsetsReadAndWriteTheToolkitRoot) {
  root->SetLeftOffset(20);
  EXPECT_EQ(Loomkit::GRoot::inst().leftOffset(), 20);
  Loomkit::GRoot::inst().SetPhysicalTopOffset(30);
  EXPECT_EQ(root->physicalTopOffset(), 30);
}

// ShowScene makes a child named after the scene under sceneRootTrans before the template has
// loaded, and the instance goes inside it. For a missing template the callback gets null and an
// empty name, and the child stays: None is still listed after Town.
TEST_F(UIRootTest, ShowSceneParentsTheInstanceOrReportsTheMissingTemplate) {
  Write("scenes/town.prefab", R"({"name": "town"})");
  Write("scenes/port.prefab", R"({"name": "port"})");
  PackAndStart();
  engine::GameObject* scenes = engine::GameObject::Create("Scenes");
  root->sceneRootTrans = scenes->transform();
  std::optional<std::pair<engine::GameObject*, std::string>> result;
  root->ShowScene(
      "scenes/town.prefab", "Town",
      [&](engine::GameObject* go, const std::string& name) { result.emplace(go, name); });
  Step(5);
  ASSERT_TRUE(result);
  ASSERT_NE(result->first, nullptr);
  EXPECT_EQ(result->second, "Town");
  EXPECT_EQ(result->first->transform()->parent()->gameObject()->name(), "Town");
  EXPECT_EQ(ChildNames(scenes), std::vector<std::string>{"Town"});

  result.reset();
  root->ShowScene(
      "scenes/none.prefab", "None",
      [&](engine::GameObject* go, const std::string& name) { result.emplace(go, name); });
  Step(8);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->first, nullptr);
  EXPECT_EQ(result->second, "");
  EXPECT_EQ(ChildNames(scenes), (std::vector<std::string>{"Town", "None"}));

  result.reset();
  root->ShowScene(
      "scenes/port.prefab", "Gone",
      [&](engine::GameObject* go, const std::string& name) { result.emplace(go, name); });
  // Town is child 0 and None is child 1, so index 2 is the root just made for Gone. It is
  // destroyed before a frame lets the load finish.
  engine::DestroyImmediate(scenes->transform()->GetChild(2)->gameObject());
  Step(5);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->first, nullptr) << "its root went first";
}

TEST_F(UIRootTest, RayCastsFromThePointerUnlessItIsOverTheUI) {
  engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  cameraObject->transform()->SetPosition({0, 0, -10});
  engine::GameObject* box = engine::GameObject::Create("box");
  box->transform()->SetEulerAngles({0, 0, 45});
  box->transform()->SetLocalScale({3, 3, 3});
  box->AddComponent<engine::BoxCollider>();
  engine::GameObject* card = engine::GameObject::Create("card");
  card->AddComponent<engine::BoxCollider2D>();
  // The middle of a 1280 by 720 screen, so the ray runs along z through the origin, where both
  // objects stand.
  engine::Input::SetMouse({640, 360, 0});
  Step();
  EXPECT_EQ(root->GetRaycastObj(camera), box);
  // The box is scaled to 3, so its near face lies 1.5 before the origin; the turn about z leaves
  // that face at the same depth.
  EXPECT_NEAR(root->GetRayCastPoint(camera).z, -1.5f, 1e-3f);
  EXPECT_EQ(root->Get2DRaycastObj(camera), card);
  EXPECT_EQ(root->GetRaycastObj(nullptr), nullptr);
  EXPECT_EQ(root->GetRayCastPoint(nullptr), engine::Vector3{});

  auto cover = std::make_shared<GComponent>();
  cover->SetSize(1280, 720);
  // The cover has no children to be hit, so it must be opaque to take the pointer itself.
  cover->SetOpaque(true);
  Loomkit::GRoot::inst().AddChild(cover);
  Step();
  EXPECT_EQ(root->GetRaycastObj(camera), nullptr) << "over the UI";
  EXPECT_EQ(root->Get2DRaycastObj(camera), nullptr);
  EXPECT_EQ(root->GetRayCastPoint(camera), engine::Vector3{});
  cover->Dispose();
}

// The pass carries the sorting order of an object's renderers over to its SortingGroup. The card
// has a mesh renderer at 4, and its group ends at 4. The graph has a mesh renderer at 7 and, in a
// child, a particle renderer at 9, and ends at 9. The behaviour registers itself, while the graph
// is registered by hand.
TEST_F(UIRootTest, TheParticlePassSortsBehavioursThenGraphsAndDropsTheDead) {
  auto graph = std::make_shared<Loomkit::GGraph>();
  Loomkit::GRoot::inst().AddChild(graph);
  engine::GameObject* hosted = graph->displayObject()->gameObject();
  auto* renderer = hosted->AddComponent<engine::MeshRenderer>();
  renderer->SetSortingOrder(7);
  engine::GameObject* fx = engine::GameObject::Create("fx");
  fx->transform()->SetParent(hosted->transform());
  fx->AddComponent<engine::ParticleSystemRenderer>()->SetSortingOrder(9);
  root->AddParticlePrefab(graph);

  auto card = std::make_shared<GComponent>();
  Loomkit::GRoot::inst().AddChild(card);
  engine::GameObject* target = card->displayObject()->gameObject();
  auto* group = target->AddComponent<engine::SortingGroup>();
  target->AddComponent<engine::MeshRenderer>()->SetSortingOrder(4);
  auto* behaviour = target->AddComponent<Vexel::ParticleBehaviour>();
  EXPECT_EQ(root->particleBehaviourCount(), 1u) << "registered when created";
  Step();
  EXPECT_EQ(group->sortingOrder(), 4);
  EXPECT_EQ(hosted->GetComponent<engine::SortingGroup>()->sortingOrder(), 9)
      << "the particle renderer wins";

  engine::DestroyImmediate(behaviour);
  EXPECT_EQ(root->particleBehaviourCount(), 0u) << "unregistered when destroyed";
  graph->particlePath = "fx/spark.prefab";
  // The test still holds the graph, so its weak entry has not expired: it is the disposal that
  // takes it off the list.
  graph->Dispose();
  Step();
  EXPECT_EQ(root->particlePrefabCount(), 0u) << "a disposed graph leaves the pass";
}

}  // namespace
}  // namespace Mox::Dravel
