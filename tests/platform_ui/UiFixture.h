// Packages written by the tests into temporary folders, and a fresh stage for each test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "TestSupport.h"
#include "platform/render/ImageFile.h"
#include "platform/render/Renderer.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIList.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"

namespace uitest {

// Writes a package folder: "package.json" plus the given files.
inline std::string WritePackage(const testsupport::TempDir& dir, const std::string& folder,
                                const std::string& descriptor, const std::map<std::string, std::string>& files) {
    const auto root = dir / folder;
    testsupport::WriteFile(root / "package.json", descriptor);
    for (auto& [name, content] : files) testsupport::WriteFile(root / name, content);
    return root.string();
}

// A solid-colour PNG.
inline std::string SolidPng(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    platform::render::Image img;
    img.width = w;
    img.height = h;
    for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {r, g, b, a});
    return platform::render::EncodePng(img);
}

// The stage drawn by `renderer` into a fresh target of width x height over `background`, read back.
inline platform::render::Image DrawStage(platform::render::Renderer& renderer, int width, int height,
                                         const glm::vec4& background) {
    auto target = renderer.CreateTarget(width, height);
    renderer.SetTarget(target);
    renderer.Clear(background);
    platform::ui::UIRoot::Instance().Draw(renderer, target);
    platform::render::Image img = renderer.ReadPixels({0, 0, width, height});
    renderer.SetTarget(nullptr);
    return img;
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ui::UIRoot::Reset();
        platform::ui::UIPackage::RemoveAllPackages();
        platform::ui::UIObjectFactory::Clear();
        platform::ui::UIButton::clickNotification = nullptr;
        platform::ui::UIButton::playSound = nullptr;
        platform::tween::Tweens::KillAll();
        root().SetScreenSize(800, 600);
    }
    void TearDown() override {
        platform::ui::UIRoot::Reset();
        platform::ui::UIPackage::RemoveAllPackages();
        platform::ui::UIObjectFactory::Clear();
        platform::ui::UIButton::clickNotification = nullptr;
        platform::tween::Tweens::KillAll();
    }
    platform::ui::UIRoot& root() { return platform::ui::UIRoot::Instance(); }
    // Centre of an object on the stage.
    glm::vec2 CenterOf(const platform::ui::UIObject* o) {
        auto b = o->GlobalBounds();
        return {b.x + b.width / 2, b.y + b.height / 2};
    }
    testsupport::TempDir dir;
};

}  // namespace uitest
