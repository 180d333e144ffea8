// Camera bounds and zoom limits held for the scripts: a rectangle around a scene node with its two
// corners in world space, and a zoom range.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"

class CameraBound : public platform::Component {
public:
    static inline CameraBound* instance = nullptr;

    const platform::Rect& Bound() const { return bound_; }
    // Stores the rectangle (only its size counts: it is centred on the node) and recomputes the corners.
    void SetBound(const platform::Rect& r);

    glm::vec3 CameraClampTopLeftPosition{0.0f};
    glm::vec3 CameraClampBottomRightPosition{0.0f};

    void Start() override;
    // After the frame's updates: the corners follow a node that moved, turned or scaled.
    void LateUpdate() override;
    void OnDestroy() override;
    // The scene editor's wire-frame colour of the rectangle.
    static constexpr glm::vec4 kGizmoColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};

private:
    void Recompute();
    platform::Rect bound_;
    glm::mat4 seen_{0.0f};  // the node's placement at the last recomputation
};

class ZoomBound : public platform::Component {
public:
    static inline ZoomBound* instance = nullptr;
    float MinZoomFactor = 1.0f;
    float MaxZoomFactor = 1.0f;
    void Start() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};
