// The play button: save, export into the game, start the game on the level, and see it end.
#include "level_editor/LevelPlayer.h"

#include <fmt/format.h>

#include <filesystem>

#include "level_editor/MapEditorFiles.h"
#include "level_editor/MapEditorLoad.h"
#include "level_editor/MapEditorUtils.h"
#include "platform/engine/EngineLog.h"

namespace MapEditor {

using platform::EngineLog;

namespace {
// How long a headless editor's end waits for its game before stopping it.
constexpr double kHeadlessGameWaitSeconds = 60;
}  // namespace

std::string LevelPlayer::Play(MapEditorLoad& load) {
    if (load.mapId.empty()) return "请先打开或新建一个关卡";
    if (game_) return fmt::format("map_{0} 正在试玩：先关掉游戏", mapId_);
    std::error_code ec;
    if (settings_.gameScripts.empty() || !std::filesystem::is_directory(settings_.gameScripts, ec))
        return fmt::format("试玩：找不到游戏的脚本目录 {0}（用 larkmoor edit --game-scripts DIR 指定）",
                           settings_.gameScripts);
    load.SaveData();
    const std::string levels = (std::filesystem::path(settings_.gameScripts) / "Config/MapConfig").string();
    CopyLuaExport(load.mapId, levels);

    std::vector<std::string> args{"run", "--scripts", settings_.gameScripts};
    if (!settings_.gameRes.empty()) args.insert(args.end(), {"--res", settings_.gameRes});
    args.insert(args.end(), {"--level", load.mapId});
    if (!settings_.dataFolder.empty()) args.insert(args.end(), {"--data", settings_.dataFolder});
    if (settings_.headless) args.push_back("--headless");
    args.insert(args.end(), settings_.extraArguments.begin(), settings_.extraArguments.end());
    std::string command = settings_.program;
    for (const auto& a : args) command += " " + a;
    EngineLog::Info("play: " + command);
    game_ = platform::process::ChildProcess::Start(settings_.program, args);
    mapId_ = load.mapId;
    return fmt::format("试玩 map_{0}：游戏已启动，关掉游戏回到编辑器", mapId_);
}

void LevelPlayer::Update() {
    if (!game_ || game_->Running()) return;
    const int status = *game_->exitStatus();
    game_.reset();
    const std::string line = status == 0 ? fmt::format("试玩结束：map_{0}", mapId_)
                                         : fmt::format("试玩结束：map_{0}，游戏退出码 {1}", mapId_, status);
    if (onMessage) onMessage(line);
}

void LevelPlayer::OnApplicationQuit() {
    if (!game_ || !settings_.headless) return;
    const int status = game_->WaitOrStop(kHeadlessGameWaitSeconds);
    EngineLog::Info(fmt::format("试玩结束：map_{0}，游戏退出码 {1}", mapId_, status));
    game_.reset();
}

}  // namespace MapEditor
