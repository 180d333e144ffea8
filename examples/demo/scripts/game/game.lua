-- The game's flow: the start screen, a level being played (built from its exported configuration,
-- taps turned into digs by the rules, what each dig did shown on the board, the HUD and in sound, the
-- game server asked about each dig), the reveals of whole skeletons, and the end of a level (cleared,
-- given up or left), each recorded for analytics, with the cloud save and the reminder.
local config = require "game/config"
local rules = require "game/rules"
local board = require "game/board"
local effects = require "game/effects"
local screens = require "game/screens"
local start = require "game/start_screen"
local settingsScreen = require "game/settings_screen"
local hud = require "game/hud"
local finds = require "game/finds"
local progress = require "game/progress"
local services = require "game/services"
local sound = require "game/sound"
local texts = require "game/texts"

local M = {}

local container, net
local index, state
local playing = false
local plays = {}  -- how often each level has started in this run: the game server digs each play afresh
local play = 1    -- the play of the level on the board

local function t(...) return texts.t(...) end

function M.init(c, n)
    container, net = c, n
end

-- The level's fossils for the HUD, each with whether it is whole yet.
local function fossilsOf()
    local list = {}
    for _, fossil in ipairs(rules.wholeFossils(state)) do
        list[#list + 1] = { fossil = fossil, whole = rules.whole(state, fossil) }
    end
    return list
end

local function showHud()
    hud.update(index, state, rules.remaining(state), fossilsOf())
end

local function placeBoard()
    if hud.showing() then board.setArea({ hud.boardArea() }) end
end

local menu  -- back to the start screen

local function busy()
    return not playing or screens.dialogShowing() or settingsScreen.showing() or finds.revealing()
end

local function finish(bonus)
    playing = false
    local id = state.id
    local score = state.score
    local before = progress.best(id)
    local wasOpen = progress.data.level
    services.levelEnded(id, "clear", score)
    progress.record(index, id, score, #config.levels)
    services.cloudSave()
    services.remind()
    print(string.format("level %d: cleared, score %d, best %d, total %d", id, score, progress.best(id),
        progress.data.score))
    local last = index >= #config.levels
    local shown = state
    local result = {
        score = score, bonus = bonus, digsLeft = state.digs, best = progress.best(id), newBest = score > before,
        total = progress.data.score, fossils = rules.wholeFossils(state),
        unlocked = progress.data.level > wasOpen and progress.data.level or nil,
    }
    -- The win panel once the reveals are over, unless the player has left meanwhile.
    finds.reveal({}, function()
        if state ~= shown or not hud.showing() then return end
        sound.win()
        print(string.format("win screen: level %d, score %d", id, score))
        finds.win(result, last and { { t("toLevels"), menu } } or {
            { t("nextLevel"), function() M.play(index + 1) end },
            { t("toLevels"), menu },
        })
    end)
end

local function outOfDigs()
    print(string.format("level %d: out of digs, %d fossils left", state.id, rules.remaining(state)))
    sound.lose()
    local function watch()
        if services.showAd(function()
            rules.addDigs(state, config.adDigs)
            print(string.format("level %d: ad watched, %d more digs", state.id, config.adDigs))
            screens.closeDialog()
            hud.status(t("adWatched", config.adDigs))
            board.refreshAll()
            showHud()
        end) then
            screens.setButton(1, t("adPlaying"), nil)
        else
            hud.status(t("adNotReady"))
        end
    end
    local function giveUp()
        screens.closeDialog()
        services.levelEnded(state.id, "fail", state.score)
        services.remind()
        M.play(index)
    end
    screens.dialog(t("outHeading"), t("outText", rules.remaining(state), config.adDigs),
        { { t("watchAd"), watch }, { t("restart"), giveUp } })
end

local function show(events)
    local whole = {}
    local bonus
    for _, e in ipairs(events) do
        if e.type == "dug" then
            board.refresh(e.key)
            local x, y = board.worldPosition(e.key)
            effects.dust(container, x, y, false)
        elseif e.type == "mine" then
            local name = t(e.reward or "ore")
            print(string.format("mine at %d: %s, +%d score, +%d digs", e.key, e.reward or "ore", e.score, e.digs))
            sound.reward()
            hud.status(e.digs > 0 and t("mineDigs", name, e.digs) or t("minePoints", name, e.score))
        elseif e.type == "boom" then
            print(string.format("bomb at %d: %d cells", e.key, #e.keys))
            sound.boom()
            hud.status(t("boom", #e.keys))
        elseif e.type == "fossil" then
            print(string.format("fossil found: %s (+%d), score %d", texts.pieceName(e.id), e.score, state.score))
            board.reveal(e.index)
            local x, y = board.worldPosition(e.keys[1])
            effects.dust(container, x, y, true)
            sound.found()
            hud.status(t("pieceFound", texts.pieceName(e.id), e.score))
        elseif e.type == "whole" then
            print(string.format("fossil whole: %s (+%d)", texts.fossilName(e.fossil), e.score))
            whole[#whole + 1] = e.fossil
        elseif e.type == "cleared" then
            bonus = e.bonus
            print(string.format("level %d: all fossils found, %d digs left, bonus %d", state.id, state.digs, e.bonus))
        end
    end
    -- Neighbours of what opened may be diggable now.
    board.refreshAll()
    showHud()
    if #whole > 0 then finds.reveal(whole) end
    for _, e in ipairs(events) do
        if e.type == "cleared" then finish(bonus) elseif e.type == "outOfDigs" then outOfDigs() end
    end
end

local function tap(key)
    if busy() then return end
    local x, y = rules.split(key)
    local ok, result = rules.dig(state, key)
    if not ok then
        print(string.format("dig refused at %d (%d,%d): %s", key, x, y, result))
        if result == "noDigs" then outOfDigs() return end
        hud.status(t(result))
        board.shake(key)
        sound.deny()
        return
    end
    print(string.format("dig at %d (%d,%d): %d digs left", key, x, y, state.digs))
    sound.dig()
    hud.status(t("piecesLeft", rules.remaining(state)))
    local level = state.id
    show(result)
    net.dig(level, x, y, function(resp)
        if resp == nil then
            hud.netStatus(t("offline"))
        else
            local text = resp.found and t("serverFound", x, y, tostring(resp.found)) or
                t(resp.ok and "serverOk" or "serverNo", x, y)
            print("server says: " .. text)
            hud.netStatus(text)
        end
    end, play)
end

-- Leaving from the HUD asks first; leaving ends the level for analytics.
local function leave()
    if not playing or screens.dialogShowing() or finds.revealing() then return end
    print(string.format("level %d: leave asked", state.id))
    screens.dialog(t("leaveHeading"), t("leaveText"), {
        { t("leaveYes"), function()
            screens.closeDialog()
            print(string.format("level %d: left, score %d", state.id, state.score))
            services.levelEnded(state.id, "quit", state.score)
            menu()
        end },
        { t("leaveNo"), function() screens.closeDialog() end },
    })
end

local function openSettings()
    if not settingsScreen.showing() then settingsScreen.show() end
end

function M.play(i)
    screens.closeDialog()
    settingsScreen.hide()
    finds.close()
    index = i
    local l = config.levels[i]
    local level = Config.MapConfig[l.id]
    state = rules.new(level, l.digs)
    plays[l.id] = (plays[l.id] or 0) + 1
    play = plays[l.id]
    start.hide()
    hud.show(leave, openSettings)
    board.build(container, state, tap, { hud.boardArea() })
    sound.music((config.themes[state.bg] or config.themes.bg_sand).music)
    hud.status(t("hint"))
    hud.netStatus("")
    show(rules.revealAtStart(state))
    playing = not state.cleared
    services.levelStarted(l.id)
    Host.CameraManager.instance.isStopClick = false
    print(string.format("level %d: %s, %d rows, %d fossils, %d digs", l.id, texts.levelName(l.id), state.rows,
        #state.fossils, state.digs))
end

menu = function()
    playing = false
    screens.closeDialog()
    settingsScreen.hide()
    finds.close()
    board.clear()
    hud.hide()
    Host.CameraManager.instance.isStopClick = true
    sound.music(config.menuMusic)
    start.show(M.play, openSettings)
end
M.menu = menu

function M.update()
    board.update()
end

function M.current() return state end

screens.onShape(placeBoard)

return M
