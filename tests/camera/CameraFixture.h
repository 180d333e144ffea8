// A game-like scene for the camera manager: the main camera with its manager, and helpers to place
// tap zones and play input scripts.
#pragma once

#include <gtest/gtest.h>

#include "camera/CameraManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/InputScript.h"
#include "platform/engine/Physics.h"

class CameraFixture : public ::testing::Test {
protected:
    void Build(int width = 1080, int height = 1920) {
        engine.screenWidth = width;
        engine.screenHeight = height;
        auto cam = platform::GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().localPosition = {0, 0, -10};
        camera = cam->AddComponent<platform::Camera>();
        manager = cam->AddComponent<CameraManager>();
        manager->MainCamera = camera;
        engine.Step(1.0 / 60);  // Start: sizing and layer masks
    }
    // A tap zone of `size` world units at `pos` on the layer, counting its clicks.
    platform::GameObjectPtr Zone(glm::vec3 pos, const std::string& layer = "BaseItemCollider",
                                 glm::vec3 size = {1, 1, 0.2f}) {
        auto g = platform::GameObject::Create("zone");
        g->transform().localPosition = pos;
        g->layer = platform::LayerMask::NameToLayer(layer);
        g->AddComponent<platform::BoxCollider>()->size = size;
        manager->AddClickComp(g, "zone", [this] { ++clicks; });
        return g;
    }
    // Plays an input script from the next frame on (its frame 1 is the next frame), then one more
    // frame so that lifted fingers are gone.
    void Play(const std::string& script) {
        const auto parsed = platform::InputScript::Parse(script, "test script");
        for (long f = 1; f <= parsed.lastFrame() + 1; ++f) {
            for (auto& e : parsed.EventsAt(f)) engine.QueueInput(e);
            engine.Step(1.0 / 60);
        }
    }
    // The window pixel x of a world x on the main camera (the screen's y runs the other way).
    float WindowX(float worldX) const { return camera->WorldToScreenPoint({worldX, 0, 0}).x; }

    platform::Engine engine;
    std::shared_ptr<platform::Camera> camera;
    std::shared_ptr<CameraManager> manager;
    int clicks = 0;
};
