-- The diagnostics example: this run's engine log goes to one of the rotating local log files,
-- game events go to the event log, and the remote log streams every line to the service the
-- demo started, once it has matched this client.
local Debug = host.engine.Debug
local Application = host.engine.Application
local LocalStorage = host.Mox.Dravel.LocalStorage
local LocalLog = host.Mox.Dravel.LocalLog
local RealTimeLog = host.Mox.Dravel.RealTimeLog
local EventLog = host.EventLog

local QUIT_AFTER_FRAMES = 60
local frames = 0
local followed = 0
local events

local function follow(condition, stackTrace, logType)
  followed = followed + 1
end

function start(entry)
  -- The remote log watches this user: the service sees it by its id.
  LocalStorage.SetValue("LAST_USER_ID", "10001")
  LocalStorage.SetValue("LAST_USER_NAME", "演示")
  Debug.Log("diagnostics: remote log connecting: " .. tostring(RealTimeLog.tryConnect({"10001"}, true)))

  local localLog = LocalLog.instance
  LocalLog.AttachLuaLog(follow)
  LocalLog.AttachLuaLog(follow)
  Debug.Log("diagnostics: local log component ready: " .. tostring(localLog ~= nil))

  events = EventLog.GetInstance()
  events:LogEvent("battle start", true)
end

function update()
  frames = frames + 1
  if frames % 10 == 0 then
    Debug.Log("diagnostics: frame " .. frames .. ", remote log matched: " ..
              tostring(RealTimeLog.instance:sendEnabled(0)))
    events:LogEvent("wave " .. (frames // 10), false)
  end
  if frames == 30 then
    RealTimeLog.OnComponentShow("Bag", "Main")
    Debug.LogWarning("diagnostics: 中文 goes out as \\u escapes")
    RealTimeLog.OnComponentClose("Bag", "Main")
  end
  if frames == QUIT_AFTER_FRAMES then
    Application.Quit()
  end
end

function lateUpdate() end

function onPause(paused) end

function onQuit()
  events:LogEvent("battle end", true)
  events:DumpEvents()
  local localLog = LocalLog.instance
  Debug.Log("diagnostics: this run logs to " .. localLog.logPath .. "; " ..
            localLog:GetLogHistoryCount() .. " runs kept; the script handler saw " .. followed ..
            " lines once each")
  RealTimeLog.Close()
end

function onDestroy() end
