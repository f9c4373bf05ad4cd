-- The effects example: fx_demo on a panel's icon. The icon fades in and slides to (200, 50)
-- over the first second; from 0.25 s a spark particle plays under it, and the nested effect
-- fx_pulse beats the badge's dot in a 0.5 s loop; the sequence signals "hit" at 0.5 s and
-- "final" at 1.5 s, and the option "remove" makes "final" end the effect. Everything is logged.
local Debug = host.engine.Debug
local Application = host.engine.Application
local Loomkit = host.Loomkit

local QUIT_AFTER_FRAMES = 24
local frames = 0
local panel, icon, badge, dot

local function log(text)
  Debug.Log("effects: " .. text)
end

local function effectObject()
  return panel.displayObject.gameObject:GetComponent("Vexel.VexelBehaviour")
end

-- The spark copy the particle track hangs under the icon, once it has arrived.
local function spark()
  local copy = icon.displayObject.gameObject.transform:Find("fx_spark")
  if copy == nil then return "none" end
  local system = copy.gameObject:GetComponent("engine.ParticleSystem")
  return system.isPlaying and "playing" or "stopped"
end

function start(entry)
  panel = Loomkit.GComponent()
  panel.name = "panel"
  icon = Loomkit.GImage()
  icon.name = "icon"
  panel:AddChild(icon)
  badge = Loomkit.GComponent()
  badge.name = "badge"
  dot = Loomkit.GImage()
  dot.name = "dot"
  badge:AddChild(dot)
  panel:AddChild(badge)
  Loomkit.GRoot.inst:AddChild(panel)
  panel:addEffect("fx_demo", nil, function(unit)
    log(string.format("started %s (effect %s), remove %s", host.get(unit, "name"),
                      host.get(unit, "effectName"), tostring(host.get(unit, "isRemove"))))
  end, function(name, signal)
    log(string.format("signal %s: icon alpha %.2f at (%.1f, %.1f)", name, icon.alpha, icon.x,
                      icon.y))
  end, {remove = true})
  log(string.format("icon starts at alpha %.2f", icon.alpha))
end

function update()
  frames = frames + 1
  if frames % 4 == 0 then
    log(string.format("frame %d: icon alpha %.2f at (%.1f, %.1f), spark %s, effect %s", frames,
                      icon.alpha, icon.x, icon.y, spark(), effectObject() and "playing" or "ended"))
  end
  -- Every quarter of a second while the pulse beats: half a loop apart.
  if frames % 2 == 0 and frames <= 12 then
    log(string.format("frame %d: dot scale %.2f", frames, dot.scaleX))
  end
  if frames == QUIT_AFTER_FRAMES then Application.Quit() end
end

function lateUpdate() end

function onPause(paused) end

function onQuit()
  log("quit after " .. frames .. " frames")
end

function onDestroy() end
