/*
 * Supplies the Lua text that runs as the story editor's main chunk and leaves global functions for
 * the starter to pick up.
 */
#include "launcher/zorb_config.h"

namespace Mox::Editor::Mox::Editor {

// The requires run first, so an error in one of them leaves start, update, onPause and onDestroy
// all undefined.
const char* const ZorbConfig::MainLuaSourceCode = R"(
require("base.utility.lua-env").init_records()
require("config")
require("base.index")
require("dravel.dravel")
require("global.global")
require("ui.global.index")
require("battle.battle")

local function preload(onDone)
  local assets = {"UI/Font/main.ttf", "UI/Font/title.ttf"}
  for _, name in ipairs({"Common", "Story", "Dialog", "Battle", "Loading"}) do
    assets[#assets + 1] = UIPackageFolder .. name
  end
  PreloadManager.Load("Preload", assets, onDone)
end

function start()
  host.engine.Application.targetFrameRate = 60
  StoryManager.Init()
end

function update()
  EventBus.Update()
end

function onPause(pause)
  EventBus.Fire(EventName.APP_PAUSE, pause)
end

function onDestroy()
  InputHandler.Clear()
end
)";

}  // namespace Mox::Editor::Mox::Editor
