-- The game's sound: the music of the screen or the level's theme, one sound bank per game event, and
-- the music and sound switches of the settings.
local M = {}

local audio = Host.AudioManager.Instance
local playing  -- the music bank playing now

-- Starts `bank` unless it is playing already (PlayBgm of the same bank would start it over).
function M.music(bank)
    if bank == playing then return end
    playing = bank
    audio:PlayBgm(bank)
    print("sound: music " .. audio.BgmName)
end

function M.setMusic(on)
    if on then audio:ResumeAllMusic() else audio:StopAllMusic() end
end

function M.setSounds(on)
    if on then audio:ResumeAllSound() else audio:StopAllSound() end
end

function M.dig() audio:PlaySound("Dig") end
function M.boom() audio:PlaySound("Boom") end
function M.found() audio:PlaySound("Found") end
function M.whole() audio:PlaySound("Fanfare") end
function M.reward() audio:PlaySound("Coin") end
function M.deny() audio:PlaySound("Deny") end
function M.win() audio:PlaySound("Win") end
function M.lose() audio:PlaySound("Lose") end
function M.pop() audio:PlaySound("Pop") end

return M
