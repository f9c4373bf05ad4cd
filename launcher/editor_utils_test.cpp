#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/launcher_test_content.h"
#include "launcher/skill_editor_util.h"
#include "launcher/story_editor_util.h"
#include "platform/lua/lua_error.h"

namespace Mox::Dravel {
namespace {

using EditorUtilsTest = LuaHostTest;

TEST_F(EditorUtilsTest, StoryEditorChunksRunInTheGlobalStateAndTheirErrorsPropagate) {
  StartContent();
  Host().Initialize();
  using Mox::Editor::StoryEditor::Util;
  EXPECT_EQ(Util::GetGlobalEnv(), Host().LuaEnv());
  EXPECT_EQ(Util::DoString("shared = 6; return shared * 7", "story").at(0).AsInt(), 42);
  const std::string bytes = "return shared + 1";
  EXPECT_EQ(
      Util::DoString(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), "story").at(0).AsInt(),
      7);
  EXPECT_THROW(Util::DoString("error('story broke')", "story"), lua::LuaError);
  const std::string failing = "error('bytes broke')";
  EXPECT_THROW(Util::DoString(std::vector<std::uint8_t>(failing.begin(), failing.end()), "story"),
               lua::LuaError);
}

TEST_F(EditorUtilsTest, TheSkillSettingChangeCallsItsModule) {
  Write("battle/editor/tools/battle-skill-editor-util.lua",
        "return { changeSkillEditorSetting = function() changed = (changed or 0) + 1 end }");
  StartContent();
  Host().Initialize();
  Mox::Frame::SkillEditorUtil::changeSkillEditorSetting();
  Mox::Frame::SkillEditorUtil::changeSkillEditorSetting();
  EXPECT_EQ(Eval("return changed").AsInt(), 2);
}

}  // namespace
}  // namespace Mox::Dravel
