#pragma once
// SpectralEnvelopExtractor ("spectral_envelope_extractor"): the spectral
// envelope of a sound at the harmonics of a pitch. For the pitch and its
// first "number_of_armonics" harmonics (and, when asked, as many
// sub-harmonics f0/2, f0/3, ...) the largest FFT magnitude inside a window
// around the expected frequency, and that bin's frequency, one row per
// channel: the pitch first, or in the middle with the sub-harmonics to its
// left. The lowest bin wins a tie; a window without a bin above 0 gives 0 and
// leaves its frequency as it was.
//
// Input:      fft (base/audio_fftbuffer); activates the block
// Outputs:    maxima_values, maxima_frequencies (double matrices, channels x
//             n + 1, or 2n + 1 with the sub-harmonics)
// Parameters: pitch (double, Hz, 0), number_of_armonics (int, 3, at most
//             limits::kMaxBufferSamples),
//             Inferior_Armonics (bool, false), interval_scaling_factor
//             (double, 1: the windows' width relative to the pitch's)
#include <cstdint>

#include "catalogs/base_audio/processing/audio_block.h"
#include "qev/IFftBuffer.h"
#include "qev/IMatrix.h"
#include "sdk/block_limits.h"

class CSpectralEnvelopExtractor final : public Qev::CCatalogBlock {
public:
    static constexpr double kDefaultPitch = 0.0;
    static constexpr std::int32_t kDefaultHarmonics = 3;
    static constexpr std::int32_t kMaxHarmonics = Qev::limits::kMaxBufferSamples;
    static constexpr bool kDefaultInferior = false;
    static constexpr double kDefaultScaling = 1.0;

    explicit CSpectralEnvelopExtractor(const Qev::OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // The largest magnitude of the bins of channel c in [a, b] Hz into the
    // column.
    void Search(std::int32_t c, std::int32_t column, double a, double b);

    Qev::IDouble* m_pitch = nullptr;
    Qev::IInt* m_harmonics = nullptr;
    Qev::IBool* m_inferior = nullptr;
    Qev::IDouble* m_scaling = nullptr;
    Qev::IFftBuffer* m_input = nullptr;
    Qev::IDatatype* m_values = nullptr;
    Qev::IDatatype* m_frequencies = nullptr;
    std::int32_t m_channels = 0;
    std::int32_t m_columns = 0;  // fixed at Init
    std::int32_t m_harmonicsAtInit = 0;  // the harmonics the columns of Init hold
};
