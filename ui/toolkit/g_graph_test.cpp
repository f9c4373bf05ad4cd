/*
 * Runs GGraph's particle hosting against packed content, the asset facade and a UI root. A test
 * asks for a template, steps frames until the callback has answered, and then compares three
 * things that have to agree: the graph's display object, the root's registration count and the
 * reference count of the asset key. The remaining tests cover the ways a request can end without
 * an instance.
 */
#include "ui/toolkit/g_graph.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "assets/asset_manager.h"
#include "content_update/asset_packet_manager.h"
#include "platform/catalog/catalog.h"
#include "platform/engine/asset_types.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/game_object.h"
#include "platform/engine/renderer.h"
#include "platform/engine/sorting_group.h"
#include "ui/toolkit/g_root.h"
#include "ui/toolkit/go_wrapper.h"
#include "ui/toolkit/ui_test_content.h"
#include "ui/ui_root.h"

namespace Loomkit {
namespace {

using Mox::Dravel::AssetManager;
using Mox::Dravel::AssetPacketManager;
using Mox::Dravel::UIRoot;

constexpr const char* kSpark = "fx/spark/spark.prefab";
constexpr const char* kGlow = "fx/glow/glow.prefab";
constexpr const char* kFar = "fx/far/far.prefab";
// No template is written under this key, so instantiating it has to fail.
constexpr const char* kNone = "fx/none/none.prefab";

// The renderer sits on a child of the template's root, so sorting has to search below the instance
// to find it.
std::string ParticleTemplate(const std::string& name) {
  return R"({"name": ")" + name +
         R"(", "children": [{"name": "fx", "components": [{"type": "engine.ParticleSystemRenderer"}]}]})";
}

// Particle templates packed into the real catalogue, far's bundle left out of the app package
// by a packet build (so not downloaded), with a UI root and a graph on the toolkit root.
class GGraphParticleTest : public testing::UIContentTest {
 protected:
  GGraphParticleTest() {
    // The packet manager is a singleton; state from an earlier test would decide what counts as
    // downloaded.
    AssetPacketManager::Instance().ResetEnv();
    // The templates' components are made by type name.
    engine::RegisterEngineTypes();
    engine::RegisterAssetTypes();
    // Made before the graph, so that requests find a root to register with.
    uiRoot = engine::GameObject::Create("UGUI")->AddComponent<UIRoot>();
    Write(kSpark, ParticleTemplate("spark"));
    Write(kGlow, ParticleTemplate("glow"));
    Write(kFar, ParticleTemplate("far"));
    pack::PackOptions options;
    options.splitFolders = {"fx"};
    options.leaveOut = {{"aa/Android/fx_assets_fx/far", 0}};
    options.packetOut = (root / "server").string();
    // Packs what has been written so far, so the templates have to be on disk by now.
    PackAndStart(options);
    // Nothing is fetched here: the address only has to be given.
    AssetPacketManager::Instance().init("http://127.0.0.1:9/cdn");
    graph = std::make_shared<GGraph>();
    GRoot::inst().AddChild(graph);
  }
  ~GGraphParticleTest() override {
    // A repeated Dispose returns at once, so a test may have disposed the graph already.
    graph->Dispose();
    AssetPacketManager::Instance().ResetEnv();
  }

  // Holds what the callback was given. The flag tells a request answered with nulls from one not
  // answered at all.
  struct Arrival {
    bool called = false;
    engine::GameObject* go = nullptr;
    GoWrapper* wrapper = nullptr;
  };
  // The callback keeps a reference, so the Arrival has to outlive the request.
  Mox::Dravel::AddParticleCallback Into(Arrival& arrival) {
    return [&arrival](engine::GameObject* go, GoWrapper* wrapper) {
      EXPECT_FALSE(arrival.called) << "called once";
      arrival = {true, go, wrapper};
    };
  }
  // Stops after 8 frames, so a callback that does not come shows as a failed expectation instead
  // of a hang.
  void StepUntilCalled(const Arrival& arrival) {
    for (int frame = 0; frame < 8 && !arrival.called; ++frame) Step();
  }
  // The sorting order the particle pass gives the hosted instance's group, its renderer at
  // `order` (template instances start at 0).
  int SortedAs(const Arrival& arrival, int order) {
    // The order is set on the renderer and one frame lets the pass copy it to the group on the
    // wrapper's object. A result of -1 means that no group was added.
    arrival.go->GetComponentInChildren<engine::ParticleSystemRenderer>()->SetSortingOrder(order);
    Step();
    auto* group = arrival.wrapper->gameObject()->GetComponent<engine::SortingGroup>();
    return group != nullptr ? group->sortingOrder() : -1;
  }

