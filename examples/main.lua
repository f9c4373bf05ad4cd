-- The game's entry script: the host calls these functions of this file's environment.
local frames = 0

function start(launcher)
  print("example content started")
end

function update()
  frames = frames + 1
end

function lateUpdate() end

function onPause(paused) end

function onQuit()
  print("example content ran " .. frames .. " frames")
end

function onDestroy() end
