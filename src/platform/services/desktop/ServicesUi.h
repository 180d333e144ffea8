// The host's own UI package for the desktop stand-ins ("LarkmoorServices"): the rewarded-ad overlay,
// the saved-game picker and their parts. It is built into the program and added to the toolkit on
// first use, so the stand-ins draw without any game files.
//   ui://LarkmoorServices/AdOverlay        full stage: "title", "countdown", button "skip"
//   ui://LarkmoorServices/SavedGamePicker  full stage: "title", list "list", "empty", button "cancel"
//   ui://LarkmoorServices/SavedGameRow     a list cell button: "title" (the name), "time"
#pragma once

#include <memory>
#include <string>

namespace platform::ui {
class UIComponent;
}

namespace platform::services {

inline constexpr const char* kServicesUiPackage = "LarkmoorServices";

// Adds the package when the toolkit does not have it (again after the packages were removed).
void EnsureServicesUi();

// Builds one of the package's screens at the size of the stage and puts it on top of the stage.
std::shared_ptr<ui::UIComponent> ShowOnStage(const std::string& component);
// Takes a screen built by ShowOnStage off the stage (nothing when it is not there any more).
void RemoveFromStage(const std::shared_ptr<ui::UIComponent>& screen);

}  // namespace platform::services
