#pragma once
// ImageAudioDisplay ("DrawAudio"): draws the waveform of every channel of an
// audio buffer as a strip chart (strip_chart.h) over the image passing
// through, samples in [-1, 1] from the strip's bottom to its top row; with
// labels also the buffer's duration ("Durate %.2f ms") at the bottom right
// and its presentation time ("%.2f ms") at the bottom left, in red.
//
// Inputs:     InputImage "Image" (image; required, read-write): the background
//             InputData00 "Audio" (audio buffer; required): at least one channel
// Output:     OutputImage "Output" (image): the background's format and size
// Parameters: FontAxis "Font Axis" (font; kept, the texts use Arial 10 px)
//             Label "Label" (bool, true): captions, scales and times
#include "catalogs/base/display/strip_chart.h"

namespace Qev {

class CDrawAudioImpl final : public base::CStripChartBlock {
public:
    explicit CDrawAudioImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDatatype* m_audio = nullptr;
};

}  // namespace Qev
