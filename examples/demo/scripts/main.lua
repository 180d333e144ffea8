-- The demo's main module: the hooks, Main() and GetContainer, printing what the host asks of it.
local counter = require "game/counter"
local sound = require "game/sound"
local services = require "game/services"

local container

function MainUpdate()
    local n = counter.tick()
    if n % 60 == 0 then sound.tap() end
    services.tick(Host.Time.frameCount)
    if n % 100 == 0 then
        print(string.format("frame %d: %d frames counted, game time %.2f s", Host.Time.frameCount, n, Host.Time.time))
    end
end

function MainPause(paused)
    print(paused and "paused" or "resumed")
end

function MainSaveData()
    print("saving: " .. counter.count() .. " frames counted")
end

function MainQuit()
    print("quit after " .. counter.count() .. " frames")
end

function MainClick()
    print("click")
    sound.tap()
end

function GetContainer()
    return container
end

function Main()
    print("Larkmoor demo booting; ANDROID_BUILD = " .. tostring(ANDROID_BUILD))
    container = Host.GameObject("Container")
    local board = Host.GameObject("Board")
    board.transform:SetParent(container.transform, false)
    board.transform.localPosition = Host.Vector3(0, 0.4, 0)
    local cjson = require "cjson"
    print("cjson says " .. cjson.encode({ fossils = 3 }))
    local lpeg = require "lpeg"
    print("lpeg matches " .. tostring(lpeg.match(lpeg.R("09") ^ 1, "2026")))
    require("game/assets").show(container)
    sound.start()
    require("game/start_screen").show()
    services.start()
    print("container " .. container.name .. " has " .. container.transform.childCount .. " child")
end
