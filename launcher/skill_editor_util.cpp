/*
 * Runs two Lua chunks for the skill editor. The settings change goes to the process-wide Lua state
 * and lets script errors through. The JSON conversion builds a private state, so its changes to
 * package.path and the searchers stay out of the global one; it first runs a chunk that returns a
 * function, then calls that function with the path and schema. Script errors there are logged and
 * become an empty result.
 */
#include "launcher/skill_editor_util.h"

#include <array>
#include <vector>

#include "launcher/global_lua_env.h"
#include "launcher/script_binding_config.h"
#include "platform/engine/log.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_error.h"
#include "platform/lua/modules/pb_module.h"
#include "platform/lua/modules/rapidjson_module.h"
#include "platform/reflect/convert.h"

namespace Mox::Frame {

namespace {

constexpr const char* kChunkName = "chunk";
constexpr const char* kSettingChunk =
    "require('battle.editor.tools.battle-skill-editor-util').changeSkillEditorSetting()";
constexpr const char* kJsonFailedLog = "SkillEditorUtil.getJsonFromProto: ";

// The path and the schema arrive as arguments, never as text of the chunk; the project's
// scripts are found in its script folder only.
constexpr const char* kJsonChunk = R"(
return function(path, schema, schemaName, messageName)
  local AssetDatabase = host.engine.AssetDatabase
  local asset = assert(AssetDatabase.LoadTextAsset(path), "no text asset at the path")
  package.path = AssetDatabase.scriptFolder .. "/?.lua"
  table.insert(package.searchers, function(name)
    local file, err = package.searchpath(name, package.path)
    if not file then return err end
    return assert(loadfile(file)), file
  end)
  assert(require("dravel.net.protoc").compile(schema, schemaName))
  local message = assert(require("pb").decode(messageName, asset.text))
  return assert(require("rapidjson").encode(message)), asset.text, path
end
)";

}  // namespace

void SkillEditorUtil::changeSkillEditorSetting() {
  GlobalLuaEnv::Instance().DoString(kSettingChunk, kChunkName);
}

std::optional<std::string> SkillEditorUtil::getJsonFromProto(const std::string& txt,
                                                             const std::string& proto) {
  // Types are registered before the state is made on the same registry, and both builtins are
  // added before the chunk's function requires them by name.
  Mox::Dravel::ScriptBindingConfig::RegisterScriptTypes(reflect::Registry::Global());
  lua::LuaEnv state(reflect::Registry::Global());
  state.AddBuiltin("pb", &lua::OpenPb);
  state.AddBuiltin("rapidjson", &lua::OpenRapidJson);
  if (jsonStateObserver) jsonStateObserver(state);
  try {
    const std::vector<reflect::Value> made = state.DoString(kJsonChunk, kChunkName);
    // Both pointers depend on the values in made, which must therefore stay alive until the call
    // below is done.
    const reflect::Callable* run = made.empty() ? nullptr : made.front().GetIf<reflect::Callable>();
    const lua::LuaFunction* function = run ? lua::FunctionOf(*run) : nullptr;
    if (function == nullptr) return std::nullopt;
    // The order must match the chunk's parameters: path, schema, schemaName, messageName.
    const std::array<reflect::Value, 4> args{reflect::Value(txt), reflect::Value(proto),
                                             reflect::Value(kSchemaName),
                                             reflect::Value(kMessageName)};
    const std::vector<reflect::Value> results = function->Call(args);
    // The function returns the JSON, the asset's text and the path; just the first is used, and
    // anything but a string there counts as no result.
    const std::string* json = results.empty() ? nullptr : results.front().GetIf<std::string>();
    if (json == nullptr) return std::nullopt;
    return *json;
  } catch (const lua::LuaError& error) {
    // A failed assert in the chunk, such as for a missing asset or a schema that does not compile,
    // ends up here as a LuaError; other exception types pass through.
    engine::Debug::LogError(std::string(kJsonFailedLog) + error.what());
    return std::nullopt;
  }
}

}  // namespace Mox::Frame
