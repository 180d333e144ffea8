// A tap zone: a scene object with a ClickComp whose collider the camera manager's taps hit.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/Component.h"

class ClickComp : public platform::Component {
public:
    std::string param;             // free data for the scripts
    std::function<void()> action;  // called when the zone is tapped; empty: nothing

    void SetData(std::string _param, std::function<void()> _action) {
        param = std::move(_param);
        action = std::move(_action);
    }
};
