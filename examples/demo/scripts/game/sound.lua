-- Demo sound: background music from the Bgm_Main bank and a tap sound now and then and on clicks.
local M = {}

function M.start()
    local audio = Host.AudioManager.Instance
    audio:PlayBgm("Bgm_Main")
    print("sound: background music " .. audio.BgmName .. " on " .. audio.audioListener.name)
end

function M.tap()
    Host.AudioManager.Instance:PlaySound("Tap")
end

return M
