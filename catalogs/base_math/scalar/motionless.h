#pragma once
// *Motionless ("Motionless"): watches an int position (X, Y) and turns its
// bool output true once the position has stayed within +-DX by +-DY of a
// reference point for a duration; a position outside the box turns it false,
// re-centres the box on the previous position and restarts the time. The
// block asks the engine for one activation at each deadline, so that it wakes
// up when no new position arrives (one pending request per deadline).
//
// Inputs:     InputX, InputY (int)
// Output:     OutputMotionLess (bool)
// Parameters: ParameterDeltaX, ParameterDeltaY (>= 0, 0)
//             ParameterDuration (time; design time; the first deadline is this
//             clock time itself)
//             ParameterActive (true; false keeps the output false)
#include <string>

#include "sdk/catalog_block.h"

namespace Qev {

class CMotionless final : public CCatalogBlock {
public:
    explicit CMotionless(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    void TakeParameters();
    // One activation at the deadline, unless one is pending for it already.
    void RequestAt(TIME deadline);

    IInt* m_inputX = nullptr;
    IInt* m_inputY = nullptr;
    IBool* m_output = nullptr;
    IInt* m_deltaXParameter = nullptr;
    IInt* m_deltaYParameter = nullptr;
    ITime* m_durationParameter = nullptr;
    IBool* m_activeParameter = nullptr;
    bool m_active = true;
    std::int32_t m_deltaX = 0;
    std::int32_t m_deltaY = 0;
    std::int32_t m_referenceX = 0;
    std::int32_t m_referenceY = 0;
    std::int32_t m_previousX = 0;
    std::int32_t m_previousY = 0;
    TIME m_duration = 0;
    TIME m_deadline = 0;
    TIME m_requested = -1;  // the deadline of the pending request
};

}  // namespace Qev
