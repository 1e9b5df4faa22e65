#pragma once
// Impulsivity ("Impulsivity"): detects impulsive gestures, short movements
// with enough motion during which the body's contraction changes quickly.
// A gesture runs while the segmented quantity of motion stays above 0.01;
// on the still frame that ends it, a gesture of at most GesDur frames whose
// quantity of motion reached Threshold gives II = (the Contraction Index's
// range over the gesture) / (its frames / Frames) and Maxtime = its frames,
// the still frame included. Every other frame writes 0 on both.
//
// Inputs:  Sqom, CI (kernel double; each activates; required)
// Outputs: II, Maxtime (kernel double)
// Parameters (design and run time): GesDur (frames, 25.0), Threshold
//   (quantity of motion, 0.02, in [0, 1]), Frames (frames per second, 25.0).
//
// An input outside [0, 1] posts a warning and writes 0 without touching
// the gesture. Frames = 0 makes the duration infinite and II 0.
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CImpulsivity final : public CCatalogBlock {
public:
    explicit CImpulsivity(const OBJECT_CREATIONCTX* context);

    static constexpr double kDefaultGestureDuration = 25.0;
    static constexpr double kDefaultThreshold = 0.02;
    static constexpr double kDefaultFrameRate = 25.0;
    // A quantity of motion above this is movement.
    static constexpr double kStillLevel = 0.01;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void ResetGesture();
    void Write(double index, double frames);

    IDouble* m_gestureDuration = nullptr;
    IDouble* m_threshold = nullptr;
    IDouble* m_frameRate = nullptr;
    IDouble* m_sqom = nullptr;
    IDouble* m_ci = nullptr;
    IDouble* m_index = nullptr;
    IDouble* m_maxtime = nullptr;

    double m_frames = 0.0;
    double m_largestMotion = 0.0;
    double m_largestContraction = 0.0;
    double m_smallestContraction = 0.0;
};

}  // namespace Qev
