/*
 * Checks the loading screen from outside, through its static calls and through scripts, by what it
 * leaves behind: log lines, launch report events, reference counts, callback counts and progress
 * values. The tests write their templates, packages and files before StartContent and then call
 * Show and ShowLoading in the order under test. Stepping the engine lets asynchronous answers
 * arrive and deferred destruction happen, so what is expected before a step differs from what is
 * expected after it. Lambdas count callbacks in locals of the test, which must outlive the steps.
 */
#include "launcher/launcher_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "launcher/launcher.h"
#include "launcher/launcher_layer_test_content.h"
#include "platform/crash_report/crash_report_agent.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "platform/reflect/convert.h"
#include "ui/toolkit/ui_package.h"

namespace Mox::Dravel {
namespace {

using Code = Zenk::E_LOG_CODE;
using Names = LauncherLayer::Names;

// The report codes as plain integers, the form in which an event's code is compared below.
constexpr int kFileStart = static_cast<int>(Code::LOADING_FILE_START);
constexpr int kFileDone = static_cast<int>(Code::LOADING_FILE_SUCCESS);
constexpr int kShown = static_cast<int>(Code::SHOW_LOADING_LAYER_SUCCESS);
constexpr int kFinished = static_cast<int>(Code::LOADING_FINISHED);

// Texts that mark the log lines of a run: "preload" covers both the start lines and
// "preloadFailed", the other two cover the item count and the closing line.
const std::vector<std::string> kRunLines{"preload", "progress = ", "Loading "};

// One fixed step per frame.
void FixedSteps(engine::Engine& engine, int count) {
  for (int i = 0; i < count; ++i) engine.Step(engine::Time::fixedDeltaTime());
}

// No templates are written here, so the load inside Show has to fail.
TEST_F(LauncherLayerTest, ShowWithoutTheTemplateLogsAndHandsTheLoadCallbackNone) {
  StartContent();
  int calls = 0;
  // There is no layer yet, so this only stores the start. The entry "battle" has no colon and
  // would finish at once in a started run, which makes a count of zero below proof that none
  // started.
  LauncherLayer::ShowLoading(
      nullptr, {}, {}, {"battle"}, {}, {}, [&] { ++calls; }, true);
  LauncherLayer::Show();
  EXPECT_TRUE(log.Contains(engine::LogType::Error,
                           "the loading-screen template prefabs/launcher-layer failed to load"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "no loading screen to preload on (none)"));
  EXPECT_EQ(calls, 0) << "no run starts on none";
  EXPECT_TRUE(Events().empty());
}

TEST_F(LauncherLayerTest, ShowMakesTheLayerUnderUGUIWithVersionEffectAndTarget) {
  WriteTemplates();
  StartContent();
  // Version is shared by the whole process, so it is set here to make the expected text certain.
  Launcher::Version = 1000;
  LauncherLayer::Show();
  LauncherLayer* layer = Layer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->transform()->parent(), ui->transform());
  EXPECT_EQ(layer->verText->text, "Ver 0.1.0");
  // Show itself sets this target; the layer's own initial target is 0.1.
  EXPECT_FLOAT_EQ(layer->destProgress(), 0.2f);
  EXPECT_FLOAT_EQ(layer->runSpeed(), 0.1f) << "0.2 below 0.5: over two seconds";
  engine::GameObject* effect = layer->effect();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->transform()->parent(), layer->proRoot->transform());
  // The effect sits at the place for progress 0, because no fixed step has run yet.
  EXPECT_EQ(effect->transform()->localPosition(), (engine::Vector3{-350, 80, 0}));
  EXPECT_TRUE(effect->activeSelf()) << "the template is inactive";
  const auto particles = effect->GetComponentsInChildren<engine::ParticleSystem>(true);
  ASSERT_EQ(particles.size(), 2u);
  for (const engine::ParticleSystem* system : particles) {
    EXPECT_TRUE(system->loop()) << "the template's systems do not loop";
    EXPECT_TRUE(system->isPlaying());
  }
  EXPECT_FLOAT_EQ(layer->loadingBar->fillAmount, 1) << "as the template has it";
  // A step of no time lets Start run, which empties the bar, without moving the progress.
  engine.Step(0);
  EXPECT_FLOAT_EQ(layer->loadingBar->fillAmount, 0) << "before the first frame";

