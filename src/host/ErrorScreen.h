// The script author's error screen, drawn by the host's own UI package over whatever the game shows.
// A boot error fills the screen: the message, the traceback with source paths, and how to copy it
// (Ctrl+C puts the whole text on the clipboard; Escape quits, as closing the window does). A runtime
// error shows a panel over the running game with the message and the count of errors so far; a tap on
// it or Escape hides it until the next new error (one with another message). Headless runs build it
// too, so that a screenshot shows it; nothing is drawn unless something looks.
#pragma once

#include <memory>
#include <string>

#include "host/ScriptErrors.h"

namespace platform {
class Engine;
namespace ui {
class UIComponent;
}
}  // namespace platform

namespace Larkmoor {

class ErrorScreen {
public:
    explicit ErrorScreen(platform::Engine& engine);
    ~ErrorScreen();
    ErrorScreen(const ErrorScreen&) = delete;
    ErrorScreen& operator=(const ErrorScreen&) = delete;

    // A boot failure, or a runtime error (counted `count` so far).
    void Show(const ScriptErrorReport& report, long count);
    // Before each frame: the keys of the frame before (Escape; Ctrl+C on the boot screen) and the
    // screens kept above everything else on the stage.
    void Poll();
    // Takes both screens off the stage and forgets them (the stage is about to be dropped, or a new
    // environment boots); a later error shows them again.
    void Clear();

    // What is shown, for tests: null when it is not.
    platform::ui::UIComponent* bootScreen() const { return boot_.get(); }
    platform::ui::UIComponent* panel() const { return panelVisible_ ? panel_.get() : nullptr; }
    // The boot screen's whole text, as Ctrl+C copies it.
    const std::string& bootText() const { return bootText_; }

private:
    void ShowBoot(const ScriptErrorReport& report);
    void ShowPanel(const ScriptErrorReport& report, long count);
    void HidePanel();

    platform::Engine& engine_;
    std::shared_ptr<platform::ui::UIComponent> boot_, panel_;
    std::string bootText_;
    bool panelVisible_ = false;
    std::string lastMessage_;    // the error the panel shows
    std::string hiddenMessage_;  // the error the panel was hidden on: only another one shows it again
};

}  // namespace Larkmoor
