#pragma once
// SignalGenerator ("SignalGenerator"): emits a repeating waveform, one sample
// (a double) or one block of samples (a 1 x N or N x 1 double matrix) per
// activation; successive activations continue the waveform. The block does not
// pace itself: the sampling frequency only fixes the samples of one cycle
// (sampling frequency div signal frequency).
//
// Parameters: SamplingFrequency (>= 1, 44100; design time)
//             SignalFrequency (1 to the sampling frequency, 440)
//             SignalPhase (in samples, 0), SignalOffset (0), SignalAmplitude (1)
//             OutputType (combo Double, Double Matrix [1xN], Double Matrix [Nx1];
//                         design time)
//             WaveformType (combo Zero, Constant, Sine, Cosine, Square, Triangle,
//                           SawTooth; default Sine; design time)
//             BufferSize (N, >= 1, 4096; design time)
// Output:     OutputSignal (double, or double-matrix for the matrix types)
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/base_math/generators/signal_generators.h"
#include "qev/IMatrix.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CSignalGenerator final : public CCatalogBlock {
public:
    explicit CSignalGenerator(const OBJECT_CREATIONCTX* context);

    enum OutputType : std::int32_t { kDouble = 0, kRow = 1, kColumn = 2 };
    enum Waveform : std::int32_t { kZero = 0, kConstant, kSine, kCosine, kSquare, kTriangle, kSawTooth };
    static constexpr std::int32_t kDefaultSamplingFrequency = 44100;
    static constexpr std::int32_t kDefaultSignalFrequency = 440;
    static constexpr double kDefaultPhase = 0.0;
    static constexpr double kDefaultOffset = 0.0;
    static constexpr double kDefaultAmplitude = 1.0;
    static constexpr std::int32_t kDefaultBufferSize = 4096;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeParameters();
    void NewWaveform(std::int32_t waveform);
    void PushParameters();
    void ComputeWaveform(std::int32_t waveform);
    void DeclareOutput(std::int32_t type);

    std::unique_ptr<KRLibs::CKRSignalGeneratorBase> m_generator;
    IInt* m_samplingFrequency = nullptr;
    IInt* m_signalFrequency = nullptr;
    IDouble* m_phase = nullptr;
    IDouble* m_offset = nullptr;
    IDouble* m_amplitude = nullptr;
    IInt* m_outputType = nullptr;
    IInt* m_waveform = nullptr;
    IInt* m_bufferSize = nullptr;
    IDouble* m_single = nullptr;
    IDatatype* m_matrixDatatype = nullptr;
    IMatrix<double>* m_matrix = nullptr;
    std::vector<double> m_buffer;
    // Parameter changes while running rewrite the table that Execute reads.
    std::mutex m_generatorMutex;
};

}  // namespace Qev
