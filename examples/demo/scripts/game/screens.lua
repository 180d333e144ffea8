-- The screens, from the UI package "StartScreen": the start screen with the level list, the in-game
-- HUD (level, fossils, score, digs left, a status line and the server's answer) and the dialogs. The
-- package is laid out for a 1080 pixel wide screen and scaled to the real one.
local config = require "game/config"
local progress = require "game/progress"

local M = {}

local UI = Host.UI
local stage, scale
local start, hud, dialog
M.chosen = 1

local function fit(view, height)
    view:SetScale(scale, scale)
    view:SetSize(stage.width / scale, height or stage.height / scale)
    return view
end

function M.load()
    local bundle = Host.AssetManager.Instance:LoadAssetAssetBundle("startscreen.uiab")
    if bundle == nil then error("startscreen.uiab did not load") end
    UI.UIPackage.AddPackage(bundle)
    stage = UI.UIRoot.inst
    stage:SetContentScale(1080, 1920, "fit")  -- the design screen, whole on any window
    scale = stage.width / 1080
end

local function levelInfo(i)
    local l = config.levels[i]
    local level = Config.MapConfig[l.id]
    if i > progress.data.level then return "未解锁" end
    local best = progress.best(l.id)
    return string.format("化石 %d 块 · %d 次挖掘%s", #level.fossilList, l.digs,
        best > 0 and string.format(" · 最高 %d", best) or "")
end

-- The start screen; `onStart(index)` runs when the player starts a level.
function M.showStart(onStart)
    M.hideHud()
    if start == nil then
        start = fit(UI.UIPackage.CreateObject("StartScreen", "Main"))
        local levels = start:GetChild("levels")
        levels.itemRenderer = function(index, cell)
            local i = index + 1
            cell:GetChild("number").text = tostring(i)
            cell.title = string.format("第 %d 关 · %s", i, config.levels[i].name)
            cell:GetChild("info").text = levelInfo(i)
            cell.grayed = i > progress.data.level
        end
        levels:OnClickItem(function(ev)
            local i = levels:ChildIndexToItemIndex(levels:GetChildIndex(ev.data)) + 1
            if i > progress.data.level then
                start:GetChild("status").text = "先通过第 " .. (i - 1) .. " 关"
                levels.selectedIndex = M.chosen - 1
            else
                M.chosen = i
                start:GetChild("status").text = "已选第 " .. i .. " 关：" .. config.levels[i].name
            end
        end)
        start:GetChild("start"):OnClick(function()
            local name = start:GetChild("playerName").text
            M.player = name ~= "" and name or "挖掘者"
            print(string.format("start screen: %s starts level %d", M.player, M.chosen))
            onStart(M.chosen)
        end)
    end
    M.chosen = math.min(progress.data.level, #config.levels)
    local levels = start:GetChild("levels")
    levels.numItems = #config.levels
    levels:RefreshVirtualList()
    levels.selectedIndex = M.chosen - 1
    start:GetChild("status").text = "已选第 " .. M.chosen .. " 关：" .. config.levels[M.chosen].name
    start:GetChild("total").text = string.format("总分 %d", progress.data.score)
    stage:AddChild(start)
    print(string.format("start screen: %d levels, level %d open, total score %d", #config.levels,
        progress.data.level, progress.data.score))
end

function M.hideStart()
    if start and start.parent then start:RemoveFromParent() end
end

function M.setStartNet(text)
    if start then start:GetChild("net").text = text end
end

-- The HUD over the board; `onMenu` runs on its level button.
function M.showHud(onMenu)
    M.hideStart()
    if hud == nil then
        hud = fit(UI.UIPackage.CreateObject("StartScreen", "Hud"), 300)
        hud:GetChild("menu"):OnClick(function() onMenu() end)
    end
    stage:AddChild(hud)
end

function M.hudShowing() return hud ~= nil and hud.parent ~= nil end

function M.hideHud()
    if hud and hud.parent then hud:RemoveFromParent() end
end

function M.updateHud(index, state, remaining)
    if hud == nil then return end
    hud:GetChild("level").text = string.format("第 %d 关 · %s", index, config.levels[index].name)
    hud:GetChild("fossils").text = string.format("化石 %d/%d", #state.fossils - remaining, #state.fossils)
    hud:GetChild("score").text = string.format("分数 %d", state.score)
    local digs = hud:GetChild("digs")
    if digs.text ~= tostring(state.digs) then
        digs.text = tostring(state.digs)
        hud:GetTransition("bump"):Play()
    end
    digs.color = state.digs > 2 and "#ffffff" or "#ff8060"
end

function M.status(text)
    if hud then hud:GetChild("status").text = text end
end

function M.netStatus(text)
    if hud then hud:GetChild("net").text = text end
end

-- A modal dialog with a heading, a text and one or two buttons: buttons = {{title, action}, ...}.
function M.dialog(heading, text, buttons)
    if dialog == nil then
        dialog = UI.UIWindow()
        dialog.contentPane = UI.UIPackage.CreateObject("StartScreen", "Dialog")
        dialog.contentPane:SetScale(scale, scale)
        dialog.modal = true
        local pane = dialog.contentPane
        for i, name in ipairs({ "okButton", "altButton" }) do
            pane:GetChild(name):OnClick(function()
                local b = M.buttons and M.buttons[i]
                if b and b[2] then b[2]() end
            end)
        end
    end
    M.buttons = buttons
    local pane = dialog.contentPane
    pane:GetChild("heading").text = heading
    pane:GetChild("caption").text = text
    local ok, alt = pane:GetChild("okButton"), pane:GetChild("altButton")
    ok.title = buttons[1] and buttons[1][1] or "好的"
    alt.visible = buttons[2] ~= nil
    if buttons[2] then alt.title = buttons[2][1] end
    ok.x = buttons[2] and 100 or 280
    dialog:Show()
    dialog:Center()
    pane:GetTransition("pop"):Play()
end

function M.dialogShowing() return dialog ~= nil and dialog.isShowing end

function M.closeDialog()
    if dialog and dialog.isShowing then dialog:Hide() end
    M.buttons = nil
end

function M.setButton(i, title, action)
    if M.buttons and M.buttons[i] then
        M.buttons[i] = { title, action }
        dialog.contentPane:GetChild(i == 1 and "okButton" or "altButton").title = title
    end
end

return M
