#include "catalogs/gesture/expressivity_space/impulsivity_index.h"

#include <exception>

namespace Qev {

namespace {

constexpr const char* kGestureDuration = "GesDur";
constexpr const char* kThreshold = "Threshold";
constexpr const char* kFrameRate = "Frames";
constexpr const char* kSqom = "Sqom";
constexpr const char* kCi = "CI";
constexpr const char* kIndex = "II";
constexpr const char* kMaxtime = "Maxtime";

constexpr const char* kSqomOutOfRange = "\nImpulsivityIndex: input value of SQoM is out of range [0,1]";
constexpr const char* kCiOutOfRange = "\nImpulsivityIndex: input value of CI is out of range [0,1]";

pin_info Parameter(const char* id, const char* description)
{
    return std::move(pin_info(id).name(id).description(description).design_time(true).run_time(true));
}

bool InUnitRange(double value) { return value >= 0.0 && value <= 1.0; }

}  // namespace

CImpulsivity::CImpulsivity(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kCi, kSqom});
}

void CImpulsivity::InitSignature()
{
    m_gestureDuration =
        RegisterDoubleParameter(Parameter(kGestureDuration, "Gesture duration Threshold"), kDefaultGestureDuration);
    pin_info threshold = Parameter(kThreshold, "SQoM threshold");
    threshold.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    m_threshold = RegisterDoubleParameter(threshold, kDefaultThreshold);
    m_frameRate = RegisterDoubleParameter(Parameter(kFrameRate, "Frame rate"), kDefaultFrameRate);
    RegisterInput(pin_info(kSqom).name("Segmentened Quantity of Motion")
                      .description("Segmented gesture Quantity of Motion").required(true).double_type());
    RegisterInput(pin_info(kCi).name("Contraction Index").description("Contraction Index").required(true)
                      .double_type());
    RegisterOutput(pin_info(kIndex).name(kIndex).description("Impulsivity_Index").double_type());
    RegisterOutput(pin_info(kMaxtime).name(kMaxtime).description(kMaxtime).double_type());
}

void CImpulsivity::CheckSignature()
{
    m_gestureDuration = GetParameterDatatype<IDouble>(kGestureDuration);
    m_threshold = GetParameterDatatype<IDouble>(kThreshold);
    m_frameRate = GetParameterDatatype<IDouble>(kFrameRate);
    GetInputSignature(kCi);
    GetInputSignature(kSqom);
    GetOutputSignature(kIndex);
    GetOutputSignature(kMaxtime);
}

void CImpulsivity::DoneSignature()
{
    m_gestureDuration = nullptr;
    m_threshold = nullptr;
    m_frameRate = nullptr;
}

void CImpulsivity::ResetGesture()
{
    m_frames = 0.0;
    m_largestMotion = 0.0;
    m_largestContraction = 0.0;
    m_smallestContraction = 0.0;
}

bool CImpulsivity::OnInit()
{
    try {
        m_ci = GetInputDatatype<IDouble>(kCi);
        m_sqom = GetInputDatatype<IDouble>(kSqom);
        m_index = GetOutputDatatype<IDouble>(kIndex);
        m_maxtime = GetOutputDatatype<IDouble>(kMaxtime);
    } catch (const IException&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
    ResetGesture();
    return true;
}

void CImpulsivity::Write(double index, double frames)
{
    m_index->SetValue(index);
    Stamp(m_index);
    m_maxtime->SetValue(frames);
    Stamp(m_maxtime);
}

bool CImpulsivity::OnExecute()
{
    const double s = m_sqom->GetValue();
    const double c = m_ci->GetValue();
    if (!InUnitRange(s)) {
        NotifyWarning("%s", kSqomOutOfRange);
    } else if (!InUnitRange(c)) {
        NotifyWarning("%s", kCiOutOfRange);
    } else {
        if (m_frames == 0.0)
            m_smallestContraction = c;
        m_frames += 1.0;
        if (s > kStillLevel) {
            if (s > m_largestMotion)
                m_largestMotion = s;
            if (c > m_largestContraction)
                m_largestContraction = c;
            else if (c < m_smallestContraction)
                m_smallestContraction = c;
        } else if (m_frames <= m_gestureDuration->GetValue() && m_largestMotion >= m_threshold->GetValue()) {
            Write((m_largestContraction - m_smallestContraction) / (m_frames / m_frameRate->GetValue()), m_frames);
            ResetGesture();
            return true;
        } else {
            ResetGesture();
        }
    }
    Write(0.0, 0.0);
    return true;
}

void CImpulsivity::OnDone()
{
    m_ci = nullptr;
    m_sqom = nullptr;
    m_index = nullptr;
    m_maxtime = nullptr;
}

}  // namespace Qev
