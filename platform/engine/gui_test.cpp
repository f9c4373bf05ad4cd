/*
 * Steps a real engine and checks when the GUI pass runs, which clicks press a button, and that one
 * failing or destroyed behaviour leaves the others drawing. Panels and the frame hook write to one
 * shared event list, so the order of its entries is the order of the calls.
 */
#include "platform/engine/gui.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"

namespace engine {
namespace {

// Points to the running fixture's list and is null between tests, so a Panel may only run inside a
// GuiTest.
std::vector<std::string>* g_events = nullptr;

class Panel final : public GuiBehaviour {
 public:
  void LateUpdate() override { g_events->push_back("late"); }
  void OnGUI() override {
    // Recorded before the throw, so a failing panel leaves a trace too; "clicked" comes last if
    // the button was pressed.
    g_events->push_back("gui");
    if (fail) throw std::runtime_error("drawing failed");
    if (GUI::Button({10, 20, 80, 40}, "Go")) g_events->push_back("clicked");
  }
  bool fail = false;
};

class GuiTest : public ::testing::Test {
 protected:
  GuiTest() { g_events = &events; }
  ~GuiTest() override { g_events = nullptr; }

  Engine engine;
  std::vector<std::string> events;
};

TEST_F(GuiTest, ThePassRunsAfterTheLateHooksAndClicksPressTheButtonUnderThem) {
  Panel* panel = GameObject::Create("panel")->AddComponent<Panel>();
  engine.AddFrameStep(FramePhase::AfterLateUpdate, [this] { events.push_back("hook"); });
  engine.Step(0.016);
  EXPECT_EQ(events, (std::vector<std::string>{"late", "hook", "gui"}));
  ASSERT_EQ(GUI::drawnButtons().size(), 1u);
  EXPECT_EQ(GUI::drawnButtons()[0].label, "Go");
  EXPECT_EQ(GUI::drawnButtons()[0].rect, (Rect{10, 20, 80, 40}));

  struct Case {
    Vector2 click;
    bool pressed;
  };
  // The button covers x from 10 to 90 and y from 20 to 60. The left and top edges belong to it,
  // the right and bottom ones do not.
  for (const Case c : {Case{{10, 20}, true}, Case{{89.9f, 59.9f}, true}, Case{{90, 20}, false},
                       Case{{10, 60}, false}, Case{{9, 30}, false}}) {
    SCOPED_TRACE(testing::Message() << c.click.x << "," << c.click.y);
    events.clear();
    GUI::InjectClick(c.click);
    engine.Step(0.016);
    EXPECT_EQ(events.back() == "clicked", c.pressed);
    events.clear();
    engine.Step(0.016);
    EXPECT_EQ(events.back(), "gui") << "a click presses once";
  }

  // Disabling stops LateUpdate as well, so only the hook is left in the list.
  panel->SetEnabled(false);
  events.clear();
  GUI::InjectClick({20, 30});
  engine.Step(0.016);
  EXPECT_EQ(events, std::vector<std::string>{"hook"}) << "a disabled behaviour draws nothing";
  EXPECT_TRUE(GUI::drawnButtons().empty());
}

TEST_F(GuiTest, AFailingHandlerIsLoggedAndTheOthersStillDraw) {
  LogCapture log;
  // Created before the good panel, so a pass that stopped at the exception would not reach the
  // good one.
  GameObject::Create("broken")->AddComponent<Panel>()->fail = true;
  Panel* good = GameObject::Create("good")->AddComponent<Panel>();
  GUI::InjectClick({20, 30});
  engine.Step(0.016);
  EXPECT_TRUE(log.Contains(LogType::Exception, "drawing failed"));
  EXPECT_EQ(events.back(), "clicked");

  DestroyImmediate(good->gameObject());
  events.clear();
  engine.Step(0.016);
  // Both entries come from the broken panel, which still runs; the good one would have added a
  // second pair.
  EXPECT_EQ(events, (std::vector<std::string>{"late", "gui"})) << "a destroyed one leaves the pass";
}

}  // namespace
}  // namespace engine
