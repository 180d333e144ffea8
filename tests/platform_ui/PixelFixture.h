// A fresh stage with a headless SDL display (software rendering) to draw it and read its pixels back;
// for the test files of the desktop build only.
#pragma once

#include <memory>

#include "UiFixture.h"
#include "platform/render/sdl/SdlDisplay.h"

namespace uitest {

class PixelTest : public UiTest {
protected:
    explicit PixelTest(int width = 64, int height = 64) : width_(width), height_(height) {}
    void SetUp() override {
        UiTest::SetUp();
        platform::render::DisplayOptions o;
        o.headless = true;
        o.width = width_;
        o.height = height_;
        display = platform::render::OpenSdlDisplay(o);
    }
    // The stage lets go of its textures before the renderer that made them closes.
    void TearDown() override {
        platform::ui::UIRoot::Reset();
        display.reset();
        UiTest::TearDown();
    }
    std::unique_ptr<platform::render::Display> display;

private:
    int width_, height_;
};

}  // namespace uitest
