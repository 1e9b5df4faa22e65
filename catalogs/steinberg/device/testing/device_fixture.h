#pragma once
// What the ASIO device's tests share: devices made in the test kernel, the
// simulated driver's settings put back for each case, an activation request
// that counts, and audio and PCM buffers of the base datatypes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/steinberg/device/asio_device.h"
#include "catalogs/steinberg/device/simulated_driver.h"
#include "kernel/patch/counted.h"
#include "qev/IAudioBuffer.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/ITimeSeries.h"
#include "sdk/testing/counting_request.h"

namespace Qev::steinberg::testing {

counted<CASIODeviceImpl> MakeDevice(const std::string& id);

// The logic exception text that Open raised, or "" when it raised none.
std::string OpenError(IASIODevice& device, bool input);

using Qev::testing::CountingRequest;

// An audio buffer of the channels and samples, every channel's samples at
// the channel's value, with the presentation time.
counted<IAudioBuffer> MakeAudio(std::int32_t channels, std::int32_t samples, double rate,
                                const std::vector<double>& values = {}, TIME time = 0);
IStaticTimeSeries& Series(IAudioBuffer& buffer);

counted<IPCMAudioBuffer> MakePCM(std::int32_t channels, std::int32_t samples, std::int32_t rate, std::int32_t format);

// Puts the simulated driver's settings back (manually ticked) for each
// case and lists the simulated driver.
class SimulatedDeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    SimulatedDriverSettings& Settings() { return SimulatedSettings(); }
};

}  // namespace Qev::steinberg::testing
