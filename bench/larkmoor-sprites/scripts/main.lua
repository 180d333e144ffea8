-- 10,000 textured 32x32 sprites that all move every frame, through the script surface: the same
-- motion as bench/love-sprites/main.lua, in screen pixels mapped onto the main camera's view.
-- Counts frames for SPRITES_SECONDS (default 5) after a warm-up, prints "larkmoor_fps N" and
-- "larkmoor_frame_cpu_ms N" (the process's CPU time per frame, which a busy machine disturbs less
-- than the wall clock) and quits.
-- SPRITES_MOVE makes the same frame without the binding: "tables" stores each new position as a fresh
-- {x, y, z} table in a field of a Lua table per sprite (what the binding's Vector3 is to Lua), "fields"
-- writes its numbers into a table each sprite keeps.
local N = 10000
local W, H = 1080, 1920
local kSeconds = tonumber(os.getenv("SPRITES_SECONDS") or "5")
local kWarmFrames = 10
local move = os.getenv("SPRITES_MOVE") or "transforms"
local toTables = move ~= "transforms"

local transforms = {}
local xs, ys, vx, vy = {}, {}, {}, {}
local cx, cy, unit = 0, 0, 1
local warm, frames, t0, c0 = kWarmFrames, 0, nil, nil

function GetContainer()
    return nil
end

function Main()
    local camera = Host.CameraManager.instance.MainCamera
    local p = camera.transform.position
    cx, cy = p.x, p.y
    unit = camera.orthographicSize * 2 / Host.Screen.height
    local am = Host.AssetManager.Instance
    am:initMode(Host.AssetLoadMode.AssetBundler, 5, 10)
    local texture = am:LoadAssetTexture2D("sprite.pngab")
    assert(texture ~= nil, "sprite.pngab did not load")
    local size = Host.Vector2(32 * unit, 32 * unit)
    math.randomseed(1)
    for i = 1, N do
        local g = Host.GameObject("sprite")
        local s = g:AddComponent("SpriteRenderer")
        s.texture = texture
        s.size = size
        transforms[i] = toTables and {localPosition = {x = 0, y = 0, z = 0}} or g.transform
        xs[i], ys[i] = math.random() * W, math.random() * H
        vx[i], vy[i] = math.random() * 200 - 100, math.random() * 200 - 100
    end
    print(string.format("sprites: %d placed, %.4f units a pixel, screen %dx%d, moved through %s", N, unit,
        Host.Screen.width, Host.Screen.height, move))
end

-- The movers differ in the last line only.
local function MoveTransforms()
    local dt = 1 / 60
    local Vector3 = Host.Vector3
    for i = 1, N do
        local x, y = xs[i] + vx[i] * dt, ys[i] + vy[i] * dt
        if x < 0 or x > W then vx[i] = -vx[i] end
        if y < 0 or y > H then vy[i] = -vy[i] end
        xs[i], ys[i] = x, y
        transforms[i].localPosition = Vector3(cx + (x - W / 2) * unit, cy + (H / 2 - y) * unit, 0)
    end
end

local function MoveTables()
    local dt = 1 / 60
    for i = 1, N do
        local x, y = xs[i] + vx[i] * dt, ys[i] + vy[i] * dt
        if x < 0 or x > W then vx[i] = -vx[i] end
        if y < 0 or y > H then vy[i] = -vy[i] end
        xs[i], ys[i] = x, y
        transforms[i].localPosition = {x = cx + (x - W / 2) * unit, y = cy + (H / 2 - y) * unit, z = 0}
    end
end

local function MoveFields()
    local dt = 1 / 60
    for i = 1, N do
        local x, y = xs[i] + vx[i] * dt, ys[i] + vy[i] * dt
        if x < 0 or x > W then vx[i] = -vx[i] end
        if y < 0 or y > H then vy[i] = -vy[i] end
        xs[i], ys[i] = x, y
        local p = transforms[i].localPosition
        p.x, p.y = cx + (x - W / 2) * unit, cy + (H / 2 - y) * unit
    end
end

local Move = ({transforms = MoveTransforms, tables = MoveTables, fields = MoveFields})[move]
assert(Move, "SPRITES_MOVE is transforms, tables or fields")

function MainUpdate()
    Move()
    if warm > 0 then
        warm = warm - 1
        return
    end
    local now, cpu = Host.Time.realtimeSinceStartup, os.clock()
    if not t0 then
        t0, c0 = now, cpu
    else
        frames = frames + 1
        if now - t0 >= kSeconds then
            print(string.format("larkmoor_fps %.2f", frames / (now - t0)))
            print(string.format("larkmoor_frame_cpu_ms %.4f", (cpu - c0) * 1000 / frames))
            Host.Application.Quit()
        end
    end
end
