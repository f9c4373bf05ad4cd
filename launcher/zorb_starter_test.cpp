/*
 * Runs the story editor's starter over a packed set of tiny Lua modules that log a note as they
 * run, then reads the order and number of notes back from the captured log. The modules are
 * written and packed before the component is added, and frames are stepped until an expected note
 * appears. One test follows a full run through update, touch, pause and destroy; the other makes a
 * module fail and checks that nothing of the chunk runs afterwards.
 */
#include "launcher/zorb_starter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "launcher/launcher_test_content.h"
#include "net/network_manager.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/reflect/convert.h"
#include "ui/ui_root.h"

namespace Mox::Dravel {
namespace {

using Mox::Editor::Mox::Editor::ZorbStarter;

// The story editor's script modules, each noting itself as it runs; the last ones define what the
// chunk's functions call.
const std::vector<std::pair<std::string, std::string>> kModules = {
    {"base/utility/lua-env.lua",
     "note('lua-env') return { init_records = function() note('init_records') end }"},
    {"config.lua", "note('config')"},
    {"base/index.lua", "note('base.index')"},
    {"dravel/dravel.lua", "note('dravel')"},
    {"global/global.lua",
     "note('global') EventName = { APP_PAUSE = 'pause' } EventBus = {"
     " Update = function() note('bus') end,"
     " Fire = function(name, flag) note(name .. ':' .. tostring(flag)) end }"},
    {"ui/global/index.lua",
     "note('ui.global') InputHandler = { Clear = function() note('input cleared') end }"},
    {"battle/battle.lua",
     "note('battle') StoryManager = { Init = function()"
     " note('story at ' .. host.engine.Application.targetFrameRate) end }"},
};

class ZorbStarterTest : public LuaHostTest {
 protected:
  // Runs before the base fixture is torn down, so the starter's onDestroy still has its Lua state.
  // A test may have destroyed the object already, in which case the reference is null. Touches are
  // global input state and would otherwise reach the next test.
  ~ZorbStarterTest() override {
    if (engine::GameObject* object = object_.get()) engine::DestroyImmediate(object);
    engine::Input::Reset();
  }

  // Packs the modules (with `replaced` in place of its module) and adds the starter.
  ZorbStarter* Create(const std::string& replaced = "", const std::string& with = "") {
    // Every module notes through the global the first one finds.
    Write("note.lua", "function note(s) host.engine.Debug.Log('note:' .. s) end");
    // Only the first module requires "note": it sets a global, which the later modules then find.
    // A replacement takes effect only when its key equals one in kModules, such as
    // "battle/battle.lua".
    for (const auto& [key, text] : kModules) {
      const std::string source = key == replaced ? with : text;
      Write(key, key == kModules.front().first ? "require('note') " + source : source);
    }
    // The starter's Awake starts the asset catalogue, so the packed files have to exist before the
    // component is added.
    pack::Packer::Result packed = pack::Packer::Pack(root / "source", root / "shipped");
    EXPECT_TRUE(packed.ok()) << packed.error;
    engine::GameObject* object = engine::GameObject::Create("StoryEditor");
    object_ = object;
    return object->AddComponent<ZorbStarter>();
  }

  std::vector<std::string> Notes() const {
    std::vector<std::string> notes;
    for (const engine::LogCapture::Entry& entry : log.entries()) {
      // Dropping the five characters of "note:" turns "note:battle" into "battle".
      if (entry.text.starts_with("note:")) notes.push_back(entry.text.substr(5));
    }
    return notes;
  }
  int Count(const std::string& note) const {
    const std::vector<std::string> notes = Notes();
    return static_cast<int>(std::count(notes.begin(), notes.end(), note));
  }
  // Gives up after 20 frames, so a note that never comes fails the test instead of hanging it. A
  // note already logged costs no frame.
  bool StepUntil(const std::string& note) {
    for (int frame = 0; frame < 20 && Count(note) == 0; ++frame) Step();
    return Count(note) > 0;
  }

  engine::Ref<engine::GameObject> object_;
};

TEST_F(ZorbStarterTest, RunsTheStoryChunkOverTheModulesAndPumpsItsFunctions) {
  // Where a network pump would create its manager.
  engine::GameObject* persistRoot = engine::GameObject::Create("PersistRoot");
  Create();
  ASSERT_TRUE(StepUntil("story at 60"));
  // The exact list also shows that no "bus" note has come yet, which is why one further Step must
  // bring the count to exactly one.
  EXPECT_EQ(Notes(),
            (std::vector<std::string>{"lua-env", "init_records", "config", "base.index", "dravel",
                                      "global", "ui.global", "battle", "story at 60"}));
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);

  UIRoot* ui = engine::GameObject::Create("UGUI")->AddComponent<UIRoot>();
  ui->InitBehaviourEventCallback(reflect::FromValue<lua::LuaTable>(
      Host()
          .DoString("return { __onTouchEvent__ = function() note('touch') end }", "touch")
          .at(0)));
  engine::Touch touch;
  touch.phase = engine::TouchPhase::Stationary;
  engine::Input::SetTouches({touch});
  Step();
  EXPECT_EQ(Count("bus"), 1);
  EXPECT_EQ(Count("touch"), 1) << "the touch reaches the UI root's callback";
  EXPECT_EQ(engine::FindObjectOfType<NetworkManager>(), nullptr) << "no network pump";
  engine.DeliverPause(true);
  EXPECT_EQ(Count("pause:true"), 1);
  // Destruction calls onDestroy within this call. The Step after it must leave "bus" at one, since
  // a destroyed starter gets no more updates.
  engine::DestroyImmediate(object_.get());
  EXPECT_EQ(Count("input cleared"), 1);
  EXPECT_EQ(Count("story at 60"), 1) << "start runs once";
  Step();
  EXPECT_EQ(Count("bus"), 1);
  EXPECT_FALSE(log.Contains(engine::LogType::Exception, ""));
  engine::DestroyImmediate(ui->gameObject());
  engine::DestroyImmediate(persistRoot);
}

// A failing module ends the chunk as a failing "main.lua" ends: a warning, and only what the
// chunk bound before runs; the catalogue's completion hears nothing of it.
TEST_F(ZorbStarterTest, AnErrorInTheChunkIsLoggedAndStaysInside) {
  Create("battle/battle.lua", "error('battle broke')");
  // "ui.global" is the last note before the battle module fails, so seeing it means the chunk has
  // got as far as the error.
  ASSERT_TRUE(StepUntil("ui.global"));
  Step(3);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "LuaEnv exception: "));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "battle broke"));
  // The functions are defined below the requires, so update was never bound, and start, which
  // would set the frame rate to 60, never ran.
  EXPECT_EQ(Count("bus"), 0);
  EXPECT_FALSE(log.Contains(engine::LogType::Exception, ""));
  EXPECT_NE(engine::Application::targetFrameRate(), 60);
}

}  // namespace
}  // namespace Mox::Dravel
