-- The start screen: the title, the player's name (typed once, then kept), the level list with the
-- locked, open and cleared levels and their best scores, the start button and the settings button.
-- Portrait and landscape have a component each ("Main", "MainWide"); a change of shape builds the
-- other one with what the player had chosen and typed.
local config = require "game/config"
local progress = require "game/progress"
local screens = require "game/screens"
local texts = require "game/texts"

local M = {}

local UI = Host.UI
local view, viewWide  -- the component built, and for which shape
local backdrop        -- the screen's colour under the safe area's insets
local onStart, onSettings
local netText = ""
M.chosen = 1

local function t(...) return texts.t(...) end

local function themeOf(i)
    local level = Config.MapConfig[config.levels[i].id]
    return config.themes[level.bgName] or config.themes.bg_sand
end

local function fillCell(i, cell)
    local l = config.levels[i]
    local locked = i > progress.data.level
    local best = progress.best(l.id)
    cell.title = t("levelTitle", i, texts.levelName(l.id))
    cell:GetChild("picture").url = "ui://StartScreen/" .. themeOf(i).picture
    cell:GetChild("info").text = locked and t("levelLocked", i - 1) or
        (best > 0 and t("levelBest", best, l.digs) or t("levelNew", l.digs))
    local icon = locked and "icon_lock" or (best > 0 and "icon_tick" or nil)
    cell:GetChild("state").url = icon and ("ui://StartScreen/" .. icon) or ""
    cell.grayed = locked
end

local function status(text)
    if view then view:GetChild("status").text = text end
end

local function chosenText()
    return t("chosen", M.chosen, texts.levelName(config.levels[M.chosen].id))
end

local function greeting()
    local name = progress.data.name
    return name and t("welcomeBack", name) or t("hello", t("defaultName"))
end

local function build()
    local typed = view and view:GetChild("playerName").text
    if view then view:Dispose() end
    viewWide = screens.shape.wide
    view = UI.UIPackage.CreateObject("StartScreen", viewWide and "MainWide" or "Main")
    view:GetChild("title").text = t("title")
    view:GetChild("subtitle").text = t("subtitle")
    view:GetChild("levelsTitle").text = t("levels")
    view:GetChild("start").title = t("start")
    local input = view:GetChild("playerName")
    input.promptText = t("namePrompt")
    input.text = typed or progress.data.name or ""
    local levels = view:GetChild("levels")
    levels.itemRenderer = function(index, cell) fillCell(index + 1, cell) end
    levels:OnClickItem(function(ev)
        local i = levels:ChildIndexToItemIndex(levels:GetChildIndex(ev.data)) + 1
        if i > progress.data.level then
            status(t("clearFirst", i - 1))
            levels.selectedIndex = M.chosen - 1
        else
            M.chosen = i
            status(chosenText())
        end
    end)
    view:GetChild("start"):OnClick(function()
        local name = input.text:gsub("^%s+", ""):gsub("%s+$", "")
        if name ~= "" and name ~= progress.data.name then progress.setName(name) end
        M.player = progress.data.name or t("defaultName")
        print(string.format("start screen: %s starts level %d", M.player, M.chosen))
        onStart(M.chosen)
    end)
    view:GetChild("settings"):OnClick(function() onSettings() end)
    screens.fill(view)
end

local function refresh()
    view:GetChild("greeting").text = greeting()
    local levels = view:GetChild("levels")
    levels.numItems = #config.levels
    levels:RefreshVirtualList()
    levels.selectedIndex = M.chosen - 1
    levels:ScrollToView(M.chosen - 1)
    status(chosenText())
    local cleared = progress.data.level > #config.levels or progress.best(config.levels[#config.levels].id) > 0
    local total = t("total", progress.data.score)
    view:GetChild("total").text = cleared and (total .. " · " .. t("allCleared", #config.levels)) or total
    view:GetChild("net").text = netText
    screens.report("start", view, { "settings", "playerName", "levels", "start" })
end

function M.showing() return view ~= nil and view.parent ~= nil end

-- On the stage under everything: the backdrop over the whole stage, the screen clear of the insets.
local function addToStage()
    if backdrop == nil then backdrop = UI.UIGraph() end
    backdrop:DrawRect(screens.shape.w, screens.shape.h, 0, "#18202b", "#18202b")
    screens.stage():AddChildAt(view, 0)
    screens.stage():AddChildAt(backdrop, 0)
end

-- Shows the start screen; `start(index)` runs when the player starts a level, `settings()` on the
-- settings button.
function M.show(start, settings)
    onStart, onSettings = start, settings
    if view == nil or viewWide ~= screens.shape.wide then build() end
    M.chosen = math.min(progress.data.level, #config.levels)
    addToStage()
    refresh()
    print(string.format("start screen: %d levels, level %d open, total score %d", #config.levels,
        progress.data.level, progress.data.score))
end

function M.hide()
    if M.showing() then
        view:RemoveFromParent()
        backdrop:RemoveFromParent()
    end
end

-- Builds the screen again for another shape, keeping it on the stage if it was.
local function rebuild()
    local shown = M.showing()
    build()
    if shown then
        addToStage()
        refresh()
    end
end

function M.setNet(text)
    netText = text
    if view then view:GetChild("net").text = text end
end

screens.onShape(function(shape)
    if view == nil then return end
    if viewWide ~= shape.wide then
        rebuild()
    else
        screens.fill(view)
        if M.showing() then
            backdrop:DrawRect(shape.w, shape.h, 0, "#18202b", "#18202b")
            screens.report("start", view, { "settings", "playerName", "levels", "start" })
        end
    end
end)

return M
