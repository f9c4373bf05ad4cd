/*
 * Drives the profiler panel through injected clicks and checks its effects from outside: Lua
 * functions append their names to a global string, the engine counts collections and unloads, and
 * the log captures the timings. The fixture starts the Lua environment, defines part of the probe
 * functions and draws the panel once. Tests add a UI root where full clears should run, and step
 * extra frames because a clear is spread over several.
 */
#include "diagnostics/dravel_lua_profiler.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "diagnostics/lua_profiler.h"
#include "diagnostics/particle_effect_profiler_path_config.h"
#include "launcher/global_lua_env.h"
#include "launcher/lua_exception.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/lua/lua_env.h"
#include "ui/ui_root.h"

namespace Mox::Dravel {
namespace {

using engine::GUI;

class DravelLuaProfilerTest : public ::testing::Test {
 protected:
  DravelLuaProfilerTest() {
    lua.Initialize();
    // AfterH is left undefined on purpose: a later test needs a probe that fails.
    lua.DoString(R"(
      calls = ""
      function startName() calls = calls .. "start " end
      function endName() calls = calls .. "end " end
      function StartH() calls = calls .. "StartH " end
      function ReportAll() calls = calls .. "ReportAll " end
    )",
                 "probes");
    profiler = engine::GameObject::Create("profiler")->AddComponent<DravelLuaProfiler>();
    // One frame draws the panel, so the first test can read the buttons without a click.
    engine.Step(0.016);
  }
  // Runs before the members are destroyed, so the Lua environment is shut down while the engine
  // still exists.
  ~DravelLuaProfilerTest() override { lua.Destroy(); }

  void Click(float x, float y) {
    // The coordinates name a button's corner; one unit further in lands inside it.
    GUI::InjectClick({x + 1, y + 1});
    // The click takes effect when the panel is drawn in this frame.
    engine.Step(0.016);
  }
  std::string Calls() { return lua.LuaEnv()->Global().RawGet("calls").AsString(); }

