// A display with the counting renderer and no events of its own: engine tests and benchmarks.
#pragma once

#include "platform/render/Display.h"
#include "platform/render/null/NullRenderer.h"

namespace platform::render {

class NullDisplay : public Display {
public:
    explicit NullDisplay(int width = 1080, int height = 1920) : renderer_(width, height) {}
    Renderer& renderer() override { return renderer_; }
    NullRenderer& nullRenderer() { return renderer_; }
    bool headless() const override { return true; }
    glm::ivec2 size() const override { return renderer_.OutputSize(); }
    Insets safeArea() const override { return insets; }
    void Resize(int width, int height) override { renderer_.Resize(width, height); }
    // Events queued by a test come out at the next poll; so does a close request.
    bool PollEvents(std::vector<InputEvent>& out) override {
        out.insert(out.end(), pending.begin(), pending.end());
        pending.clear();
        bool close = closeRequested;
        closeRequested = false;
        return close;
    }
    std::string description() const override { return "null"; }

    std::vector<InputEvent> pending;
    Insets insets;  // what safeArea() reports
    bool closeRequested = false;

private:
    NullRenderer renderer_;
};

}  // namespace platform::render