  // The rows cover a code below one million, one with all three parts set, and zero.
  const struct {
    int version;
    const char* text;
  } versions[] = {{1000, "Ver 0.1.0"}, {1002003, "Ver 1.2.3"}, {0, "Ver 0.0.0"}};
  for (const auto& row : versions) EXPECT_EQ(LauncherLayer::VersionText(row.version), row.text);
}

TEST_F(LauncherLayerTest, ShowLoadingBeforeShowWaitsForTheNextLayer) {
  WriteTemplates();
  Write("cfg/present.txt", "here");
  StartContent();
  int calls = 0;
  LauncherLayer::ShowLoading(
      nullptr, {}, {}, {}, {"cfg/present.txt"}, {}, [&] { ++calls; }, false);
  // Frames alone must not start the stored run; it needs a layer.
  Step(3);
  EXPECT_TRUE(Events().empty());
  EXPECT_TRUE(Lines(kRunLines).empty());
  LauncherLayer::Show();
  ASSERT_FALSE(Events().empty());
  // The run starts inside Show, and its first event is the report that the screen is up, ahead of
  // any file event.
  EXPECT_EQ(Events().front().code, kShown);
  Step(3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Layer()->finishLoading(), Names{"cfg/present.txt"});

  // Runs on one layer add up.
  LauncherLayer::ShowLoading(
      nullptr, {}, {}, {"battle"}, {}, {}, [&] { ++calls; }, false);
  // This needs no step: the layer exists, and an entry without a colon finishes inside
  // ShowLoading. The first run did not release the layer, so its totals go on from 1 to 2.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(Layer()->totalPreloadCount(), 2);
  EXPECT_EQ(Layer()->finishLoading(), (Names{"cfg/present.txt", "battle"}));

  // The load callback stays: the next layer Show makes runs it again.
  engine::DestroyImmediate(Layer()->gameObject());
  // The second run found a layer and so left the stored start alone; what runs here is the first
  // request again, with its own file and callback.
  LauncherLayer::Show();
  Step(3);
  EXPECT_EQ(calls, 3);
  // The counters belong to the layer object, so the new one does not know "battle".
  EXPECT_EQ(Layer()->finishLoading(), Names{"cfg/present.txt"});
}

