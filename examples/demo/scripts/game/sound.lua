-- The game's sound: the background music (Bgm_Main) and one sound bank per game event.
local M = {}

local audio = Host.AudioManager.Instance

function M.start()
    audio:PlayBgm("Bgm_Main")
    print("sound: background music " .. audio.BgmName .. " on " .. audio.audioListener.name)
end

function M.dig() audio:PlaySound("Dig") end
function M.boom() audio:PlaySound("Boom") end
function M.found() audio:PlaySound("Found") end
function M.deny() audio:PlaySound("Deny") end
function M.win() audio:PlaySound("Win") end

return M
