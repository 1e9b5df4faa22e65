#include "catalogs/gesture/trajectory/get_trajectory_features.h"

#include <string>
#include <vector>

#include "catalogs/gesture/registration/gesture_icons.h"
#include "catalogs/gesture/gesture_messages.h"
#include "kernel/objects/pin_info.h"

namespace Qev {

using namespace gesture;

void CGetTrajectoryFeaturesImpl::InitSignature()
{
    RegisterKernelInput(pin_info(kInputTrajectory)
                            .name(IDS_FEATURES_INPUT_TRAJECTORY)
                            .description(IDS_FEATURES_INPUT_TRAJECTORY_DESCRIPTION),
                        "generic_datatype");
    RegisterKernelOutput(
        pin_info(kOutputFeature).name(IDS_FEATURES_OUTPUT).description(IDS_FEATURES_OUTPUT_DESCRIPTION), "double");
    pin_info feature(kFeatureToExtract);
    feature.name(IDS_FEATURE_TO_EXTRACT).description(IDS_FEATURE_TO_EXTRACT_DESCRIPTION);
    feature.combo(std::vector<std::string>{"Length", "Directness index"}, true, true);
    m_feature.reset(RegisterIntParameter(feature, kLength));
}

void CGetTrajectoryFeaturesImpl::CheckSignature()
{
    m_feature.reset(GetParameterDatatype<IInt>(kFeatureToExtract));
    ShowFeature();
}

void CGetTrajectoryFeaturesImpl::DoneSignature() { m_feature.reset(); }

void CGetTrajectoryFeaturesImpl::OnChangedParameter(const std::string& id)
{
    if (id == kFeatureToExtract)
        ShowFeature();
}

void CGetTrajectoryFeaturesImpl::ShowFeature()
{
    SetBlockBitmap(m_feature->GetValue() == kDirectnessIndex ? kDirectnessBitmap : kLengthBitmap);
    NotifyBitmapChanged();
}

bool CGetTrajectoryFeaturesImpl::OnInit()
{
    try {
        m_features = nullptr;
        m_input.reset(GetInputDatatype<IDatatype>(kInputTrajectory));
        auto* features = dynamic_cast<ITrajectoryFeatures*>(m_input.get());
        if (!features) {
            PostError("CGetTrajectoryFeaturesImpl::Init -- The provided input datatype is not a trajectory.\n");
            return false;
        }
        m_features = features;
        m_output.reset(GetOutputDatatype<IDouble>(kOutputFeature));
        m_output->Init(nullptr);
        return true;
    } catch (const IException& e) {
        PostDebug(e);
        return false;
    }
}

bool CGetTrajectoryFeaturesImpl::OnExecute()
{
    // Without a trajectory (Init failed) there is nothing to measure.
    if (!m_features || !m_output)
        return true;
    try {
        double value = 0.0;
        switch (m_feature->GetValue()) {
        case kLength:
            value = m_features->GetLength();
            break;
        case kDirectnessIndex:
            value = m_features->DirectnessIndex();
            break;
        default:
            PostError("CGetTrajectoryFeaturesImpl::Execute -- Unexpected feature to extract.\n");
            return true;
        }
        m_output->SetValue(value);
        m_output->SetCreationTime(ClockTime());
    } catch (const IException& e) {
        PostDebug(e);
    }
    return true;
}

void CGetTrajectoryFeaturesImpl::OnDone()
{
    m_features = nullptr;
    m_input.reset();
    m_output.reset();
}

}  // namespace Qev
