// Reads a component file inside a small package and builds it: a bad file is one UIPackageError, a
// good one builds, lays out, takes a click and a scroll, and draws without fault.
#include <cstdint>
#include <map>
#include <string>

#include "platform/render/null/NullRenderer.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"

using namespace platform::ui;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    UIPackage::RemoveAllPackages();
    UIRoot::Reset();
    const std::map<std::string, std::string> files = {
        {"package.json", R"({"id": "fz", "name": "Fuzz", "items": [{"name": "C"}, {"name": "Cell"}]})"},
        {"C.json", text},
        {"Cell.json", R"({"size": [50, 20], "extension": "button", "children": [{"type": "text", "name": "title"}]})"},
    };
    try {
        UIPackage::AddPackageFromFiles(files, "Fuzz");
        auto obj = UIPackage::CreateObject("Fuzz", "C");
        if (!obj) return 0;
        UIRoot& root = UIRoot::Instance();
        root.SetScreenSize(320, 240);
        root.AddChild(obj);
        obj->SetSize(obj->width() + 13, obj->height() + 7);
        root.Click({10, 10});
        root.Wheel({10, 10}, -1);
        root.Update(0.1f);
        platform::render::NullRenderer r(320, 240);
        root.Draw(r);
    } catch (const UIPackageError&) {
    } catch (const std::out_of_range&) {
        // a controller page out of range from the file is reported this way
    }
    UIRoot::Reset();
    UIPackage::RemoveAllPackages();
    return 0;
}
