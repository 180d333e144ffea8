-- The board on screen: one sprite per cell through the camera manager's camera, items and fossil bones
-- over them, the sky and the deep earth around, taps on cells (ClickComp zones) and the sideways pan.
local config = require "game/config"
local rules = require "game/rules"

local M = {}

local am = Host.AssetManager.Instance
local textures = {}
local root, cells, overlays, bones
local state, onTap
local theme
local panBase, panScale, panLimit = 0, 0, 0
local clouds = {}

M.centreY = -1.3  -- world y of the board's middle: centred in the view below the HUD

local function texture(name)
    local t = textures[name]
    if t == nil then
        t = am:LoadAssetTexture2D(name .. ".pngab")
        textures[name] = t
    end
    return t
end

local function sprite(parent, name, tex, w, h, order)
    local g = Host.GameObject(name)
    g.transform:SetParent(parent.transform, false)
    local sr = g:AddComponent("SpriteRenderer")
    if tex then sr.texture = texture(tex) end
    sr.size = Host.Vector2(w, h)
    sr.sortingOrder = order
    return g, sr
end

-- The centre of cell (x, y) in the board's own coordinates (the level editor's placement).
function M.cellPosition(x, y)
    return config.cell * (x - 8), (y - 0.5) * config.cell
end

-- Where the board's cells are in the world: for the input scripts and the pixel checks.
function M.worldPosition(key)
    local x, y = rules.split(key)
    local px, py = M.cellPosition(x, y)
    local p = root.transform.localPosition
    return px + p.x, py + p.y
end

local function tint(sr, k)
    sr.color = Host.Color(k, k, k, 1)
end

-- The look of one cell from the rules' state.
function M.refresh(key)
    local c, g = state.cells[key], cells[key]
    if g == nil then return end
    local sr = g:GetComponent("SpriteRenderer")
    if c.rock then
        sr.texture = texture("rock")
        tint(sr, 1)
    elseif c.dug then
        sr.texture = texture("dug")
        sr.color = Host.Color.white
    elseif c.open then
        sr.texture = texture(theme.open)
        tint(sr, 1)
    else
        sr.texture = texture(theme.earth)
        -- Earth that can be dug now is lit; deeper earth is darker.
        tint(sr, rules.canDig(state, key) and 1 or 0.62)
    end
    local over = overlays[key]
    if over and not (c.mine or c.bomb) then
        Host.GameObject.Destroy(over)
        overlays[key] = nil
    end
    local f = c.fossil and state.fossils[c.fossil]
    local b = bones[key]
    if f and (c.dug or c.open) and b then
        b:SetActive(true)
        -- A glimpse of bone while the piece is still in the earth; all of it once revealed.
        local br = b:GetComponent("SpriteRenderer")
        br.color = f.found and Host.Color.white or Host.Color(0.55, 0.5, 0.45, 0.7)
    end
end

function M.refreshAll()
    for key in pairs(cells) do M.refresh(key) end
end

-- Which sides of a fossil cell join other cells of the same piece (1 up, 2 right, 4 down, 8 left).
local function boneMask(keys, key)
    local set = {}
    for _, k in ipairs(keys) do set[k] = true end
    local m = 0
    if set[key + 100] then m = m | 1 end
    if set[key + 1] then m = m | 2 end
    if set[key - 100] then m = m | 4 end
    if set[key - 1] then m = m | 8 end
    return m
end

