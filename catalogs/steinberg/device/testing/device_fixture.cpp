#include "catalogs/steinberg/device/testing/device_fixture.h"

#include <cstdlib>

#include "kernel/objects/module.h"
#include "qev/IException.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace Qev::steinberg::testing {

counted<CASIODeviceImpl> MakeDevice(const std::string& id)
{
    OBJECT_CREATIONCTX context;
    MakeCreationContext(&context, &Qev::testing::Services(), nullptr);
    counted<CASIODeviceImpl> device(new CASIODeviceImpl(&context));
    device->SetDeviceID(id.c_str());
    return device;
}

std::string OpenError(IASIODevice& device, bool input)
{
    try {
        device.Open(input);
    } catch (const IException& error) {
        return error.GetDescription();
    }
    return "";
}

IStaticTimeSeries& Series(IAudioBuffer& buffer) { return dynamic_cast<IStaticTimeSeries&>(buffer); }

counted<IAudioBuffer> MakeAudio(std::int32_t channels, std::int32_t samples, double rate,
                                const std::vector<double>& values, TIME time)
{
    IKernelServices* services = &Qev::testing::Services();
    auto info = CreateDatatypeInitInfoAs<IAudioBufferInitInfo>(services, "base", "audio_buffer");
    auto buffer = CreateDatatypeAs<IAudioBuffer>(services, "base", "audio_buffer");
    info->SetChannels(channels);
    info->SetSamplesPerChannel(samples);
    info->SetSamplingRate(rate);
    buffer->Init(info.get());
    for (std::int32_t c = 0; c < channels && c < static_cast<std::int32_t>(values.size()); ++c) {
        double* data = Series(*buffer).GetChannelData(c);
        std::fill(data, data + samples, values[static_cast<std::size_t>(c)]);
    }
    buffer->SetPresentationTime(time);
    return buffer;
}

counted<IPCMAudioBuffer> MakePCM(std::int32_t channels, std::int32_t samples, std::int32_t rate, std::int32_t format)
{
    IKernelServices* services = &Qev::testing::Services();
    auto info = CreateDatatypeInitInfoAs<IPCMAudioBufferInitInfo>(services, "base", "pcm_audio_buffer");
    auto buffer = CreateDatatypeAs<IPCMAudioBuffer>(services, "base", "pcm_audio_buffer");
    info->SetChannels(static_cast<std::uint16_t>(channels));
    info->SetNumberOfSamples(samples);
    info->SetSampleRate(rate);
    info->SetSampleFormat(format);
    info->SetClearBuffer(true);
    buffer->Init(info.get());
    return buffer;
}

void SimulatedDeviceTest::SetUp()
{
    setenv("QEV_ASIO_SIMULATED", "1", 1);
    SimulatedSettings() = SimulatedDriverSettings{};
    SimulatedSettings().paced = false;
}

void SimulatedDeviceTest::TearDown()
{
    EXPECT_FALSE(SimulatedDriverRunning()) << "a case left its driver running";
    SimulatedSettings() = SimulatedDriverSettings{};
}

}  // namespace Qev::steinberg::testing
