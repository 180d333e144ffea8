-- What a find looks like: the reveal of a whole skeleton once every piece of a fossil is found (one
-- after the other when a dig completes several; a tap anywhere or a few seconds go on), and the win
-- panel of a cleared level, which shows the level's skeletons and leaves the board beside or below it
-- in view.
local config = require "game/config"
local screens = require "game/screens"
local sound = require "game/sound"
local texts = require "game/texts"

local M = {}

local reveal, win
local queue, onDone = {}, nil
local timer = 0  -- counts reveals, so that a reveal's time-out cannot close the one after it
local winButtons = {}
local kRevealSeconds = 2.5

local function picture(fossil)
    return "ui://StartScreen/" .. config.fossils[fossil].picture
end

local showNext

local function closeReveal()
    if reveal and reveal.isShowing then reveal:Hide() end
    showNext()
end

showNext = function()
    local fossil = table.remove(queue, 1)
    if fossil == nil then
        local f = onDone
        onDone = nil
        if f then f() end
        return
    end
    if reveal == nil then
        reveal = screens.window("Reveal", true)
        reveal.contentPane:OnClick(function() closeReveal() end)
    end
    local pane = reveal.contentPane
    pane:GetChild("picture").url = picture(fossil)
    pane:GetChild("heading").text = texts.t("wholeHeading", texts.fossilName(fossil))
    pane:GetChild("bonus").text = texts.t("wholeBonus", config.score.wholeFossil)
    pane:GetChild("tap").text = texts.t("tapToGoOn")
    reveal:Show()
    screens.cover(pane)
    pane:GetTransition("pop"):Play()
    sound.whole()
    print(string.format("reveal: the whole %s", texts.fossilName(fossil)))
    timer = timer + 1
    local mine = timer
    Host.Tween.Tweens.Delay(kRevealSeconds, function()
        if mine == timer and reveal.isShowing then closeReveal() end
    end)
end

-- Shows the whole skeleton of each fossil of `fossils` in turn; `done()` runs after the last (at
-- once when there is none).
function M.reveal(fossils, done)
    for _, f in ipairs(fossils) do queue[#queue + 1] = f end
    local after = onDone
    onDone = function()
        if after then after() end
        if done then done() end
    end
    if not M.revealing() then showNext() end
end

function M.revealing() return reveal ~= nil and reveal.isShowing end

local function placeWin()
    local x, y, w, h = screens.safeRect()
    if screens.shape.wide then
        -- Over the HUD beside the board.
        local fit = math.min(540 / 800, 0.96 * h / 760)
        screens.place(win, x + 10, y + (h - 760 * fit) / 2, fit)
    else
        -- Over the HUD and the sky, above the ground.
        local fit = math.min(1, 0.96 * w / 800)
        screens.place(win, x + (w - 800 * fit) / 2, y + 24, fit)
    end
end

-- The win panel. `result`: score, bonus, digsLeft, best, newBest, total, unlocked (a level number or
-- nil), fossils (the level's fossil ids); `buttons` = {{title, action}, {title, action}}.
function M.win(result, buttons)
    if win == nil then
        win = screens.window("Win", false)
        screens.wireButtons(win.contentPane, { "next", "levels" }, function() return winButtons end)
    end
    winButtons = buttons
    local pane = win.contentPane
    pane:GetChild("heading").text = texts.t("clearedHeading")
    -- The skeletons side by side in the middle of the shelf.
    local n = math.min(3, #result.fossils)
    local x = 30 + (740 - (n * 230 + (n - 1) * 15)) / 2
    for i = 1, 3 do
        local slot = pane:GetChild("find" .. i)
        slot.visible = i <= n
        if i <= n then
            slot.url = picture(result.fossils[i])
            slot.x = x + (i - 1) * 245
        end
    end
    pane:GetChild("scoreText").text = texts.t("clearedScore", result.score)
    pane:GetChild("bonusText").text = texts.t("clearedBonus", result.digsLeft, result.bonus)
    pane:GetChild("bestText").text = result.newBest and texts.t("newBest") or texts.t("best", result.best)
    pane:GetChild("totalText").text = texts.t("total", result.total)
    pane:GetChild("unlockText").text = result.unlocked and texts.t("unlocked", result.unlocked) or
        (buttons[2] == nil and texts.t("finale") or "")
    screens.titleButtons(pane, { "next", "levels" }, buttons, 50, 235)
    win:Show()
    placeWin()
    -- Where its controls are once it has popped up to its full size.
    pane:GetTransition("pop"):Play(function() screens.report("win", pane, { "next", "levels" }) end)
end

function M.winShowing() return win ~= nil and win.isShowing end

function M.close()
    queue, onDone = {}, nil
    if reveal and reveal.isShowing then reveal:Hide() end
    if win and win.isShowing then win:Hide() end
end

screens.onShape(function()
    if M.revealing() then screens.cover(reveal.contentPane) end
    if M.winShowing() then placeWin() end
end)

return M
