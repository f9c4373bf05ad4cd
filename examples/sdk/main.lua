-- The platform SDK example: starts the SDK from its two configuration files in the app package,
-- reads configuration values through the module routing, signs a request the way the SDK's
-- requests are signed, and asks the game-server service for a player's roles (the demo fills the
-- service's address into the configuration). Every value is a placeholder.
local json = require "rapidjson"
local Debug = host.engine.Debug
local Application = host.engine.Application
local Corvel = host.CorvelFramework.Corvel
local CVUtil = host.CorvelBasecore.CVUtil

-- Quits once the role query has answered, or after this many frames without an answer.
local MOST_FRAMES = 300
local frames = 0
local rolesAnswered = false

local function logRoles(result)
  rolesAnswered = true
  local answer = json.decode(result)
  if not answer or answer.code ~= 200 then
    Debug.Log("sdk example: no role list: " .. result)
    return
  end
  local roles = json.decode(answer.data)
  Debug.Log("sdk example: " .. #roles .. " roles")
  for _, role in ipairs(roles) do
    Debug.Log("sdk example: role " .. tostring(role.name) .. " on server " ..
              tostring(role.server_id) .. ", level " .. tostring(role.level))
  end
end

local function config(key)
  return Corvel.GetInstance():CallString("config_sdk", "getValue", '{"key":"' .. key .. '"}')
end

function start(entry)
  local sdk = Corvel.GetInstance()
  sdk:Init("PersistRoot", "OnCorvelResult", function(module, func, result)
    Debug.Log("sdk example: result " .. module .. "." .. func .. " " .. result)
    if module == "server_sdk" and func == "queryGameRoles" then logRoles(result) end
  end)
  Debug.Log("sdk example: started, isInit " .. tostring(sdk.isInit))
  Debug.Log("sdk example: game id " .. sdk:CallString("config_sdk", "getGameId", "") ..
            ", channel " .. config("channel"))
  Debug.Log("sdk example: device id " .. CVUtil.GetDeviceId())
  local query = CVUtil.AssembleParam({appID = config("app_id"), time = CVUtil.GetTimestamp()}, true)
  local signature = CVUtil.BASE64HMACSHA256(query, config("sign_key"))
  Debug.Log("sdk example: " .. query .. " signed " .. signature)
  sdk:Call("server_sdk", "queryGameRoles", '{"uuid": "example-user", "op_group": "1"}')
end

function update()
  frames = frames + 1
  if rolesAnswered or frames == MOST_FRAMES then
    Application.Quit()
  end
end

function lateUpdate() end

function onPause(paused) end

function onQuit() end

function onDestroy() end
