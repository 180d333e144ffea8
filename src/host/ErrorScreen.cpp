// The error screen: the boot screen and the runtime panel on the UI stage, their keys and their layout.
#include "host/ErrorScreen.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/ui/HostScreens.h"
#include "platform/ui/HostTexts.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"

namespace Larkmoor {
namespace {

namespace ui = platform::ui;

constexpr float kPad = 24;

// The stage's safe area in the screen's own units (it is scaled by `screen`'s scale).
ui::Margin SafeArea(const ui::UIComponent& screen) {
    ui::Margin m;
    if (auto* root = ui::UIRoot::Current()) m = root->safeArea();
    const float s = std::max(screen.scale().x, 1e-3f);
    return {m.left / s, m.right / s, m.top / s, m.bottom / s};
}

float TextHeight(ui::UIObject* text) {
    auto* t = dynamic_cast<ui::UIText*>(text);
    return t ? t->textSize().y : 0;
}

// Title, message as tall as it is, then the traceback down to the hint at the bottom.
void LayOutBootScreen(ui::UIComponent& screen) {
    const ui::Margin safe = SafeArea(screen);
    const float w = screen.width(), h = screen.height();
    const float left = kPad + safe.left, width = std::max(w - left - kPad - safe.right, 1.0f);
    float y = kPad + safe.top;
    if (auto* bar = screen.GetChild("bar")) bar->SetSize(w, safe.top + 8);
    if (auto* title = screen.GetChild("title")) {
        title->SetPosition(left, y);
        title->SetSize(width, 48);
        y += 60;
    }
    if (auto* message = screen.GetChild("message")) {
        message->SetPosition(left, y);
        message->SetWidth(width);
        y += TextHeight(message) + 20;
    }
    const float hintY = h - kPad - safe.bottom - 28;
    if (auto* hint = screen.GetChild("hint")) {
        hint->SetPosition(left, hintY);
        hint->SetSize(width, 28);
    }
    if (auto* traceback = screen.GetChild("traceback")) {
        traceback->SetPosition(left, y);
        traceback->SetSize(width, std::max(hintY - 12 - y, 0.0f));
    }
}

// A band across the top, below the safe area.
void LayOutPanel(ui::UIComponent& screen) {
    const ui::Margin safe = SafeArea(screen);
    auto* panel = screen.GetChild("panel");
    if (!panel) return;
    const float margin = 12;
    panel->SetPosition(margin + safe.left, margin + safe.top);
    panel->SetSize(std::max(screen.width() - 2 * margin - safe.left - safe.right, 1.0f), 172);
}

}  // namespace

ErrorScreen::ErrorScreen(platform::Engine& engine) : engine_(engine) {}

ErrorScreen::~ErrorScreen() { Clear(); }

void ErrorScreen::Show(const ScriptErrorReport& report, long count) {
    if (report.boot)
        ShowBoot(report);
    else
        ShowPanel(report, count);
}

void ErrorScreen::ShowBoot(const ScriptErrorReport& report) {
    Clear();
    bootText_ = ui::HostText("error.title") + "\n" + report.message +
                (report.traceback.empty() ? "" : "\n" + report.traceback) + "\n";
    boot_ = ui::ShowHostScreen("ErrorScreen", ui::ScreenFit::Legible, [](ui::UIComponent& s) { LayOutBootScreen(s); });
    if (!boot_) return;
    boot_->name = "BootErrorScreen";
    if (auto* message = boot_->GetChild("message")) message->SetText(report.message);
    // Tabs of Lua's traceback are drawn as spaces.
    std::string traceback = report.traceback;
    for (size_t at; (at = traceback.find('\t')) != std::string::npos;) traceback.replace(at, 1, "    ");
    if (auto* t = boot_->GetChild("traceback")) t->SetText(traceback);
    LayOutBootScreen(*boot_);
}

void ErrorScreen::ShowPanel(const ScriptErrorReport& report, long count) {
    if (boot_) return;  // the boot screen says more
    if (!panelVisible_ && report.message == hiddenMessage_) return;
    if (!panel_) {
        // A full-stage holder that lets touches through, with the band in it: the band is fitted with
        // the same legible scale as the boot screen.
        panel_ = ui::ShowHostScreen("ErrorPanel", ui::ScreenFit::Legible, [](ui::UIComponent& s) { LayOutPanel(s); });
        if (!panel_) return;
        panel_->name = "ScriptErrorPanel";
        if (auto* band = dynamic_cast<ui::UIComponent*>(panel_->GetChild("panel"))) {
            band->onClick([this](ui::EventContext&) { HidePanel(); });
            if (auto* hint = band->GetChild("hint")) hint->SetText(ui::HostText("error.hideHint"));
        }
    }
    panelVisible_ = true;
    panel_->SetVisible(true);
    if (auto* band = dynamic_cast<ui::UIComponent*>(panel_->GetChild("panel"))) {
        if (auto* title = band->GetChild("title"))
            title->SetText(fmt::format(fmt::runtime(ui::HostText("error.count")), count));
        if (auto* message = band->GetChild("message")) message->SetText(report.message);
    }
    hiddenMessage_.clear();
    lastMessage_ = report.message;
}

void ErrorScreen::HidePanel() {
    if (!panelVisible_) return;
    panelVisible_ = false;
    hiddenMessage_ = lastMessage_;
    if (panel_) panel_->SetVisible(false);
}

void ErrorScreen::Poll() {
    const platform::Input& in = engine_.input();
    const bool ctrl = in.GetKey("Left Ctrl") || in.GetKey("Right Ctrl");
    if (boot_) {
        if (in.GetKeyDown("Escape")) engine_.RequestQuit();
        if (ctrl && in.GetKeyDown("C")) engine_.SetClipboardText(bootText_);
    } else if (panelVisible_ && in.GetKeyDown("Escape")) {
        HidePanel();
    }
    // Above everything: a window or popup the game opens later goes under it.
    auto* root = ui::UIRoot::Current();
    if (!root) return;
    for (auto* screen : {boot_.get(), panelVisible_ ? panel_.get() : nullptr})
        if (screen && screen->parent() == root && root->GetChildIndex(screen) != root->numChildren() - 1)
            root->SetChildIndex(screen, root->numChildren() - 1);
}

void ErrorScreen::Clear() {
    ui::RemoveHostScreen(boot_);
    ui::RemoveHostScreen(panel_);
    boot_.reset();
    panel_.reset();
    bootText_.clear();
    panelVisible_ = false;
    hiddenMessage_.clear();
}

}  // namespace Larkmoor
