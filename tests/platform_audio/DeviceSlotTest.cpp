// The process's audio device: opened by its opener on first use only, once, and never by work that
// only matters to an open device.
#include <gtest/gtest.h>

#include "platform/audio/null/NullAudio.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Engine.h"

using namespace platform;

namespace {

// Counts how often the opener runs and compares addresses to tell which device is in the slot. The
// slot belongs to the process, not to the fixture, so whatever one test installs would still be
// there for the next.
class DeviceSlotTest : public ::testing::Test {
protected:
    // The opener captures this fixture. Setting null also drops an opener that is still pending,
    // so it cannot run later with a dangling `this`.
    void TearDown() override { audio::SetCurrentDevice(nullptr); }
    int opened = 0;
    std::shared_ptr<audio::NullDevice> device = std::make_shared<audio::NullDevice>();
    std::function<std::shared_ptr<audio::Device>()> opener = [this] {
        ++opened;
        return device;
    };
};

TEST_F(DeviceSlotTest, TheOpenerRunsOnceWhenASourceFirstNeedsTheDevice) {
    audio::SetDeviceOpener(opener);
    EXPECT_EQ(audio::OpenedDevice(), nullptr);
    EXPECT_EQ(opened, 0);
    Engine engine;
    {
        AudioSource first;
        AudioSource second;
    }
    // Two sources came and went but the count is 1: the first need used the opener up.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(audio::OpenedDevice(), device.get());
    EXPECT_EQ(&audio::CurrentDevice(), device.get());
    EXPECT_EQ(opened, 1);
}

TEST_F(DeviceSlotTest, AnOpenerThatGivesNoDeviceLeavesTheNullDeviceAndIsNotRetried) {
    audio::SetDeviceOpener([this]() -> std::shared_ptr<audio::Device> {
        ++opened;
        return nullptr;
    });
    EXPECT_STREQ(audio::CurrentDevice().kind(), "null");
    EXPECT_STREQ(audio::CurrentDevice().kind(), "null");
    EXPECT_EQ(opened, 1);
}

TEST_F(DeviceSlotTest, SettingADeviceDropsAPendingOpenerAndANewOpenerReplacesTheDevice) {
    audio::SetDeviceOpener(opener);
    auto other = std::make_shared<audio::NullDevice>();
    audio::SetCurrentDevice(other);
    EXPECT_EQ(&audio::CurrentDevice(), other.get());
    EXPECT_EQ(opened, 0);

    audio::SetDeviceOpener(opener);
    // Installing an opener puts away the device set before it. OpenedDevice only looks and gives
    // null here; CurrentDevice on the next line is what runs the opener.
    EXPECT_EQ(audio::OpenedDevice(), nullptr);
    EXPECT_EQ(&audio::CurrentDevice(), device.get());
    EXPECT_EQ(opened, 1);

    // Cleared at the end of a run: nothing pending opens afterwards.
    audio::SetDeviceOpener(opener);
    audio::SetCurrentDevice(nullptr);
    EXPECT_STREQ(audio::CurrentDevice().kind(), "null");
    EXPECT_EQ(opened, 1);
}

}  // namespace