// A font, two global packages (one registered already), a package, a component layer and a
// plain one, a present and a missing asset, and an empty name that is neither counted nor
// started.
TEST_F(LauncherLayerTest, ARunLoadsEveryKindAndEndsOnceAfterTheLastItem) {
  WriteTemplates();
  WriteUIPackage("Common", R"({"components": [{"name": "Top"}]})");
  WriteUIPackage("Login", R"({"images": ["bg.png"], "components": [{"name": "Main",
      "children": [{"kind": "image", "name": "bg", "image": "bg"}]}]})",
                 {{"bg.png", {4, 4}}});
  WriteUIPackage("Bag", R"({"images": ["slot.png"], "components": [{"name": "Main"}]})",
                 {{"slot.png", {2, 2}}});
  Write("UI/Font/main.ttf", "font");
  Write("cfg/present.txt", "here");
  StartContent();
  bool common = false;
  // Registered ahead of the run, so that during the run its answer comes inside the AddPackageEx
  // call. This is the case in which counting the global packages one by one would start the layers
  // too early.
  Loomkit::UIPackage::AddPackageEx("Common", true,
                                   [&](const std::string&, Loomkit::UIPackage*) { common = true; });
  for (int frame = 0; frame < 5 && !common; ++frame) Step();
  ASSERT_TRUE(common);
  // The starting value for the pin check at the end, taken after the first registration.
  const std::uint32_t commonRefs = Refs("LOOM/Common/Common_lmk.bytes");
  LauncherLayer::Show();
  // Drops the lines logged so far, so that the list compared below begins with the run.
  log.Clear();

  int calls = 0;
  float targetAtEnd = 0;
  LauncherLayer::ShowLoading(
      nullptr, {"Common", "Login"}, {"Bag"}, {"Bag:Main", "battle"},
      {"cfg/present.txt", "", "cfg/missing.txt"}, {"UI/Font/main.ttf"},
      [&] {
        ++calls;
        // Read inside the callback because automatic release destroys the layer right afterwards.
        targetAtEnd = Layer()->destProgress();
      },
      true);
  ASSERT_NE(Layer(), nullptr);
  // Two global packages, one package, two layers, two assets and one font make 8; the empty asset
  // name is left out.
  EXPECT_EQ(Layer()->totalPreloadCount(), 8);
  // The bound on the frames turns a run that does not end into a failure instead of an endless
  // loop.
  for (int frame = 0; frame < 10 && calls == 0; ++frame) Step();
  ASSERT_EQ(calls, 1);
  EXPECT_FLOAT_EQ(targetAtEnd, 1);
  EXPECT_EQ(Layer(), nullptr) << "gone at the end of the frame the run ended in";

  std::vector<std::string> lines = Lines(kRunLines);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().starts_with("Loading 8 assets cost "));
  // The closing line carries a measured time, so it was checked by its beginning only. The item
  // lines lose their time in the next statement for the same reason.
  lines.pop_back();
  for (std::string& line : lines) line = line.substr(0, line.find(", cost="));
  // The order shows the waiting rule: Common finishes within its own start, yet the layers start
  // only after Login, the second global package, has answered. "battle" then finishes during the
  // layer loop, before the load of "Bag:Main" answers.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "preloadFont: start =UI/Font/main.ttf",
                       "preloadGlobalPack: start =Common",
                       "progress = 1/8, asset=Common",
                       "preloadGlobalPack: start =Login",
                       "preloadPack: start =Bag",
                       "preloadAsset: start =cfg/present.txt",
                       "preloadAsset: start =cfg/missing.txt",
                       "progress = 2/8, asset=UI/Font/main.ttf",
                       "progress = 3/8, asset=Login",
                       "preloadLayer: start =Bag:Main",
                       "preloadLayer: start =battle",
                       "progress = 4/8, asset=battle",
                       "progress = 5/8, asset=Bag",
                       "progress = 6/8, asset=Bag:Main",
                       "progress = 7/8, asset=cfg/present.txt",
                       "preloadFailed:asset = cfg/missing.txt",
                       "progress = 8/8, asset=cfg/missing.txt",
                   }));

  std::vector<std::string> events;
  for (const Event& event : Events()) {
    // Each event becomes one text: the code, "now" when it was sent immediately, then the file and
    // the percentage where present.
    std::string text = std::to_string(event.code) + (event.immediate ? " now" : "");
    if (event.extra.contains("file")) text += " " + event.extra["file"].get<std::string>();
    if (event.extra.contains("percent")) text += " " + event.extra["percent"].get<std::string>();
    events.push_back(text);
  }
  // Percentages are finished * 100 / 8. They jump from 37.5 to 62.5 because "battle" took the
  // fourth place, 50, without a report. The missing file still gets a success code, since that
  // event marks an item as done.
  EXPECT_EQ(events, (std::vector<std::string>{
                        "1009 now",
                        "1011 UI/Font/main.ttf",
                        "1011 Common",
                        "1012 Common 12.5",
                        "1011 Login",
                        "1011 Bag",
                        "1011 cfg/present.txt",
                        "1011 cfg/missing.txt",
                        "1012 UI/Font/main.ttf 25",
                        "1012 Login 37.5",
                        "1011 Bag:Main",
                        "1012 Bag 62.5",
                        "1012 Bag:Main 75",
                        "1012 cfg/present.txt 87.5",
                        "1012 cfg/missing.txt 100",
                        "1017 now",
                    }))
      << "no event for the layer without a colon";

  // Global packages keep one more reference on their descriptor and atlas pages.
  EXPECT_EQ(Refs("LOOM/Common/Common_lmk.bytes"), commonRefs + 1);
  // Bag was loaded as an ordinary package and serves as the yardstick: Login may differ from it
  // only by the pin.
  EXPECT_EQ(Refs("LOOM/Login/Login_lmk.bytes"), Refs("LOOM/Bag/Bag_lmk.bytes") + 1);
  // The one reference on the atlas page is the pin; the page of the ordinary package has none.
  EXPECT_EQ(Refs("LOOM/Login/Login_atlas0.png"), 1u);
  EXPECT_EQ(Refs("LOOM/Bag/Bag_atlas0.png"), 0u);
  // Further frames must not bring a second callback.
  Step(3);
  EXPECT_EQ(calls, 1);
}