  // A plain pointer: it dangles once a test destroys the root's object.
  UIRoot* uiRoot;
  std::shared_ptr<GGraph> graph;
};

TEST_F(GGraphParticleTest, TheInstanceReplacesTheShapeAndJoinsTheParticlePass) {
  Arrival arrival;
  graph->AddParticle(kSpark, Into(arrival));
  EXPECT_EQ(graph->particlePath, kSpark);
  // The reference is counted from the request on, before any instance exists.
  EXPECT_EQ(Refs(kSpark), 1u);
  StepUntilCalled(arrival);
  ASSERT_TRUE(arrival.called);
  ASSERT_NE(arrival.go, nullptr);
  ASSERT_NE(arrival.wrapper, nullptr);
  EXPECT_EQ(arrival.go->name(), "spark(Clone)");
  EXPECT_EQ(graph->displayObject(), arrival.wrapper);
  EXPECT_EQ(graph->shape(), nullptr) << "the shape was disposed";
  EXPECT_EQ(arrival.wrapper->wrapTarget(), arrival.go);
  EXPECT_EQ(arrival.go->transform()->parent(), arrival.wrapper->gameObject()->transform());
  EXPECT_EQ(arrival.wrapper->parent(), GRoot::inst().container())
      << "in the graph's place in its parent";
  EXPECT_EQ(uiRoot->particlePrefabCount(), 1u);
  // Instances start at 0, so reading 12 shows that the pass really copied the order.
  EXPECT_EQ(SortedAs(arrival, 12), 12) << "sorted by the pass";

  // Leaving the pass gives the template's key back.
  engine::Ref<engine::GameObject> instance = arrival.go;
  uiRoot->RemoveParticlePrefab(graph.get());
  EXPECT_EQ(uiRoot->particlePrefabCount(), 0u);
  EXPECT_EQ(graph->particlePath, "");
  EXPECT_EQ(Refs(kSpark), 0u);
  EXPECT_TRUE(instance) << "the instance stays with its wrapper";
}

TEST_F(GGraphParticleTest, ASecondParticleGivesTheFirstKeyBackAndTakesItsPlace) {
  Arrival first, second;
  graph->AddParticle(kSpark, Into(first));
  StepUntilCalled(first);
  ASSERT_NE(first.go, nullptr);
  engine::Ref<engine::GameObject> firstInstance = first.go;
  graph->AddParticle(kGlow, Into(second));
  // No frame has run since the second request, so the key went back inside AddParticle itself.
  EXPECT_EQ(Refs(kSpark), 0u) << "released before the second loads";
  EXPECT_EQ(Refs(kGlow), 1u);
  EXPECT_EQ(graph->particlePath, kGlow);
  EXPECT_EQ(uiRoot->particlePrefabCount(), 0u);
  StepUntilCalled(second);
  ASSERT_NE(second.go, nullptr);
  EXPECT_EQ(graph->displayObject(), second.wrapper);
  EXPECT_EQ(uiRoot->particlePrefabCount(), 1u);
  EXPECT_EQ(SortedAs(second, 3), 3);
  EXPECT_FALSE(firstInstance) << "destroyed with its wrapper";

  engine::Ref<engine::GameObject> secondInstance = second.go;
  graph->Dispose();
  EXPECT_EQ(uiRoot->particlePrefabCount(), 0u) << "unregistered by Dispose";
  EXPECT_EQ(Refs(kGlow), 0u);
  // One more frame runs before the check, so a destruction put off to the end of the frame counts
  // too.
  Step();
  EXPECT_FALSE(secondInstance);
}

