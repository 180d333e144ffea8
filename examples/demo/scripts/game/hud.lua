-- The HUD over a level being played: the level, the fossil pieces found, the score, the digs left, the
-- level's fossils (dim until each is whole), a status line and the server's answer, the leave and
-- settings buttons. Above the board in portrait ("Hud"), beside it in landscape ("HudWide"); the
-- board takes the rest of the screen (`M.boardArea`).
local config = require "game/config"
local screens = require "game/screens"
local texts = require "game/texts"

local M = {}

local UI = Host.UI
local view, viewWide
local handlers = {}
local shown = {}  -- what the HUD shows, so that a rebuilt HUD shows it again

-- Design units the HUD takes: from the top in portrait, from the left in landscape.
local kTop, kSide = 410, 560

local function set(name, text)
    shown[name] = text
    if view then view:GetChild(name).text = text end
end

local function showFinds()
    for i = 1, 3 do
        local slot = view:GetChild("find" .. i)
        local f = shown.finds and shown.finds[i]
        slot.visible = f ~= nil
        if f then
            slot.url = "ui://StartScreen/" .. config.fossils[f.fossil].picture
            slot.alpha = f.whole and 1 or 0.4
        end
    end
end

local function build()
    if view then view:Dispose() end
    viewWide = screens.shape.wide
    view = UI.UIPackage.CreateObject("StartScreen", viewWide and "HudWide" or "Hud")
    view:GetChild("menu"):OnClick(function() handlers.leave() end)
    view:GetChild("settings"):OnClick(function() handlers.settings() end)
    view:GetChild("menu").title = texts.t("leave")
    for name, text in pairs(shown) do
        if name ~= "finds" and name ~= "digsColour" then view:GetChild(name).text = text end
    end
    if shown.digsColour then view:GetChild("digs").color = shown.digsColour end
    showFinds()
    screens.fill(view)
end

function M.showing() return view ~= nil and view.parent ~= nil end

-- Shows the HUD; `leave()` runs on its leave button, `settings()` on its settings button.
function M.show(leave, settings)
    handlers.leave, handlers.settings = leave, settings
    if view == nil or viewWide ~= screens.shape.wide then build() end
    screens.stage():AddChildAt(view, 0)
    screens.report("hud", view, { "menu", "settings" })
end

function M.hide()
    if M.showing() then view:RemoveFromParent() end
end

-- The rectangle of the screen the board has (left, top, width, height in screen pixels): what the
-- HUD leaves of the safe area.
function M.boardArea()
    local x, y, w, h = screens.safeRect()
    if screens.shape.wide then
        x, w = x + kSide, w - kSide
    else
        y, h = y + kTop, h - kTop
    end
    local k = screens.shape.pixels
    return math.floor(x * k), math.floor(y * k), math.floor(w * k), math.floor(h * k)
end

-- `fossils`: the level's fossils in order, each { fossil = id, whole = bool }.
function M.update(index, state, remaining, fossils)
    local l = config.levels[index]
    set("level", texts.t("levelTitle", index, texts.levelName(l.id)))
    set("fossils", texts.t("fossilsCount", #state.fossils - remaining, #state.fossils))
    set("score", texts.t("score", state.score))
    set("digsLabel", texts.t("digsLabel", state.digs))
    shown.finds = fossils
    shown.digsColour = state.digs > 2 and "#ffffff" or "#ff8060"
    if view == nil then return end
    local digs = view:GetChild("digs")
    if digs.text ~= tostring(state.digs) then
        set("digs", tostring(state.digs))
        view:GetTransition("bump"):Play()
    end
    digs.color = shown.digsColour
    showFinds()
end

function M.status(text) set("status", text) end
function M.netStatus(text) set("net", text) end

screens.onShape(function(shape)
    if view == nil then return end
    local on = M.showing()
    if viewWide ~= shape.wide then
        build()
        if on then screens.stage():AddChildAt(view, 0) end
    else
        screens.fill(view)
    end
    if on then screens.report("hud", view, { "menu", "settings" }) end
end)

return M
