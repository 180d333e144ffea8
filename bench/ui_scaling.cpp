// One frame of the demo's busiest screen (the start screen: title, name input, the level list, the
// start button and their texts) drawn through the SDL software renderer, as the game shows it on a
// 720x1280 phone: scaled by the screen itself (SetScale on the screen component, as the demo did
// before content scaling) and by the stage's content scale (texts rasterised at the screen's pixels).
// Goal (compare-ui-scaling.sh): the content-scaled frame costs no more than the other, within 5 %.
// At 1080x1920 both are one unit a pixel: the content scale's bookkeeping alone.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/render/sdl/SdlDisplay.h"
#include "platform/ui/UIList.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UiSetup.h"

using namespace platform::ui;

namespace {

constexpr float kDesignW = 1080, kDesignH = 1920;

// The start screen with its three levels, on a fresh stage of w x h; `contentScale` picks the way.
std::shared_ptr<UIComponent> StartScreen(int w, int h, bool contentScale) {
    if (!UIPackage::GetByName("StartScreen")) {
        SetupGameFonts();
        UIPackage::AddPackage(std::string(LARKMOOR_SOURCE_DIR) + "/examples/demo/res/UI/StartScreen");
    }
    UIRoot::Reset();
    UIRoot& root = UIRoot::Instance();
    root.SetScreenSize(static_cast<float>(w), static_cast<float>(h));
    auto screen = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObject("StartScreen", "Main"));
    if (contentScale) {
        root.SetContentScale(kDesignW, kDesignH, ContentScaleMode::Fit);
        screen->SetSize(root.width(), root.height());
    } else {
        const float k = root.width() / kDesignW;
        screen->SetScale(k, k);
        screen->SetSize(root.width() / k, root.height() / k);
    }
    auto* list = dynamic_cast<UIList*>(screen->GetChild("levels"));
    list->itemRenderer = [](int i, UIObject* cell) {
        cell->SetText("第 " + std::to_string(i + 1) + " 关 · 沙丘");
        if (auto* c = dynamic_cast<UIComponent*>(cell)) {
            if (auto* n = c->GetChild("number")) n->SetText(std::to_string(i + 1));
            if (auto* info = c->GetChild("info")) info->SetText("化石 2 块 · 10 次挖掘 · 最高 150");
        }
    };
    list->SetNumItems(3);
    screen->GetChild("total")->SetText("总分 150");
    root.AddChild(screen);
    for (int i = 0; i < 60; ++i) root.Update(1 / 60.0f);  // the intro transitions end
    return screen;
}

void DrawFrames(benchmark::State& state, int w, int h, bool contentScale) {
    platform::render::DisplayOptions o;
    o.headless = true;
    o.width = w;
    o.height = h;
    auto display = platform::render::OpenSdlDisplay(o);
    auto& r = display->renderer();
    auto screen = StartScreen(w, h, contentScale);
    UIRoot& root = UIRoot::Instance();
    r.SetTarget(nullptr);
    root.Draw(r);  // textures made and texts rasterised once, as on the first frame
    for (auto _ : state) {
        r.Clear({0, 0, 0, 1});
        root.Update(1 / 60.0f);
        root.Draw(r);
        r.Present();
    }
    state.counters["stage_w"] = root.width();
    UIRoot::Reset();
}

void BM_StartScreenFrame_Phone720_SetScale(benchmark::State& s) { DrawFrames(s, 720, 1280, false); }
void BM_StartScreenFrame_Phone720_ContentScale(benchmark::State& s) { DrawFrames(s, 720, 1280, true); }
void BM_StartScreenFrame_Design1080_Unscaled(benchmark::State& s) { DrawFrames(s, 1080, 1920, false); }
void BM_StartScreenFrame_Design1080_ContentScale(benchmark::State& s) { DrawFrames(s, 1080, 1920, true); }
BENCHMARK(BM_StartScreenFrame_Phone720_SetScale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartScreenFrame_Phone720_ContentScale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartScreenFrame_Design1080_Unscaled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartScreenFrame_Design1080_ContentScale)->Unit(benchmark::kMillisecond);

}  // namespace
