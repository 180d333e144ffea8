-- The demo's development game server: `larkmoor serve game --schema game.spb --script game_server.lua`.
-- It answers `dig` from the levels the level editor exported (Config.MapConfig files): a dig is ok
-- on a cell of the level's grid (15 columns, bgHeight rows, both from 1) that is neither open ground
-- from the start (the level's walkable cells) nor dug yet in this play of the level on this
-- connection, and names the fossil
-- whose last covered cell it digs.
-- The level folder is $LARKMOOR_DEMO_LEVELS, by default the demo's app-data export beside this file.

local function scriptDir()
    local source = debug.getinfo(1, "S").source
    return (source:sub(1, 1) == "@" and source:sub(2):match("^(.*)/[^/]*$")) or "."
end

local levelDir = os.getenv("LARKMOOR_DEMO_LEVELS") or (scriptDir() .. "/../app-data/lua/Config/MapConfig")

-- Loaded on first use, one sandbox per file: a level file only fills Config.MapConfig.
local levels = {}
local function level(id)
    if levels[id] ~= nil then return levels[id] or nil end
    local path = string.format("%s/map_%d.lua", levelDir, id)
    local env = { Config = {} }
    local chunk = loadfile(path, "t", env)
    local ok = chunk and pcall(chunk)
    local map = ok and env.Config.MapConfig and env.Config.MapConfig[id]
    if type(map) ~= "table" then
        print(string.format("game server: no level %d in %s", id, levelDir))
        levels[id] = false
        return nil
    end
    local open = {}
    for _, key in ipairs(map.tileDataList or {}) do open[key] = true end
    levels[id] = { rows = map.bgHeight or 0, open = open, fossils = map.fossilList or {} }
    return levels[id]
end

-- What this connection has dug, by level and play, then cell key; a level's open ground counts as dug.
local dug = {}

local handlers = {}

function handlers.dig(request)
    local id, x, y = request.level, request.x, request.y
    local map = id and level(id)
    if not map or not x or not y then return { ok = false } end
    local key = y * 100 + x
    local play = string.format("%d/%d", id, request.play or 1)
    if not dug[play] then
        dug[play] = {}
        for k in pairs(map.open) do dug[play][k] = true end
    end
    local cells = dug[play]
    if x < 1 or x > 15 or y < 1 or y > map.rows or cells[key] then return { ok = false } end
    cells[key] = true
    for _, fossil in ipairs(map.fossils) do
        local covers, whole = false, true
        for _, k in ipairs(fossil.effKeys or {}) do
            if k == key then covers = true end
            if not cells[k] then whole = false end
        end
        if covers and whole then return { ok = true, found = fossil.id } end
    end
    return { ok = true }
end

return handlers