function M.build(container, s, tapHandler)
    M.clear()
    state, onTap = s, tapHandler
    theme = config.themes[s.bg] or config.themes.bg_sand
    local cm = Host.CameraManager.instance
    local width = cm.FullWidth2SceneWidth
    local half = cm.MainCamera.orthographicSize

    root = Host.GameObject("Board")
    root.transform:SetParent(container.transform, false)
    local bottom = M.centreY - s.rows * config.cell / 2
    root.transform.localPosition = Host.Vector3(0, bottom, 0)

    -- Sky above, deep earth below: wide enough for the pan.
    local sky, skyR = sprite(root, "Sky", nil, 40, half * 2 + 4, -20)
    sky.transform.localPosition = Host.Vector3(0, s.rows * config.cell + half + 2, 2)
    skyR.color = Host.Color(theme.sky[1], theme.sky[2], theme.sky[3], 1)
    -- A few clouds drift across the sky between the board and the HUD (world y 5.2).
    clouds = {}
    local room = 5.2 - (bottom + s.rows * config.cell)
    for i, c in ipairs({ { -3.2, 0.4, 1.0 }, { 1.5, 0.8, 0.8 }, { 5.5, 0.6, 1.2 } }) do
        local g = sprite(root, "cloud " .. i, "cloud", 2.4 * c[3], 1.35 * c[3], -19)
        g.transform.localPosition = Host.Vector3(c[1], s.rows * config.cell + c[2] * room, 1.5)
        clouds[i] = { g = g, speed = 0.12 + 0.05 * i }
    end
    local deep, deepR = sprite(root, "Deep", nil, 40, half * 2 + 4, -20)
    deep.transform.localPosition = Host.Vector3(0, -half - 2, 2)
    deepR.color = Host.Color(theme.deep[1], theme.deep[2], theme.deep[3], 1)

    local template = am:LoadAssetGameObject("cell.prefabab")
    local zone = Host.LayerMask.NameToLayer("BaseItemCollider")
    cells, overlays, bones = {}, {}, {}
    for y = 1, s.rows do
        for x = 1, config.columns do
            local key = rules.keyOf(x, y)
            local g = Host.Utils.CreateInstance(template, root, true)
            g.name = "cell " .. key
            g.layer = zone
            local px, py = M.cellPosition(x, y)
            g.transform.localPosition = Host.Vector3(px, py, 0)
            cm:AddClickComp(g, tostring(key), function() onTap(key) end)
            cells[key] = g
            local c = s.cells[key]
            if c.mine or c.bomb then
                local pic = c.bomb and "bomb" or (c.mine.reward and "chest" or "gem")
                local o = sprite(root, "item " .. key, pic, 0.7, 0.7, 2)
                o.transform.localPosition = Host.Vector3(px, py, -0.05)
                overlays[key] = o
            end
        end
    end
    -- Grass on the surface row.
    for x = 1, config.columns do
        local px, py = M.cellPosition(x, s.rows)
        local grass = sprite(root, "grass", theme.surface, config.cell, config.cell / 4, 1)
        grass.transform.localPosition = Host.Vector3(px, py + config.cell * 0.5 + config.cell / 8 - 0.02, -0.05)
    end
    for _, f in ipairs(s.fossils) do
        for _, key in ipairs(f.keys) do
            local px, py = M.cellPosition(rules.split(key))
            local b = sprite(root, "bone " .. key, "bone_" .. boneMask(f.keys, key), config.cell, config.cell, 3)
            b.transform.localPosition = Host.Vector3(px, py, -0.1)
            b:SetActive(false)
            bones[key] = b
        end
    end

    -- The pan: the board follows the finger, within the board's own width. The markers sit one
    -- screen width in from each end, so the camera manager stops the pan when an end reaches the edge.
    local boardWidth = config.columns * config.cell
    panLimit = math.max(0, (boardWidth - width) / 2)
    panScale = 30 * width / Host.Screen.width
    panBase = cm.deltaX
    local left = Host.GameObject("LeftEnd")
    left.transform:SetParent(root.transform, false)
    left.transform.localPosition = Host.Vector3(boardWidth / 2 - width, 0, 0)
    local right = Host.GameObject("RightEnd")
    right.transform:SetParent(root.transform, false)
    right.transform.localPosition = Host.Vector3(-boardWidth / 2 + width, 0, 0)
    cm.leftObj, cm.rightObj = left, right
    M.refreshAll()
    return root
end

-- A revealed piece: its bones light up and pop.
function M.reveal(fossil)
    for _, key in ipairs(fossil.keys) do
        M.refresh(key)
        local b = bones[key]
        if b then
            Host.Tween.Tweens.Value(0.4, 1, 0.35, function(v)
                if not Host.Utils.IsNull(b) then b.transform.localScale = Host.Vector3(v, v, 1) end
            end):SetEase("backOut")
        end
    end
end

-- A refused tap: the cell shakes.
function M.shake(key)
    local g = cells[key]
    if g == nil then return end
    local x, y = M.cellPosition(rules.split(key))
    Host.Tween.Tweens.Value(0, 1, 0.25, function(v)
        if not Host.Utils.IsNull(g) then
            g.transform.localPosition = Host.Vector3(x + math.sin(v * math.pi * 6) * 0.06 * (1 - v), y, 0)
        end
    end)
end

function M.update()
    if root == nil or Host.Utils.IsNull(root) then return end
    local cm = Host.CameraManager.instance
    local x = (cm.deltaX - panBase) * panScale
    if x > panLimit then
        panBase = cm.deltaX - panLimit / panScale
        x = panLimit
    elseif x < -panLimit then
        panBase = cm.deltaX + panLimit / panScale
        x = -panLimit
    end
    local p = root.transform.localPosition
    if p.x ~= x then root.transform.localPosition = Host.Vector3(x, p.y, p.z) end
    local dt = Host.Time.deltaTime
    for _, c in ipairs(clouds) do
        local cp = c.g.transform.localPosition
        local nx = cp.x + c.speed * dt
        if nx > 9 then nx = -9 end
        c.g.transform.localPosition = Host.Vector3(nx, cp.y, cp.z)
    end
end

function M.clear()
    if root ~= nil and not Host.Utils.IsNull(root) then Host.GameObject.Destroy(root) end
    root, cells, overlays, bones, clouds = nil, {}, {}, {}, {}
    local cm = Host.CameraManager.instance
    if cm then cm.leftObj, cm.rightObj = nil, nil end
end

return M
