-- The phone's services as the game uses them: a rewarded ad for extra digs, an analytics event per
-- level, a reminder notification, and the cloud saved game (signed in at start, read once, written
-- after every level).
local progress = require "game/progress"
local texts = require "game/texts"

local M = {}

local ads, plugins, notices, games
local signedIn = false
local onReward        -- what to do when the ad pays out
local cloudStep = {}  -- frames at which the cloud save's next step runs
M.adReady = false

local function onAdMessage(message)
    print("services: ad says " .. message)
    if message == "ADAvailability|True" then
        M.adReady = true
    elseif message == "ADAvailability|False" then
        M.adReady = false
    elseif message == "AdRewarded|1" and onReward then
        local f = onReward
        onReward = nil
        f()
    end
end

-- `onCloudRead(restored)` runs when the cloud save has been read: restored when it was further on.
function M.start(onCloudRead)
    local entry = HostEntry.gameObject
    ads = entry:GetComponent("ADCOMTradplus")
    plugins = entry:GetComponent("AdNativePlugins")
    notices = entry:GetComponent("NotificationCOM")
    games = Host.GooglePlayGameServicePlugins.Instance

    ads:AddEventListener(onAdMessage)

    notices:InitPush(1, texts.t("noticeReadyTitle"), texts.t("noticeReadyText"))
    notices:InitPush(2, texts.t("noticeDailyTitle"), texts.t("noticeDailyText"))
    notices:SetEveryDayPush(2, 20, 0, 0)

    games:SetSignInCallBack(function(user)
        print("services: signed in as " .. user)
        signedIn = true
        -- The open of the saved game completes a few frames later; then read what the cloud holds.
        cloudStep.read = Host.Time.frameCount + 3
    end)
    M.onCloudRead = onCloudRead
    games:SignIn()
end

-- Offers the rewarded ad; `reward` runs when the player has watched it. False when none is ready.
function M.showAd(reward)
    if not M.adReady then return false end
    onReward = reward
    ads:ShowRewardAd("extra_digs")
    return true
end

function M.levelStarted(id)
    plugins:LogEventTradPlus("level_start_" .. id)
end

-- One analytics event per level played to its end: `how` is "clear", "fail" (given up out of digs)
-- or "quit" (left from the HUD).
function M.levelEnded(id, how, score)
    local name = "level_" .. how .. "_" .. id
    plugins:LogEventTradPlus(name)
    plugins:LogEventAdjust(name)
    print(string.format("services: analytics %s, score %d", name, score))
end

-- Reminds the player an hour after the last level (a later call replaces it).
function M.remind()
    notices:SetOncePush(1, 3600)
end

-- Writes the progress into the cloud saved game; a write closes it, so it is opened again after.
function M.cloudSave()
    if not signedIn then return end
    games:SaveGame(progress.encode())
    cloudStep.reopen = Host.Time.frameCount + 2
    print("services: cloud save written")
end

function M.tick(frame)
    if cloudStep.read and frame >= cloudStep.read then
        cloudStep.read = nil
        games:ReadGame(function(text)
            local restored = progress.merge(text)
            print("services: cloud save read" .. (restored and ", progress taken from the cloud" or ""))
            if M.onCloudRead then M.onCloudRead(restored) end
        end)
    end
    if cloudStep.reopen and frame >= cloudStep.reopen then
        cloudStep.reopen = nil
        games:OpenSavedGame()
    end
end

return M
