/*
 * Steps the engine frame by frame through the root's four collection routines and checks what has
 * happened by which frame or game time. A test writes its content files first, then calls Start,
 * which brings up the content, the Lua host and the root and notes the counter values. Progress is
 * afterwards read as a difference from those values, so collections done during start-up do not
 * count.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "assets/asset_manager.h"
#include "launcher/launcher_test_content.h"
#include "platform/engine/frame_stepping.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/engine/text_asset.h"
#include "platform/engine/texture.h"
#include "platform/engine/time.h"
#include "ui/ui_root.h"

namespace Mox::Dravel {
namespace {

// About 0.033 s of game time, the slack the timing checks allow.
constexpr double kFrame = 1.0 / 30;

// What the full clear has done so far.
struct Seen {
  int finalized;
  // True while the facade still finds the released loader, so it turns false when the pool is
  // cleared.
  bool pooled;
  int hostCollections;
  int unloads;
  bool calledBack;
  bool operator==(const Seen&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "{" << s.finalized << ", " << s.pooled << ", " << s.hostCollections << ", "
               << s.unloads << ", " << s.calledBack << "}";
  }
};

// The UI root's collection routines against the real Lua host and the real asset facade: a Lua
// table with a finalizer tells when the Lua state was fully collected, a released loader when the
// facade cleared its pool.
class UIRootCollectionTest : public LuaHostTest {
 protected:
  // Host().Initialize() has to come before the script below, and the two counters are read last so
  // that the set-up itself is not counted.
  void Start() {
    StartContent();
    Host().Initialize();
    uiRoot = engine::GameObject::Create("UGUI")->AddComponent<UIRoot>();
    // With the automatic collector stopped, the unreachable table is finalized only by an explicit
    // collection. The finalizer is in the metatable when setmetatable is called, which Lua
    // requires for it to run.
    Host().DoString(R"(
      collectgarbage("stop")
      finalized = 0
      setmetatable({}, {__gc = function() finalized = finalized + 1 end})
    )",
                    "finalizer.lua");
    hostCollections = engine::GC::collectCount();
    unloads = engine::Resources::unloadUnusedAssetsCount();
  }
  static int Finalized() { return static_cast<int>(Eval("return finalized").AsInt()); }
  int HostCollections() const { return engine::GC::collectCount() - hostCollections; }
  int Unloads() const { return engine::Resources::unloadUnusedAssetsCount() - unloads; }

  // Game time from now until the condition holds, stepping frames.
  double ElapsedUntil(const std::function<bool()>& condition) {
    // Only whole frames are stepped, so the result can exceed the true wait by up to one frame.
    const double start = engine::Time::time();
    EXPECT_TRUE(engine::StepUntil(engine, condition));
    return engine::Time::time() - start;
  }

  UIRoot* uiRoot = nullptr;
  int hostCollections = 0;
  int unloads = 0;
};

// The clear is started inside a late update so that its frame F still has its end ahead. One Step
// then covers the end of F, and three more cover F + 1 to F + 3.
TEST_F(UIRootCollectionTest, TheFullClearRunsItsStepsAFrameApartAndCallsBackAtTheEndOfTheThird) {
  Write("t/a.txt", "a");
  Start();
  AssetManager::Instance().LoadAssetSync<engine::TextAsset>("t/a.txt");
  AssetManager::Instance().ReleaseAsset("t/a.txt", 1);
  // Releasing the only reference keeps the loader in the pool, which gives the facade's clear
  // something to remove.
  ASSERT_NE(Manager().FindLoader("t/a.txt"), nullptr) << "released into the pool";

  std::optional<int> started, calledAt;
  const auto seen = [&] {
    return Seen{Finalized(), Manager().FindLoader("t/a.txt") != nullptr, HostCollections(),
                Unloads(), calledAt.has_value()};
  };
  std::vector<Seen> frames;
  // Declared before it is assigned because the lambda removes the listener by this very variable.
  // Without the removal, every later frame would start another clear.
  UIRoot::LateUpdateListener start;
  start = UIRoot::LateUpdateListener([&] {
    started = engine::Time::frameCount();
    uiRoot->setLateUpdateCB(false, start);
    uiRoot->ClearUnUsedAssets([&] { calledAt = engine::Time::frameCount(); }, false);
    // Recorded before the frame ends, so this row shows what the clear does within the call
    // itself.
    frames.push_back(seen());
  });
  uiRoot->setLateUpdateCB(true, start);
  Step();
  ASSERT_TRUE(started) << "started in this frame";
  frames.push_back(seen());
  for (int frame = 1; frame <= 3; ++frame) {
    Step();
    frames.push_back(seen());
  }
  ASSERT_TRUE(calledAt);
  EXPECT_EQ(*calledAt, *started + 3);
  // Five rows: one from inside the late update, one after the first Step, and three from the loop.
  // Each row differs from the one before in a single field, which proves that no two steps share a
  // frame.
  const std::vector<Seen> expected{
      {1, true, 0, 0, false},   // at once: the Lua state
      {1, false, 0, 0, false},  // end of F: the facade's pool
      {1, false, 1, 0, false},  // end of F + 1: the host's collection
      {1, false, 1, 1, false},  // end of F + 2: the unload request
      {1, false, 1, 1, true},   // end of F + 3: the callback
  };
  EXPECT_EQ(frames, expected);
}

// Covers a released object, a released plain asset, an asset still held and a key never loaded.
// Only the second loses its asset, though the first loses its loader as well.
TEST_F(UIRootCollectionTest, ClearingOneAssetUnloadsOnlyAReleasedAssetThatIsNotAnObject) {
  Write("fx/hero.prefab", R"({"name": "hero"})");
  WritePng("img/a.png", 4, 4);
  WritePng("img/held.png", 4, 4);
  Start();
  struct Case {
    const char* key;
    bool load;
    bool release;
    bool unloaded;  // the asset destroyed
    bool deferred;  // called back at the end of the frame, not at once
    const char* log;
  };
  const Case cases[] = {
      {"fx/hero.prefab", true, true, false, true, " this asset type: engine.GameObject can not "},
      {"img/a.png", true, true, true, true, nullptr},
      {"img/held.png", true, false, false, false, "Asset: img/held.png refCount is not 0"},
      {"never/loaded.png", false, false, false, false, "Asset: never/loaded.png refCount is not 0"},
  };
  for (const Case& c : cases) {
    log.Clear();
    // A Ref reads as none once its object is destroyed, which is how the unload is noticed below.
    engine::Ref<engine::Object> asset =
        c.load ? AssetManager::Instance().LoadAssetSync(c.key) : nullptr;
    if (c.load) {
      ASSERT_TRUE(asset) << c.key;
    }
    if (c.release) AssetManager::Instance().ReleaseAsset(c.key, 1);
    bool calledBack = false;
    uiRoot->ClearSingleAsset(c.key, [&] { calledBack = true; });
    // Checked before any frame is stepped: a refused key has called back by now, a released one
    // has not.
    EXPECT_EQ(calledBack, !c.deferred) << c.key;
    Step();
    EXPECT_TRUE(calledBack) << c.key;
    // The load flag is needed because a key never loaded has an empty Ref too, and that must not
    // count as unloaded.
    EXPECT_EQ(c.load && !asset, c.unloaded) << c.key;
    EXPECT_EQ(Manager().FindLoader(c.key) != nullptr, c.load && !c.release)
        << c.key << ": a released loader goes";
    if (c.log) {
      EXPECT_TRUE(log.Contains(c.log)) << c.key;
    } else {
      EXPECT_FALSE(log.Contains("can not unload")) << c.key;
    }
  }
  // The refused clear left the held asset's single reference in place.
  EXPECT_EQ(Refs("img/held.png"), 1u);
  auto* again = AssetManager::Instance().LoadAssetSync<engine::Texture2D>("img/a.png");
  ASSERT_NE(again, nullptr) << "an unloaded asset loads again";
  EXPECT_EQ(again->width(), 4);
}

// The Lua collection comes first and the host's one wait later, with no unload by then.
TEST_F(UIRootCollectionTest, TheLightCollectionWaitsBeforeEachStep) {
  Start();
  uiRoot->LightGC();
  EXPECT_EQ(Finalized(), 0);
  const double luaAt = ElapsedUntil([] { return Finalized() == 1; });
  // The 1e-9 absorbs rounding in the summed frame times.
  EXPECT_GE(luaAt, 0.4 - 1e-9);
  EXPECT_LT(luaAt, 0.4 + kFrame);
  EXPECT_EQ(HostCollections(), 0);
  const double hostAt = ElapsedUntil([this] { return HostCollections() == 1; });
  // Measured from the frame in which the Lua collection was seen. As 0.4 s is exactly twelve
  // frames of 1/30 s, rounding can tip the wait by a frame, so the lower bound is a whole frame
  // looser here.
  EXPECT_GE(hostAt, 0.4 - kFrame);
  EXPECT_LT(hostAt, 0.4 + kFrame);
  EXPECT_EQ(Unloads(), 0);
}

// The request must fall between 1.3 s and about 1.333 s, and neither the Lua nor the host
// collection may have run by then.
TEST_F(UIRootCollectionTest, TheResourceCollectionAsksForTheUnloadAfterItsWait) {
  Start();
  uiRoot->ResourceGC();
  const double unloadAt = ElapsedUntil([this] { return Unloads() == 1; });
  EXPECT_GE(unloadAt, 1.3 - 1e-9);
  EXPECT_LT(unloadAt, 1.3 + kFrame);
  EXPECT_EQ(Finalized(), 0);
  EXPECT_EQ(HostCollections(), 0);
}

}  // namespace
}  // namespace Mox::Dravel
