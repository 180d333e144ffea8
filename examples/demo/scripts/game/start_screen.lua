-- The demo's start screen, built from the UI package "StartScreen": a title, a virtual list of levels,
-- a name input, a button that calls back into the script and a modal window.
local M = {}

function M.show()
    local UI = Host.UI
    local bundle = Host.AssetManager.Instance:LoadAssetAssetBundle("startscreen.uiab")
    if bundle == nil then
        print("start screen: startscreen.uiab did not load")
        return
    end
    UI.UIPackage.AddPackage(bundle)
    local view = UI.UIPackage.CreateObject("StartScreen", "Main")
    local stage = UI.UIRoot.inst
    view:SetSize(stage.width, stage.height)
    stage:AddChild(view)

    local levels = view:GetChild("levels")
    local status = view:GetChild("status")
    local chosen = 1
    levels.itemRenderer = function(index, cell)
        cell.title = string.format("第 %d 关  ·  化石 %d 块", index + 1, 3 + index % 7)
    end
    levels.numItems = 200
    levels:OnClickItem(function(ev)
        chosen = levels:ChildIndexToItemIndex(levels:GetChildIndex(ev.data)) + 1
        status.text = "已选第 " .. chosen .. " 关"
    end)

    local dialog = UI.UIWindow()
    dialog.contentPane = UI.UIPackage.CreateObject("StartScreen", "Dialog")
    dialog.modal = true
    view:GetChild("start"):OnClick(function()
        local name = view:GetChild("playerName").text
        if name == "" then name = "挖掘者" end
        dialog.contentPane:GetChild("caption").text = name .. "，准备好挖第 " .. chosen .. " 关了吗？"
        dialog:Center()
        dialog:Show()
        dialog.contentPane:GetTransition("pop"):Play()
        print("start screen: " .. name .. " starts level " .. chosen)
    end)
    print("start screen: " .. levels.numItems .. " levels, " .. levels.numChildren .. " cells built")
    M.view = view
    return view
end

return M
