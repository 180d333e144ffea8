-- The dig effect: a puff of dust from the pool (Hearthwick.PoolManager), played where a cell was dug
-- and handed back to the pool when it has faded. The pool is warmed at start, so a dig makes nothing.
local M = {}

local pool = Host.Hearthwick.PoolManager.Instance
local template
local kBits = 8
M.spawned, M.released = 0, 0

function M.start(warm)
    template = Host.AssetManager.Instance:LoadAssetGameObject("digdust.prefabab")
    if template == nil then
        print("effects: digdust.prefabab did not load")
        return
    end
    pool:WarmPool(template, warm or 6)
end

-- `x`, `y`: world position; `sparkle`: also flash (a find).
function M.dust(parent, x, y, sparkle)
    if template == nil then return end
    pool:SpawnObjectAsync(template, function(puff)
        M.spawned = M.spawned + 1
        puff.transform:SetParent(parent.transform, false)
        puff.transform.localPosition = Host.Vector3(x, y, -0.2)
        local t = puff.transform
        local bits = {}
        for i = 1, kBits do
            local b = t:GetChild(i - 1)
            local a = (i - 1) * math.pi * 2 / kBits + 0.3
            bits[i] = { t = b, sr = b.gameObject:GetComponent("SpriteRenderer"), dx = math.cos(a), dy = math.sin(a) }
        end
        local flash = t:GetChild(kBits)
        local flashR = flash.gameObject:GetComponent("SpriteRenderer")
        flash.gameObject:SetActive(sparkle == true)
        Host.Tween.Tweens.Value(0, 1, 0.4, function(v)
            if Host.Utils.IsNull(puff) then return end
            local r = 0.15 + 0.45 * v
            for _, b in ipairs(bits) do
                b.t.localPosition = Host.Vector3(b.dx * r, b.dy * r - 0.2 * v * v, -0.1)
                b.sr.color = Host.Color(1, 1, 1, 1 - v)
            end
            local s = 0.6 + v
            flash.localScale = Host.Vector3(s, s, 1)
            flashR.color = Host.Color(1, 1, 1, 1 - v)
        end):OnComplete(function()
            if not Host.Utils.IsNull(puff) then
                pool:ReleaseObject(puff)
                M.released = M.released + 1
            end
        end)
    end)
end

return M
