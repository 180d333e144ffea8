// Transforms against the textbook composition: world = parent's world * translate * rotate * scale.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

using namespace platform;

namespace {

struct Placement {
    glm::vec3 position, scale;
    float degrees;
    glm::vec3 axis;
    glm::quat rotation() const { return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)); }
    glm::mat4 matrix() const {
        return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation()) *
               glm::scale(glm::mat4(1.0f), scale);
    }
    void ApplyTo(Transform& t) const {
        t.localPosition = position;
        t.localRotation = rotation();
        t.localScale = scale;
    }
};

void ExpectNear(const glm::mat4& got, const glm::mat4& want) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(got[c][r], want[c][r], 1e-4f) << "column " << c << " row " << r;
}

TEST(Transform, LocalToWorldIsTranslateRotateScaleUnderTheParent) {
    Engine engine;
    const Placement cases[][2] = {
        {{{0, 0, 0}, {1, 1, 1}, 0, {0, 0, 1}}, {{1, 2, 3}, {1, 1, 1}, 0, {0, 0, 1}}},
        {{{5, -2, 1}, {2, 3, 4}, 0, {0, 0, 1}}, {{1, 1, 1}, {1, 1, 1}, 0, {0, 0, 1}}},  // every axis its own scale
        {{{0, 0, 0}, {1, 1, 1}, 90, {0, 0, 1}}, {{1, 0, 0}, {2, 1, 1}, 0, {0, 0, 1}}},
        {{{3, 4, 5}, {2, 0.5f, 3}, 30, {1, 2, 3}}, {{-1, 2, 0.5f}, {1.5f, 2, 0.25f}, -70, {0, 1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "parent scale " << c[0].scale.x << "," << c[0].scale.y << "," << c[0].scale.z
                                        << " rotated " << c[0].degrees);
        auto parent = GameObject::Create("parent"), child = GameObject::Create("child");
        child->transform().SetParent(&parent->transform(), false);
        c[0].ApplyTo(parent->transform());
        c[1].ApplyTo(child->transform());
        ExpectNear(parent->transform().localToWorldMatrix(), c[0].matrix());
        const glm::mat4 world = c[0].matrix() * c[1].matrix();
        ExpectNear(child->transform().localToWorldMatrix(), world);
        const glm::vec3 at = child->transform().position();
        EXPECT_NEAR(glm::distance(at, glm::vec3(world[3])), 0, 1e-4f);
        GameObject::DestroyImmediate(parent);
    }
}

}  // namespace
