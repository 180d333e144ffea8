-- The game's tables: the levels in play order with their dig budgets, the item kinds and fossil pieces
-- of the level editor's configuration (MapEditor/Config/editorCFG.json) that the game needs, the
-- themes, and the scores.
local M = {}

M.columns = 15
M.cell = 0.8  -- world units per cell (the camera manager's GridSize)

-- Levels as the level editor exports them (Config/MapConfig/map_<id>.lua), in play order.
M.levels = {
    { id = 1001, name = "沙丘", digs = 10 },
    { id = 1002, name = "雪原", digs = 14 },
    { id = 1003, name = "峡谷", digs = 18 },
}

-- Item kinds by configuration ID: kind (MapItemType), sub-kind and size in cells.
M.items = {
    [101] = { type = 1, sub = 0, w = 1, h = 1 },   -- 小矿 small mine
    [102] = { type = 1, sub = 1, w = 1, h = 1 },   -- 奖励矿 reward mine (reward code in exData)
    [201] = { type = 2, sub = 0, w = 2, h = 2 },   -- 岩石 rock
    [401] = { type = 4, sub = 0, w = 1, h = 1 },   -- 门 door
    [1001] = { type = 10, sub = 0, w = 1, h = 1 }, -- 大炸弹 big bomb
    [1301] = { type = 13, sub = 0, w = 1, h = 1 }, -- 特殊岩石 special rock (its cells in exData)
}

M.itemType = { Mine = 1, Obstacle = 2, Door = 4, BigBoom = 10, SpObstacle = 13 }

-- Fossil pieces by configuration ID.
M.fossils = {
    [1] = { name = "霸王龙头骨", fossilId = 100 },
    [2] = { name = "霸王龙尾巴", fossilId = 100 },
    [3] = { name = "贝壳", fossilId = 200 },
}

-- Background name -> theme: the pictures of earth, open ground and the surface, and the sky's colour.
M.themes = {
    bg_sand = { earth = "earth", open = "open", surface = "grass", sky = { 0.53, 0.75, 0.92 }, deep = { 0.24, 0.16, 0.11 } },
    bg_snow = { earth = "earth_snow", open = "open_snow", surface = "snow", sky = { 0.7, 0.8, 0.9 }, deep = { 0.2, 0.22, 0.28 } },
}

M.score = {
    piecePerCell = 50,   -- a revealed fossil piece: this much per cell it covers
    mine = 30,           -- a small mine
    digLeft = 20,        -- each dig left when a level is cleared
}

-- Rewards of reward mines (the editor's reward codes).
M.rewards = {
    a1 = { name = "药水", digs = 2 },
    a2 = { name = "宝石", score = 100 },
    a3 = { name = "宝箱", score = 150 },
    a4 = { name = "活动积分", score = 50 },
}

M.adDigs = 3  -- digs granted for watching a rewarded ad

return M
