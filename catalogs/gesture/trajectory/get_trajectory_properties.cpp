#include "catalogs/gesture/trajectory/get_trajectory_properties.h"

#include <string>

#include "catalogs/gesture/gesture_messages.h"
#include "kernel/objects/pin_info.h"

namespace Qev {

namespace {

using namespace gesture;
using Properties = CGetTrajectoryPropertiesImpl;

// A flag: its id and texts, its outputs (id, texts, kernel class; a second
// one or none) and its value at first.
struct OutputPin {
    const char* id;
    int name;
    int description;
    const char* classID;
};
struct FlagRow {
    const char* id;
    const char* name;
    const char* description;
    OutputPin outputs[2];
    bool value;
};
const FlagRow kFlags[] = {
    {Properties::kOutputType,
     "Output type",
     "Set this parameter to true to return the type of the input trajectory.",
     {{Properties::kType, IDS_PROPERTY_TYPE, IDS_PROPERTY_TYPE_DESCRIPTION, "string"}, {}},
     false},
    {Properties::kOutputLabel,
     "Output label",
     "Set this parameter to true to return the label of the input trajectory.",
     {{Properties::kLabel, IDS_PROPERTY_LABEL, IDS_PROPERTY_LABEL_DESCRIPTION, "string"}, {}},
     false},
    {Properties::kOutputSamplingRate,
     "Output sampling rate",
     "Set this parameter to true to return the sampling rate of the input trajectory.",
     {{Properties::kSamplingRate, IDS_PROPERTY_SAMPLING_RATE, IDS_PROPERTY_SAMPLING_RATE_DESCRIPTION, "double"}, {}},
     false},
    {Properties::kOutputIsSizeFixed,
     "Output size policy",
     "Set this parameter to true to return whether the number of points of the input trajectory is fixed and, when "
     "it is, its maximum number of points.",
     {{Properties::kIsSizeFixed, IDS_PROPERTY_IS_SIZE_FIXED, IDS_PROPERTY_IS_SIZE_FIXED_DESCRIPTION, "bool"},
      {Properties::kMaxSize, IDS_PROPERTY_MAX_SIZE, IDS_PROPERTY_MAX_SIZE_DESCRIPTION, "int"}},
     false},
    {Properties::kOutputSize,
     "Output number of points",
     "Set this parameter to true to return the current number of points of the input trajectory.",
     {{Properties::kSize, IDS_PROPERTY_SIZE, IDS_PROPERTY_SIZE_DESCRIPTION, "int"}, {}},
     true},
};

constexpr const char* kNoOutput = "The block must have at least one output.\n";

}  // namespace

void CGetTrajectoryPropertiesImpl::InitSignature()
{
    RegisterKernelInput(pin_info(kInputTrajectory)
                            .name(IDS_PROPERTIES_INPUT_TRAJECTORY)
                            .description(IDS_PROPERTIES_INPUT_TRAJECTORY_DESCRIPTION),
                        "generic_datatype");
    const OutputPin& size = kFlags[kSizeFlag].outputs[0];
    RegisterKernelOutput(pin_info(size.id).name(size.name).description(size.description), size.classID);
    for (const FlagRow& row : kFlags) {
        pin_info flag(row.id);
        flag.name(row.name).description(row.description).run_time(false);
        RegisterBoolParameter(flag, row.value);
    }
    TakeFlags();
}

void CGetTrajectoryPropertiesImpl::CheckSignature() { TakeFlags(); }

void CGetTrajectoryPropertiesImpl::TakeFlags()
{
    for (int flag = 0; flag < kFlagCount; ++flag)
        m_flags[flag].reset(GetParameterDatatype<IBool>(kFlags[flag].id));
}

void CGetTrajectoryPropertiesImpl::DoneSignature()
{
    for (counted<IBool>& flag : m_flags)
        flag.reset();
}

bool CGetTrajectoryPropertiesImpl::OnChangingParameter(const std::string& id, IDatatype* value)
{
    for (int flag = 0; flag < kFlagCount; ++flag) {
        if (id != kFlags[flag].id)
            continue;
        if (interface_cast<IBool>(value)->GetValue())
            return true;
        for (int other = 0; other < kFlagCount; ++other)
            if (other != flag && IsOn(static_cast<Flag>(other)))
                return true;
        PostError(kNoOutput);
        return false;
    }
    return true;
}

void CGetTrajectoryPropertiesImpl::OnChangedParameter(const std::string& id)
{
    try {
        for (int flag = 0; flag < kFlagCount; ++flag)
            if (id == kFlags[flag].id)
                DeclareOutputs(static_cast<Flag>(flag));
    } catch (const IException& e) {
        PostDebug(e);
    }
}

void CGetTrajectoryPropertiesImpl::DeclareOutputs(Flag flag)
{
    for (const OutputPin& output : kFlags[flag].outputs) {
        if (!output.id)
            continue;
        if (IsOn(flag))
            RegisterKernelOutput(pin_info(output.id).name(output.name).description(output.description), output.classID);
        else
            Signature().RemoveOutput(output.id);
    }
    FireSignatureChanged();
}

bool CGetTrajectoryPropertiesImpl::OnInit()
{
    try {
        m_input.reset(GetInputDatatype<IDatatype>(kInputTrajectory));
        m_attributes = dynamic_cast<ITrajectoryAttributes*>(m_input.get());
        if (!m_attributes) {
            PostError("CGetTrajectoryPropertiesImpl::Init -- The provided input datatype is not a trajectory.\n");
            return false;
        }
        if (IsOn(kTypeFlag))
            TakeOutput(m_type, kType);
        if (IsOn(kLabelFlag))
            TakeOutput(m_label, kLabel);
        if (IsOn(kRateFlag))
            TakeOutput(m_samplingRate, kSamplingRate);
        if (IsOn(kFixedFlag)) {
            TakeOutput(m_isSizeFixed, kIsSizeFixed);
            TakeOutput(m_maxSize, kMaxSize);
        }
        if (IsOn(kSizeFlag))
            TakeOutput(m_size, kSize);
        return true;
    } catch (const IException& e) {
        PostDebug(e);
        return false;
    }
}

bool CGetTrajectoryPropertiesImpl::OnExecute()
{
    if (!m_attributes)
        return true;
    try {
        if (m_type) {
            const auto kind =
                trajectory_kinds::KindOf(interface_cast<ITrajectoryBase>(m_input.get())->GetTrajectoryClassID());
            if (kind)
                m_type->SetValue(trajectory_kinds::kComboItems[*kind]);
            StampWithClock(m_type.get());
        }
        if (m_label) {
            m_label->SetValue(m_attributes->GetLabel());
            StampWithClock(m_label.get());
        }
        if (m_samplingRate) {
            m_samplingRate->SetValue(m_attributes->GetSampleRate());
            StampWithClock(m_samplingRate.get());
        }
        if (m_isSizeFixed) {
            const bool fixed = m_attributes->IsSizeFixed();
            m_isSizeFixed->SetValue(fixed);
            StampWithClock(m_isSizeFixed.get());
            if (fixed) {
                m_maxSize->SetValue(m_attributes->GetMaxNumPoints());
                StampWithClock(m_maxSize.get());
            }
        }
        if (m_size) {
            m_size->SetValue(m_attributes->GetNumberOfPoints());
            StampWithClock(m_size.get());
        }
    } catch (const IException& e) {
        PostDebug(e);
    }
    return true;
}

void CGetTrajectoryPropertiesImpl::OnDone()
{
    m_attributes = nullptr;
    m_input.reset();
    m_type.reset();
    m_label.reset();
    m_samplingRate.reset();
    m_isSizeFixed.reset();
    m_maxSize.reset();
    m_size.reset();
}

}  // namespace Qev
