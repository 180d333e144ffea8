-- The rules of a dig, on plain tables and without the host, so they can be tried with a stock Lua:
-- a level's grid of earth, open ground and rock, the digs left, mines and bombs, the fossil pieces
-- and when they are revealed, the score and the end of the level.
--
-- A cell can be dug when it is earth (not rock, not open or dug already) and lies in the top row
-- (the surface) or next to an open or dug cell. A dig costs one dig; a bomb's cells open for free
-- and break rock. A fossil piece is revealed once every one of its cells is open, and a fossil is
-- whole once every piece of it that the level holds is revealed.
local config = require "game/config"

local M = {}

local function keyOf(x, y) return x + 100 * y end
local function split(key) return key % 100, key // 100 end
M.keyOf, M.split = keyOf, split

function M.inside(state, key)
    local x, y = split(key)
    return x >= 1 and x <= config.columns and y >= 1 and y <= state.rows
end

local function isOpen(state, key)
    local c = state.cells[key]
    return c ~= nil and (c.open or c.dug)
end
M.isOpen = isOpen

-- A new game on a level exported by the level editor (a Config.MapConfig entry).
function M.new(level, digs)
    local state = {
        id = level.mapId, rows = level.bgHeight, bg = level.bgName,
        cells = {}, fossils = {}, digs = digs, score = 0, dug = 0, cleared = false,
    }
    for y = 1, state.rows do
        for x = 1, config.columns do
            state.cells[keyOf(x, y)] = { key = keyOf(x, y), x = x, y = y }
        end
    end
    for _, key in ipairs(level.tileDataList or {}) do
        if state.cells[key] then state.cells[key].open = true end
    end
    local function cover(key, f)
        if state.cells[key] then f(state.cells[key]) end
    end
    for _, item in ipairs(level.itemDataList or {}) do
        local kind = config.items[item.id] or { type = item.type, sub = 0, w = 1, h = 1 }
        local anchor = keyOf(item.x, item.y)
        if item.type == config.itemType.Obstacle or item.type == config.itemType.SpObstacle then
            local keys = {}
            for dy = 0, kind.h - 1 do
                for dx = 0, kind.w - 1 do keys[#keys + 1] = anchor + dx + 100 * dy end
            end
            if item.type == config.itemType.SpObstacle then
                for k in tostring(item.exData or ""):gmatch("%d+") do keys[#keys + 1] = tonumber(k) end
            end
            for _, k in ipairs(keys) do
                cover(k, function(c) c.rock, c.open = true, false end)
            end
        elseif item.type == config.itemType.Mine then
            -- An ore lies in the earth: its cell has to be dug even where the level marks it open.
            cover(anchor, function(c)
                c.open = false
                c.mine = { reward = kind.sub == 1 and item.exData or nil }
            end)
        elseif item.type == config.itemType.BigBoom then
            cover(anchor, function(c)
                c.open = false
                c.bomb = (level.bigBoomExList or {})[item.key] or {}
            end)
        end
    end
    for i, f in ipairs(level.fossilList or {}) do
        local keys = {}
        for _, k in ipairs(f.effKeys or {}) do
            if state.cells[k] then keys[#keys + 1] = k end
        end
        local piece = config.pieces[f.id] or {}
        -- A piece the game does not know is a fossil of its own.
        state.fossils[i] = { id = f.id, fossil = piece.fossil or -f.id, keys = keys, found = false, group = f.groupId,
                             x = f.x, y = f.y, rotate = f.rotate or 0 }
        for _, k in ipairs(keys) do state.cells[k].fossil = i end
    end
    return state
end

-- Why a cell cannot be dug now, or nil when it can.
function M.whyNot(state, key)
    if state.cleared then return "cleared" end
    local c = state.cells[key]
    if c == nil then return "outside" end
    if c.open or c.dug then return "open" end
    if c.rock then return "rock" end
    if state.digs <= 0 then return "noDigs" end
    if c.y ~= state.rows then
        local x, y = c.x, c.y
        if not (isOpen(state, keyOf(x - 1, y)) or isOpen(state, keyOf(x + 1, y)) or
                isOpen(state, keyOf(x, y - 1)) or isOpen(state, keyOf(x, y + 1))) then
            return "unreachable"
        end
    end
    return nil
end

function M.canDig(state, key) return M.whyNot(state, key) == nil end

-- Opens one cell and whatever follows from it, appending to `events`.
local function open(state, key, events, free)
    local c = state.cells[key]
    if c == nil or c.dug or (c.open and not c.rock) then return end
    c.dug, c.open, c.rock = true, false, false
    state.dug = state.dug + 1
    events[#events + 1] = { type = "dug", key = key, free = free }
    if c.mine then
        local reward = c.mine.reward and config.rewards[c.mine.reward]
        local e = { type = "mine", key = key, score = config.score.mine, digs = 0 }
        if reward then
            e.score, e.digs, e.reward = reward.score or 0, reward.digs or 0, c.mine.reward
        end
        state.score = state.score + e.score
        state.digs = state.digs + e.digs
        events[#events + 1] = e
        c.mine = nil
    end
    if c.bomb then
        local keys = c.bomb
        c.bomb = nil
        events[#events + 1] = { type = "boom", key = key, keys = keys }
        for _, k in ipairs(keys) do open(state, k, events, true) end
    end
end

local function revealFossils(state, events)
    for i, f in ipairs(state.fossils) do
        if not f.found then
            local all = true
            for _, k in ipairs(f.keys) do
                if not isOpen(state, k) then all = false break end
            end
            if all then
                f.found = true
                local score = config.score.piecePerCell * #f.keys
                state.score = state.score + score
                events[#events + 1] = { type = "fossil", index = i, id = f.id, keys = f.keys, score = score }
                if M.whole(state, f.fossil) then
                    state.score = state.score + config.score.wholeFossil
                    events[#events + 1] = { type = "whole", fossil = f.fossil, score = config.score.wholeFossil }
                end
            end
        end
    end
end

-- Whether every piece of fossil `fossil` in the level has been revealed.
function M.whole(state, fossil)
    for _, f in ipairs(state.fossils) do
        if f.fossil == fossil and not f.found then return false end
    end
    return true
end

-- The fossils of the level, each once, in the order their first piece is listed.
function M.wholeFossils(state)
    local seen, list = {}, {}
    for _, f in ipairs(state.fossils) do
        if not seen[f.fossil] then
            seen[f.fossil] = true
            list[#list + 1] = f.fossil
        end
    end
    return list
end

function M.remaining(state)
    local n = 0
    for _, f in ipairs(state.fossils) do
        if not f.found then n = n + 1 end
    end
    return n
end

-- Digs the cell `key`: true and the list of what happened, or false and why not.
function M.dig(state, key)
    local why = M.whyNot(state, key)
    if why then return false, why end
    state.digs = state.digs - 1
    local events = {}
    open(state, key, events, false)
    revealFossils(state, events)
    if M.remaining(state) == 0 then
        state.cleared = true
        local bonus = state.digs * config.score.digLeft
        state.score = state.score + bonus
        events[#events + 1] = { type = "cleared", bonus = bonus }
    elseif state.digs <= 0 then
        events[#events + 1] = { type = "outOfDigs" }
    end
    return true, events
end

-- Fossil pieces that lie wholly in open ground from the start are found before the first dig.
function M.revealAtStart(state)
    local events = {}
    revealFossils(state, events)
    return events
end

function M.addDigs(state, n) state.digs = state.digs + n end

return M
