-- The loading screen: shown from its built-in template, it preloads the common package for the
-- whole run, the main package, a component layer and the sprite sheet, logging each item, then
-- calls `done` and goes.
local LauncherLayer = host.LauncherLayer

local loading = {}

function loading.run(done)
  LauncherLayer.Show()
  LauncherLayer.ShowLoading(nil, {"Login-com"}, {"Login-main"}, {"Login-main:Main"},
                            {"sprites/hero.json"}, nil, done, true)
end

return loading
