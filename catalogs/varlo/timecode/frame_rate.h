#pragma once
// The timecode frame rate that the SMPTE blocks share: a combo parameter
// frame_rate of four standard rates and Custom, the custom rate used with
// Custom, and (for the blocks of the packed SMPTE integer) the sampling rate
// of the subframes; and the length of one timecode frame in kernel ticks.
//
//   frame_rate               "TimeCode Framerate", combo Custom,
//                            ATSC24/film (24fps), NSTC (29.97fps), PAL (25fps),
//                            ATSC30 (30fps)
//   custom_frame_rate        "Custom Framerate", double, from 0
//   subframe_sampling_rate   "Sampling rate", int, from 1 to 10,000,000 (a
//                            subframe of a tick at least)
//
// The declarations set no value; each block sets its own defaults.
#include <cstdint>

#include "qev/IScalarDatatypes.h"
#include "qev/types.h"
#include "sdk/catalog_block.h"

namespace Qev::varlo {

enum FrameRateChoice : std::int32_t {
    kCustomFrameRate = 0,
    kFilmFrameRate = 1,   // 24
    kNtscFrameRate = 2,   // 29.97, a frame of 1/30 s here
    kPalFrameRate = 3,    // 25
    kAtsc30FrameRate = 4, // 30
};

inline constexpr std::int32_t kMaxSubframeSamplingRate = 10'000'000;

// The length of one timecode frame: trunc(10,000,000 / rate) ticks, with 30
// frames a second for NSTC; Custom: the infinite time for a rate of 0 (or no
// number) and a rate so low that its frame is longer than TIME holds, the
// unknown time for a rate below 0. Any other choice: the infinite time.
TIME FrameDuration(std::int32_t choice, double customRate);
// The length of one subframe, trunc(10,000,000 / rate) ticks: 0 for a rate
// above 10,000,000 or below 1.
TIME SubframeDuration(std::int32_t samplingRate);

// A block that declares the timecode frame-rate parameters (each Declare call
// sets its default) and binds them.
class CTimecodeBlock : public CCatalogBlock {
public:
    using CCatalogBlock::CCatalogBlock;

protected:
    void DeclareFrameRateParameter(std::int32_t value);
    void DeclareCustomFrameRateParameter(double value);
    void DeclareSubframeSamplingRateParameter(std::int32_t value);
    // Binds the parameters of a stored signature (the sampling rate when the
    // block has it), and lets them go.
    void BindTimecodeParameters(bool samplingRate);
    void ReleaseTimecodeParameters();
    // False, with the message "Invalid sampling rate %d: must be greater
    // than or equal to 0\n" (the text stored patches' users know), when the
    // sampling rate is below 1 or, for a block that divides by the subframe,
    // gives a subframe of no tick (above 10,000,000, from a patch stored
    // without the bound).
    bool CheckSubframeSamplingRate(bool divides);
    // The lengths of a frame and a subframe that the parameters give now.
    TIME FrameLength() const { return FrameDuration(m_frameRate->GetValue(), m_customRate->GetValue()); }
    TIME SubframeLength() const { return SubframeDuration(m_samplingRate->GetValue()); }

    IInt* m_frameRate = nullptr;
    IDouble* m_customRate = nullptr;
    IInt* m_samplingRate = nullptr;
};

}  // namespace Qev::varlo
