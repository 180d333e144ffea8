-- The demo's board: a background filling the camera's view, a row of tiles, and taps on them.
local M = {}

local kTiles = 7
local kSpacing = 1.2
M.lastDeltaX = 0

function M.build(container)
    local cm = Host.CameraManager.instance
    local camera = cm.MainCamera
    local width = cm.FullWidth2SceneWidth
    local height = camera.orthographicSize * 2
    print(string.format("board: camera orthographic size %.2f, %.2f units across a %dx%d screen",
        camera.orthographicSize, width, Host.Screen.width, Host.Screen.height))

    local board = Host.GameObject("Board")
    board.transform:SetParent(container.transform, false)
    board.transform.localPosition = Host.Vector3(0, -2, 0)

    local bg = Host.GameObject("Background")
    bg.transform:SetParent(container.transform, false)
    bg.transform.localPosition = Host.Vector3(0, 0, 1)
    local sand = bg:AddComponent("SpriteRenderer")
    sand.size = Host.Vector2(width, height)
    sand.color = Host.Color(0.93, 0.84, 0.62, 1)
    sand.sortingOrder = -10

    local template = Host.AssetManager.Instance:LoadAssetGameObject("maptile.prefabab")
    if template == nil then
        print("board: maptile.prefabab did not load")
        return
    end
    local zoneLayer = Host.LayerMask.NameToLayer("BaseItemCollider")
    for i = 1, kTiles do
        local tile = Host.Utils.CreateInstance(template, board, true)
        tile.name = "tile " .. i
        tile.layer = zoneLayer
        tile.transform.localPosition = Host.Vector3((i - (kTiles + 1) / 2) * kSpacing, 0, 0)
        cm:AddClickComp(tile, tile.name, function()
            print("tap: zone " .. tile.name)
        end)
    end
    -- The ends of the row stop the pan.
    cm.leftObj = board.transform:GetChild(0).gameObject
    cm.rightObj = board.transform:GetChild(kTiles - 1).gameObject
end

function M.update()
    local cm = Host.CameraManager.instance
    if cm ~= nil and cm.deltaX ~= M.lastDeltaX then
        M.lastDeltaX = cm.deltaX
        print(string.format("pan: deltaX %.2f", cm.deltaX))
    end
end

return M