TEST_F(LauncherLayerTest, AnEmptyRunCallsItsCallbackAtOnceAndNeverEnds) {
  // A bare layer made by hand is enough, since runs depend on neither the template nor the effect.
  engine::GameObject::Create(LauncherLayer::kLayerName)->AddComponent<LauncherLayer>();
  StartContent();
  int calls = 0;
  // The only name is empty and is dropped, so the total is 0 and the callback counts as due while
  // the run is still being set up.
  LauncherLayer::ShowLoading(
      nullptr, {}, {}, {}, {""}, {}, [&] { ++calls; }, true);
  EXPECT_EQ(calls, 1);
  Step(3);
  EXPECT_EQ(calls, 1);
  // Automatic release was asked for, but it happens in FinishItem, which an empty run does not
  // reach.
  ASSERT_NE(Layer(), nullptr) << "nothing finished, so nothing released it";
  EXPECT_EQ(Layer()->totalPreloadCount(), 0) << "an empty name is not counted";
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0].code, kShown);
  int later = 0;
  // With 0 of 0 finished, a callback set later is called directly too.
  LauncherLayer::setCallback([&] { ++later; });
  EXPECT_EQ(later, 1) << "nothing left to finish";
}

TEST_F(LauncherLayerTest, AnEmptyNameAmongOthersLeavesTheRunAbleToEnd) {
  engine::GameObject::Create(LauncherLayer::kLayerName)->AddComponent<LauncherLayer>();
  Write("cfg/present.txt", "here");
  StartContent();
  int calls = 0;
  // Every list holds an empty name beside the single real asset. Were they counted, the total
  // would be 6 with one item able to finish, and the callback would not come.
  LauncherLayer::ShowLoading(
      nullptr, {""}, {""}, {""}, {"cfg/present.txt", ""}, {""}, [&] { ++calls; }, false);
  Step(3);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(log.Contains("Loading 1 assets cost "));
  EXPECT_EQ(Lines({"preload"}), std::vector<std::string>{"preloadAsset: start =cfg/present.txt"});
}

TEST_F(LauncherLayerTest, ALayerObjectWithoutTheComponentStartsNoRun) {
  // The name is right but the component is missing. ShowLoading takes the object as found and logs
  // an error with its name instead of waiting for a later layer.
  engine::GameObject::Create(LauncherLayer::kLayerName);
  StartContent();
  int calls = 0;
  LauncherLayer::ShowLoading(
      nullptr, {}, {}, {"battle"}, {}, {}, [&] { ++calls; }, true);
  EXPECT_TRUE(
      log.Contains(engine::LogType::Error, "no loading screen to preload on (launcherlayer)"));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(Events().empty());
}

// (shown, target) to speed; then fixed steps move the fill and the effect, clamped to the
// target.
TEST_F(LauncherLayerTest, ProgressMovesInFixedStepsTowardsTheTarget) {
  WriteTemplates();
  StartContent();
  // The targets sit in and on the edges of the speed bands: 0.95 and 1.0 use 0.2 seconds, 0.4 uses
  // 2, and the exact limits 0.5 and 0.9 use 1.2. The first row gives 0.45 / 0.2 = 2.25 per second.
  const struct {
    float shown;
    float target;
    float speed;
  } cases[] = {
      {0.5f, 0.95f, 0.45f / 0.2f}, {0.2f, 0.4f, 0.2f / 2},    {0.2f, 0.9f, 0.7f / 1.2f},
      {0.2f, 0.5f, 0.3f / 1.2f},   {0.2f, 1.0f, 0.8f / 0.2f},
  };
  const float dt = engine::Time::fixedDeltaTime();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // Each case needs a fresh layer, because a target cannot be lowered again.
    LauncherLayer::Show();
    LauncherLayer* layer = Layer();
    ASSERT_NE(layer, nullptr);
    // Brings the shown value to the starting point of the case. For 0.2 this equals the target
    // that Show has set, which is accepted because only lower targets are ignored.
    layer->updateProgress(c.shown);
    for (int step = 0; step < 1000 && layer->showProgress() < c.shown; ++step)
      FixedSteps(engine, 1);
    // The value can be compared this closely because the last step is clamped to the target.
    ASSERT_FLOAT_EQ(layer->showProgress(), c.shown);
    layer->updateProgress(c.target);
    EXPECT_FLOAT_EQ(layer->runSpeed(), c.speed);
    layer->updateProgress(c.target - 0.01f);
    EXPECT_FLOAT_EQ(layer->destProgress(), c.target) << "a lower target is ignored";

    FixedSteps(engine, 1);
    // One step's worth of movement, clamped in the same way as the layer does it.
    const float shown = std::min(c.shown + c.speed * dt, c.target);
    EXPECT_NEAR(layer->showProgress(), shown, 1e-5);
    EXPECT_NEAR(layer->loadingBar->fillAmount, shown, 1e-5);
    EXPECT_NEAR(layer->effect()->transform()->localPosition().x, (shown - 0.5f) * 700, 1e-3);
    EXPECT_FLOAT_EQ(layer->effect()->transform()->localPosition().y, 80);
    FixedSteps(engine, 200);
    EXPECT_FLOAT_EQ(layer->showProgress(), c.target) << "clamped";
    EXPECT_NEAR(layer->effect()->transform()->localPosition().x, (c.target - 0.5f) * 700, 1e-3);
    // Removed at once, so that the next case does not find this layer by its name.
    engine::DestroyImmediate(layer->gameObject());
  }

  // This layer did not come from Show and has no effect, so its target rises while the shown value
  // stays at 0.
  auto* bare = engine::GameObject::Create("bare")->AddComponent<LauncherLayer>();
  bare->updateProgress(0.6f);
  FixedSteps(engine, 10);
  EXPECT_FLOAT_EQ(bare->showProgress(), 0) << "without the effect nothing moves";
}

