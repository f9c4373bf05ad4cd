-- The hot update example: at start the content says which version it is and what its greeting
-- asset holds, then brings itself up to date from the update server that the native platform
-- layer names. When the update brought files, the client restarts in place and runs them;
-- once nothing more is to be fetched, it quits.
local Debug = host.engine.Debug
local Application = host.engine.Application
local AssetManager = host.Mox.Dravel.AssetManager
local Update = host.Mox.Dravel.AssetUpdateManager
local Event = Update.UPDATE_EVENT
local Zenk = host.Zenk

local version = require("version")
local retried = false
local launcher

local function finish(text)
  Debug.Log("hot update: " .. text)
  Application.Quit()
end

local function onUpdateEvent(code)
  if code == Event.DownloadEnsure then
    Debug.Log(string.format("hot update: %d files to download, %d bytes; %d bytes already here",
                            Update.downloadCount, Update.size, Update.copySize))
    Update.StartUpdate()
  elseif code == Event.DownloadSuccess then
    Debug.Log(string.format("hot update: %d of %d files", Update.downloadSuccessCount,
                            Update.downloadCount))
  elseif code == Event.CopyFinish then
    if Update.downloadCount > 0 then
      Debug.Log("hot update: restarting on the updated content")
      launcher:ResetToLaunch()
    else
      finish("content is up to date")
    end
  elseif code == Event.DownloadFileError then
    -- One more try for the files that failed; a second failure ends this run.
    if not retried then
      retried = true
      Update.RetryDownload()
    else
      finish("download failed: " .. Update.errMessage)
    end
  elseif code >= Event.DownloadMD5Error then
    finish("failed with event " .. code)
  end
end

function start(entry)
  launcher = entry
  local greeting = AssetManager.Instance:LoadAssetSync("data/greeting.txt")
  Debug.Log("hot update: content version " .. version.number .. ", greeting: " ..
            (greeting and greeting.text or "none"))
  local root = Zenk.GetInstance():CallString("tool_sdk", "getUpdateRoot", "")
  Update.init()
  Update.eventCallback = onUpdateEvent
  Update.CheckUpdate(root)
end

function update() end

function onQuit()
  Debug.Log("hot update: quit")
end
