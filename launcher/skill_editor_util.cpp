#include "launcher/skill_editor_util.h"

#include "launcher/global_lua_env.h"

namespace Mox::Frame {

namespace {

constexpr const char* kChunkName = "chunk";
constexpr const char* kSettingChunk =
    "require('battle.editor.tools.battle-skill-editor-util').changeSkillEditorSetting()";

}  // namespace

void SkillEditorUtil::changeSkillEditorSetting() {
  GlobalLuaEnv::Instance().DoString(kSettingChunk, kChunkName);
}

}  // namespace Mox::Frame