// Completions that arrive after DestroyLauncher touch nothing of the layer; a global package
// still takes its pins.
TEST_F(LauncherLayerTest, CompletionsAfterDestroyLauncherOnlyPinGlobalPackages) {
  WriteTemplates();
  WriteUIPackage("Login", R"({"images": ["bg.png"], "components": [{"name": "Main",
      "children": [{"kind": "image", "name": "bg", "image": "bg"}]}]})",
                 {{"bg.png", {4, 4}}});
  WriteUIPackage("Bag", R"({"components": [{"name": "Main"}]})");
  Write("UI/Font/main.ttf", "font");
  Write("cfg/present.txt", "here");
  StartContent();
  LauncherLayer::Show();
  catalog::Catalog& catalogue = catalog::Catalog::Instance();
  // Answers are held back so that the layer can be destroyed while all its loads are still open.
  catalogue.SetCompletionMode(catalog::Catalog::CompletionMode::Held);
  int calls = 0;
  LauncherLayer::ShowLoading(
      nullptr, {"Login"}, {"Bag"}, {"Login:Main"}, {"cfg/present.txt"}, {"UI/Font/main.ttf"},
      [&] { ++calls; }, false);
  LauncherLayer::DestroyLauncher();
  // Destruction is deferred, so the layer is gone only after a step.
  Step();
  ASSERT_EQ(Layer(), nullptr);
  // Clears the start lines, so that any run line found later must come from a late answer.
  log.Clear();
  catalogue.SetCompletionMode(catalog::Catalog::CompletionMode::NextFrame);
  // Several rounds give loads that are requested by an earlier answer the chance to complete as
  // well.
  for (int round = 0; round < 5; ++round) {
    catalogue.CompleteHeld();
    Step();
  }
  EXPECT_EQ(calls, 0);
  // This also covers "Login:Main": its start depends on the layer counting the package's answer,
  // and that layer no longer exists.
  EXPECT_TRUE(Lines(kRunLines).empty()) << "nothing of the run goes on";
  EXPECT_EQ(Refs("LOOM/Login/Login_atlas0.png"), 1u);
  EXPECT_EQ(Refs("LOOM/Login/Login_lmk.bytes"), Refs("LOOM/Bag/Bag_lmk.bytes") + 1);
  // Without a layer the callback is dropped, neither called nor kept.
  LauncherLayer::setCallback([&] { ++calls; });
  EXPECT_EQ(calls, 0) << "no layer";
}

}  // namespace
}  // namespace Mox::Dravel

