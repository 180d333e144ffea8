// UI toolkit costs. Targets: building a component of 200 objects from an added package within 2 ms;
// a virtual list of 10,000 entries holds only the cells in view plus one row, and a frame of scrolling
// it costs at most 0.5 ms of layout; 1,000 labels of 20 Chinese characters drawn every frame (the
// side-by-side comparison with LÖVE is compare-ui-labels.sh).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render/ImageFile.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/ui/UIList.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"

using namespace platform::ui;

namespace {

// A package of a 200-object screen: graphs, texts, images, inputs and nested buttons.
void AddBenchPackage() {
    // More than one benchmark calls this, and the library may run each several times, so the
    // package is added only once.
    if (UIPackage::GetByName("Bench")) return;
    std::string children;
    for (int i = 0; i < 200; ++i) {
        // Ten columns by twenty rows: i = 37 gives x = 700, y = 270, and the last, 199, gives 900
        // and 1710, inside the 1000 x 1800 screen.
        const int x = (i % 10) * 100, y = (i / 10) * 90;
        std::string c;
        // Five kinds in turn, so 40 of each.
        switch (i % 5) {
            case 0:
                c = R"({"type": "graph", "name": "g)" + std::to_string(i) +
                    R"(", "size": [90, 80], "fill": "#335577", "anchor": ["right"]})";
                break;
            case 1:
                c = R"({"type": "text", "name": "t)" + std::to_string(i) + R"(", "text": "化石编号)" +
                    std::to_string(i) + R"(", "fontSize": 18})";
                break;
            case 2:
                c = R"({"type": "image", "name": "i)" + std::to_string(i) + R"(", "src": "panel", "size": [90, 80]})";
                break;
            case 3:
                // Each button brings the two children of Button.json, so the JSON describes 200 +
                // 40 * 2 = 280 objects below the screen.
                c = R"({"type": "component", "name": "b)" + std::to_string(i) +
                    R"(", "src": "Button", "title": "按钮"})";
                break;
            default:
                c = R"({"type": "graph", "name": "e)" + std::to_string(i) + R"(", "shape": "ellipse", "size": [40, 40],
                "gears": [{"controller": "c1", "property": "visible", "pages": {"b": false}}]})";
                break;
        }
        // Puts the position before the closing brace, so the text built in each case must end with
        // that brace.
        c.insert(c.size() - 1, R"(, "position": [)" + std::to_string(x) + ", " + std::to_string(y) + "]");
        // The separator goes before every entry but the first, as JSON allows no trailing comma.
        children += (i ? ",\n" : "") + c;
    }
    platform::render::Image img;
    img.width = img.height = 8;
    img.rgba.assign(8 * 8 * 4, 200);
    std::map<std::string, std::string> files = {
        {"package.json",
         R"({"id": "bench", "name": "Bench", "items": [{"name": "Screen"}, {"name": "Button"}, {"name": "Cell"},
            {"name": "panel", "type": "image", "scale9": [2, 2, 2, 2]}]})"},
        {"Screen.json",
         R"({"size": [1000, 1800], "controllers": [{"name": "c1", "pages": ["a", "b"]}], "children": [)" + children +
             "]}"},
        {"Button.json",
         R"({"size": [90, 40], "extension": "button", "controllers": [{"name": "button", "pages": ["up", "down"]}],
            "children": [{"type": "graph", "name": "bg", "size": [90, 40]}, {"type": "text", "name": "title", "fontSize": 16}]})"},
        {"Cell.json",
         R"({"size": [600, 60], "extension": "button", "children": [{"type": "graph", "name": "bg", "size": [600, 60]},
            {"type": "text", "name": "title", "fontSize": 20}]})"},
        {"panel.png", platform::render::EncodePng(img)},
    };
    UIPackage::AddPackageFromFiles(files, "Bench");
}

void BM_Build200Objects(benchmark::State& state) {
    AddBenchPackage();
    for (auto _ : state) {
        auto obj = UIPackage::CreateObject("Bench", "Screen");
        benchmark::DoNotOptimize(obj.get());
        // Destroying the 200-object tree is kept out of the measured time; only building it
        // counts.
        state.PauseTiming();
        obj.reset();
        state.ResumeTiming();
    }
    // One more screen, built after the timed loop, just to count its objects.
    auto c = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObject("Bench", "Screen"));
    int objects = 0;
    // A std::function, because the lambda has to call itself by name. The screen passed in is not
    // counted, only what lies below it.
    std::function<void(UIComponent&)> count = [&](UIComponent& k) {
        for (auto& ch : k.children()) {
            ++objects;
            if (auto* sub = dynamic_cast<UIComponent*>(ch.get())) count(*sub);
        }
    };
    count(*c);
    state.counters["objects"] = objects;
}
BENCHMARK(BM_Build200Objects)->Unit(benchmark::kMillisecond);

void BM_VirtualListScrollFrame(benchmark::State& state) {
    AddBenchPackage();
    UIRoot::Reset();
    UIRoot& root = UIRoot::Instance();
    root.SetScreenSize(1080, 1920);
    auto list = std::make_shared<UIList>();
    list->defaultItem = UIPackage::GetItemURL("Bench", "Cell");
    list->SetSize(600, 1200);
    list->SetVirtual();
    list->itemRenderer = [](int i, UIObject* cell) { cell->SetText("关卡 " + std::to_string(i + 1)); };
    root.AddChild(list);
    list->SetNumItems(10000);
    float y = 0, dir = 1;
    for (auto _ : state) {
        // One frame: scroll by 37 pixels and lay out.
        y += 37 * dir;
        if (y > 580000 || y < 0) dir = -dir;
        list->scrollPane()->SetPosY(y);
        root.Update(1 / 60.0f);
    }
    state.counters["cells"] = list->numChildren();
    state.counters["cellsCreated"] = list->cellsCreated();
    UIRoot::Reset();
}
BENCHMARK(BM_VirtualListScrollFrame)->Unit(benchmark::kMicrosecond);

// 1,000 labels of 20 Chinese characters, each frame drawn (null back end: the toolkit's share).
void BM_Draw1000ChineseLabels(benchmark::State& state) {
    UIRoot::Reset();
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
    platform::render::NullRenderer r(1280, 720);
    root.Draw(r);
    for (auto _ : state) root.Draw(r);
    state.counters["drawCalls/frame"] =
        static_cast<double>(r.stats().drawCalls) / static_cast<double>(state.iterations() + 1);
    UIRoot::Reset();
}
BENCHMARK(BM_Draw1000ChineseLabels)->Unit(benchmark::kMillisecond);

}  // namespace
