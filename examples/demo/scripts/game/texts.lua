-- Every text a player reads, per language: Chinese (the default) and English. A text is a string with
-- {1}, {2}, ... for its values, or a function of the values where the words depend on a number (the
-- English plurals). The language is the host's (Host.Application.language) when it has one.
local M = {}

local function plural(n, one, many)
    return n == 1 and one or many
end

local zh = {
    title = "化石挖掘",
    subtitle = "Larkmoor · 挖出远古的骨头",
    namePrompt = "输入你的名字",
    hello = "你好，{1}！",
    welcomeBack = "欢迎回来，{1}！",
    defaultName = "挖掘者",
    levels = "关卡",
    levelNumber = "第 {1} 关",
    levelTitle = "第 {1} 关 · {2}",
    levelLocked = "通过第 {1} 关后解锁",
    levelNew = "新关卡 · {1} 次挖掘",
    levelBest = "最高 {1} 分 · {2} 次挖掘",
    start = "开始挖掘",
    chosen = "已选第 {1} 关：{2}",
    clearFirst = "先通过第 {1} 关",
    total = "总分 {1}",
    allCleared = "全部 {1} 关都通过了！",
    cloudSynced = "云存档：已同步",
    cloudRestored = "云存档：已从云端恢复进度",

    settings = "设置",
    music = "音乐",
    sounds = "音效",
    on = "开",
    off = "关",
    language = "语言",
    languageName = "中文",
    back = "返回",

    fossilsCount = "化石 {1}/{2}",
    score = "分数 {1}",
    digsLabel = "剩余次数",
    leave = "离开",
    hint = "点泥土开挖；骨头碎片下面有化石",
    piecesLeft = "还有 {1} 块化石",
    rock = "岩石挖不动，找个炸弹吧",
    unreachable = "太深了：先挖开旁边的格子",
    open = "这里已经挖开了",
    noDigs = "没有挖掘次数了",
    mineDigs = "挖到{1}！多 {2} 次挖掘",
    minePoints = "挖到{1}！+{2} 分",
    boom = "轰！炸开了 {1} 个格子",
    pieceFound = "找到了{1}！+{2} 分",
    offline = "离线：本地判定",
    serverOk = "服务器：({1},{2}) 可以挖",
    serverNo = "服务器：({1},{2}) 不能挖",
    serverFound = "服务器：({1},{2}) 可以挖 · 化石 {3}",

    leaveHeading = "离开这一关？",
    leaveText = "这一关挖开的格子不会保留。",
    leaveYes = "离开",
    leaveNo = "继续挖",
    outHeading = "挖不动了",
    outText = "还有 {1} 块化石没挖出来。\n看一段广告，再挖 {2} 次？",
    watchAd = "看广告",
    restart = "重来",
    adPlaying = "广告播放中…",
    adNotReady = "广告还没准备好，稍等一下",
    adWatched = "看完广告：多了 {1} 次挖掘",
    ok = "好的",

    wholeHeading = "找到完整的{1}！",
    wholeBonus = "全部骨头都找到了 · +{1} 分",
    tapToGoOn = "点一下继续",
    clearedHeading = "过关！",
    clearedScore = "本关得分 {1}",
    clearedBonus = "剩余 {1} 次挖掘 · +{2} 分",
    newBest = "新纪录！",
    best = "最高 {1}",
    nextLevel = "下一关",
    toLevels = "关卡",
    unlocked = "第 {1} 关已解锁",
    finale = "全部关卡都通过了！",

    noticeReadyTitle = "你的化石在等你",
    noticeReadyText = "回来看看挖到了什么",
    noticeDailyTitle = "新的一天，新的化石",
    noticeDailyText = "今天也来挖一挖吧",

    ore = "矿石",
    a1 = "药水", a2 = "宝石", a3 = "宝箱", a4 = "活动积分",

    level1001 = "沙丘初探", level1002 = "沙下秘密", level1003 = "剑龙之丘",
    level1004 = "冰封之地", level1005 = "猛犸山谷", level1006 = "冰川深处",
    level1007 = "红岩峡谷", level1008 = "恐龙墓地", level1009 = "霸王龙巢穴",

    fossil100 = "霸王龙", fossil200 = "菊石", fossil300 = "猛犸象", fossil400 = "三叶虫", fossil500 = "剑龙",
    piece1 = "霸王龙头骨", piece2 = "霸王龙尾巴", piece3 = "菊石", piece4 = "霸王龙肋骨", piece5 = "霸王龙腿骨",
    piece6 = "猛犸象牙", piece7 = "猛犸象头骨", piece8 = "猛犸象腿骨", piece9 = "三叶虫", piece10 = "剑龙骨板",
    piece11 = "剑龙头骨", piece12 = "剑龙尾刺",
    pieceUnknown = "化石 {1}",
    levelUnknown = "试玩关卡 {1}",
}

