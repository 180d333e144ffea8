-- The board on screen: one sprite per cell through the camera manager's camera, the items, a picture
-- per fossil piece lying under the earth until its cells are dug, bone chips on the earth above a
-- piece, the sky and the ground around, taps on cells (ClickComp zones) and the sideways pan. The
-- board fills the part of the screen the HUD leaves, laid out again whenever the screen changes.
local config = require "game/config"
local rules = require "game/rules"

local M = {}

local am = Host.AssetManager.Instance
local textures = {}
local root, cells, overlays, hints, pieces, scenery
local state, onTap
local theme
local area = { 0, 0, 1080, 1920 }  -- the screen rectangle the board has (left, top, width, height)
local place = { x = 0, y = 0, scale = 1 }  -- where the board is: world origin and scale
local panBase, panPixels, panLimit = 0, 0, 0
local clouds = {}

-- Sorting orders: open ground and holes, then the pieces, then the earth and rock that cover them,
-- then the marks on the earth. One picture an order where they do not overlap, so that each is drawn
-- in one batch.
local kOrderOpen, kOrderHole, kOrderPiece, kOrderRock, kOrderEarth = 0, 1, 3, 4, 5
local kOrderChips, kOrderItem, kOrderSurface = 6, 7, 8
-- Never wider than this much of the space the HUD leaves: the pan shows the rest.
local kMaxOverflow = 1.15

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

-- The centre of cell (x, y) in the board's own coordinates (the level editor's placement): the
-- board's origin is the middle of its bottom edge.
function M.cellPosition(x, y)
    return config.cell * (x - 8), (y - 0.5) * config.cell
end

-- Where cell `key` is in the world.
function M.worldPosition(key)
    local x, y = M.cellPosition(rules.split(key))
    local p = root.transform.localPosition
    return p.x + x * place.scale, p.y + y * place.scale
end

local function tint(sr, k)
    sr.color = Host.Color(k, k, k, 1)
end

local function dropOverlay(list, key)
    if list[key] then
        Host.GameObject.Destroy(list[key])
        list[key] = nil
    end
end

-- The look of one cell from the rules' state.
function M.refresh(key)
    local c, g = state.cells[key], cells[key]
    if g == nil then return end
    local sr = g:GetComponent("SpriteRenderer")
    if c.rock then
        sr.texture = texture(theme.rock)
        sr.sortingOrder = kOrderRock
        tint(sr, 1)
    elseif c.dug or c.open then
        sr.texture = texture(c.dug and "dug" or theme.open)
        sr.sortingOrder = c.dug and kOrderHole or kOrderOpen
        tint(sr, 1)
    else
        sr.texture = texture(theme.earth)
        sr.sortingOrder = kOrderEarth
        -- Earth that can be dug now is lit; deeper earth is darker.
        tint(sr, rules.canDig(state, key) and 1 or 0.62)
    end
    if not (c.mine or c.bomb) then dropOverlay(overlays, key) end
    if c.dug or c.open or c.rock then dropOverlay(hints, key) end
end

function M.refreshAll()
    for key in pairs(cells) do M.refresh(key) end
end

-- The picture of piece `f`: its unrotated box turned by the level's rotation (counter-clockwise)
-- about its middle, so that it covers the turned box whose lower left cell is the anchor.
local function buildPiece(f)
    local kind = config.pieces[f.id]
    if kind == nil then return nil end
    local turned = f.rotate == 90 or f.rotate == 270
    local bw, bh = turned and kind.h or kind.w, turned and kind.w or kind.h
    local ax, ay = M.cellPosition(f.x, f.y)
    local g, sr = sprite(root, "piece " .. f.id, kind.model, kind.w * config.cell, kind.h * config.cell, kOrderPiece)
    g.transform.localPosition = Host.Vector3(ax + (bw - 1) * config.cell / 2, ay + (bh - 1) * config.cell / 2, -0.1)
    g.transform.localEulerAngles = Host.Vector3(0, 0, f.rotate)
    sr.color = Host.Color(0.62, 0.56, 0.5, 1)
    return g
