-- What all screens share: the UI package "StartScreen", the shape of the screen (portrait or
-- landscape, the stage's design units and the safe area), and the windows over everything else: the
-- dialog, and placing a panel. Screens are laid out in design units, 1080 by 1920 for portrait and
-- 1920 by 1080 for landscape; the stage's content scale ("expand") grows them on the longer side to
-- the screen's shape, so anchored controls follow the edges.
local sound = require "game/sound"
local texts = require "game/texts"

local M = {}

local UI = Host.UI
local stage
local listeners = {}

-- The screen now: `width`, `height` in pixels, `wide` (landscape), `w`, `h` the stage in design
-- units, `pixels` screen pixels per design unit, `safe` the safe area's insets in design units.
M.shape = { width = 0, height = 0, wide = false, w = 1080, h = 1920, pixels = 1,
            safe = { left = 0, top = 0, right = 0, bottom = 0 } }

function M.load()
    local bundle = Host.AssetManager.Instance:LoadAssetAssetBundle("startscreen.uiab")
    if bundle == nil then error("startscreen.uiab did not load") end
    UI.UIPackage.AddPackage(bundle)
    stage = UI.UIRoot.inst
    M.update()
end

function M.stage() return stage end

-- `f(shape)` runs whenever the screen changes shape, after the shape is known.
function M.onShape(f) listeners[#listeners + 1] = f end

-- Follows the screen; called every frame, it does something only when the size has changed.
function M.update()
    local w, h = Host.Screen.width, Host.Screen.height
    local s = M.shape
    if w == s.width and h == s.height then return false end
    s.width, s.height, s.wide = w, h, w > h
    stage:SetContentScale(s.wide and 1920 or 1080, s.wide and 1080 or 1920, "expand")
    s.w, s.h, s.pixels = stage.width, stage.height, stage.contentScaleFactor
    local safe = stage.safeArea
    s.safe = { left = safe.left, top = safe.top, right = safe.right, bottom = safe.bottom }
    print(string.format("screen: %dx%d, %s, %dx%d design units, safe area %d,%d,%d,%d", w, h,
        s.wide and "landscape" or "portrait", math.floor(s.w + 0.5), math.floor(s.h + 0.5), s.safe.left, s.safe.top,
        s.safe.right, s.safe.bottom))
    for _, f in ipairs(listeners) do f(s) end
    return true
end

-- The part of the stage clear of the safe area's insets: left, top, width, height in design units.
function M.safeRect()
    local s = M.shape
    return s.safe.left, s.safe.top, s.w - s.safe.left - s.safe.right, s.h - s.safe.top - s.safe.bottom
end

-- A view that covers the screen clear of the safe area, in design units. Such views go to the bottom
-- of the stage (AddChildAt(view, 0)), so that one built again never covers a window.
function M.fill(view)
    local x, y, w, h = M.safeRect()
    view:SetPosition(x, y)
    view:SetSize(w, h)
    return view
end

-- A view over the whole stage, insets and all (a dimmed backdrop).
function M.cover(view)
    view:SetPosition(0, 0)
    view:SetSize(M.shape.w, M.shape.h)
    return view
end

-- Puts `view` at (x, y) design units, shrunk by `fit` (default 1).
function M.place(view, x, y, fit)
    view:SetScale(fit or 1, fit or 1)
    view:SetPosition(math.floor(x), math.floor(y))
end

-- Puts `view` (w x h design units) in the middle of the safe area, shrunk to fit when it is larger.
function M.centre(view, w, h)
    local x, y, sw, sh = M.safeRect()
    local fit = math.min(1, 0.94 * sw / w, 0.94 * sh / h)
    M.place(view, x + (sw - w * fit) / 2, y + (sh - h * fit) / 2, fit)
end

-- Logs where the controls `names` of `view` are on the screen (left, top, width, height in screen
-- pixels), so that a run shows they are all inside it: "controls hud: menu 810,22 240x72; ...".
function M.report(screen, view, names)
    local parts = {}
    for _, name in ipairs(names) do
        local obj = view:GetChild(name)
        if obj.visible then
            local k = M.shape.pixels
            local a = obj:LocalToGlobal(0, 0)
            local b = obj:LocalToGlobal(obj.width, obj.height)
            parts[#parts + 1] = string.format("%s %d,%d %dx%d", name, math.floor(a[1] * k + 0.5),
                math.floor(a[2] * k + 0.5), math.floor((b[1] - a[1]) * k + 0.5), math.floor((b[2] - a[2]) * k + 0.5))
        end
    end
    print(string.format("controls %s: %s", screen, table.concat(parts, "; ")))
end

function M.window(name, modal)
    local win = UI.UIWindow()
    win.contentPane = UI.UIPackage.CreateObject("StartScreen", name)
    win.modal = modal
    return win
end

-- A panel's pair of buttons `names`, wired once: a click runs the action of the entry in `current()`
-- ({{title, action}, ...}) that stands for the button then.
function M.wireButtons(pane, names, current)
    for i, name in ipairs(names) do
        pane:GetChild(name):OnClick(function()
            local list = current()
            local b = list and list[i]
            if b and b[2] then b[2]() end
        end)
    end
end

-- The pair titled from `buttons`: the second shown only when there is a second entry, the first at
-- `pairX` beside it or at `soloX` alone.
function M.titleButtons(pane, names, buttons, pairX, soloX)
    local first, second = pane:GetChild(names[1]), pane:GetChild(names[2])
    first.title = buttons[1] and buttons[1][1] or texts.t("ok")
    second.visible = buttons[2] ~= nil
    if buttons[2] then second.title = buttons[2][1] end
    first.x = buttons[2] and pairX or soloX
end

local dialog
M.buttons = nil

-- A modal dialog with a heading, a text and one or two buttons: buttons = {{title, action}, ...}.
function M.dialog(heading, text, buttons)
    if dialog == nil then
        dialog = M.window("Dialog", true)
        M.wireButtons(dialog.contentPane, { "okButton", "altButton" }, function() return M.buttons end)
    end
    M.buttons = buttons
    local pane = dialog.contentPane
    pane:GetChild("heading").text = heading
    pane:GetChild("caption").text = text
    M.titleButtons(pane, { "okButton", "altButton" }, buttons, 100, 280)
    dialog:Show()
    M.centre(dialog, 800, 440)
    -- Where its controls are once it has popped up to its full size.
    pane:GetTransition("pop"):Play(function() M.report("dialog", pane, { "okButton", "altButton" }) end)
    sound.pop()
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

M.onShape(function()
    if M.dialogShowing() then M.centre(dialog, 800, 440) end
end)

return M
