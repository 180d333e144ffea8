-- The demo's networking: extraction and update at start, login, the game connection and the `dig`
-- request. The servers' addresses come from "servers.json" in the data folder (written by
-- scripts/run-demo); without it, or when a server cannot be reached, the game plays offline: net
-- says so once and every dig callback gets nil.
--
--   net.start()                     once from Main()
--   net.tick()                      every MainUpdate
--   net.dig(level, x, y, callback, play)
--                                   level: the level's mapId; x, y: the cell, from 1; play: which
--                                   play of the level this is (from 1, the default), so a level
--                                   started again is dug afresh on the server; callback(resp) later
--                                   gets {ok = bool, found = fossil id or nil}, or nil when offline
local cjson = require "cjson"
local core = require "sproto.core"

local net = {}

local SETTINGS = "servers.json"
local CONNECT_SECONDS = 10 -- an update, login or game connection that takes longer is given up

local settings
local sp, header, digRequest, digResponse, digTag
local manager
local retired -- a manager given up on, disposed on the next tick (never inside its own callback)
local phase = "idle" -- idle, launching, updating, login, connecting, online, offline
local phaseStarted = 0
local nextSession = 0
local waiting = {} -- session -> callback of a request sent, not answered yet
local queued = {} -- digs asked for before the connection was open

local function say(fmt, ...)
    print("net: " .. string.format(fmt, ...))
end

local function enter(p)
    phase = p
    phaseStarted = Host.Time.realtimeSinceStartup
end

