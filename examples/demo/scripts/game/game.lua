-- One level being played: builds it from its exported configuration, turns taps into digs by the
-- rules, shows what each dig did (board, effects, sound, HUD), asks the game server about each dig,
-- and ends the level: the score recorded, the analytics event, the cloud save and the reminder.
local config = require "game/config"
local rules = require "game/rules"
local board = require "game/board"
local effects = require "game/effects"
local screens = require "game/screens"
local progress = require "game/progress"
local services = require "game/services"
local sound = require "game/sound"

local M = {}

local container, net
local index, state
local playing = false
local plays = {}  -- how often each level has started in this run: the game server digs each play afresh
local play = 1    -- the play of the level on the board

local reasons = {
    rock = "岩石挖不动，找个炸弹吧",
    unreachable = "太深了：先挖开旁边的格子",
    open = "这里已经挖开了",
    noDigs = "没有挖掘次数了",
}

function M.init(c, n)
    container, net = c, n
end

local function hud()
    screens.updateHud(index, state, rules.remaining(state))
end

local menu  -- back to the start screen

local function finish()
    playing = false
    local id = state.id
    local score = state.score
    services.levelEnded(id, true, score)
    progress.record(index, id, score, #config.levels)
    services.cloudSave()
    services.remind()
    print(string.format("level %d: cleared, score %d, best %d, total %d", id, score, progress.best(id),
        progress.data.score))
    sound.win()
    local last = index >= #config.levels
    local shown = state
    local text = string.format("找到了全部化石！\n本关得分 %d（最高 %d）\n总分 %d", score, progress.best(id),
        progress.data.score)
    Host.Tween.Tweens.Delay(0.8, function()
        if state ~= shown or not screens.hudShowing() then return end  -- the player left meanwhile
        screens.dialog("过关！", text, last and { { "回到关卡", menu } } or {
            { "下一关", function() M.play(index + 1) end },
            { "关卡", menu },
        })
    end)
end

local function outOfDigs()
    print(string.format("level %d: out of digs, %d fossils left", state.id, rules.remaining(state)))
    local function watch()
        if services.showAd(function()
            rules.addDigs(state, config.adDigs)
            print(string.format("level %d: ad watched, %d more digs", state.id, config.adDigs))
            screens.closeDialog()
            screens.status(string.format("看完广告：多了 %d 次挖掘", config.adDigs))
            board.refreshAll()
            hud()
        end) then
            screens.setButton(1, "广告播放中…", nil)
        else
            screens.status("广告还没准备好，稍等一下")
        end
    end
    local function giveUp()
        screens.closeDialog()
        services.levelEnded(state.id, false, state.score)
        services.remind()
        M.play(index)
    end
    screens.dialog("挖不动了", string.format("还有 %d 块化石没挖出来。\n看一段广告，再挖 %d 次？",
        rules.remaining(state), config.adDigs), { { "看广告", watch }, { "重来", giveUp } })
end

local function show(events)
    for _, e in ipairs(events) do
        if e.type == "dug" then
            board.refresh(e.key)
            local x, y = board.worldPosition(e.key)
            effects.dust(container, x, y, false)
        elseif e.type == "mine" then
            print(string.format("mine at %d: %s, +%d score, +%d digs", e.key, e.name, e.score, e.digs))
            screens.status(string.format("挖到%s！%s", e.name,
                e.digs > 0 and string.format("多 %d 次挖掘", e.digs) or string.format("+%d 分", e.score)))
        elseif e.type == "boom" then
            print(string.format("bomb at %d: %d cells", e.key, #e.keys))
            sound.boom()
            screens.status("轰！炸开了 " .. #e.keys .. " 个格子")
        elseif e.type == "fossil" then
            print(string.format("fossil found: %s (+%d), score %d", e.name, e.score, state.score))
            board.reveal(state.fossils[e.index])
            local x, y = board.worldPosition(e.keys[1])
            effects.dust(container, x, y, true)
            sound.found()
            screens.status(string.format("找到了%s！+%d 分", e.name, e.score))
        elseif e.type == "cleared" then
            print(string.format("level %d: all fossils found, %d digs left, bonus %d", state.id, state.digs, e.bonus))
        end
    end
    -- Neighbours of what opened may be diggable now.
    board.refreshAll()
    hud()
    for _, e in ipairs(events) do
        if e.type == "cleared" then finish() elseif e.type == "outOfDigs" then outOfDigs() end
    end
end

local function tap(key)
    if not playing or screens.dialogShowing() then return end
    local x, y = rules.split(key)
    local ok, result = rules.dig(state, key)
    if not ok then
        print(string.format("dig refused at %d (%d,%d): %s", key, x, y, result))
        if result == "noDigs" then outOfDigs() return end
        screens.status(reasons[result] or result)
        board.shake(key)
        sound.deny()
        return
    end
    print(string.format("dig at %d (%d,%d): %d digs left", key, x, y, state.digs))
    sound.dig()
    screens.status(string.format("还有 %d 块化石", rules.remaining(state)))
    local level = state.id
    show(result)
    net.dig(level, x, y, function(resp)
        if resp == nil then
            screens.netStatus("离线：本地判定")
        else
            local text = string.format("服务器：(%d,%d) %s%s", x, y, resp.ok and "可以挖" or "不能挖",
                resp.found and (" · 化石 " .. tostring(resp.found)) or "")
            print("server says: " .. text)
            screens.netStatus(text)
        end
    end, play)
end

function M.play(i)
    screens.closeDialog()
    index = i
    local l = config.levels[i]
    local level = Config.MapConfig[l.id]
    state = rules.new(level, l.digs)
    plays[l.id] = (plays[l.id] or 0) + 1
    play = plays[l.id]
    board.build(container, state, tap)
    screens.showHud(menu)
    screens.status("点一下泥土开挖；左右拖动看整块地")
    screens.netStatus("")
    show(rules.revealAtStart(state))
    playing = not state.cleared
    services.levelStarted(l.id)
    Host.CameraManager.instance.isStopClick = false
    print(string.format("level %d: %s, %d rows, %d fossils, %d digs", l.id, l.name, state.rows, #state.fossils,
        state.digs))
end

menu = function()
    playing = false
    screens.closeDialog()
    board.clear()
    Host.CameraManager.instance.isStopClick = true
    screens.showStart(M.play)
end
M.menu = menu

function M.update()
    board.update()
end

function M.current() return state end

return M
