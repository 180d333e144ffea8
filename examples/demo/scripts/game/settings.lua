-- The player's settings on this device: music and sounds on or off, kept in "settings.json" in the
-- data folder. Anything but the two switches in that file is ignored.
local cjson = require "cjson"

local M = {}

M.data = { music = true, sounds = true }

local function path()
    return Host.Application.persistentDataPath .. "/settings.json"
end

function M.load()
    local text = Host.Utils.FileReadAllText(path())
    local ok, t = pcall(cjson.decode, text or "")
    if ok and type(t) == "table" then
        for _, k in ipairs({ "music", "sounds" }) do
            if type(t[k]) == "boolean" then M.data[k] = t[k] end
        end
    end
    print(string.format("settings: music %s, sounds %s", M.data.music and "on" or "off",
        M.data.sounds and "on" or "off"))
end

function M.set(name, on)
    M.data[name] = on
    Host.Utils.FileWriteAllText(path(), cjson.encode(M.data))
    print(string.format("settings: %s %s", name, on and "on" or "off"))
end

return M