-- Every pending callback hears nil: its answer is not coming.
local function dropPending()
    local callbacks = {}
    for _, cb in pairs(waiting) do callbacks[#callbacks + 1] = cb end
    for _, d in ipairs(queued) do callbacks[#callbacks + 1] = d.callback end
    waiting, queued = {}, {}
    for _, cb in ipairs(callbacks) do cb(nil) end
end

local function goOffline(why)
    if phase == "offline" then return end
    enter("offline")
    say("offline (%s); the game plays on its own", why)
    retired, manager = manager, nil
    dropPending()
end

local function readSettings()
    local text = Host.Utils.FileReadAllText(Host.Application.persistentDataPath .. "/" .. SETTINGS)
    if not text then return nil, "no " .. SETTINGS .. " in the data folder" end
    local ok, s = pcall(cjson.decode, text)
    if not ok or type(s) ~= "table" then return nil, SETTINGS .. " is not a JSON object" end
    return s
end

local function loadSchema()
    sp = core.newproto(require "game/net_schema")
    header = core.querytype(sp, "package")
    local request, response
    digTag, request, response = core.protocol(sp, "dig")
    digRequest, digResponse = request, response
end

local function send(tag, requestType, args, session)
    local msg = core.encode(header, { type = tag, session = session })
    if requestType then msg = msg .. core.encode(requestType, args) end
    manager:SendRequest(core.pack(msg))
end

local function sendDig(d)
    nextSession = nextSession + 1
    waiting[nextSession] = d.callback
    send(digTag, digRequest, { level = d.level, x = d.x, y = d.y, play = d.play }, nextSession)
end

-- A frame from the game server: a header naming the session of our request, then its response.
local function onGameMsg(bytes)
    local ok, err = pcall(function()
        local msg = core.unpack(bytes)
        local h, used = core.decode(header, msg)
        local cb = h.session and waiting[h.session]
        if not cb then
            say("a message for no request of ours (session %s), ignored", tostring(h.session))
            return
        end
        waiting[h.session] = nil
        local resp = core.decode(digResponse, msg:sub(used + 1))
        cb({ ok = resp.ok == true, found = resp.found })
    end)
    if not ok then say("a damaged message from the game server, ignored: %s", tostring(err)) end
end

local function onGameStatus(connected)
    if connected then
        if phase == "offline" then return end
        enter("online")
        say("game connection open")
        local pending = queued
        queued = {}
        for _, d in ipairs(pending) do sendDig(d) end
    else
        goOffline("the game connection closed")
    end
end

local function login()
    local address = settings.login
    if type(address) ~= "table" or not address.host or not address.port then
        goOffline("no login server in " .. SETTINGS)
        return
    end
    enter("login")
    say("logging in at %s:%d", address.host, address.port)
    local NetWorkState = Host.Net.NetWorkState
    manager = Host.Net.NetManager(function(state)
        -- Login failures come as states, not as errors. The login connection also closes after a
        -- login that worked; the game connection reports through onGameStatus.
        if phase == "login" and (state == NetWorkState.Timeout or state == NetWorkState.Error
                or state == NetWorkState.Disconnected) then
            goOffline("the login server cannot be reached (state " .. tostring(state) .. ")")
        end
    end)
    local req = Host.Net.LoginAuthReq()
    req.openId = settings.openId or "demo"
    manager:ConnectLoginServer(address.host, address.port, req, function(code, resp)
        if phase ~= "login" then return end
        if code ~= 200 then
            goOffline("login refused with code " .. tostring(code))
            return
        end
        -- The secret is the game connection's key: never printed.
        say("login ok: uid %s, game gate %s:%d", resp.uid, resp.gate, resp.port)
        enter("connecting")
        manager:ConnectGameServer(resp.gate, resp.port, onGameStatus, onGameMsg)
    end)
end

-- The scripts and resources were replaced: reload them so what follows runs the new ones.
local function reload()
    Host.LuaManager.UpdateLuaBundles()
    local assets = Host.AssetManager.Instance
    if assets then
        local ok, err = pcall(assets.ReloadManifest, assets)
        if not ok then say("the resource manifest was not reloaded: %s", tostring(err)) end
    end
    local ok, banner = pcall(require, "game/net_banner")
    if ok and type(banner) == "table" then
        say("running scripts of patch %s: %s", tostring(banner.patch), tostring(banner.text))
    else
        say("no game/net_banner module: %s", tostring(banner))
    end
end

local function update()
    local u = settings.update
    if type(u) ~= "table" or not u.url then
        say("no update server in %s, update skipped", SETTINGS)
        reload()
        login()
        return
    end
    -- No time limit here: a download that stalls fails on its own.
    enter("updating")
    say("checking for an update at %s (resources %d, scripts %d)", u.url, u.resVersion or 0, u.patchVersion or 0)
    local launcher = Host.Larkmoor.LaunchManager.instance
    local downloads = 0
    launcher:CheckUpdate(u.url, function(status)
        if phase ~= "updating" then return end
        if status == "200" then
            if downloads > 0 then
                say("update applied: %d files downloaded", downloads)
            else
                say("update checked: up to date")
            end
            reload()
            login()
        elseif status:find("^Downloading") then
            downloads = downloads + 1
        elseif status:find("^Update") then
            say("%s", status)
        end
    end, u.resVersion or 0, u.patchVersion or 0)
end

function net.start()
    if phase ~= "idle" then return end
    loadSchema()
    local why
    settings, why = readSettings()
    enter("launching")
    if not settings then goOffline(why) end
    local launcher = Host.Larkmoor.LaunchManager.instance
    local extracted = false
    launcher:CheckExtractResource(function(status)
        if status == "200" and not extracted then
            extracted = true
            say("resources extracted")
            if phase == "launching" then update() end
        elseif status:find("^Update Failed") or status:find("^Extract Failed") then
            -- The update ends here; the game goes on with what it has.
            say("update failed: %s", status)
            if phase == "launching" or phase == "updating" then login() end
        end
    end)
end

function net.tick()
    if retired then
        retired:Dispose()
        retired = nil
    end
    if phase == "launching" and Host.Time.realtimeSinceStartup - phaseStarted > CONNECT_SECONDS then
        say("the launcher did not finish in %d s (see the log); going on without an update", CONNECT_SECONDS)
        login()
    end
    if (phase == "login" or phase == "connecting")
        and Host.Time.realtimeSinceStartup - phaseStarted > CONNECT_SECONDS then
        goOffline("no answer from the " .. (phase == "login" and "login" or "game") .. " server in "
            .. CONNECT_SECONDS .. " s")
    end
end

function net.dig(level, x, y, callback, play)
    callback = callback or function() end
    local d = { level = level, x = x, y = y, play = play or 1, callback = callback }
    if phase == "online" then
        sendDig(d)
    elseif phase == "offline" then
        callback(nil)
    else
        queued[#queued + 1] = d -- sent once the connection opens
    end
end

-- "online", "offline" or the step it is at.
function net.state()
    return phase
end

return net
