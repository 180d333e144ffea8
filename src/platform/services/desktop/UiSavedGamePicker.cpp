// The UI-toolkit saved-game picker: the built-in "SavedGamePicker" screen with one row a saved game.
#include "platform/services/desktop/UiSavedGamePicker.h"

#include "platform/ui/HostScreens.h"
#include "platform/ui/UIList.h"

namespace platform::services {

UiSavedGamePicker::~UiSavedGamePicker() { ui::RemoveHostScreen(screen_); }

void UiSavedGamePicker::Show(const std::string& title, const std::vector<SavedGameEntry>& entries,
                             std::function<void(std::optional<size_t>)> done) {
    if (screen_) Finish(std::nullopt);
    retired_.reset();
    screen_ = ui::ShowHostScreen("SavedGamePicker");
    if (!screen_) {
        if (done) done(std::nullopt);
        return;
    }
    done_ = std::move(done);
    screen_->name = "SavedGamePicker";
    if (auto* t = screen_->GetChild("title")) t->SetText(title);
    if (auto* empty = screen_->GetChild("empty")) empty->SetVisible(entries.empty());
    if (auto* list = screen_->GetChildAs<ui::UIList>("list")) {
        list->SetNumItems(static_cast<int>(entries.size()));
        for (int i = 0; i < list->numChildren(); ++i) {
            auto* row = dynamic_cast<ui::UIComponent*>(list->GetChildAt(i));
            if (!row) continue;
            row->name = entries[i].name;
            row->SetText(entries[i].name);
            if (auto* time = row->GetChild("time")) time->SetText(entries[i].time);
        }
        list->AddEventListener(ui::EventType::ClickItem, [this, list](ui::EventContext& ctx) {
            const int index = list->ItemIndexOf(ctx.data);
            if (index >= 0) Finish(static_cast<size_t>(index));
        });
    }
    if (auto* cancel = screen_->GetChild("cancel"))
        cancel->onClick([this](ui::EventContext&) { Finish(std::nullopt); });
}

void UiSavedGamePicker::Finish(std::optional<size_t> chosen) {
    if (!screen_) return;
    // Kept alive until the next picker: Finish runs inside the picker's own click.
    ui::RemoveHostScreen(screen_);
    retired_ = std::move(screen_);
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(chosen);
}

}  // namespace platform::services
