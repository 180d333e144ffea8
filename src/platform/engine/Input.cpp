// The frame's input state and how window events change it.
#include "platform/engine/Input.h"

#include <algorithm>

namespace platform {

// Folds window events into the state that one frame reads. BeginFrame clears what lasts a single
// frame, then Apply takes the events one by one in order. Finger 0 passes through the same Button
// helper as the mouse, so both share button 0. Held keys and buttons, the mouse position and the
// composition text survive BeginFrame, and down and up edges are raised only when the held state
// changes.
void Input::BeginFrame() {
    mouseDown = mouseUp = false;
    buttonDown.fill(false);
    buttonUp.fill(false);
    wheel = 0.0f;
    wheelDelta = glm::vec2(0.0f);
    keysDown.clear();
    keysUp.clear();
    keyEvents.clear();
    text.clear();
    compositionChanged = false;
    std::erase_if(touches,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }
}

namespace {
void Button(Input& in, int b, bool down) {
    if (b < 0 || b >= 3) return;
    auto i = static_cast<size_t>(b);
    if (down) {
        // A second press while held raises no new edge. A press and release within one frame leave
        // both edges set and the button not held.
        if (!in.buttonHeld[i]) in.buttonDown[i] = true;
        in.buttonHeld[i] = true;
    } else {
        if (in.buttonHeld[i]) in.buttonUp[i] = true;
        in.buttonHeld[i] = false;
    }
    in.mouseDown = in.buttonDown[0];
    in.mouseHeld = in.buttonHeld[0];
    in.mouseUp = in.buttonUp[0];
}
}  // namespace

void Input::Apply(const InputEvent& e, int screenHeight) {
    const glm::vec2 p{e.position.x, static_cast<float>(screenHeight) - e.position.y};
    switch (e.type) {
        case InputEventType::FingerDown: {
            auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == e.id; });
            if (it != touches.end() && it->phase != TouchPhase::Ended && it->phase != TouchPhase::Canceled) {
                // Already down: treat as a move.
                it->deltaPosition += p - it->position;
                it->position = p;
                if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
            } else {
                if (it != touches.end()) touches.erase(it);
                touches.push_back({e.id, p, glm::vec2(0.0f), TouchPhase::Began});
            }
            if (e.id == 0) {
                mousePosition = p;
                Button(*this, 0, true);
            }
            break;
        }
        case InputEventType::FingerMove:
        case InputEventType::FingerUp: {
            auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) {
                return t.fingerId == e.id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
            });
            if (it != touches.end()) {
                it->deltaPosition += p - it->position;
                it->position = p;
                if (e.type == InputEventType::FingerUp)
                    it->phase = TouchPhase::Ended;
                else if (it->phase != TouchPhase::Began)
                    it->phase = TouchPhase::Moved;
            }
            if (e.id == 0) {
                mousePosition = p;
                if (e.type == InputEventType::FingerUp) Button(*this, 0, false);
            }
            break;
        }
        case InputEventType::MouseDown:
            mousePosition = p;
            Button(*this, e.id, true);
            break;
        case InputEventType::MouseUp:
            mousePosition = p;
            Button(*this, e.id, false);
            break;
        case InputEventType::MouseMove: mousePosition = p; break;
        case InputEventType::KeyDown:
            if (!e.repeat && !keysHeld.count(e.text)) keysDown.insert(e.text);
            keysHeld.insert(e.text);
            keyEvents.push_back({e.text, true, e.repeat});
            break;
        case InputEventType::KeyUp:
            if (keysHeld.erase(e.text)) keysUp.insert(e.text);
            keyEvents.push_back({e.text, false, false});
            break;
        case InputEventType::Wheel:
            wheelDelta += e.wheel;
            wheel += e.wheel.y;
            break;
        case InputEventType::Text: text += e.text; break;
        case InputEventType::Editing:
            composition = e.text;
            compositionCursor = e.editCursor;
            compositionChanged = true;
            break;
        case InputEventType::Resize: break;  // the engine's screen, not the frame's input
    }
}

}  // namespace platform
