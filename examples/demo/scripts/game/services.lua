-- The phone's services as the demo uses them: pooled effects, progress kept with the cipher, a
-- rewarded ad for a bonus, analytics events, notifications and the cloud saved game.
local cjson = require "cjson"

local M = {}

local entry          -- the entry object, where the host puts the service bridges
local ads, plugins, notices, games
local pool = Host.Hearthwick.PoolManager.Instance
local spark          -- the template of the pooled effect
local sparks = {}
local progress = { level = 1, gems = 0 }
local key
local step = {}      -- frame at which each later step runs

local function dataPath(name)
    return Host.Application.persistentDataPath .. "/" .. name
end

-- The cipher key is the player's own, made on first run and kept in the data folder; it is never printed.
local function loadKey()
    local k = Host.Utils.FileReadAllText(dataPath("demo-key"))
    if k == nil or k == "" then
        math.randomseed(os.time())
        local t = {}
        for i = 1, 32 do t[i] = string.char(math.random(33, 126)) end
        k = table.concat(t)
        Host.Utils.FileWriteAllText(dataPath("demo-key"), k)
    end
    return k
end

local function saveProgress()
    Host.Utils.FileWriteAllText(dataPath("progress.sav"), Host.DataBaseManager.EncryptString(cjson.encode(progress), key))
end

local function loadProgress()
    local stored = Host.Utils.FileReadAllText(dataPath("progress.sav"))
    if stored == nil then return end
    local text = Host.DataBaseManager.DecryptString(stored, key)
    if text ~= "" then
        progress = cjson.decode(text)
        print(string.format("services: progress restored, level %d, %d gems", progress.level, progress.gems))
    end
end

local function onAdMessage(message)
    print("services: ad says " .. message)
    if message == "ADAvailability|True" and not step.adShown then
        step.adShown = true
        ads:ShowRewardAd("bonus")
    elseif message == "AdRewarded|1" then
        progress.gems = progress.gems + 50
        saveProgress()
        print(string.format("services: bonus granted, %d gems", progress.gems))
    end
end

function M.start()
    entry = HostEntry.gameObject
    ads = entry:GetComponent("ADCOMTradplus")
    plugins = entry:GetComponent("AdNativePlugins")
    notices = entry:GetComponent("NotificationCOM")
    games = Host.GooglePlayGameServicePlugins.Instance

    key = loadKey()
    loadProgress()
    progress.level = progress.level + 1
    saveProgress()

    -- Pooled effects: a small template, warmed, then spawned in a burst larger than the pool.
    spark = Host.GameObject("Spark")
    Host.GameObject("Glow").transform:SetParent(spark.transform, false)
    spark:SetActive(false)
    pool:WarmPool(spark, 3)
    for i = 1, 5 do
        pool:SpawnObjectAsync(spark, function(clone)
            sparks[#sparks + 1] = clone
            print("services: spark " .. #sparks .. " spawned at frame " .. Host.Time.frameCount)
        end)
    end

    ads:AddEventListener(onAdMessage)

    notices:InitPush(1, "Your dig is ready", "Come back to see what you found")
    notices:InitPush(2, "Fossils are waiting", "A new day of digging")
    notices:SetOncePush(1, 3600)
    notices:SetEveryDayPush(2, 20, 0, 0)

    games:SetSignInCallBack(function(user)
        print("services: signed in as " .. user)
        step.save = Host.Time.frameCount + 3
    end)
    games:SignIn()
end

function M.tick(frame)
    if #sparks == 5 and not step.released then
        step.released = true
        for _, s in ipairs(sparks) do pool:ReleaseObject(s) end
        print("services: sparks back in the pool")
    end
    if frame == 3 then
        plugins:LogEventTradPlus("demo_boot")
        plugins:LogEventAdjust("demo_token")
        plugins:LogAdjustEvent(0.99, "USD", "demo_purchase")
    end
    if step.save and frame == step.save then
        games:SaveGame(Host.DataBaseManager.EncryptString(cjson.encode(progress), key))
        step.reopen = frame + 3
    end
    if step.reopen and frame == step.reopen then
        games:OpenSavedGame()  -- a write closes the saved game
        step.read = frame + 3
    end
    if step.read and frame == step.read then
        games:ReadGame(function(text)
            local back = cjson.decode(Host.DataBaseManager.DecryptString(text, key))
            print(string.format("services: cloud save read back, level %d", back.level))
        end)
    end
end

return M
