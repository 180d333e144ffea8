// A scene component that carries a sound's name and kind for the scripts; the audio manager does
// not read it.
#pragma once

#include <memory>
#include <string>

#include "audio/AudioType.h"
#include "platform/engine/Component.h"

class AudioConfig : public platform::Component {
public:
    std::string audioName;
    AudioType audioType = AudioType::Default;
    std::shared_ptr<platform::Component> Clone() const override { return std::make_shared<AudioConfig>(*this); }
};
