// 10,000 textured sprites that all move every frame, drawn by the engine's render step into a
// 1080x1920 window (under a window system; headless otherwise) with vsync off: frames per second
// (counter "fps"). bench/compare-sprites.sh runs it beside LÖVE drawing the same sprites.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/DisplayBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Renderers.h"
#include "platform/render/sdl/SdlDisplay.h"

namespace {

constexpr int kWidth = 1080, kHeight = 1920, kSprites = 10000;

// Moves every sprite each frame, bouncing off the screen's edges (world units are pixels here).
class Mover : public platform::Component {
public:
    std::vector<platform::Transform*> sprites;
    std::vector<glm::vec2> velocity;
    void Update() override {
        const float dt = 1.0f / 60;
        for (size_t i = 0; i < sprites.size(); ++i) {
            glm::vec3& p = sprites[i]->localPosition;
            p.x += velocity[i].x * dt;
            p.y += velocity[i].y * dt;
            if (p.x < -kWidth / 2.0f || p.x > kWidth / 2.0f) velocity[i].x = -velocity[i].x;
            if (p.y < -kHeight / 2.0f || p.y > kHeight / 2.0f) velocity[i].y = -velocity[i].y;
        }
    }
};

void BM_MovingSprites10000(benchmark::State& state) {
    platform::render::DisplayOptions o;
    o.headless = false;  // a window when there is a window system
    o.width = kWidth;
    o.height = kHeight;
    o.vsync = false;
    platform::Engine engine({false, 0});
    engine.screenWidth = kWidth;
    engine.screenHeight = kHeight;
    auto backend =
        std::make_unique<platform::DisplayBackend>([o] { return platform::render::OpenSdlDisplay(o); }, false);
    backend->drawEveryFrame = true;
    const bool headless = backend->headless();
    engine.SetBackend(std::move(backend));

    auto cam = platform::GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().localPosition = {0, 0, -10};
    auto camera = cam->AddComponent<platform::Camera>();
    camera->orthographicSize = kHeight / 2.0f;  // one unit per pixel

    auto texture = platform::Texture2D::Create(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = &texture->pixels[static_cast<size_t>((y * 32 + x) * 4)];
            const bool c = ((x / 4) + (y / 4)) % 2;
            p[0] = c ? 255 : 0, p[1] = 128, p[2] = c ? 0 : 255, p[3] = 255;
        }
    auto mover = platform::GameObject::Create("mover")->AddComponent<Mover>();
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> px(-kWidth / 2.0f, kWidth / 2.0f), py(-kHeight / 2.0f, kHeight / 2.0f),
        speed(-100, 100);
    for (int i = 0; i < kSprites; ++i) {
        auto g = platform::GameObject::Create("sprite");
        g->transform().localPosition = {px(rng), py(rng), 0};
        auto s = g->AddComponent<platform::SpriteRenderer>();
        s->texture = texture;
        s->size = {32, 32};
        mover->sprites.push_back(&g->transform());
        mover->velocity.emplace_back(speed(rng), speed(rng));
    }
    for (int i = 0; i < 10; ++i) engine.Step(1.0 / 60);  // warm up: uploads, buffers
    for (auto _ : state) engine.Step(1.0 / 60);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(headless ? "headless (software)" : "window");
}
BENCHMARK(BM_MovingSprites10000)->Unit(benchmark::kMillisecond)->MinTime(5)->UseRealTime();

}  // namespace