local en = {
    title = "Fossil Dig",
    subtitle = "Larkmoor · dig up the bones of long ago",
    namePrompt = "Type your name",
    hello = "Hello, {1}!",
    welcomeBack = "Welcome back, {1}!",
    defaultName = "Digger",
    levels = "Levels",
    levelNumber = "Level {1}",
    levelTitle = "Level {1} · {2}",
    levelLocked = "Clear level {1} to open it",
    levelNew = function(digs) return string.format("New · %d %s", digs, plural(digs, "dig", "digs")) end,
    levelBest = function(best, digs)
        return string.format("Best %d · %d %s", best, digs, plural(digs, "dig", "digs"))
    end,
    start = "Start digging",
    chosen = "Level {1}: {2}",
    clearFirst = "Clear level {1} first",
    total = "Total score {1}",
    allCleared = "All {1} levels cleared!",
    cloudSynced = "Cloud save: in sync",
    cloudRestored = "Cloud save: progress restored",

    settings = "Settings",
    music = "Music",
    sounds = "Sound effects",
    on = "On",
    off = "Off",
    language = "Language",
    languageName = "English",
    back = "Back",

    fossilsCount = "Fossils {1}/{2}",
    score = "Score {1}",
    digsLabel = function(digs) return plural(digs, "dig left", "digs left") end,
    leave = "Leave",
    hint = "Tap the earth to dig; bone chips mark a fossil",
    piecesLeft = function(n) return string.format("%d %s to find", n, plural(n, "piece", "pieces")) end,
    rock = "Rock is too hard to dig: find a bomb",
    unreachable = "Too deep: dig a cell next to it first",
    open = "Already dug",
    noDigs = "No digs left",
    mineDigs = function(name, n) return string.format("%s! %d more %s", name, n, plural(n, "dig", "digs")) end,
    minePoints = "{1}! +{2} points",
    boom = function(n) return string.format("Boom! %d %s blown open", n, plural(n, "cell", "cells")) end,
    pieceFound = "Found the {1}! +{2} points",
    offline = "Offline: judged on this device",
    serverOk = "Server: ({1},{2}) can be dug",
    serverNo = "Server: ({1},{2}) cannot be dug",
    serverFound = "Server: ({1},{2}) can be dug · fossil {3}",

    leaveHeading = "Leave this level?",
    leaveText = "The cells you have dug here are not kept.",
    leaveYes = "Leave",
    leaveNo = "Keep digging",
    outHeading = "Out of digs",
    outText = function(n, digs)
        return string.format("%d %s still in the ground.\nWatch an ad for %d more %s?", n,
            plural(n, "piece is", "pieces are"), digs, plural(digs, "dig", "digs"))
    end,
    watchAd = "Watch ad",
    restart = "Start over",
    adPlaying = "Playing the ad…",
    adNotReady = "The ad is not ready yet; try again soon",
    adWatched = function(n) return string.format("Thanks for watching: %d more %s", n, plural(n, "dig", "digs")) end,
    ok = "OK",

    wholeHeading = "A complete {1}!",
    wholeBonus = "Every bone found · +{1} points",
    tapToGoOn = "Tap to go on",
    clearedHeading = "Level cleared!",
    clearedScore = "Score {1}",
    clearedBonus = function(n, bonus)
        return string.format("%d %s left · +%d points", n, plural(n, "dig", "digs"), bonus)
    end,
    newBest = "New best!",
    best = "Best {1}",
    nextLevel = "Next level",
    toLevels = "Levels",
    unlocked = "Level {1} is open",
    finale = "You have cleared every level!",

    noticeReadyTitle = "Your dig is ready",
    noticeReadyText = "Come back to see what you found",
    noticeDailyTitle = "Fossils are waiting",
    noticeDailyText = "A new day of digging",

    ore = "Ore",
    a1 = "Potion", a2 = "Gem", a3 = "Treasure chest", a4 = "Event token",

    level1001 = "First Dig", level1002 = "Under the Dunes", level1003 = "Stegosaurus Ridge",
    level1004 = "Frozen Ground", level1005 = "Mammoth Hollow", level1006 = "Deep Glacier",
    level1007 = "Red Canyon", level1008 = "Dinosaur Graveyard", level1009 = "Tyrant's Lair",

    fossil100 = "Tyrannosaurus", fossil200 = "ammonite", fossil300 = "mammoth", fossil400 = "trilobite",
    fossil500 = "Stegosaurus",
    piece1 = "T. rex skull", piece2 = "T. rex tail", piece3 = "ammonite", piece4 = "T. rex ribs", piece5 = "T. rex leg",
    piece6 = "mammoth tusk", piece7 = "mammoth skull", piece8 = "mammoth leg", piece9 = "trilobite",
    piece10 = "Stegosaurus plates", piece11 = "Stegosaurus skull", piece12 = "Stegosaurus tail spikes",
    pieceUnknown = "fossil {1}",
    levelUnknown = "Level {1} (play test)",
}

M.tables = { zh = zh, en = en }
M.language = "zh"

-- The host's language once it offers one, else Chinese.
function M.fromHost()
    local ok, lang = pcall(function() return Host.Application.language end)
    M.use(ok and lang or nil)
end

function M.use(lang)
    M.language = M.tables[lang] and lang or "zh"
end

-- The text `key` with its values.
function M.t(key, ...)
    local entry = M.tables[M.language][key]
    if entry == nil then entry = zh[key] end
    if entry == nil then error("no text " .. tostring(key), 2) end
    if type(entry) == "function" then return entry(...) end
    local values = { ... }
    return (entry:gsub("{(%d+)}", function(i) return tostring(values[tonumber(i)]) end))
end

-- A level the game does not list (one the level editor plays with --level) is named by its id.
function M.levelName(id)
    if zh["level" .. id] then return M.t("level" .. id) end
    return M.t("levelUnknown", id)
end
function M.fossilName(fossil) return M.t("fossil" .. fossil) end

function M.pieceName(id)
    local key = "piece" .. tostring(id)
    if zh[key] then return M.t(key) end
    return M.t("pieceUnknown", id)
end

return M
