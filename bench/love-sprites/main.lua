-- 10,000 textured 32x32 sprites that all move every frame, each drawn with love.graphics.draw;
-- prints the frames per second after BENCH_SECONDS (default 5) and quits. The main loop is LÖVE's
-- own (love.run as its manual gives it) without the 1 ms sleep at the end of each frame, so that a
-- comparison of frame rates compares work, not sleeping.
local N = 10000
local W, H = 1080, 1920
local img
local xs, ys, vx, vy = {}, {}, {}, {}
local frames, t0 = 0, nil
local warm = 10
local duration = tonumber(os.getenv("BENCH_SECONDS") or "5")

function love.load()
    local data = love.image.newImageData(32, 32)
    data:mapPixel(function(x, y)
        local c = (math.floor(x / 4) + math.floor(y / 4)) % 2
        return c, 0.5, 1 - c, 1
    end)
    img = love.graphics.newImage(data)
    img:setFilter("nearest", "nearest")
    math.randomseed(1)
    for i = 1, N do
        xs[i], ys[i] = math.random() * W, math.random() * H
        vx[i], vy[i] = math.random() * 200 - 100, math.random() * 200 - 100
    end
end

function love.update()
    local dt = 1 / 60
    for i = 1, N do
        local x, y = xs[i] + vx[i] * dt, ys[i] + vy[i] * dt
        if x < 0 or x > W then vx[i] = -vx[i] end
        if y < 0 or y > H then vy[i] = -vy[i] end
        xs[i], ys[i] = x, y
    end
end

function love.draw()
    for i = 1, N do love.graphics.draw(img, xs[i], ys[i]) end
    if warm > 0 then
        warm = warm - 1
        return
    end
    local now = love.timer.getTime()
    if not t0 then
        t0 = now
    else
        frames = frames + 1
        if now - t0 >= duration then
            print(string.format("love_fps %.2f", frames / (now - t0)))
            love.event.quit()
        end
    end
end

function love.run()
    love.load(love.arg.parseGameArguments(arg), arg)
    love.timer.step()  -- the first frame's dt leaves out love.load
    return function()
        love.event.pump()
        for name, a, b, c, d, e, f in love.event.poll() do
            if name == "quit" then
                if not love.quit or not love.quit() then return a or 0 end
            end
            love.handlers[name](a, b, c, d, e, f)
        end
        love.update(love.timer.step())
        if love.graphics.isActive() then
            love.graphics.origin()
            love.graphics.clear(love.graphics.getBackgroundColor())
            love.draw()
            love.graphics.present()
        end
    end
end
