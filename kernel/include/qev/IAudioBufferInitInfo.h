#pragma once
// The init info of the audio buffer ("base", "audio_buffer"): sampling rate,
// samples per channel and channel count. Its range is always -1.0 to 1.0
// (SetRange changes nothing). The six operations of the shape come first, in
// this order, since modules call them by position.
#include <cstdint>

#include "qev/ITimeSeries.h"

namespace Qev {

class QEV_EXPORT IAudioBufferInitInfo : public IStaticTimeSeriesInitInfo {
protected:
    ~IAudioBufferInitInfo() = default;
};

}  // namespace Qev
