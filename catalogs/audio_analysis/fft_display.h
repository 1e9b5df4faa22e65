#pragma once
// FFTDisplay ("FFTDisplay"): the magnitude spectrum of an FFT buffer in the
// block's owner-drawn area, one trace per channel (the lab library's waveform
// window, labels off, values -1 to 1). Each channel shows its N/2 bins from
// DC on, as magnitude less 1, unscaled: a bin of magnitude 0 on the lower
// edge, one of 2 on the upper edge. The picture is min(N, 640) wide and three
// quarters as high until the display sizes it; each buffer asks the display
// to repaint. A loaded signature with the parameters of the older window
// display gets a warning naming them.
//
// Input: fft_data (base/audio_fftbuffer, required; declares the interface
//        kernel/static_time_series); activates the block
#include <cstdint>
#include <vector>

#include "catalogs/audio_analysis/analysis_block.h"
#include "catalogs/system/display/base_window.h"
#include "catalogs/system/display/kr_audio_window.h"
#include "common/primitives/signal.h"
#include "qev/IFftBuffer.h"

namespace Qev {

class CFFTDisplay final : public CBaseWindow<KRLibs::KRAudioWindow> {
public:
    static constexpr std::int32_t kMaximumWidth = 640;
    static constexpr double kLowest = -1.0;
    static constexpr double kHighest = 1.0;

    explicit CFFTDisplay(const OBJECT_CREATIONCTX* context);

    bool InvalidateDrawingResources(std::int32_t window) override;
    void OnSize(int width, int height) override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void Show();

    IFftBuffer* m_input = nullptr;
    spectral::InputShape m_shape;  // channels x N, fixed at Init
    std::vector<prim::c64> m_spectrum;
    std::vector<double> m_magnitudes;    // N/2 a channel
};

}  // namespace Qev
