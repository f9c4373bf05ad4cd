/*
 * Checks the editor helpers that run Lua. The story and skill setting tests use the running host's
 * global state, so globals set by one call are visible to the next. The JSON tests build a small
 * project on disk and convert a battle asset in a Lua state made for each call, which an observer
 * hands to the fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "launcher/launcher_test_content.h"
#include "launcher/skill_editor_util.h"
#include "launcher/story_editor_util.h"
#include "platform/engine/application.h"
#include "platform/engine/asset_database.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_error.h"

namespace Mox::Dravel {
namespace {

using EditorUtilsTest = LuaHostTest;

TEST_F(EditorUtilsTest, StoryEditorChunksRunInTheGlobalStateAndTheirErrorsPropagate) {
  StartContent();
  Host().Initialize();
  using Mox::Editor::StoryEditor::Util;
  EXPECT_EQ(Util::GetGlobalEnv(), Host().LuaEnv());
  // The first chunk leaves shared = 6 in the global state and returns 6 * 7 = 42. The byte version
  // below reads the same global and returns 6 + 1 = 7.
  EXPECT_EQ(Util::DoString("shared = 6; return shared * 7", "story").at(0).AsInt(), 42);
  const std::string bytes = "return shared + 1";
  EXPECT_EQ(
      Util::DoString(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), "story").at(0).AsInt(),
      7);
  // Script errors reach the caller as LuaError from both the text and the byte overload.
  EXPECT_THROW(Util::DoString("error('story broke')", "story"), lua::LuaError);
  const std::string failing = "error('bytes broke')";
  EXPECT_THROW(Util::DoString(std::vector<std::uint8_t>(failing.begin(), failing.end()), "story"),
               lua::LuaError);
}

TEST_F(EditorUtilsTest, TheSkillSettingChangeCallsItsModule) {
  // The module counts its calls in a global, so two setting changes must read back as 2.
  Write("battle/editor/tools/battle-skill-editor-util.lua",
        "return { changeSkillEditorSetting = function() changed = (changed or 0) + 1 end }");
  StartContent();
  Host().Initialize();
  Mox::Frame::SkillEditorUtil::changeSkillEditorSetting();
  Mox::Frame::SkillEditorUtil::changeSkillEditorSetting();
  EXPECT_EQ(Eval("return changed").AsInt(), 2);
}

// A schema compiler for the fixture project: proto3 messages of scalar, message and repeated
// fields, compiled to a descriptor set and loaded into pb.
constexpr const char* kProtoc = R"lua(
local pb = require("pb")
local TYPES = {int64 = 3, int32 = 5, bool = 8, string = 9, bytes = 12}
local function varint(n)
  local out = {}
  repeat
    local byte = n & 0x7f
    n = n >> 7
    out[#out + 1] = string.char(n ~= 0 and byte | 0x80 or byte)
  until n == 0
  return table.concat(out)
end
local function text(number, value) return varint(number << 3 | 2) .. varint(#value) .. value end
local function int(number, value) return varint(number << 3) .. varint(value) end

local protoc = {}
function protoc.compile(schema, name)
  local package = schema:match("package%s+([%w_.]+)%s*;")
  if not package then return nil, "no package" end
  local file = text(1, name) .. text(2, package) .. text(12, "proto3")
  for message, body in schema:gmatch("message%s+([%w_]+)%s*(%b{})") do
    local descriptor = text(1, message)
    for statement in body:sub(2, -2):gmatch("[^;]+") do
      local words = {}
      for word in statement:gmatch("[%w_.]+") do words[#words + 1] = word end
      if #words > 0 then
        local label = 1
        if words[1] == "repeated" then label = 3; table.remove(words, 1) end
        local field = text(1, words[2]) .. int(3, tonumber(words[3])) .. int(4, label)
        if TYPES[words[1]] then
          field = field .. int(5, TYPES[words[1]])
        else
          field = field .. int(5, 11) .. text(6, "." .. package .. "." .. words[1])
        end
        descriptor = descriptor .. text(2, field)
      end
    end
    file = file .. text(4, descriptor)
  end
  return pb.load(text(1, file))
end
return protoc
)lua";

// The compiler above looks only for the package and the messages and writes proto3 itself.
// "repeated Skill skills = 3" becomes field 3 named "skills" with label 3, and as Skill is no
// scalar it gets type 11 and the type name ".battle.Skill".
constexpr const char* kSchema = R"(syntax = "proto3";
package battle;
message Skill { int32 id = 1; string name = 2; }
message BattleJson { int32 id = 1; string name = 2; repeated Skill skills = 3; }
)";

// BattleJson{id: 7, name: "axe", skills: [{id: 5}]}, as the skill editor saves it.
const std::string kBattle(
    "\x08\x07\x12\x03"
    "axe"
    "\x1a\x02\x08\x05",
    11);

// An editor project: its asset folder with battle assets, its script folder with the schema
// compiler, and a battle asset outside the asset folder.
class SkillJsonTest : public LuaHostTest {
 protected:
  SkillJsonTest() {
    const std::filesystem::path project = root / "project";
    // The second name holds quotes and "]]", which would end a quoted or a long-bracket Lua string
    // if the path were pasted into a script. The third file lies beside the asset folder, not in
    // it.
    for (const char* file :
         {"Assets/Battle/battle.bytes", "Assets/Battle/say \"hi\" ]].bytes", "outside.bytes"}) {
      // Opening a stream for writing creates no folders, so they must exist first.
      std::filesystem::create_directories((project / file).parent_path());
      // Binary mode keeps the message bytes from being changed by newline translation.
      std::ofstream(project / file, std::ios::binary) << kBattle;
    }
    std::filesystem::create_directories(project / "Scripts/dravel/net");
    std::ofstream(project / "Scripts/dravel/net/protoc.lua") << kProtoc;
    // Asset paths in the cases are relative to this folder, so "../outside.bytes" names a file
    // that does exist in the project root.
    engine::AssetDatabase::SetProjectFolder((project / "Assets").generic_string());
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsEditor);
    // The observer is static and captures this fixture, so the destructor has to clear it before
    // the fixture goes away. Keeping the state's global table lets a test ask later whether that
    // state is still open.
    Mox::Frame::SkillEditorUtil::jsonStateObserver = [this](lua::LuaEnv& state) {
      states.push_back(state.Global());
    };
  }
  ~SkillJsonTest() override {
    Mox::Frame::SkillEditorUtil::jsonStateObserver = nullptr;
    engine::AssetDatabase::Reset();
  }

  std::vector<lua::LuaTable> states;
};

TEST_F(SkillJsonTest, TheBattleAssetComesBackAsJsonOnlyInTheEditorAndFromInsideTheProject) {
  // The first two cases succeed. The others each spoil one condition: the platform, the location,
  // the asset or the schema. The outside file exists, so its refusal comes from where it lies and
  // not from a failed read.
  const struct {
    const char* name;
    const char* path;
    engine::RuntimePlatform platform;
    const char* schema;
    bool json;
  } cases[] = {
      {"editor", "Battle/battle.bytes", engine::RuntimePlatform::WindowsEditor, kSchema, true},
      {"quotes in the path", "Battle/say \"hi\" ]].bytes", engine::RuntimePlatform::WindowsEditor,
       kSchema, true},
      {"android", "Battle/battle.bytes", engine::RuntimePlatform::Android, kSchema, false},
      {"outside the project", "../outside.bytes", engine::RuntimePlatform::WindowsEditor, kSchema,
       false},
      {"no such asset", "Battle/none.bytes", engine::RuntimePlatform::WindowsEditor, kSchema,
       false},
      {"no battle message in the schema", "Battle/battle.bytes",
       engine::RuntimePlatform::WindowsEditor, "package battle; message Other { int32 id = 1; }",
       false},
      {"no schema", "Battle/battle.bytes", engine::RuntimePlatform::WindowsEditor, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    states.clear();
    // Cleared for each case, so an error found below belongs to this call and not to an earlier
    // one.
    log.Clear();
    engine::Application::SetPlatform(c.platform);
    const std::optional<std::string> json =
        Mox::Frame::SkillEditorUtil::getJsonFromProto(c.path, c.schema);
    // Exactly one state is made per call, also in the cases that are refused, and it must be
    // closed on the failing paths too.
    ASSERT_EQ(states.size(), 1u);
    EXPECT_FALSE(states.front().IsOpen()) << "its own state is closed";
    if (c.json) {
      ASSERT_TRUE(json);
      // Both sides are parsed, so key order and spacing in the returned text do not matter.
      EXPECT_EQ(nlohmann::json::parse(*json),
                nlohmann::json::parse(R"({"id":7,"name":"axe","skills":[{"id":5}]})"));
    } else {
      // Failures come back as an empty optional and a logged error, not as an exception.
      EXPECT_FALSE(json);
      EXPECT_TRUE(log.Contains(engine::LogType::Error, "SkillEditorUtil.getJsonFromProto: "));
    }
  }
}

}  // namespace
}  // namespace Mox::Dravel
