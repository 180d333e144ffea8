-- The settings screen: music and sounds on or off (kept by game/settings), and the language the host
-- runs in. Opened from the start screen and the HUD; the game goes on below it.
local screens = require "game/screens"
local settings = require "game/settings"
local sound = require "game/sound"
local texts = require "game/texts"

local M = {}

local win

local function label(toggle, on)
    toggle.title = on and texts.t("on") or texts.t("off")
end

local function build()
    win = screens.window("Settings", true)
    local pane = win.contentPane
    for _, s in ipairs({ { "music", sound.setMusic }, { "sounds", sound.setSounds } }) do
        local name, apply = s[1], s[2]
        local toggle = pane:GetChild(name)
        toggle:OnClick(function()
            local on = toggle.selected
            settings.set(name, on)
            apply(on)
            label(toggle, on)
        end)
    end
    pane:GetChild("back"):OnClick(function() M.hide() end)
end

function M.show()
    if win == nil then build() end
    local pane = win.contentPane
    pane:GetChild("heading").text = texts.t("settings")
    pane:GetChild("musicLabel").text = texts.t("music")
    pane:GetChild("soundLabel").text = texts.t("sounds")
    pane:GetChild("languageLabel").text = texts.t("language")
    pane:GetChild("languageValue").text = texts.t("languageName")
    pane:GetChild("back").title = texts.t("back")
    for _, name in ipairs({ "music", "sounds" }) do
        local toggle = pane:GetChild(name)
        toggle.selected = settings.data[name]
        label(toggle, settings.data[name])
    end
    win:Show()
    screens.centre(win, 760, 620)
    -- Where its controls are once it has popped up to its full size.
    pane:GetTransition("pop"):Play(function()
        screens.report("settings", pane, { "music", "sounds", "back" })
    end)
    print("settings screen: shown")
end

function M.showing() return win ~= nil and win.isShowing end

function M.hide()
    if M.showing() then
        win:Hide()
        print("settings screen: closed")
    end
end

screens.onShape(function()
    if M.showing() then screens.centre(win, 760, 620) end
end)

return M
