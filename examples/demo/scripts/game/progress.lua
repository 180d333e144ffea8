-- The player's progress: the levels open, the score and the best score of each level, and the name
-- the player typed, kept in the data folder through DataBaseManager's cipher, under a key of the
-- player's own that is made on first run and never printed. The cloud saved game carries the same text.
local cjson = require "cjson"

local M = {}

local key
M.data = { level = 1, score = 0, best = {}, plays = 0 }

local function dataPath(name)
    return Host.Application.persistentDataPath .. "/" .. name
end

local function loadKey()
    local k = Host.Utils.FileReadAllText(dataPath("demo-key"))
    if k == nil or k == "" then
        math.randomseed(os.time() + math.floor(Host.Time.realtimeSinceStartup * 1000))
        local t = {}
        for i = 1, 32 do t[i] = string.char(math.random(33, 126)) end
        k = table.concat(t)
        Host.Utils.FileWriteAllText(dataPath("demo-key"), k)
    end
    return k
end

-- A decoded save, checked: anything but a table of the right shape is refused.
local function accept(text)
    local ok, t = pcall(cjson.decode, text)
    if not ok or type(t) ~= "table" or type(t.level) ~= "number" or type(t.score) ~= "number" then return nil end
    local best = {}
    if type(t.best) == "table" then
        for id, v in pairs(t.best) do
            if type(v) == "number" then best[tostring(id)] = v end
        end
    end
    return { level = math.max(1, math.floor(t.level)), score = math.floor(t.score), best = best,
             plays = type(t.plays) == "number" and t.plays or 0,
             name = type(t.name) == "string" and #t.name <= 64 and t.name or nil }
end

function M.encode()
    return Host.DataBaseManager.EncryptString(cjson.encode(M.data), key)
end

function M.decode(text)
    if text == nil or text == "" then return nil end
    local ok, plain = pcall(Host.DataBaseManager.DecryptString, text, key)
    if not ok or plain == "" then return nil end
    return accept(plain)
end

-- A save that cannot be read (damaged, or written under another key) is copied aside before the new
-- player's save replaces it, so that nothing is lost; returns the copy's name.
local function keepAside(text)
    local base = "progress.sav.unreadable-" .. os.date("%Y%m%d-%H%M%S")
    local name, n = base, 1
    while Host.Utils.FileReadAllText(dataPath(name)) ~= nil do
        n = n + 1
        name = base .. "-" .. n
    end
    Host.Utils.FileWriteAllText(dataPath(name), text)
    return name
end

function M.load()
    key = loadKey()
    local text = Host.Utils.FileReadAllText(dataPath("progress.sav"))
    local stored = M.decode(text)
    if stored then
        M.data = stored
        print(string.format("progress: restored, level %d open, score %d", stored.level, stored.score))
    elseif text ~= nil and text ~= "" then
        print(string.format("progress: progress.sav cannot be read (damaged, or saved under another key); "
            .. "kept as %s, and a new player starts", keepAside(text)))
    else
        print("progress: a new player")
    end
end

function M.save()
    Host.Utils.FileWriteAllText(dataPath("progress.sav"), M.encode())
end

function M.best(id) return M.data.best[tostring(id)] or 0 end

function M.setName(name)
    M.data.name = name
    M.save()
end

-- A level's result: the running score, the best of the level, the next level opened.
function M.record(index, id, score, count)
    local d = M.data
    d.score = d.score + score
    d.plays = d.plays + 1
    if score > M.best(id) then d.best[tostring(id)] = score end
    if index + 1 > d.level and index < count then d.level = index + 1 end
    M.save()
end

-- Takes a cloud save when it is further on than the local one.
function M.merge(text)
    local cloud = M.decode(text)
    if cloud == nil then return false end
    if cloud.level > M.data.level or (cloud.level == M.data.level and cloud.score > M.data.score) then
        M.data = cloud
        M.save()
        return true
    end
    return false
end

return M