end

local function buildScenery(s)
    local top = s.rows * config.cell
    -- The sky above the board and the ground beside it, sized by the layout to the part of the
    -- board's space the cells leave: every pixel of the scene is drawn once.
    local _, skyR = sprite(root, "Sky", nil, 1, 1, -20)
    skyR.color = Host.Color(theme.sky[1], theme.sky[2], theme.sky[3], 1)
    scenery = { sky = skyR }
    for i = 1, 2 do
        local _, r = sprite(root, "Deep", nil, 1, 1, -19)
        r.color = Host.Color(theme.deep[1], theme.deep[2], theme.deep[3], 1)
        scenery[i] = r
    end
    -- The surface strip across the whole width.
    for x = -16, config.columns + 17 do
        local px, py = M.cellPosition(x, s.rows)
        local strip = sprite(root, "surface", theme.surface, config.cell, config.cell / 4, kOrderSurface)
        strip.transform.localPosition = Host.Vector3(px, py + config.cell * 0.5 + config.cell / 8 - 0.02, -0.05)
    end
    -- Clouds at heights in the sky band the layout leaves (fractions of it).
    clouds = {}
    for i, c in ipairs({ { -3.2, 0.3, 1.0 }, { 1.5, 0.75, 0.8 }, { 5.5, 0.5, 1.2 }, { -7.5, 0.9, 0.9 } }) do
        local g = sprite(root, "cloud " .. i, "cloud", 2.4 * c[3], 1.35 * c[3], -18)
        g.transform.localPosition = Host.Vector3(c[1], top, 1.5)
        clouds[i] = { g = g, speed = 0.12 + 0.05 * i, at = c[2], size = 1.35 * c[3] }
    end
end

-- The sky over the board's space above the cells, the ground on each side of them; `wide` and
-- `skyCells` are the space's width and the sky's height in cells.
local function placeScenery(wide, skyCells)
    local top = state.rows * config.cell
    local sky = scenery.sky
    sky.size = Host.Vector2(wide * config.cell, skyCells * config.cell)
    sky.transform.localPosition = Host.Vector3(0, top + skyCells * config.cell / 2, 2)
    local side = math.max(0, (wide - config.columns) / 2) * config.cell
    for i, r in ipairs({ scenery[1], scenery[2] }) do
        r.enabled = side > 0
        r.size = Host.Vector2(side, top)
        local x = (config.columns * config.cell + side) / 2
        r.transform.localPosition = Host.Vector3(i == 1 and -x or x, top / 2, 2)
    end
end

-- The clouds in the sky between the board and the HUD; none where that band is too thin for them.
local function placeClouds(skyCells)
    local top = state.rows * config.cell
    local band = skyCells * config.cell
    for _, c in ipairs(clouds) do
        local shown = band > c.size * 1.2
        c.g:SetActive(shown)
        if shown then
            local p = c.g.transform.localPosition
            local y = top + c.size / 2 + c.at * (band - c.size)
            c.g.transform.localPosition = Host.Vector3(p.x, y, p.z)
        end
    end
end

-- Lays the board out in the screen rectangle `a` (left, top, width, height in pixels): as big as
-- the height allows, at most a little wider than the space (the pan shows the rest), resting on its
-- bottom edge and centred across it.
local function layout()
    if root == nil then return end
    local cm = Host.CameraManager.instance
    local sw, sh = Host.Screen.width, Host.Screen.height
    local worldPerPixel = 2 * cm.MainCamera.orthographicSize / sh
    local left, top, w, h = area[1], area[2], area[3], area[4]
    local sky = w > h and 1.0 or 1.2
    local px = math.min(h / (state.rows + sky), kMaxOverflow * w / config.columns)
    place.scale = px * worldPerPixel / config.cell
    place.x = (left + w / 2 - sw / 2) * worldPerPixel
    place.y = (sh / 2 - (top + h)) * worldPerPixel
    root.transform.localScale = Host.Vector3(place.scale, place.scale, 1)
    panPixels = worldPerPixel
    panLimit = math.max(0, (config.columns * px - w) / 2) * worldPerPixel
    panBase = cm.deltaX
    root.transform.localPosition = Host.Vector3(place.x, place.y, 0)
    placeScenery(w / px, h / px - state.rows)
    placeClouds(h / px - state.rows)
    -- Where cell (1, 1) is on screen, for input scripts and tests.
    print(string.format("board: %dx%d, cells of %.1f px, cell (1,1) at (%.1f, %.1f), pan %.0f px", sw, sh, px,
        left + w / 2 - 7 * px, top + h - px / 2, panLimit / worldPerPixel))
