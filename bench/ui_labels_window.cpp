// The UI toolkit's side of compare-ui-labels.sh: 1,000 labels of 20 Chinese characters drawn every
// frame into a 1280x720 window through the SDL renderer, for a fixed time; prints the frames per second.
// Usage: bench_ui_labels_window [--seconds S] [--font FILE] [--no-atlas]
// --no-atlas draws every label from its own texture (one geometry call each), for comparison.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/render/sdl/SdlDisplay.h"
#include "platform/ui/FontRegistry.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"

using namespace platform::ui;

int main(int argc, char** argv) {
    double seconds = 5;
    std::string font;
    bool atlas = true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--no-atlas"))
            atlas = false;
        else if (i + 1 >= argc)
            break;
        else if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::stod(argv[++i]);
        else if (!std::strcmp(argv[i], "--font"))
            font = argv[++i];
    }
    if (!font.empty()) {
        FontRegistry::RegisterFont({"bench", {font, 0}});
        FontRegistry::defaultFont = "bench";
    }
    platform::render::DisplayOptions o;
    o.headless = false;
    o.width = 1280;
    o.height = 720;
    o.vsync = false;
    auto display = platform::render::OpenSdlDisplay(o);
    UIRoot& root = UIRoot::Instance();
    root.SetScreenSize(1280, 720);
    const std::string text = "化石挖掘游戏里的每一块骨头都有故事可讲呀";
    for (int i = 0; i < 1000; ++i) {
        auto t = std::make_shared<UIText>();
        TextFormat f;
        f.size = 16;
        f.color = {1, 1, 1, 1};
        t->SetTextFormat(f);
        t->SetText(text);
        t->SetPosition(static_cast<float>((i % 4) * 320), static_cast<float>((i / 4) % 45 * 16));
        root.AddChild(t);
    }
    auto& r = display->renderer();
    root.Draw(r);  // makes the drawing context
    if (!atlas) root.drawContext()->UseTextAtlas(false);
    const auto start = std::chrono::steady_clock::now();
    long frames = 0;
    double elapsed = 0;
    std::vector<platform::InputEvent> events;
    while (elapsed < seconds) {
        events.clear();
        display->PollEvents(events);
        r.SetTarget(nullptr);
        r.Clear({0, 0, 0, 1});
        root.Draw(r);
        r.Present();
        ++frames;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::printf("larkmoor ui%s %.1f fps (%ld frames in %.2f s, %s)\n", atlas ? "" : " without the text atlas",
                frames / elapsed, frames, elapsed, display->description().c_str());
    UIRoot::Reset();
    return 0;
}
