/*
 * Exercises the link between UI objects and the engine objects that show them, through the public
 * calls of components and graphs, and then reads the engine side back. Changes run in both
 * directions: child order, removal, placement and disposal go from the UI to the engine, while a
 * destroyed engine object, a destroyed layer or a scene load must dispose the UI objects it held.
 * Tests keep shared pointers to UI objects and engine::Ref handles to engine objects, so that both
 * sides can still be queried after either has gone.
 */
#include "ui/toolkit/display_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "platform/engine/engine.h"
#include "ui/toolkit/g_component.h"
#include "ui/toolkit/g_graph.h"
#include "ui/toolkit/g_image.h"
#include "ui/toolkit/g_root.h"
#include "ui/toolkit/ui_panel.h"
#include "ui/toolkit/ui_test_content.h"

namespace Loomkit {
namespace {

using testing::UIContentTest;

class DisplayMirrorTest : public UIContentTest {
 protected:
  // A component of three named graphs; with a margin its children sit in "Container".
  std::shared_ptr<GComponent> Component(bool withMargin) {
    auto component = std::make_shared<GComponent>();
    component->SetName("Panel");
    component->SetSize(100, 100);
    // Set up before the loop adds anything, so the graphs are added to a component whose
    // container() is already separate from its displayObject().
    if (withMargin) component->SetupOverflow(false, false, {1, 2, 3, 4});
    for (const char* name : {"a", "b", "c"}) {
      auto graph = std::make_shared<GGraph>();
      graph->SetName(name);
      component->AddChild(graph);
    }
    return component;
  }
};

TEST_F(DisplayMirrorTest, EngineObjectsFollowTheChildrenThroughReorderRemoveAndDispose) {
  // Without a margin, the display object and the container list the same three children. With one,
  // the root holds just "Container" and the graphs sit one level lower, so reordering has to reach
  // the inner object.
  for (const bool withMargin : {false, true}) {
    auto component = Component(withMargin);
    engine::GameObject* root = component->displayObject()->gameObject();
    engine::GameObject* shown = component->container()->gameObject();
    const std::vector<std::string> direct = withMargin ? std::vector<std::string>{"Container"}
                                                       : std::vector<std::string>{"a", "b", "c"};
    EXPECT_EQ(ChildNames(root), direct);
    EXPECT_EQ(ChildNames(shown), (std::vector<std::string>{"a", "b", "c"}));

    // Moving the last child to index 0 shifts the others up by one: a, b, c becomes c, a, b.
    component->SetChildIndex(component->GetChild("c"), 0);
    EXPECT_EQ(ChildNames(shown), (std::vector<std::string>{"c", "a", "b"}));

    // A removed child is kept by whoever holds it, with its engine object.
    std::shared_ptr<GObject> removed = component->GetChild("a")->shared_from_this();
    component->RemoveChild(removed.get());
    EXPECT_EQ(ChildNames(shown), (std::vector<std::string>{"c", "b"}));
    // An engine::Ref tests false once its object is destroyed, so it can be checked after the
    // disposals below, where a raw pointer would dangle.
    engine::Ref<engine::GameObject> removedObject = removed->displayObject()->gameObject();
    EXPECT_TRUE(removedObject);

    std::shared_ptr<GObject> b = component->GetChild("b")->shared_from_this();
    engine::Ref<engine::GameObject> rootObject = root;
    engine::Ref<engine::GameObject> bObject = b->displayObject()->gameObject();
    // The component still holds c and b here. The shared pointer to b keeps the UI object in
    // memory, so its disposed flag and cleared parent can be read afterwards.
    component->Dispose();
    EXPECT_FALSE(rootObject) << "destroyed at once";
    EXPECT_FALSE(bObject);
    EXPECT_TRUE(b->isDisposed());
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_TRUE(removedObject) << "a removed child is not the component's to dispose";
    // Disposed objects stay safe to use.
    component->Dispose();
    component->SetXY(5, 5);
    // A disposed component takes no new child, so the count stays at 0.
    component->AddChild(std::make_shared<GGraph>());
    EXPECT_EQ(component->numChildren(), 0);
    removed->Dispose();
    EXPECT_FALSE(removedObject);
  }
}

TEST_F(DisplayMirrorTest, TransformHoldsPositionScaleAndAnglesWithYFlipped) {
  auto graph = std::make_shared<GGraph>();
  graph->SetXY(10, 20);
  graph->SetScale(2, 3);
  graph->SetRotation(30);
  graph->SetRotationX(5);
  graph->SetRotationY(6);
  const engine::Transform* transform = graph->displayObject()->gameObject()->transform();
  // The UI's y runs down and the engine's runs up, so y = 20 is stored as -20. The pivot is left
  // unset, so scale and rotation add no shift to the position.
  EXPECT_EQ(transform->localPosition(), (engine::Vector3{10, -20, 0}));
  EXPECT_EQ(transform->localScale(), (engine::Vector3{2, 3, 1}));
  const engine::Vector3 angles = transform->localEulerAngles();
  EXPECT_NEAR(angles.x, 5, 1e-3);
  EXPECT_NEAR(angles.y, 6, 1e-3);
  // Rotation is stored negated, and -30 degrees reads back as 330. The tolerance is there because
  // the angles are recovered from a quaternion.
  EXPECT_NEAR(angles.z, 360 - 30, 1e-3);
}

// A write that leaves the angles alone still puts the whole placement back, rotation included,
// and a rotation of -0 turns the quaternion by +0 exactly as one computed afresh.
TEST_F(DisplayMirrorTest, EveryWriteReassertsTheRotationTheAnglesGive) {
  auto graph = std::make_shared<GGraph>();
  graph->SetRotation(30);
  graph->SetRotationX(5);
  graph->SetRotationY(6);
  engine::Transform* transform = graph->displayObject()->gameObject()->transform();
  // Overwrites the rotation without telling the graph. The SetXY that follows changes no angle,
  // yet it has to write the rotation back from the angles the graph holds.
  transform->SetLocalRotation(engine::Quaternion::identity());
  graph->SetXY(10, 20);
  const auto expectExactly = [&](engine::Vector3 degrees) {
    const engine::Quaternion expected = engine::Quaternion::Euler(degrees);
    const engine::Quaternion actual = transform->localRotation();
    for (auto [got, want] : {std::pair{actual.x, expected.x}, std::pair{actual.y, expected.y},
                             std::pair{actual.z, expected.z}, std::pair{actual.w, expected.w}}) {
      EXPECT_EQ(got, want);
      // Equality alone treats -0 and +0 as the same, so the sign bit is compared separately.
      EXPECT_EQ(std::signbit(got), std::signbit(want));
    }
  };
  expectExactly({5, 6, -30});
  graph->SetRotationX(0);
  graph->SetRotationY(0);
  graph->SetRotation(0);
  // Negating a rotation of 0 gives -0.0f, and negating -0.0f gives +0. The two inputs compare
  // equal but yield different quaternion signs, so a cached rotation has to be looked up by the
  // bits of the angles rather than by their value.
  expectExactly({0, 0, -0.0f});
  graph->SetRotation(-0.0f);
  expectExactly({0, 0, 0.0f});
}

TEST_F(DisplayMirrorTest, EngineObjectDestroyedFromOutsideDisposesItsUIObjectOnce) {
  // Counts the disposals that do something.
  class Counting : public GComponent {
   public:
    void Dispose() override {
      // Read before the base call, because that call is what marks the object disposed.
      if (!isDisposed()) ++disposals;
      GComponent::Dispose();
    }
    int disposals = 0;
  };
  auto outer = std::make_shared<Counting>();
  auto inner = std::make_shared<Counting>();
  outer->AddChild(inner);
  engine::Ref<engine::GameObject> innerObject = inner->displayObject()->gameObject();

  // Goes straight to the engine, so the UI learns of it from the destroyed object. The inner
  // component can be reached both through its parent's disposal and through the loss of its own
  // engine object, yet it must count one disposal.
  engine::Engine::Current().DestroyImmediate(outer->displayObject()->gameObject());

  EXPECT_EQ(outer->disposals, 1);
  EXPECT_EQ(inner->disposals, 1);
  EXPECT_FALSE(innerObject);
  EXPECT_EQ(outer->numChildren(), 0);
  outer->Dispose();
  EXPECT_EQ(outer->disposals, 1);
}

TEST_F(DisplayMirrorTest, PanelDestroyedWithItsLayerDisposesItsComponentWithoutDestroyingTwice) {
  engine::GameObject* layer = engine::GameObject::Create("Order_Main");
  engine::GameObject* panelObject = engine::GameObject::Create("Main");
  // Puts the panel below the layer, so that destroying the layer takes the panel and the
  // component's objects with it.
  panelObject->transform()->SetParent(layer->transform(), false);
  auto* panel = panelObject->AddComponent<UIPanel>();
  auto component = Component(true);
  std::shared_ptr<GObject> child = component->GetChild("a")->shared_from_this();
  panel->SetUI(component);
  ASSERT_EQ(ChildNames(panelObject), std::vector<std::string>{"Panel"});
  const int objectsBefore = static_cast<int>(engine.AllObjects().size());

  // Destroy is given a Step before its effects are checked, unlike DestroyImmediate, whose result
  // can be read on the next line.
  engine.Destroy(layer);
  Step();

  EXPECT_TRUE(component->isDisposed());
  EXPECT_TRUE(child->isDisposed());
  EXPECT_LT(static_cast<int>(engine.AllObjects().size()), objectsBefore);
  EXPECT_TRUE(Stage::inst().panels().empty());
}

TEST_F(DisplayMirrorTest, UIObjectsSurviveASceneLoadOnTheRootAndGoWithTheSceneElsewhere) {
  // This component hangs under GRoot, while the loose one below has no parent. That is the only
  // difference between them, and it decides which one outlives the scene load.
  auto onRoot = Component(false);
  GRoot::inst().AddChild(onRoot);
  auto loose = Component(false);
  engine.LoadScene("Next");
  EXPECT_FALSE(onRoot->isDisposed());
  EXPECT_TRUE(loose->isDisposed());
  EXPECT_EQ(Stage::inst().root(), &GRoot::inst());
  // Fetched after the load, so these checks show that the stage still has a camera with its
  // default settings in the new scene.
  const engine::Camera* camera = Stage::inst().camera();
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(camera->orthographic());
  EXPECT_EQ(camera->orthographicSize(), Stage::kDefaultCameraSize);
  EXPECT_EQ(camera->gameObject()->name(), "Stage Camera");
}

}  // namespace
}  // namespace Loomkit
