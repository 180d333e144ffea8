// The host's own texts, a table per language.
#include "platform/ui/HostTexts.h"

#include "platform/engine/Application.h"

namespace platform::ui {
namespace {

using Table = std::vector<std::pair<std::string_view, std::string_view>>;

const Table kZh = {
    {"ad.title", "激励广告"},
    {"ad.titleScene", "激励广告：{0}"},
    {"ad.hint", "倒计时结束后发放奖励"},
    {"ad.skip", "跳过"},
    {"picker.title", "存档"},
    {"picker.empty", "没有存档"},
    {"picker.cancel", "取消"},
    {"recovery.text", "关卡 {0} 上次关闭时有未保存的修改。恢复它们吗？"},
    {"recovery.restore", "恢复"},
    {"recovery.discard", "丢弃"},
    {"recovery.restored", "已恢复未保存的修改"},
    {"recovery.discarded", "已丢弃未保存的修改"},
    {"recovery.noDialog", "关卡 {0} 有未保存的修改（恢复文件在关卡文件旁）"},
    {"rows.atMost", "修改地图-行数已达上限：{0}"},
    {"error.title", "脚本出错了"},
    {"error.copyHint", "Ctrl+C 复制全文 · Esc 或关闭窗口退出"},
    {"error.count", "脚本出错（共 {0} 次）"},
    {"error.hideHint", "点按或按 Esc 隐藏，出现新错误时再显示"},
};

const Table kEn = {
    {"ad.title", "Rewarded ad"},
    {"ad.titleScene", "Rewarded ad: {0}"},
    {"ad.hint", "The reward comes when the time is up"},
    {"ad.skip", "Skip"},
    {"picker.title", "Saved games"},
    {"picker.empty", "No saved games"},
    {"picker.cancel", "Cancel"},
    {"recovery.text", "Level {0} had unsaved changes when it was last closed. Restore them?"},
    {"recovery.restore", "Restore"},
    {"recovery.discard", "Discard"},
    {"recovery.restored", "The unsaved changes are restored"},
    {"recovery.discarded", "The unsaved changes are discarded"},
    {"recovery.noDialog", "Level {0} has unsaved changes (the recovery file is beside the level file)"},
    {"rows.atMost", "A level has at most {0} rows"},
    {"error.title", "Script error"},
    {"error.copyHint", "Ctrl+C copies the whole text · Esc or closing the window quits"},
    {"error.count", "Script error ({0} so far)"},
    {"error.hideHint", "Tap or press Esc to hide it until the next new error"},
};

const std::string_view* Find(const Table& table, std::string_view key) {
    for (auto& [k, text] : table)
        if (k == key) return &text;
    return nullptr;
}

}  // namespace

const Table& HostTextTable(std::string_view language) {
    static const Table none;
    if (language == "zh") return kZh;
    if (language == "en") return kEn;
    return none;
}

std::string HostText(std::string_view key, std::string_view language) {
    if (const auto* t = Find(HostTextTable(language), key)) return std::string(*t);
    if (const auto* t = Find(kEn, key)) return std::string(*t);
    return std::string(key);
}

std::string HostText(std::string_view key) { return HostText(key, Application::language()); }

}  // namespace platform::ui
