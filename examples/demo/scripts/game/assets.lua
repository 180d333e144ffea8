-- Demo resources through the asset manager: a template whose texture and material come from other
-- bundles, a texture loaded asynchronously, and the timed cache.
local M = {}

function M.show(container)
    local am = Host.AssetManager.Instance
    am:initMode(Host.AssetLoadMode.AssetBundler, 5, 10)
    local tile = am:LoadAssetGameObject("maptile.prefabab")
    if tile == nil then
        print("assets: maptile.prefabab did not load")
        return
    end
    local copy = Host.Utils.CreateInstance(tile)
    copy.transform:SetParent(container.transform, false)
    am:PushCache("maptile", tile)
    am:LoadAssetTexture2DAsync("common.pngab", function(tex)
        print("assets: texture " .. tex.name .. " is " .. tex.width .. "x" .. tex.height)
    end)
    print("assets: " .. copy.name .. " placed, cached as " .. am:QueryCache("maptile").cacheName)
end

return M
