#pragma once
// The PCM buffers made outside a module: stand-in kernel services that create
// both classes of catalog "base" and their init infos directly.
#include <cstdint>
#include <vector>

#include "catalogs/pcm_audio_buffer/datatypes/pcm_audio_buffer.h"
#include "kernel/datatypes/fake_kernel_services.h"
#include "qev/IMatrix.h"
#include "kernel/patch/counted.h"

namespace Qev::testing {

class PCMServices {
public:
    PCMServices();
    PCMServices(const PCMServices&) = delete;
    PCMServices& operator=(const PCMServices&) = delete;

    IKernelServices* Get() { return &m_services; }

    counted<CPCMAudioBufferInitInfoImpl> NewInfo(std::int32_t format, std::uint16_t channels, std::int32_t samples,
                                                 std::int32_t rate = 44100);
    counted<CPCMAudioDynamicBufferInitInfoImpl> NewDynamicInfo(std::int32_t format, std::uint16_t channels,
                                                               std::int32_t rate = 44100);
    // Not initialised.
    counted<CPCMAudioBufferImpl> NewBuffer();
    counted<CPCMAudioDynamicBufferImpl> NewDynamicBuffer();
    // Initialised.
    counted<CPCMAudioBufferImpl> Buffer(std::int32_t format, std::uint16_t channels, std::int32_t samples,
                                        std::int32_t rate = 44100);
    counted<CPCMAudioDynamicBufferImpl> DynamicBuffer(std::int32_t format, std::uint16_t channels,
                                                      std::int32_t rate = 44100);
    // A kernel double matrix, row-major values.
    counted<IDoubleMatrix> Gains(std::int32_t rows, std::int32_t columns, const std::vector<double>& values);

private:
    FakeDatatypeServices m_services;
};

}  // namespace Qev::testing
