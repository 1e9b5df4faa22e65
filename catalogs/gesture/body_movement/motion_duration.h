#pragma once
// MotionDuration ("MotionDuration"): how long the motion and pause phases of
// a segmentation signal last. The signal is 0 during a pause and anything
// else during motion; when the phase changes, the length of the phase that
// just ended is written, counted in executions from the one that started it.
//
// Input:   SegmentationSignal (kernel double; activates, required)
// Outputs: MotionDuration, PauseDuration (kernel double)
// Parameters (design and run time): MeasureUnit (0 "Frames", 1
//   "Milliseconds"; 0), SamplingRate (executions per second, enabled only
//   for milliseconds; 25.0; a finite number above 0, refused otherwise when
//   set, and at Init in milliseconds), ContinuousOutput (false: an output is written
//   only when its phase ends; true: both, every execution).
//
// The first execution after Init decides whether the signal starts in a
// motion or a pause phase and counts as the first of it.
#include "catalogs/gesture/gesture_block.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CMotionDurationImpl final : public CGestureProcessingBlock {
public:
    explicit CMotionDurationImpl(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kFrames = 0;
    static constexpr std::int32_t kMilliseconds = 1;
    static constexpr std::int32_t kDefaultMeasureUnit = kFrames;
    static constexpr double kDefaultSamplingRate = 25.0;
    static constexpr bool kDefaultContinuousOutput = false;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void ResetPhases();
    double Converted(int count) const;
    void Write(IDouble* output, int count);

    IDouble* m_input = nullptr;
    IDouble* m_motion = nullptr;
    IDouble* m_pause = nullptr;
    IInt* m_unit = nullptr;
    IDouble* m_rate = nullptr;
    IBool* m_continuous = nullptr;

    bool m_first = true;
    bool m_moving = false;
    int m_count = 0;
    int m_lastPause = 0;
    int m_lastMotion = 0;
};

}  // namespace Qev
