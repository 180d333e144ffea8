-- LÖVE side of compare-ui-labels.sh: 1,000 labels of 20 Chinese characters printed every frame with
-- love.graphics.print for a fixed time; prints the frames per second.
local text = "化石挖掘游戏里的每一块骨头都有故事可讲呀"
local font, frames, started
local seconds = tonumber(os.getenv("LABEL_SECONDS") or "5")

function love.load()
    -- The font file lies outside the game folder: read it with plain io.
    local f = assert(io.open(os.getenv("LABEL_FONT"), "rb"))
    local bytes = f:read("*a")
    f:close()
    font = love.graphics.newFont(love.filesystem.newFileData(bytes, "font.ttc"), 16)
    love.graphics.setFont(font)
    started = love.timer.getTime()
    frames = 0
end

function love.draw()
    for i = 0, 999 do
        love.graphics.print(text, (i % 4) * 320, math.floor(i / 4) % 45 * 16)
    end
    frames = frames + 1
    local t = love.timer.getTime() - started
    if t >= seconds then
        print(string.format("love %.1f fps (%d frames in %.2f s)", frames / t, frames, t))
        love.event.quit()
    end
end
