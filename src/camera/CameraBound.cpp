// The camera bound's corners.
#include "camera/CameraBound.h"

void CameraBound::Start() {
    instance = this;
    Recompute();
}

void CameraBound::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void CameraBound::SetBound(const platform::Rect& r) {
    bound_ = r;
    Recompute();
}

void CameraBound::LateUpdate() {
    if (transform() && transform()->localToWorldMatrix() != seen_) Recompute();
}

// The half diagonal is the node's local-to-world transform of (-w/2, +h/2, 0) as a direction
// (rotation and scale, no translation).
void CameraBound::Recompute() {
    if (!transform()) return;
    seen_ = transform()->localToWorldMatrix();
    const glm::vec3 half = glm::vec3(seen_ * glm::vec4(-bound_.width / 2, bound_.height / 2, 0.0f, 0.0f));
    const glm::vec3 pos = transform()->position();
    CameraClampTopLeftPosition = pos + half;
    CameraClampBottomRightPosition = pos - half;
}