  engine::LogCapture log;
  engine::Engine engine;
  GlobalLuaEnv& lua = GlobalLuaEnv::Instance();
  DravelLuaProfiler* profiler = nullptr;
};

TEST_F(DravelLuaProfilerTest, DrawsTheFixedPanelOfButtons) {
  std::vector<std::pair<std::string, engine::Rect>> drawn;
  for (const auto& button : GUI::drawnButtons()) drawn.emplace_back(button.label, button.rect);
  // Labels and their order are compared exactly, including the spelling ReourceClear. Two buttons
  // are called Start and two End, so position is what tells them apart.
  const std::vector<std::pair<std::string, engine::Rect>> expected{
      {"LuaGC", {50, 340, 80, 40}},        {"MonoGC", {250, 340, 80, 40}},
      {"BundleClear", {450, 340, 80, 40}}, {"ReourceClear", {650, 340, 80, 40}},
      {"Start", {400, 40, 80, 40}},        {"End", {500, 40, 80, 40}},
      {"Start", {50, 240, 80, 40}},        {"After", {200, 240, 80, 40}},
      {"End", {350, 240, 80, 40}},         {"ReportSSR", {500, 240, 80, 40}},
      {"ReportAll", {650, 240, 80, 40}},   {"GC", {800, 240, 80, 40}}};
  EXPECT_EQ(drawn, expected);
}

TEST_F(DravelLuaProfilerTest, CollectionButtonsActAndLogTheirSeconds) {
  const int collects = engine::GC::collectCount();
  const int unloads = engine::Resources::unloadUnusedAssetsCount();
  Click(800, 240);
  Click(50, 240);
  for (int frame = 0; frame < 4; ++frame) engine.Step(0.016);
  // No UI root was added, so neither the GC button nor the probe's six clears collect anything,
  // while the probe's script has run.
  EXPECT_EQ(engine::GC::collectCount(), collects) << "without a UI root the clears are skipped";
  EXPECT_EQ(Calls(), "StartH ");
  // Drops earlier entries, so that the four timed clicks below account for all the plain log lines
  // counted.
  log.Clear();
  Click(250, 340);
  EXPECT_EQ(engine::GC::collectCount(), collects + 1);
  Click(650, 340);
  EXPECT_EQ(engine::Resources::unloadUnusedAssetsCount(), unloads + 1);
  Click(50, 340);
  Click(450, 340);
  std::vector<std::string> numbers;
  for (const auto& entry : log.entries()) {
    if (entry.type == engine::LogType::Log) numbers.push_back(entry.text);
  }
  ASSERT_EQ(numbers.size(), 4u);
  for (const std::string& number : numbers) {
    std::size_t used = 0;
    EXPECT_GE(std::stod(number, &used), 0.0) << number;
    // stod stops at the first character that is no part of a number; using the whole text proves
    // that no unit or label was added.
    EXPECT_EQ(used, number.size()) << "a plain number: " << number;
  }
}

TEST_F(DravelLuaProfilerTest, ProbesRunTheirScriptsBetweenFullClearsOfTheUIRoot) {
  engine::GameObject::Create("UGUI")->AddComponent<UIRoot>();
  Click(400, 40);
  Click(500, 40);
  // These two buttons call Lua without clears, so the collection count is read after them.
  EXPECT_EQ(Calls(), "start end ");

  const int collects = engine::GC::collectCount();
  Click(50, 240);
  EXPECT_EQ(Calls(), "start end StartH ");
  for (int frame = 0; frame < 4; ++frame) engine.Step(0.016);
  // A full clear makes one host collection, so 3 + 3 clears raise the count by 6.
  EXPECT_EQ(engine::GC::collectCount(), collects + 6) << "three full clears before, three after";

  // A probe the scripts lack fails through the script error channel; the clears after it
  // still start.
  std::string reported;
  LuaException::SetluaCallback([&reported](const std::string& title, const std::string& msg, bool) {
    reported = title + msg;
    return true;
  });
  Click(200, 240);
  // The callback captures a local by reference and must be removed before that local goes away.
  LuaException::SetluaCallback(nullptr);
  for (int frame = 0; frame < 4; ++frame) engine.Step(0.016);
  // Counted from the same start: 6 from the first probe and 6 from the failing one.
  EXPECT_EQ(engine::GC::collectCount(), collects + 12);
  EXPECT_NE(reported.find("AfterH"), std::string::npos) << reported;
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "AfterH"));

  Click(800, 240);
  for (int frame = 0; frame < 4; ++frame) engine.Step(0.016);
  // The GC button starts two clears, which takes the total from 12 to 14.
  EXPECT_EQ(engine::GC::collectCount(), collects + 14);
}

TEST_F(DravelLuaProfilerTest, ClearRunsOneStepPerFrameThenCallsBack) {
  const int collects = engine::GC::collectCount();
  const int unloads = engine::Resources::unloadUnusedAssetsCount();
  // Stays -1 if the callback never runs.
  int frameCalled = -1;
  int frame = 0;
  profiler->ClearUnUsedAssets([&] { frameCalled = frame; });
  // frame is raised after each step, so the callback sees the number of the step it runs in; 3
  // means the fourth step.
  for (; frame < 5; ++frame) engine.Step(0.016);
  EXPECT_EQ(frameCalled, 3) << "started in frame 0, it calls back at the end of frame 3";
  EXPECT_EQ(engine::GC::collectCount(), collects + 1);
  EXPECT_EQ(engine::Resources::unloadUnusedAssetsCount(), unloads + 1);
}

TEST(LuaProfilerTest, SamplingHooksAndTheParticleToolsPathAreFixed) {
  // No engine is set up here: the two hooks just have to return.
  LuaProfiler::BeginSample("frame");
  LuaProfiler::EndSample();
  EXPECT_STREQ(Tools::ParticleEffectProfiler::PathConfig::texTempPath,
               "/Assets/Scripts/Tools/ParticleEffectProfiler/temp/textureData.txt");
}

}  // namespace
}  // namespace Mox::Dravel