namespace Mox::Dravel {
namespace {

// Gives the first result of the chunk, or an empty value when it returns nothing; an empty value
// is also what nil compares equal to below.
reflect::Value Eval(const std::string& chunk) {
  const GlobalLuaEnv::Results results = GlobalLuaEnv::Instance().DoString(chunk, "test");
  return results.empty() ? reflect::Value() : results.front();
}

TEST_F(LauncherLayerTest, ScriptsDriveTheLoadingScreenAndTheHelpers) {
  WriteTemplates();
  Write("cfg/present.txt", "here");
  StartContent();
  GlobalLuaEnv::Instance().Initialize();
  auto* particles = engine::GameObject::Create("fx")->AddComponent<engine::ParticleSystem>();
  // Hands the particle system to the scripts as the global "fx", which the chunk below uses.
  GlobalLuaEnv::Instance().LuaEnv()->Global().RawSet(
      "fx", reflect::ToValueIn(particles, reflect::Registry::Global()));
  // ShowLoading comes before Show, so the script function waits in the load callback. Lists given
  // as nil act as empty ones. Automatic release is off because the layer is looked at again after
  // the run.
  GlobalLuaEnv::Instance().DoString(R"(
    local Layer = host.LauncherLayer
    local Dravel = host.Mox.Dravel
    local V = host.engine.Vector3
    ends = 0
    Layer.ShowLoading(nil, nil, nil, {'battle'}, {'cfg/present.txt'}, nil,
                      function() ends = ends + 1 end, false)
    Layer.Show()
    Dravel.ParticleSystemUtil.SetStartColor(fx, 0x800000FF, true)
    local ray = host.engine.Ray()
    ray.direction = V(0, 0, 1)
    distance = Dravel.PhysicsUtil.GetRaycastDistance(host.engine.Plane(V(0, 0, 1), V(0, 0, 5)), ray)
    hit = Dravel.PhysicsUtil.GetRaycastTransform(ray)
    valid = Dravel.ResourceUtil.isValid(fx) and not Dravel.ResourceUtil.isSceneObject(fx)
    timeline = type(Dravel.TimelineUtil.RegisterSignalCallback)
    encrypt = Dravel.LuaEncryptUtil
  )",
                                    "test");
  // Polls for the end of the run, at most five frames: "battle" finishes inside Show, while the
  // asset's answer needs stepping.
  for (int frame = 0; frame < 5 && Eval("return ends") != reflect::Value(1); ++frame) Step();
  EXPECT_EQ(Eval("return ends"), reflect::Value(1));
  EXPECT_EQ(Eval("return host.engine.GameObject.Find('launcherlayer'):GetComponent('LauncherLayer')"
                 ".verText.text"),
            reflect::Value(LauncherLayer::VersionText(Launcher::Version)));
  // 0x800000FF carries its alpha in the top byte (0x80 = 128) and its red in the lowest (0xFF).
  EXPECT_EQ(particles->startColor(), (engine::Color{1, 0, 0, 128 / 255.0f}));
  // The ray starts at the origin and runs along z, and the plane crosses z at 5.
  EXPECT_EQ(Eval("return distance"), reflect::Value(5.0));
  EXPECT_EQ(Eval("return hit"), reflect::Value());
  EXPECT_EQ(Eval("return valid"), reflect::Value(true));
  EXPECT_EQ(Eval("return timeline"), reflect::Value("function")) << "visible though unlisted";
  EXPECT_EQ(Eval("return encrypt"), reflect::Value()) << "not registered";

  // Both items are finished, so the callback runs within the call; the layer is destroyed only
  // after that.
  GlobalLuaEnv::Instance().DoString(
      "host.LauncherLayer.setCallback(function() late = true end)\n"
      "host.LauncherLayer.DestroyLauncher()",
      "test");
  EXPECT_EQ(Eval("return late"), reflect::Value(true)) << "nothing left to finish";
  Step();
  EXPECT_EQ(Layer(), nullptr);
}

}  // namespace
}  // namespace Mox::Dravel

namespace Mox::Dravel {
namespace {

// The load callback outlives every layer, so the application's end lets go of it: the state
// closes without host code holding its functions.
TEST_F(LauncherLayerTest, TheScriptsShutDownLetsGoOfTheLoadCallback) {
  // Started before the scripts, so that a report made while the Lua state closes would be among
  // those examined below.
  crash_report::CrashReportAgent::Init("0a1b2c3d4e");
  StartContent();
  GlobalLuaEnv::Instance().Initialize();
  // No layer exists, so the stored start keeps hold of the script function, which is the reference
  // the shut-down has to let go.
  GlobalLuaEnv::Instance().DoString(
      "host.LauncherLayer.ShowLoading(nil, nil, nil, nil, nil, nil, function() end, true)", "test");
  Launcher::ShutDownScripts();
  // Other reports are allowed; only the one about functions still alive at closing fails the test.
  for (const auto& report : crash_report::CrashReportAgent::reports()) {
    EXPECT_NE(report.name, lua::LuaEnv::kLiveFunctionsReport);
  }
  // The agent's state is shared by the process, so it is put back for the tests that follow.
  crash_report::CrashReportAgent::Reset();
}

}  // namespace
}  // namespace Mox::Dravel
