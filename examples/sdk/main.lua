-- The platform SDK example: starts the SDK from its two configuration files in the app package,
-- reads configuration values through the module routing, and signs a request the way the SDK's
-- requests are signed. Every value is a placeholder.
local Debug = host.engine.Debug
local Application = host.engine.Application
local Corvel = host.CorvelFramework.Corvel
local CVUtil = host.CorvelBasecore.CVUtil

local QUIT_AFTER_FRAMES = 5
local frames = 0

local function config(key)
  return Corvel.GetInstance():CallString("config_sdk", "getValue", '{"key":"' .. key .. '"}')
end

function start(entry)
  local sdk = Corvel.GetInstance()
  sdk:Init("PersistRoot", "OnCorvelResult", function(module, func, result)
    Debug.Log("sdk example: result " .. module .. "." .. func .. " " .. result)
  end)
  Debug.Log("sdk example: started, isInit " .. tostring(sdk.isInit))
  Debug.Log("sdk example: game id " .. sdk:CallString("config_sdk", "getGameId", "") ..
            ", channel " .. config("channel"))
  Debug.Log("sdk example: device id " .. CVUtil.GetDeviceId())
  local query = CVUtil.AssembleParam({appID = config("app_id"), time = CVUtil.GetTimestamp()}, true)
  local signature = CVUtil.BASE64HMACSHA256(query, config("sign_key"))
  Debug.Log("sdk example: " .. query .. " signed " .. signature)
end

function update()
  frames = frames + 1
  if frames == QUIT_AFTER_FRAMES then
    Application.Quit()
  end
end

function lateUpdate() end

function onPause(paused) end

function onQuit() end

function onDestroy() end
