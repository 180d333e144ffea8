// The process's audio device slot.
#include "platform/audio/Audio.h"

#include "platform/audio/null/NullAudio.h"

namespace platform::audio {

namespace {
std::shared_ptr<Device>& Slot() {
    static std::shared_ptr<Device> device;
    return device;
}
}  // namespace

std::shared_ptr<Device> CurrentDevicePtr() {
    if (!Slot()) Slot() = std::make_shared<NullDevice>();
    return Slot();
}

Device& CurrentDevice() { return *CurrentDevicePtr(); }

void SetCurrentDevice(std::shared_ptr<Device> device) { Slot() = std::move(device); }

}  // namespace platform::audio
