#include "catalogs/base/display/audio_drawing.h"

#include <cstdio>

#include "qev/IAudioBuffer.h"
#include "qev/ITimeSeries.h"

namespace Qev {

using namespace base;

namespace {

constexpr const char* kAudio = "InputData00";

std::string Formatted(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

CDrawAudioImpl::CDrawAudioImpl(const OBJECT_CREATIONCTX* context) : CStripChartBlock(context)
{
    ActivateOn({"InputImage"});
}

void CDrawAudioImpl::InitSignature()
{
    RegisterStripPins(pin_info(kAudio).name("Audio").description("Audio Input").audio_buffer_type().required(true));
}

void CDrawAudioImpl::CheckSignature()
{
    Checked([&] { CheckStripPins(kAudio); });
}

bool CDrawAudioImpl::OnInit()
{
    return Guarded(
        [&] {
            m_audio = GetInputDatatype<IAudioBuffer>(kAudio);
            // The strips divide the image by the channel count.
            if (dynamic_cast<IStaticTimeSeries&>(*m_audio).GetNumChannels() <= 0) {
                NotifyError("DrawAudio -- The audio buffer has no channels.\n");
                return false;
            }
            InitImages();
            return true;
        },
        false);
}

bool CDrawAudioImpl::OnExecute()
{
    return Guarded(
        [&] {
            // The buffer's shape is read afresh at every activation.
            auto& series = dynamic_cast<IStaticTimeSeries&>(*m_audio);
            const int channels = series.GetNumChannels();
            const std::int64_t samples = series.GetNumSamples();
            const double rate = series.GetSamplingRate();
            const int milliseconds = rate > 0 ? int(samples * 1000.0 / rate) : 0;
            DrawFrame([&](const StripSurface& surface, bool labels, tqc::draw::CTQCanvas* canvas) {
                const std::optional<StripLayout> layout =
                    StripLayout::Of(surface.width, surface.height, channels, labels);
                if (!layout)
                    return;
                for (int strip = 0; strip < channels; ++strip) {
                    const double* s = series.GetChannelData(channels - 1 - strip);
                    DrawStripGrid(surface, *layout, strip);
                    if (s)
                        DrawStripTrace(surface, *layout, strip, samples, [s](std::int64_t i) { return s[i]; });
                }
                if (!canvas)
                    return;
                DrawStripLabels(*canvas, *layout);
                const tqc::draw::FontSpec font = StripFont();
                const std::string duration = Formatted("Durate %.2f ms", milliseconds);
                const tqc::draw::TextExtent extent = canvas->measureText(duration, font);
                const double row = surface.height - (extent.height + layout->gap) / 2;
                canvas->drawText(duration, font, kStripCaption, {surface.width - 5 - extent.width, row});
                // A buffer without a presentation time shows none.
                if (const TIME presented = m_audio->GetPresentationTime(); presented != TIME_UNKNOWN)
                    canvas->drawText(Formatted("%.2f ms", presented / 10000.0), font, kStripCaption, {28.0, row});
            });
            return true;
        },
        true);
}

void CDrawAudioImpl::OnDone()
{
    m_audio = nullptr;
    DoneStrips();
}

}  // namespace Qev
