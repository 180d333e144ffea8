// The saved-game picker drawn through the UI toolkit: the stand-ins' "SavedGamePicker" screen, modal
// over the whole stage, lists the saved games (name and time written); a click on a row picks it,
// Cancel closes the picker without a choice.
#pragma once

#include <memory>

#include "platform/services/desktop/DesktopGameServices.h"

namespace platform::ui {
class UIComponent;
}

namespace platform::services {

class UiSavedGamePicker : public SavedGamePicker {
public:
    ~UiSavedGamePicker() override;
    // A picker that is still open when another is asked for is closed first, without a choice.
    void Show(const std::string& title, const std::vector<SavedGameEntry>& entries,
              std::function<void(std::optional<size_t>)> done) override;

    // The picker while it is on the stage (tests), else null.
    ui::UIComponent* screen() const { return screen_.get(); }

private:
    void Finish(std::optional<size_t> chosen);
    std::shared_ptr<ui::UIComponent> screen_, retired_;
    std::function<void(std::optional<size_t>)> done_;
};

}  // namespace platform::services
