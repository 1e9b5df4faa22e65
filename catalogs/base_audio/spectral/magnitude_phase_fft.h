#pragma once
// MagnitudePhaseFft ("magnitude_phase_fft"): an FFT buffer (per channel the
// spectrum of N real points in the packed layout) into two matrices of one
// row per channel and N/2 columns: the magnitude |X| or the power |X|^2,
// linear or as 10 log10 (the same factor 10 for both, which stored patches
// rely on; magnitude in decibels is usually 20 log10, this block does not do
// that), and the phase in radians. Only the outputs that are linked are
// computed; silence in decibels gives minus infinity, no error.
//
// Input:      input_fft (base/audio_fftbuffer); activates the block
// Outputs:    output_module, output_phase (double matrices, channels x N/2)
// Parameters: output_type (combo Magnitude - Phase, Power Spectrum - Phase;
//             0), magnitude_scale (combo Linear, Logaritmic (Db); 1)
#include <cstdint>
#include <vector>

#include "catalogs/base_audio/processing/audio_block.h"
#include "common/primitives/signal.h"
#include "qev/IFftBuffer.h"
#include "qev/IMatrix.h"
#include "qev/IPins.h"

class CModPhaseFft final : public Qev::CCatalogBlock {
public:
    enum OutputType : std::int32_t { kMagnitude = 0, kPower = 1 };
    enum Scale : std::int32_t { kLinear = 0, kDecibel = 1 };

    static constexpr std::int32_t kDefaultOutputType = kMagnitude;
    static constexpr std::int32_t kDefaultScale = kDecibel;

    explicit CModPhaseFft(const Qev::OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakePins();

    Qev::IInt* m_outputType = nullptr;
    Qev::IInt* m_scale = nullptr;
    Qev::IOutputPin* m_modulePin = nullptr;
    Qev::IOutputPin* m_phasePin = nullptr;
    Qev::IFftBuffer* m_input = nullptr;
    Qev::IDatatype* m_module = nullptr;
    Qev::IDatatype* m_phase = nullptr;
    std::int32_t m_size = 0;      // N
    std::int32_t m_channels = 0;  // C
    // The N complex values of a channel's spectrum, made at Init.
    std::vector<prim::c64> m_spectrum;
};
