// The host's own UI package ("LarkmoorHost"): the screens the host draws by itself, without any game
// files: the desktop stand-ins' rewarded-ad overlay and saved-game picker, and the script author's
// error screen. It is built into the program and added to the toolkit on first use.
//   ui://LarkmoorHost/AdOverlay        full stage: "title", "countdown", button "skip"
//   ui://LarkmoorHost/SavedGamePicker  full stage: "title", list "list", "empty", button "cancel"
//   ui://LarkmoorHost/SavedGameRow     a list cell button: "title" (the name), "time"
//   ui://LarkmoorHost/ErrorScreen      full stage: "bar", "title", "message", "traceback", "hint"
//   ui://LarkmoorHost/ErrorPanel       full stage, touches pass: component "panel" (an ErrorBand)
//   ui://LarkmoorHost/ErrorBand        a band that takes touches: "bg", "title", "message", "hint"
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {

class UIComponent;

inline constexpr const char* kHostUiPackage = "LarkmoorHost";

// Adds the package when the toolkit does not have it (again after the packages were removed).
void EnsureHostUi();

// How a screen is fitted to the stage, now and through every resize while it is shown.
enum class ScreenFit {
    // Its 1080x1920 design scaled to fit the stage, its size covering the stage.
    Design,
    // A unit is a share of the screen's smaller side in screen pixels (0.75 to 1.5 pixels, 720 units
    // across a phone's width), whatever content scale the game set: its texts read the same at any
    // window size. Its size covers the stage; `layout` places the children for it.
    Legible,
};

// Builds one of the package's screens, with its texts in the application's language, fits it to the
// stage and puts it on top of the stage. `layout` runs after each fit.
std::shared_ptr<UIComponent> ShowHostScreen(const std::string& component, ScreenFit fit = ScreenFit::Design,
                                            std::function<void(UIComponent&)> layout = {});
// Takes a screen built by ShowHostScreen off the stage (nothing when it is not there any more).
void RemoveHostScreen(const std::shared_ptr<UIComponent>& screen);

}  // namespace platform::ui
