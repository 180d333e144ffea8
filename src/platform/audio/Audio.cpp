// The process's audio device slot.
#include "platform/audio/Audio.h"

#include "platform/audio/null/NullAudio.h"

#include <utility>

namespace platform::audio {

namespace {
std::shared_ptr<Device>& Slot() {
    static std::shared_ptr<Device> device;
    return device;
}
std::function<std::shared_ptr<Device>()>& Opener() {
    static std::function<std::shared_ptr<Device>()> opener;
    return opener;
}
}  // namespace

std::shared_ptr<Device> CurrentDevicePtr() {
    if (!Slot()) {
        // Taken out first: the opener runs once, even if it asks for the current device itself.
        auto open = std::exchange(Opener(), nullptr);
        if (open) Slot() = open();
        if (!Slot()) Slot() = std::make_shared<NullDevice>();
    }
    return Slot();
}

Device& CurrentDevice() { return *CurrentDevicePtr(); }

Device* OpenedDevice() { return Slot().get(); }

void SetCurrentDevice(std::shared_ptr<Device> device) {
    Opener() = nullptr;
    Slot() = std::move(device);
}

void SetDeviceOpener(std::function<std::shared_ptr<Device>()> opener) {
    Slot() = nullptr;
    Opener() = std::move(opener);
}

}  // namespace platform::audio
