#pragma once
// BlockConvolution ("block_convolution"): channel 0 of the input convolved
// with the impulse response of a WAVE file, one output channel per channel of
// the file, by uniformly partitioned FFT convolution: the response is cut
// into partitions of one buffer (at most 1000), each scaled by 1/36000 and
// transformed once at Init; every buffer's spectrum meets each partition in
// the frequency domain, against the spectra of the buffers before it, and the
// output is 0.1 times the convolution, sample for sample with the input.
// Buffers of 512, 1024, 2048 or 4096 samples; a response at another rate is
// used as it is, after a warning.
//
// Input:     input_buffer (base/audio_buffer, required; channel 0 read);
//            activates the block
// Output:    output_buffer (base/audio_buffer, the response's channels)
// Parameter: IR_filename (WAVE file name, fixed while running; empty)
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/convolution/convolution_block.h"
#include "common/primitives/signal.h"
#include "qev/IAudioBuffer.h"
#include "qev/ITimeSeries.h"

namespace Qev {

class CBlockConv final : public CCatalogBlock {
public:
    static constexpr std::int32_t kMaxPartitions = 1000;
    // The response's samples as the file holds them over this.
    static constexpr double kResponseScale = 36000.0;
    static constexpr double kOutputScale = 0.1;

    explicit CBlockConv(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override { m_fileName = nullptr; }
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    bool Prepare();
    // The response's partitions from the open file at its first sample.
    void LoadResponse(std::FILE* file, int bits, std::uint32_t dataSize);
    void Convolve();

    IString* m_fileName = nullptr;
    IDatatype* m_output = nullptr;
    IStaticTimeSeries* m_input = nullptr;
    IStaticTimeSeries* m_outputSamples = nullptr;
    std::int32_t m_n = 0;           // samples a buffer
    std::int32_t m_m = 0;           // FFT size, 2N
    std::int32_t m_channels = 0;    // the response's, the output's
    std::int32_t m_partitions = 0;  // P
    std::unique_ptr<prim::RealFft> m_fft;
    // Partition j of channel c: M doubles at (c P + j) M.
    std::vector<double> m_responses;
    // The spectra of the last P input buffers, a ring: slot (m_newest - j) mod
    // P holds the buffer j before the newest.
    std::vector<double> m_inputs;
    std::int32_t m_newest = 0;
    // Per channel the second half of the last inverse transform: N doubles.
    std::vector<double> m_tails;
    std::vector<double> m_block;
    std::vector<double> m_sum;
};

}  // namespace Qev
