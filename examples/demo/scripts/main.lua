-- The demo game's main module: Main() sets the game up, the hooks forward the frame, pause, save,
-- quit and click events to it, and GetContainer hands the host the scene object everything lives under.
Config = Config or {}
local levels = require("game/config").levels

-- `larkmoor run --level ID` (the level editor's 试玩) opens that level at once; one the game does not
-- list is played after its own.
local startLevel
do
    local id = tonumber(Host.Application.arguments.level)
    for i, level in ipairs(levels) do
        if level.id == id then startLevel = i end
    end
    if id and not startLevel then
        levels[#levels + 1] = { id = id, digs = 30 }
        startLevel = #levels
    end
end

for _, level in ipairs(levels) do
    require("Config/MapConfig/map_" .. level.id)
end

local texts = require "game/texts"
texts.fromHost()
local progress = require "game/progress"
local settings = require "game/settings"
local sound = require "game/sound"
local effects = require "game/effects"
local screens = require "game/screens"
local start = require "game/start_screen"
local services = require "game/services"
local game = require "game/game"

-- The networking is the game server's side of a dig; the game plays without it.
local net
do
    local ok, module = pcall(require, "game/net")
    if ok then
        net = module
    else
        print("net: no networking in this build; the game plays offline")
        net = { start = function() end, tick = function() end, dig = function(_, _, _, cb) cb(nil) end }
    end
end

local container
local clicks = 0

function MainUpdate()
    net.tick()
    screens.update()
    game.update()
    services.tick(Host.Time.frameCount)
end

function MainPause(paused)
    print(paused and "paused" or "resumed")
    if paused then services.remind() end
end

function MainSaveData()
    progress.save()
    print(string.format("saved: level %d open, total score %d", progress.data.level, progress.data.score))
end

function MainQuit()
    print(string.format("effects: %d dust puffs played from the pool, %d back in it", effects.spawned,
        effects.released))
    print(string.format("buttons: %d clicks", clicks))
    print("quit")
end

-- The buttons play their own click sound (Tap, set in the UI package); the click hook counts them.
function MainClick()
    clicks = clicks + 1
end

function GetContainer()
    return container
end

function Main()
    print("Larkmoor fossil dig booting; ANDROID_BUILD = " .. tostring(ANDROID_BUILD) .. "; language " .. texts.language)
    Host.AssetManager.Instance:initMode(Host.AssetLoadMode.AssetBundler, 30, 60)
    container = Host.GameObject("Container")
    progress.load()
    settings.load()
    sound.setMusic(settings.data.music)
    sound.setSounds(settings.data.sounds)
    effects.start(6)
    screens.load()
    game.init(container, net)
    services.start(function(restored)
        -- Progress from the cloud shows on the start screen at once.
        if restored and start.showing() then game.menu() end
        start.setNet(texts.t(restored and "cloudRestored" or "cloudSynced"))
    end)
    if startLevel then
        print(string.format("--level %d: playing it at once", levels[startLevel].id))
        game.play(startLevel)
    else
        game.menu()
    end
    net.start()
end
