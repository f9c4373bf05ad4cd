-- The entry script of the example: the host binds these functions of this file's environment
-- and calls them from the entry object (start once, update each frame, onQuit at the end).
local Debug = host.engine.Debug
local Application = host.engine.Application
local LocalStorage = host.Mox.Dravel.LocalStorage

local RUNS_KEY = "hello.runs"
local QUIT_AFTER_FRAMES = 30
local frames = 0
local launcher

function start(entry)
  launcher = entry
  -- A setting kept across runs: how often this content has started on this device.
  LocalStorage.Read()
  local runs = tonumber(LocalStorage.GetValue(RUNS_KEY) or "0") + 1
  LocalStorage.SetValue(RUNS_KEY, tostring(runs))
  LocalStorage.Save()
  Debug.Log("hello: start, run " .. runs)
end

function update()
  frames = frames + 1
  if frames % 10 == 0 then
    Debug.Log("hello: update, frame " .. frames)
  end
  if frames == QUIT_AFTER_FRAMES then
    Application.Quit()
  end
end

function lateUpdate() end

function onPause(paused) end

function onQuit()
  Debug.Log("hello: quit after " .. frames .. " frames, platform SDK ready: " ..
            tostring(launcher ~= nil and launcher.hasSDKInit))
end

function onDestroy() end
