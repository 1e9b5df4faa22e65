#pragma once
// SpectrumAnalyzer ("spectrum_analyzer"): a band analyzer over an FFT buffer
// (packed layout): the frequency axis cut at the edges of "matrix_param" (Hz,
// increasing), and per channel the energy of each band, 10 log10 of the sum of
// its bins' powers. K edges make K + 1 bands, from 0 Hz to half the sampling
// rate; a band without bins or without energy (silence, edges out of order)
// gives 0, not minus infinity.
//
// Input:      Fft (base/audio_fftbuffer); activates the block
// Output:     Spectrum (double matrix, channels x K + 1)
// Parameter:  matrix_param (double matrix of one row, 10000, 20000, 30000;
//             its columns may change while running, its one row may not)
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base_audio/processing/audio_block.h"
#include "qev/IFftBuffer.h"
#include "qev/IMatrix.h"

class CSpectrumAnalyzer final : public Qev::CCatalogBlock {
public:
    static constexpr double kDefaultEdges[] = {10000.0, 20000.0, 30000.0};

    explicit CSpectrumAnalyzer(const Qev::OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, Qev::IDatatype* value) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    Qev::IDatatype* m_edges = nullptr;
    Qev::IFftBuffer* m_input = nullptr;
    Qev::IDatatype* m_output = nullptr;
    std::int32_t m_channels = 0;
    std::int32_t m_bands = 0;  // K + 1, fixed at Init
    std::vector<double> m_power;
};
