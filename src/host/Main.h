// The entry component the engine places in the first scene.
#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace Larkmoor {

class Main : public platform::Component {
public:
    static inline Main* Instance = nullptr;

    void Start() override;
    void Update() override;
    void OnApplicationPause(bool pauseStatus) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // Set when the boot failed: what failed, with the script's message and traceback.
    static inline std::string bootError_;

private:
    void SetupUI();
};

}  // namespace Larkmoor
