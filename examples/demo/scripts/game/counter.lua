-- A module in a folder of its own: packed into bundle l_game_counter as counter.bytes.
local M = {}
local frames = 0

function M.tick()
    frames = frames + 1
    return frames
end

function M.count()
    return frames
end

return M
