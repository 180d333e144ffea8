// Ray casts against oriented box colliders, by layer mask, through the broad phase.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <random>

#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"

using namespace platform;

namespace {
std::shared_ptr<BoxCollider> Box(const std::string& name, glm::vec3 pos, glm::vec3 size, int layer = 0) {
    auto g = GameObject::Create(name);
    g->transform().localPosition = pos;
    g->layer = layer;
    auto c = g->AddComponent<BoxCollider>();
    c->size = size;
    return c;
}
const Ray kDown({0, 0, -10}, {0, 0, 1});  // along +z, as an orthographic camera looks
}  // namespace

TEST(Layers, TheNamedTableAndMasks) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::NameToLayer("MapTile"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("BaseItemCollider"), 9);
    EXPECT_EQ(LayerMask::NameToLayer("GroundCollider"), 10);
    EXPECT_EQ(LayerMask::NameToLayer("NoSuchLayer"), -1);
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    EXPECT_EQ(LayerMask::LayerToName(9), "BaseItemCollider");
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    EXPECT_EQ(LayerMask::GetMask({"UI", "GroundCollider", "nope"}), (1 << 5) | (1 << 10));
}

TEST(Physics, NearestHitWithinDistanceAndMask) {
    Engine engine;
    auto far = Box("far", {0, 0, 5}, {1, 1, 1}, 9);
    auto near = Box("near", {0, 0, 1}, {1, 1, 1}, 10);
    Box("aside", {3, 0, 0}, {1, 1, 1}, 9);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kDown, hit, 1000, Physics::AllLayers));
    EXPECT_EQ(hit.gameObject()->name, "near");
    EXPECT_FLOAT_EQ(hit.distance, 10.5f);
    EXPECT_NEAR(hit.point.z, 0.5f, 1e-5);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-5);
    // Only the far box's layer.
    ASSERT_TRUE(Physics::Raycast(kDown, hit, 1000, 1 << 9));
    EXPECT_EQ(hit.GetCollider(), far);
    // Too short to reach it.
    RaycastHit untouched;
    untouched.distance = -7;
    EXPECT_FALSE(Physics::Raycast(kDown, untouched, 14, 1 << 9));
    EXPECT_EQ(untouched.distance, -7);
    EXPECT_FALSE(Physics::Raycast(kDown, untouched, 1000, 1 << 3));
    // An inactive object and a disabled collider are not hit; the change counts in the same frame.
    near->gameObject()->SetActive(false);
    far->enabled = false;
    Physics::SyncTransforms();
    EXPECT_FALSE(Physics::Raycast(kDown, hit, 1000, Physics::AllLayers));
}

TEST(Physics, BoxesAreOrientedAndScaledByTheirTransform) {
    Engine engine;
    auto c = Box("diamond", {0, 0, 0}, {1, 1, 1});
    // Turned 45 degrees about the view axis, the box reaches 0.707 along x, not 0.5...
    c->gameObject()->transform().localRotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1));
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast(Ray({0.65f, 0, -10}, {0, 0, 1}), hit));
    // ...and leaves the corner (0.45, 0.45) empty.
    EXPECT_FALSE(Physics::Raycast(Ray({0.45f, 0.45f, -10}, {0, 0, 1}), hit));
    // Scaled by 3 along its own x (now the diagonal), it reaches farther; the next frame sees it.
    c->gameObject()->transform().localScale = {3, 1, 1};
    engine.Step(0.1);
    EXPECT_TRUE(Physics::Raycast(Ray({0.9f, 0.9f, -10}, {0, 0, 1}), hit));
    // A sideways ray into the box: distance in world units along the ray.
    c->gameObject()->transform().localRotation = glm::quat(1, 0, 0, 0);
    c->gameObject()->transform().localScale = {1, 1, 1};
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast(Ray({-5, 0, 0}, {1, 0, 0}), hit));
    EXPECT_FLOAT_EQ(hit.distance, 4.5f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-5);
}

