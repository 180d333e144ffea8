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

-- What one connection may make the server keep: a client plays one level at a time and a new play
-- starts from the level's own ground, so only its latest plays matter; and every unknown level id
-- is remembered (and logged once) up to a point, past which further ones are looked up each time
-- and logged no more.
local kPlaysKept = 16
local kMissesKept = 256

-- Loaded on first use, one sandbox per file: a level file only fills Config.MapConfig.
local levels, misses = {}, 0
local function level(id)
    if levels[id] ~= nil then return levels[id] or nil end
    local path = string.format("%s/map_%d.lua", levelDir, id)
    local env = { Config = {} }
    local chunk = loadfile(path, "t", env)
    local ok = chunk and pcall(chunk)
    local map = ok and env.Config.MapConfig and env.Config.MapConfig[id]
    if type(map) ~= "table" then
        if misses < kMissesKept then
            misses = misses + 1
            levels[id] = false
            print(string.format("game server: no level %d in %s", id, levelDir))
            if misses == kMissesKept then
                print(string.format("game server: %d unknown level ids on this connection; no more are logged", misses))
            end
        end
        return nil
    end
    local open = {}
    for _, key in ipairs(map.tileDataList or {}) do open[key] = true end
    levels[id] = { rows = map.bgHeight or 0, open = open, fossils = map.fossilList or {} }
    return levels[id]
end

-- What this connection has dug, by level and play, then cell key; a level's open ground counts as
-- dug. `order` holds the plays oldest first.
local dug, order = {}, {}
local function cellsOf(play, map)
    local cells = dug[play]
    if cells then return cells end
    cells = {}
    for k in pairs(map.open) do cells[k] = true end
    dug[play] = cells
    order[#order + 1] = play
    if #order > kPlaysKept then dug[table.remove(order, 1)] = nil end
    return cells
end

local handlers = {}

function handlers.dig(request)
    local id, x, y = request.level, request.x, request.y
    local map = id and level(id)
    if not map or not x or not y then return { ok = false } end
    if x < 1 or x > 15 or y < 1 or y > map.rows then return { ok = false } end
    local key = y * 100 + x
    local cells = cellsOf(string.format("%d/%d", id, request.play or 1), map)
    if cells[key] then return { ok = false } end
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
