-- The game's tables: the levels in play order with their dig budgets, the item kinds and fossil pieces
-- of the level editor's configuration (MapEditor/Config/editorCFG.json) that the game needs, the
-- themes, and the scores. Names and every other text a player reads are in game/texts.lua.
local M = {}

M.columns = 15
M.cell = 0.8  -- world units per cell (the camera manager's GridSize)

-- Levels as the level editor exports them (Config/MapConfig/map_<id>.lua), in play order, three per
-- theme. The budgets leave fewer digs to spare as the levels go on: scripts/solve-demo-levels checks
-- that each can be cleared and prints what a careful player needs.
M.levels = {
    { id = 1001, digs = 16 },
    { id = 1002, digs = 16 },
    { id = 1003, digs = 28 },
    { id = 1004, digs = 22 },
    { id = 1005, digs = 25 },
    { id = 1006, digs = 20 },
    { id = 1007, digs = 31 },
    { id = 1008, digs = 30 },
    { id = 1009, digs = 40 },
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

-- Fossil pieces by configuration ID: the picture (the editor's model name), the fossil the piece
-- belongs to and its unrotated size in cells.
M.pieces = {
    [1] = { model = "trex_skull", fossil = 100, w = 2, h = 3 },
    [2] = { model = "trex_tail", fossil = 100, w = 3, h = 1 },
    [3] = { model = "shell", fossil = 200, w = 1, h = 1 },
    [4] = { model = "trex_ribs", fossil = 100, w = 3, h = 2 },
    [5] = { model = "trex_leg", fossil = 100, w = 2, h = 3 },
    [6] = { model = "mammoth_tusk", fossil = 300, w = 3, h = 2 },
    [7] = { model = "mammoth_skull", fossil = 300, w = 2, h = 2 },
    [8] = { model = "mammoth_leg", fossil = 300, w = 1, h = 3 },
    [9] = { model = "trilobite", fossil = 400, w = 1, h = 2 },
    [10] = { model = "stego_plates", fossil = 500, w = 3, h = 2 },
    [11] = { model = "stego_skull", fossil = 500, w = 2, h = 1 },
    [12] = { model = "stego_tail", fossil = 500, w = 2, h = 2 },
}

-- Whole fossils: the picture of the assembled skeleton in the UI package.
M.fossils = {
    [100] = { picture = "skeleton_100" },
    [200] = { picture = "skeleton_200" },
    [300] = { picture = "skeleton_300" },
    [400] = { picture = "skeleton_400" },
    [500] = { picture = "skeleton_500" },
}

-- Background name -> theme: the pictures of earth, open ground, rock and the surface, the sky's and
-- the deep ground's colours, the music and the picture on the level list.
M.themes = {
    bg_sand = { earth = "earth", open = "open", rock = "rock", surface = "grass", sky = { 0.53, 0.75, 0.92 },
                deep = { 0.24, 0.16, 0.11 }, music = "Bgm_Sand", picture = "theme_sand" },
    bg_snow = { earth = "earth_snow", open = "open_snow", rock = "rock_snow", surface = "snow", sky = { 0.7, 0.8, 0.9 },
                deep = { 0.2, 0.22, 0.28 }, music = "Bgm_Snow", picture = "theme_snow" },
    bg_canyon = { earth = "earth_canyon", open = "open_canyon", rock = "rock_canyon", surface = "redrock",
                  sky = { 0.93, 0.62, 0.42 }, deep = { 0.3, 0.13, 0.08 }, music = "Bgm_Canyon",
                  picture = "theme_canyon" },
}
M.menuMusic = "Bgm_Menu"

M.score = {
    piecePerCell = 50,   -- a revealed fossil piece: this much per cell it covers
    wholeFossil = 100,   -- every piece of a fossil found in the level
    mine = 30,           -- a small mine
    digLeft = 20,        -- each dig left when a level is cleared
}

-- Rewards of reward mines (the editor's reward codes): digs or points, and the picture on the board.
M.rewards = {
    a1 = { digs = 2, picture = "potion" },
    a2 = { score = 100, picture = "gem" },
    a3 = { score = 150, picture = "chest" },
    a4 = { score = 50, picture = "gem" },
}

M.adDigs = 3  -- digs granted for watching a rewarded ad

return M