TEST_F(GGraphParticleTest, AnInstanceArrivingTooLateIsDestroyedAndReportsNone) {
  struct Case {
    const char* name;
    std::function<void()> meanwhile;
  };
  // Each case trips a different part of the completion's test: the disposed flag, the request
  // number and the root's generation.
  const Case cases[] = {
      {"graph disposed", [this] { graph->Dispose(); }},
      {"asked again", [this] { graph->AddParticle(kGlow, nullptr); }},
      {"restart", [this] { uiRoot->ResetEnv(); }},
  };
  // Sized up front because the callbacks refer to its elements; growing the vector would move
  // them.
  std::vector<Arrival> arrivals(std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    graph->Dispose();
    graph = std::make_shared<GGraph>();
    GRoot::inst().AddChild(graph);
    graph->AddParticle(kSpark, Into(arrivals[i]));
    // Another holder keeps the key loading whatever the graph gives back.
    AssetManager::Instance().PreloadAsset(kSpark, nullptr);
    c.meanwhile();
    StepUntilCalled(arrivals[i]);
    Step();
    EXPECT_TRUE(arrivals[i].called) << c.name;
    EXPECT_EQ(arrivals[i].go, nullptr) << c.name;
    EXPECT_EQ(arrivals[i].wrapper, nullptr) << c.name;
    EXPECT_EQ(engine::GameObject::Find("spark(Clone)"), nullptr) << c.name << ": destroyed";
    // Returns the preload's reference. After the first two cases the count is then 0 and the key
    // can be unloaded; after the restart the graph's own reference remains.
    AssetManager::Instance().ReleaseAsset(kSpark, 1);
    // Loaded, a key would answer the next case at once.
    AssetManager::Instance().ClearUnUsedAssets(false);
  }
  // The late instance was freed, but its completion does not clear the path, so the key waits for
  // the graph's Dispose.
  EXPECT_EQ(Refs(kSpark), 1u) << "after the restart the graph keeps its key";
  graph->Dispose();
  EXPECT_EQ(Refs(kSpark), 0u);
}

TEST_F(GGraphParticleTest, ARequestGivenBackWhileLoadingIsNotAnswered) {
  Arrival dropped;
  graph->AddParticle(kSpark, Into(dropped));
  graph->Dispose();
  EXPECT_EQ(Refs(kSpark), 0u);
  // As many frames as StepUntilCalled allows, so a late answer would have shown.
  Step(8);
  EXPECT_FALSE(dropped.called) << "the facade drops a load whose last reference went";
  EXPECT_EQ(engine::GameObject::Find("spark(Clone)"), nullptr);
}

TEST_F(GGraphParticleTest, MissingContentOrAFailedInstanceReportsNone) {
  Arrival notDownloaded;
  graph->AddParticle(kFar, Into(notDownloaded));
  // Answered inside AddParticle, before the path is stored, so no frame is needed and the path
  // stays empty.
  EXPECT_TRUE(notDownloaded.called) << "at once";
  EXPECT_EQ(notDownloaded.go, nullptr);
  EXPECT_EQ(graph->particlePath, "");
  EXPECT_EQ(Manager().FindLoader(kFar), nullptr) << "nothing loaded or fetched";

  Arrival unknown;
  graph->AddParticle(kNone, Into(unknown));
  StepUntilCalled(unknown);
  EXPECT_TRUE(unknown.called);
  EXPECT_EQ(unknown.go, nullptr);
  EXPECT_NE(graph->shape(), nullptr) << "the shape stays";
  EXPECT_EQ(uiRoot->particlePrefabCount(), 0u);
  EXPECT_EQ(Refs(kNone), 0u) << "the facade took the failed load's reference back";
}

TEST_F(GGraphParticleTest, AFailedInstanceHoldsNoKeyToGiveBack) {
  // This template exists and is packed; only its loading is made to fail, unlike the unknown key
  // above.
  catalog::Catalog::Instance().FailNextLoads(kSpark, 4);
  Arrival failed;
  graph->AddParticle(kSpark, Into(failed));
  StepUntilCalled(failed);
  ASSERT_TRUE(failed.called);
  EXPECT_EQ(failed.go, nullptr);
  EXPECT_EQ(Refs(kSpark), 0u);
  EXPECT_EQ(graph->particlePath, "");
  // The count goes from 0 to 1 for this holder. Had the graph kept its path after the failure, its
  // Dispose would take the count back to 0.
  ASSERT_NE(AssetManager::Instance().LoadAssetSync(kSpark), nullptr) << "another holder";
  graph->Dispose();
  EXPECT_EQ(Refs(kSpark), 1u) << "the other holder's reference stays";
}

TEST_F(GGraphParticleTest, WithoutAUIRootTheKeyIsStillGivenBack) {
  // With no root when the request is made, the completion skips the generation test and the
  // instance is accepted. RemoveFromParticlePass then releases the key itself.
  engine::DestroyImmediate(uiRoot->gameObject());
  Arrival arrival;
  graph->AddParticle(kSpark, Into(arrival));
  StepUntilCalled(arrival);
  EXPECT_NE(arrival.go, nullptr);
  graph->AddParticle(kGlow, nullptr);
  EXPECT_EQ(Refs(kSpark), 0u);
  graph->Dispose();
  EXPECT_EQ(Refs(kGlow), 0u);
}

}  // namespace
}  // namespace Loomkit
