-- The post-processing example: the main camera gets post-processing, a global volume gets a
-- profile of its own, and effects are switched on with values outside their ranges. The log
-- shows what the profile stored (each value clamped by its parameter) and the bloom settings.
-- Then a frame is captured into a loader, and the colour-space keywords are shown at the level
-- the player started at (the demo passes --device-level 0) and again after switching the level.
local Debug = host.engine.Debug
local Application = host.engine.Application
local Vector2 = host.engine.Vector2
local Color = host.engine.Color
local GameObject = host.engine.GameObject
local Camera = host.engine.Camera
local Volume = host.render.Volume
local VolumeProfile = host.render.VolumeProfile
local PostProcessManager = host.Mox.Dravel.PostProcessManager
local Shader = host.engine.Shader
local GLoader = host.Loomkit.GLoader
local quality = host.Mox.Dravel["Singleton<QualityManager>"].Instance

local QUIT_AFTER_FRAMES = 5
local frames = 0
local captureStep = 0
local profile

local function number(x)
  return string.format("%g", x)
end

local function vector(v)
  return "(" .. number(v.x) .. ", " .. number(v.y) .. ")"
end

local function keywords()
  local on = {}
  for _, keyword in ipairs({"_GAMMA_TO_LINEAR_CONVERSION", "_LINEAR_TO_GAMMA_CONVERSION",
                            "LOWEND", "HIGH"}) do
    if Shader.IsKeywordEnabled(keyword) then on[#on + 1] = keyword end
  end
  return table.concat(on, " ")
end

local function show(label, value)
  if type(value) == "number" then value = number(value) end
  Debug.Log("postfx: " .. label .. " = " .. value)
end

function start(entry)
  PostProcessManager.StartPostProcess(Camera.main)

  local volume = Volume.Add(GameObject.Create("Global Volume"))
  profile = VolumeProfile.Create()
  volume.profile = profile

  -- Times 40 is above its range (1 to 16), the centre outside [0, 1] on both axes.
  PostProcessManager.UpdateRadialBlurEffect(profile, true, Vector2(1.5, -0.2), 0.8, 30, 40)
  PostProcessManager.UpdateChromaticDispersionEffect(profile, true, Vector2(0.5, 0.5), 2, 10, 9)
  PostProcessManager.UpdateRadialLineEffect(profile, true, Color(1, 0.5, 0, 1), Vector2(0.5, 0.5),
    Vector2(1, 500), 0.6, 0.1, 0.9)
  PostProcessManager.UpdateGaussianBlurEffect(profile, true, 30, 7, 9, 0)
  -- Switched on and off again: the values stay, the effect no longer counts.
  PostProcessManager.UpdateInvertEffect(profile, true, Vector2(0.25, 0.75), 1)
  PostProcessManager.UpdateInvertEffect(profile, false, Vector2(0, 0), 0)

  for i, effect in ipairs(profile.components) do
    Debug.Log("postfx: component " .. i .. " active " .. tostring(effect.active) ..
              ", IsActive " .. tostring(effect:IsActive()))
  end
  local blur, dispersion, line, gaussian, invert = table.unpack(profile.components)
  show("RadialBlur.times", blur.times.value)
  show("RadialBlur.center", vector(blur.center.value))
  show("RadialBlur.blur", blur.blur.value)
  show("ChromaticDispersion.amount", dispersion.amount.value)
  show("ChromaticDispersion.executeTimes", dispersion.executeTimes.value)
  show("RadialLine.range", line.range.value)
  show("GaussianBlur.indensity", gaussian.indensity.value)
  show("GaussianBlur.filterMode (0 point, 1 bilinear, 2 trilinear)", gaussian.filterMode.value)
  show("GaussianBlur.blurCount", gaussian.blurCount.value)
  show("GaussianBlur.downSample", gaussian.downSample.value)
  show("Invert.center", vector(invert.center.value))

  -- Without a bloom effect in the profile the getters answer 0 and the setters change nothing.
  PostProcessManager.SetBloomIntensity(profile, 2)
  show("bloom intensity without bloom", PostProcessManager.GetBloomIntensity(profile))
  profile:Add("render.Bloom", false)
  profile:Add("render.ColorAdjustments", false)
  show("bloom scatter by default", PostProcessManager.GetBloomScatter(profile))
  PostProcessManager.SetBloomIterations(profile, 3)
  PostProcessManager.SetBloomIntensity(profile, 2.5)
  PostProcessManager.SetBloomScatter(profile, 1.5)
  PostProcessManager.SetColorAdjustmentsContrast(profile, 150)
  PostProcessManager.SetColorAdjustmentsPostExposure(profile, -0.5)
  show("bloom intensity", PostProcessManager.GetBloomIntensity(profile))
  show("bloom scatter (at most 1)", PostProcessManager.GetBloomScatter(profile))
  show("contrast (at most 100)", PostProcessManager.GetColorAdjustmentsContrast(profile))
  show("post exposure", PostProcessManager.GetColorAdjustmentsPostExposure(profile))

  -- The frame pass copies the next rendered frame into PostProcessManager.texture.
  PostProcessManager.StartCaptureFrame()
  show("capture armed", tostring(PostProcessManager.captureFrame))
end

function update()
  frames = frames + 1
  -- The frame that runs start may run an update before its render, which takes the capture.
  if captureStep == 0 and PostProcessManager.texture ~= nil then
    captureStep = 1
    local loader = GLoader()
    PostProcessManager.ShowFrame(loader)
    local texture = PostProcessManager.texture
    show("capture texture", texture.width .. " x " .. texture.height)
    show("capture loader texture", loader.texture.width .. " x " .. loader.texture.height)
    show("capture armed", tostring(PostProcessManager.captureFrame))
    show("keywords at level " .. quality:GetLevel(), keywords())
    quality:UpdateDevicePerformanceLevel()
  elseif captureStep == 1 then
    captureStep = 2
    show("keywords at level " .. quality:GetLevel(), keywords())
    PostProcessManager.DestroyFrameTexture()
    show("capture texture after destroy", tostring(PostProcessManager.texture))
  end
  if frames == QUIT_AFTER_FRAMES then
    PostProcessManager.EndPostProcess(Camera.main)
    Application.Quit()
  end
end

function lateUpdate() end

function onPause(paused) end

function onQuit()
  Debug.Log("postfx: quit after " .. frames .. " frames")
end

function onDestroy() end