end

-- The part of the screen the board has changed (left, top, width, height in pixels).
function M.setArea(a)
    area = a
    layout()
end

-- Builds the board of `s` in the screen rectangle `a` (left, top, width, height in pixels).
function M.build(container, s, tapHandler, a)
    M.clear()
    state, onTap, area = s, tapHandler, a
    theme = config.themes[s.bg] or config.themes.bg_sand
    local cm = Host.CameraManager.instance

    root = Host.GameObject("Board")
    root.transform:SetParent(container.transform, false)
    buildScenery(s)
    -- The sky, the ground and the board cover the whole screen: clearing it first would be wasted.
    cm.MainCamera.clearFlags = Host.CameraClearFlags.Depth

    local template = am:LoadAssetGameObject("cell.prefabab")
    local zone = Host.LayerMask.NameToLayer("BaseItemCollider")
    cells, overlays, hints, pieces = {}, {}, {}, {}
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
                local reward = c.mine and c.mine.reward and config.rewards[c.mine.reward]
                local pic = c.bomb and "bomb" or (reward and reward.picture or "ore")
                local o = sprite(root, "item " .. key, pic, 0.7, 0.7, kOrderItem)
                o.transform.localPosition = Host.Vector3(px, py, -0.2)
                overlays[key] = o
            end
        end
    end
    for i, f in ipairs(s.fossils) do
        pieces[i] = buildPiece(f)
        for _, key in ipairs(f.keys) do
            local px, py = M.cellPosition(rules.split(key))
            local h = sprite(root, "chips " .. key, "chips", config.cell, config.cell, kOrderChips)
            h.transform.localPosition = Host.Vector3(px, py, -0.15)
            hints[key] = h
        end
    end
    layout()
    M.refreshAll()
    return root
end

-- A revealed piece: it lights up and pops.
function M.reveal(index)
    local g = pieces[index]
    if g == nil then return end
    g:GetComponent("SpriteRenderer").color = Host.Color.white
    Host.Tween.Tweens.Value(0.6, 1, 0.4, function(v)
        if not Host.Utils.IsNull(g) then g.transform.localScale = Host.Vector3(v, v, 1) end
    end):SetEase("backOut")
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
    -- The board follows the finger (the camera manager counts a thirtieth of each pixel), within its width.
    local cm = Host.CameraManager.instance
    local scale = 30 * panPixels
    local x = (cm.deltaX - panBase) * scale
    if x > panLimit then
        panBase = cm.deltaX - panLimit / scale
        x = panLimit
    elseif x < -panLimit then
        panBase = cm.deltaX + panLimit / scale
        x = -panLimit
    end
    local p = root.transform.localPosition
    if p.x ~= place.x + x then root.transform.localPosition = Host.Vector3(place.x + x, p.y, p.z) end
    local dt = Host.Time.deltaTime
    for _, c in ipairs(clouds) do
        local cp = c.g.transform.localPosition
        local nx = cp.x + c.speed * dt
        if nx > 14 then nx = -14 end
        c.g.transform.localPosition = Host.Vector3(nx, cp.y, cp.z)
    end
end

function M.clear()
    if root ~= nil and not Host.Utils.IsNull(root) then
        Host.GameObject.Destroy(root)
        Host.CameraManager.instance.MainCamera.clearFlags = Host.CameraClearFlags.SolidColor
    end
    root, cells, overlays, hints, pieces, clouds, scenery = nil, {}, {}, {}, {}, {}, nil
end

return M