TEST(Physics, DestroyedAndTemplateCollidersAreNeverHit) {
    Engine engine;
    auto c = Box("gone", {0, 0, 0}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kDown, hit));
    GameObject::DestroyImmediate(c->gameObject()->shared_from_this());
    EXPECT_FALSE(Physics::Raycast(kDown, hit));
    EXPECT_EQ(hit.gameObject(), nullptr);  // the earlier hit's collider has gone
    {
        // An object outside the scene (a template) carries a collider that the world must ignore.
        auto templ = std::make_shared<GameObject>("template", nullptr);
        templ->AddComponent<BoxCollider>();
        EXPECT_FALSE(Physics::Raycast(kDown, hit));
    }
    EXPECT_FALSE(Physics::Raycast(kDown, hit));  // and forget once it is let go
}

TEST(Physics, BroadPhaseAgreesWithTestingEveryBox) {
    Engine engine;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-30, 30), size(0.2f, 3), angle(0, 6.2831f);
    std::vector<std::shared_ptr<BoxCollider>> all;
    for (int i = 0; i < 2000; ++i) {
        auto c = Box("b" + std::to_string(i), {pos(rng), pos(rng), pos(rng) * 0.1f}, {size(rng), size(rng), size(rng)},
                     i % 3 == 0 ? 9 : 10);
        c->gameObject()->transform().localRotation =
            glm::angleAxis(angle(rng), glm::normalize(glm::vec3(pos(rng), pos(rng), 50)));
        all.push_back(c);
    }
    // The reference: every box tested on its own, in its local space.
    std::vector<glm::mat4> inverses;
    for (auto& c : all) inverses.push_back(glm::inverse(c->transform()->localToWorldMatrix()));
    auto single = [&](const Ray& ray, int mask, float maxDistance) {
        float best = maxDistance;
        std::shared_ptr<BoxCollider> found;
        for (size_t i = 0; i < all.size(); ++i) {
            auto& c = all[i];
            if (!(mask & (1 << c->gameObject()->layer))) continue;
            const glm::mat4& inv = inverses[i];
            const glm::vec3 o(inv * glm::vec4(ray.origin, 1)), d(inv * glm::vec4(ray.direction, 0));
            float t0 = 0, t1 = best;
            bool hit = true;
            for (int a = 0; a < 3 && hit; ++a) {
                const float lo = c->center[a] - c->size[a] / 2, hi = c->center[a] + c->size[a] / 2;
                if (d[a] == 0) {
                    hit = o[a] >= lo && o[a] <= hi;
                    continue;
                }
                float ta = (lo - o[a]) / d[a], tb = (hi - o[a]) / d[a];
                if (ta > tb) std::swap(ta, tb);
                t0 = std::max(t0, ta), t1 = std::min(t1, tb);
                hit = t0 <= t1;
            }
            if (hit && t0 < best) best = t0, found = c;
        }
        return found;
    };
    std::uniform_real_distribution<float> dir(-1, 1);
    auto agree = [&](const char* when) {
        int hits = 0;
        for (int k = 0; k < 100; ++k) {
            Ray ray({pos(rng), pos(rng), -20}, k % 2 ? glm::vec3(0, 0, 1) : glm::vec3(dir(rng), dir(rng), 1));
            const int mask = k % 3 == 0 ? (1 << 9) : Physics::AllLayers;
            RaycastHit hit;
            const bool got = Physics::Raycast(ray, hit, 200, mask);
            auto want = single(ray, mask, 200);
            ASSERT_EQ(got, want != nullptr) << when << ", ray " << k;
            if (got) {
                ++hits;
                EXPECT_EQ(hit.GetCollider(), want) << when << ", ray " << k;
            }
        }
        EXPECT_GT(hits, 20) << when;
    };
    agree("built");
    // Two thirds destroyed out of order (a level torn down), new ones added in the same frame.
    std::vector<std::shared_ptr<BoxCollider>> kept;
    std::vector<glm::mat4> keptInverses;
    for (size_t i = 0; i < all.size(); ++i) {
        if (i % 3 == 1) {
            kept.push_back(all[i]);
            keptInverses.push_back(inverses[i]);
        } else {
            GameObject::DestroyImmediate(all[i]->gameObject()->shared_from_this());
        }
    }
    for (int i = 0; i < 300; ++i) {
        auto c = Box("n" + std::to_string(i), {pos(rng), pos(rng), pos(rng) * 0.1f}, {size(rng), size(rng), size(rng)});
        kept.push_back(c);
        keptInverses.push_back(glm::inverse(c->transform()->localToWorldMatrix()));
    }
    all = std::move(kept);
    inverses = std::move(keptInverses);
    agree("after destroying and adding");
}
