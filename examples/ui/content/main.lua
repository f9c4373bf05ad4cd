-- The UI example: a package with its common package loaded asynchronously and shown on the
-- root, its list rows animated into place, a package of the default language shown in English,
-- a pixel mask pack that shapes a button's touch area, a sprite-sheet object, the quality
-- level, and two components shown on the UI root's layers, after the loading screen's
-- preloads. Everything is logged.
local Debug = host.engine.Debug
local Application = host.engine.Application
local Loomkit = host.Loomkit
local UIPackage = Loomkit.UIPackage
local Dravel = host.Mox.Dravel

local QUIT_AFTER_FRAMES = 20
local ANIMATED_AFTER_FRAMES = 15
local frames = 0
local main
local rows = {}

local function log(text)
  Debug.Log("ui: " .. text)
end

local function logRows(label)
  local placed = {}
  for i, row in ipairs(rows) do
    placed[i] = string.format("(y %g, alpha %g)", row.y, row.alpha)
  end
  log(label .. ": " .. table.concat(placed, " "))
end

local function showLoginMain(name, package)
  log("added " .. name .. " (registered " .. tostring(UIPackage.GetByName(name) == package) ..
      "), its common package Login-com registered " ..
      tostring(UIPackage.GetByName("Login-com") ~= nil))
  main = UIPackage.CreateObject("Login-main", "Main")
  Loomkit.GRoot.inst:AddChild(main)
  local list = main:GetChild("list")
  for i = 1, 3 do
    list:AddItemFromPool():GetChild("label").text = "row " .. i
  end
  log("list has " .. list.numChildren .. " rows")
  -- The rows slide up 50 units into their places, each 0.03 s after the one before.
  rows = list:GetChildren()
  list:PlayUIAnimation(rows, Loomkit.AnimOrientation.Vertical, false, 50, 1, 1, 0,
                       Loomkit.AnimUnitType.None)
  logRows("list rows start")

  local masks = Loomkit.PixelHitTestMgr.inst
  masks:loadConfig("LOOM/common/pixels.bytes", function(ok)
    log("mask pack loaded " .. tostring(ok))
    local button = main:GetChild("ok")
    button:UpdateTouchArea("ui://btn")
    local mask = masks:GetPixelHitTest("ui://btn")
    for _, point in ipairs({{0, 0}, {7, 1}, {0, 2}, {0, 3.9}}) do
      log(string.format("button mask at (%g, %g): %s", point[1], point[2],
                        tostring(mask:HitTest(8, 4, point[1], point[2]))))
    end
  end)
end

local function showTitle()
  UIPackage.SetDefaultPack("cn")
  UIPackage.SwitchLanguage("en")
  UIPackage.AddPackageEx("cn_main", false, function(name, package)
    local title = UIPackage.CreateObject("cn_main", "Title")
    -- English's title page is 32 x 16, the default one 16 x 8.
    local page = title:GetChild("title").texture.nativeTexture
    log("cn_main's title shows a page of " .. page.width .. " x " .. page.height)
  end)
end

local function showSprites()
  local hero = Dravel.AssetManager.Instance:InstantiateSync("sprites/hero.prefab")
  local sheets = hero:GetComponent("SpriteSheets")
  sheets:Init()
  local mesh = hero:GetComponent("engine.MeshFilter").mesh
  local shown = {}
  for _, dt in ipairs({0, 0.07, 0.07}) do
    sheets:UpdateFrame(dt)
    shown[#shown + 1] = string.format("%.2f", mesh.uv[1].x)
  end
  log("sprite sheet run valid " .. tostring(sheets:IsValidAnimation("run")) ..
      ", first u per frame " .. table.concat(shown, " "))
  log("quality level " .. Dravel["Singleton<QualityManager>"].Instance:GetLevel())
end

-- Hud's two components shown through the UI root, each in a panel of its own on the layer its
-- user data names ("order=2": Order_Normal, sorting orders from 2000); Bar is then brought to
-- the top, and both are closed and the package released.
local function showOnRoot()
  local ui = Dravel.UIRoot.instance
  local panels = {}
  local function logPanels(label)
    local placed = {}
    for _, panel in ipairs(panels) do
      placed[#placed + 1] = string.format("%s in %s at %d", panel.name,
          panel.transform.parent.gameObject.name,
          panel:GetComponent("Loomkit.UIPanel").sortingOrder)
    end
    log(label .. ": " .. table.concat(placed, ", "))
  end
  local function onShown(panel, comp, userData, container)
    log("shown " .. comp.name .. " with user data \"" .. userData:gsub("\n", "\\n") .. "\"")
    panels[#panels + 1] = panel
    ui:BringToTop(2, panel)
    if #panels < 2 then return end
    logPanels("panels shown")
    ui:BringToTop(2, panels[1])
    logPanels("after bringing " .. panels[1].name .. " to the top")
    for _, shown in ipairs(panels) do
      ui:OnComponentClose("Hud", shown.name)
      ui:SubPackageRef("Hud")
    end
    log("Hud released by both panels")
  end
  ui:ShowComponent("Hud", "Bar", nil, onShown)
  ui:ShowComponent("Hud", "Dialog", nil, onShown)
end

local started = false

function start(entry)
  require("loading").run(function()
    started = true
    UIPackage.AddPackageEx("Login-main", true, showLoginMain)
    showOnRoot()
    showTitle()
    showSprites()
  end)
end

function update()
  if not started then return end
  frames = frames + 1
  if frames == ANIMATED_AFTER_FRAMES then logRows("list rows after the animation") end
  if frames == QUIT_AFTER_FRAMES then Application.Quit() end
end

function lateUpdate() end

function onPause(paused) end

function onQuit()
  log("quit after " .. frames .. " frames")
end

function onDestroy() end
