#include "launcher/zorb_starter.h"

#include <span>
#include <string>
#include <utility>

#include "assets/asset_manager.h"
#include "launcher/global_lua_env.h"
#include "launcher/script_functions.h"
#include "launcher/zorb_config.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_error.h"
#include "platform/reflect/convert.h"
#include "ui/ui_root.h"

namespace Mox::Editor::Mox::Editor {

using ::Mox::Dravel::CallDelegate;
using ::Mox::Dravel::ScriptFunction;

void ZorbStarter::Awake() {
  engine::DontDestroyOnLoad(gameObject());
  const engine::Ref<ZorbStarter> self(this);
  ::Mox::Dravel::AssetManager::Instance().Initialize([self] {
    if (ZorbStarter* starter = self.get()) starter->_initEnv();
  });
}

void ZorbStarter::_initEnv() {
  GlobalLuaEnv& host = GlobalLuaEnv::Instance();
  host.Initialize();
  lua::LuaEnv& state = *host.LuaEnv();
  _scriptEnv = state.NewTable();
  const lua::LuaTable meta = state.NewTable();
  meta.RawSet("__index", reflect::ToValueIn(state.Global(), reflect::Registry::Global()));
  _scriptEnv.SetMetatable(meta);
  // Scripts see the starter as the behaviour it is: the starter itself is not theirs to reach.
  _scriptEnv.RawSet(
      GlobalLuaEnv::kSelfKey,
      reflect::ToValueIn(static_cast<engine::Behaviour*>(this), reflect::Registry::Global()));
  // As with "main.lua": an error is logged, and what the chunk defined before it is bound.
  try {
    host.DoString(ZorbConfig::MainLuaSourceCode, kChunkName, _scriptEnv);
  } catch (const lua::LuaError& error) {
    engine::Debug::LogWarning(std::string(GlobalLuaEnv::kScriptErrorLogPrefix) + error.what());
  }
  _luaStart = ScriptFunction(_scriptEnv, "start");
  _luaUpdate = ScriptFunction(_scriptEnv, "update");
  _pauseEvent = ScriptFunction(_scriptEnv, "onPause");
  _luaDestroy = ScriptFunction(_scriptEnv, "onDestroy");
  // The catalogue's completion is no place for a script error: it has gone through the error
  // channel, and is logged here.
  try {
    CallStart();
  } catch (const lua::LuaError& error) {
    engine::Debug::LogException(error, this);
  }
}

void ZorbStarter::CallStart() {
  CallDelegate(std::exchange(_luaStart, {}));
}

void ZorbStarter::Start() {
  CallStart();
}

void ZorbStarter::Update() {
  CallDelegate(_luaUpdate);
  if (::Mox::Dravel::UIRoot* root = ::Mox::Dravel::UIRoot::instance.get()) root->checkScreenTouch();
}

void ZorbStarter::OnApplicationPause(bool pause) {
  const reflect::Value flag(pause);
  CallDelegate(_pauseEvent, std::span(&flag, 1));
}

void ZorbStarter::OnDestroy() {
  // The environment goes whatever onDestroy does.
  const lua::LuaFunction onDestroy = std::exchange(_luaDestroy, {});
  _scriptEnv = {};
  CallDelegate(onDestroy);
}

}  // namespace Mox::Editor::Mox::Editor
