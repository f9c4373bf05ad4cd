#pragma once

#include "platform/engine/component.h"
#include "platform/lua/lua_function.h"
#include "platform/lua/lua_table.h"

namespace Mox::Editor::Mox::Editor {

// The story editor's entry component: starts the asset catalogue and then runs the story
// editor's main chunk on the global Lua state, instead of "main.lua". No Lua tick and no network
// pump run for it. Not visible to scripts. Main thread only.
class ZorbStarter : public engine::Behaviour {
 public:
  static constexpr const char* kChunkName = "StoryEditor";

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool pause) override;
  void OnDestroy() override;

 private:
  // The catalogue's completion: a new Lua state runs the chunk and its start. A script error
  // stays in here, logged.
  void _initEnv();
  void CallStart();

  lua::LuaTable _scriptEnv;
  lua::LuaFunction _luaStart;
  lua::LuaFunction _luaUpdate;
  lua::LuaFunction _pauseEvent;
  lua::LuaFunction _luaDestroy;
};

}  // namespace Mox::Editor::Mox::Editor
