#pragma once
// AudioDisplay ("audio_display_gdi"): the channels of the audio buffer (or
// any static time series) at its input as waveforms in the block's
// owner-drawn area, one strip per channel (the last on top) or all in one
// strip, with optional value labels, the buffer's duration and its time
// stamp. The waveform window draws; the block feeds it at every execution
// and asks the display to repaint. The drawing area follows the buffer
// length at Init (as many columns as samples, at most 640; three quarters as
// high) and the display's size afterwards.
//
// Input:      input_audio "Audio Buffer" (any datatype that is a static time
//             series; activates the block)
// Parameters: Label "Label" (bool, true; design and run time)
//             Merge channels "Merge channels" (bool, false; design time)
#include <cstdint>
#include <string>

#include "catalogs/system/display/base_window.h"
#include "catalogs/system/display/kr_audio_window.h"
#include "qev/ITimeSeries.h"

namespace Qev {

class CAudioDisplayGDI final : public CBaseWindow<KRLibs::KRAudioWindow> {
public:
    static constexpr std::int32_t kMaximumColumns = 640;
    static constexpr bool kDefaultLabel = true;
    static constexpr bool kDefaultMerge = false;

    explicit CAudioDisplayGDI(const OBJECT_CREATIONCTX* context);
    ~CAudioDisplayGDI() override;

    bool InvalidateDrawingResources(std::int32_t window) override;
    void OnSize(int width, int height) override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDatatype* m_input = nullptr;
    ITimeSeries* m_series = nullptr;
    IBool* m_label = nullptr;
    IBool* m_merge = nullptr;
};

}  // namespace Qev
