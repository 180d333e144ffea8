// The critically damped spring, camera following and the camera bound's corners.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "camera/CameraBound.h"
#include "camera/CameraFollow.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Mathf.h"

using platform::Mathf;

TEST(SmoothDamp, CriticallyDampedFromRestNeverOvershootsAndIgnoresHowTimeIsCut) {
    float v1 = 0, x1 = 0;
    float v10 = 0, x10 = 0;
    float previous = 0;
    for (int frame = 0; frame < 60; ++frame) {
        x1 = Mathf::SmoothDamp(x1, 10, v1, 0.3f, Mathf::Infinity, 0.05f);
        for (int k = 0; k < 10; ++k) x10 = Mathf::SmoothDamp(x10, 10, v10, 0.3f, Mathf::Infinity, 0.005f);
        EXPECT_LE(x1, 10.0f);
        EXPECT_GE(x1, previous) << "moves toward the target only";
        EXPECT_NEAR(x1, x10, 1e-3) << "frame " << frame;
        previous = x1;
    }
    EXPECT_NEAR(x1, 10, 1e-3);
    // After one smoothing time the spring has covered most of the way: 1 - 3 e^-2 of it.
    float v = 0;
    EXPECT_NEAR(Mathf::SmoothDamp(0, 1, v, 0.5f, Mathf::Infinity, 0.5f), 1 - 3 * std::exp(-2.0f), 1e-5);
    // The caller's velocity carries: a moving start goes past a target it was rushing toward.
    v = 100;
    EXPECT_GT(Mathf::SmoothDamp(0, 1, v, 0.5f, Mathf::Infinity, 0.1f), 1.0f);
    // A speed limit caps the velocity.
    v = 0;
    Mathf::SmoothDamp(0, 1000, v, 0.1f, 5, 0.05f);
    EXPECT_LE(v, 5.0f + 1e-4);
}

class FollowTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto cam = platform::GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().localPosition = {0, 20, -40};
        cam->transform().localRotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0));
        cam->AddComponent<platform::Camera>();
        camera = &cam->transform();
        targetObj = platform::GameObject::Create("target");
        follow = platform::GameObject::Create("follow")->AddComponent<CameraFollow>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
    }
    platform::Engine engine;
    platform::Transform* camera = nullptr;
    platform::GameObjectPtr targetObj;
    std::shared_ptr<CameraFollow> follow;
};

TEST_F(FollowTest, DistanceGlidesToFollowDistanceThenTheWheelNoLongerMovesIt) {
    const glm::quat rotation = camera->localRotation;
    follow->SetTarget(&targetObj->transform());
    Frames(1);
    EXPECT_EQ(follow->camTransform, camera) << "the main camera's node, found at start";
    EXPECT_GT(follow->curdistance, 10.0f);
    EXPECT_LT(follow->curdistance, 50.0f);
    // Each frame's distance step starts from rest (its velocity is only that frame's wheel input), so
    // the distance creeps in: about 2% of the way left per frame at 60 frames a second.
    Frames(120);
    EXPECT_NEAR(follow->curdistance, 50.0f - 40.0f * std::pow(1 - 0.0214f, 121.0f), 0.3f);
    Frames(480);
    EXPECT_NEAR(follow->curdistance, 50.0f, 0.001f);
    const float arrived = follow->curdistance;
    platform::InputEvent wheel{platform::InputEventType::Wheel};
    wheel.wheel = {0, 5};
    engine.QueueInput(wheel);
    Frames(1);
    EXPECT_EQ(follow->curdistance, arrived) << "the wheel has no effect once arrived";
    EXPECT_EQ(camera->localRotation, rotation) << "the camera never turns";
    // Placed behind the look point, which sits followHeight above the target.
    const glm::vec3 expected = glm::vec3(0, 1.6f, 0) + rotation * glm::vec3(0, 0, -follow->curdistance);
    EXPECT_NEAR(glm::distance(camera->position(), expected), 0.0f, 1e-3);
}

TEST_F(FollowTest, ANewTargetIsReachedByGlidingFromTheCurrentView) {
    follow->followDistance = 10;  // only the look point moves
    follow->SetTarget(&targetObj->transform());
    Frames(60);
    const glm::vec3 start = camera->position();
    targetObj->transform().localPosition = {5, 0, 0};
    follow->SetTarget(&targetObj->transform());
    // The look point is the point the camera looked at: no jump in the first frame.
    EXPECT_NEAR(glm::distance(follow->lookPos, start - camera->rotation() * glm::vec3(0, 0, -10)), 0.0f, 1e-4);
    Frames(1);
    const float firstStep = glm::distance(camera->position(), start);
    EXPECT_GT(firstStep, 0.0f);
    EXPECT_LT(firstStep, 1.0f);
    Frames(120);
    EXPECT_NEAR(camera->position().x, 5.0f, 1e-3);
    // Instant: the camera is placed at once.
    targetObj->transform().localPosition = {-7, 0, 0};
    follow->SetTarget(&targetObj->transform(), true);
    EXPECT_NEAR(camera->position().x, -7.0f, 1e-4);
}

TEST(CameraBound, CornersFollowTheNodesTurnAndScale) {
    platform::Engine engine;
    auto node = platform::GameObject::Create("bound");
    node->transform().localPosition = {10, 20, 0};
    auto bound = node->AddComponent<CameraBound>();
    bound->SetBound({99, 99, 4, 2});  // x and y do not count: centred on the node
    EXPECT_EQ(bound->CameraClampTopLeftPosition, glm::vec3(8, 21, 0));
    EXPECT_EQ(bound->CameraClampBottomRightPosition, glm::vec3(12, 19, 0));
    engine.Step(0.1);
    EXPECT_EQ(CameraBound::instance, bound.get());
    // Turned 90 degrees about the view axis: width and height swap roles.
    node->transform().localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    engine.Step(0.1);
    EXPECT_NEAR(glm::distance(bound->CameraClampTopLeftPosition, glm::vec3(9, 18, 0)), 0, 1e-5);
    EXPECT_NEAR(glm::distance(bound->CameraClampBottomRightPosition, glm::vec3(11, 22, 0)), 0, 1e-5);
    // Scaled by 2: twice as far from the centre.
    node->transform().localRotation = glm::quat(1, 0, 0, 0);
    node->transform().localScale = {2, 2, 2};
    engine.Step(0.1);
    EXPECT_EQ(bound->CameraClampTopLeftPosition, glm::vec3(6, 22, 0));
    EXPECT_EQ(bound->CameraClampBottomRightPosition, glm::vec3(14, 18, 0));
}
