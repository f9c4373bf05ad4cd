-- Sets every kind of script callback that host code keeps across the scene, then quits: a clean
-- exit must not report a state closed under held callbacks.
local Debug = host.engine.Debug
local LuaException = host.Mox.Dravel.LuaException
local frames = 0

function start(launcher)
  launcher:InitCrashReporter()
  LuaException.luaCallback = function(title, text)
    Debug.Log("script callback heard: " .. title .. " | " .. text)
    return true
  end
  LuaException.crashReportBeforeCallback = function()
    Debug.Log("before-report callback heard a report")
  end
  host.Zenk.GetInstance():SetLuaCallBack(function() end)
  host.Adapter.SetOnShow(function() end)
  host.Mox.Dravel.AssetUpdateManager.eventCallback = function() end
  host.Mox.Dravel.AssetPacketManager.Instance:setStateChangeCB(function() end)
  host.Mox.Dravel.NetworkManager.instance:SetDataCallback(function() end)
end

function update()
  frames = frames + 1
  if frames == 3 then host.engine.Application.Quit() end
end

function onDestroy()
  Debug.Log("held callbacks: onDestroy")
end
