#include "catalogs/base_math/geometry/point_distance.h"

#include <cmath>
#include <string>

namespace Qev::math {

namespace {

constexpr const char* kInputs[2] = {"Input X", "Input Y"};
constexpr const char* kOutputIDs[4] = {"Distance", "X Distance", "Y Distance", "Z Distance"};
constexpr const char* kAxisNames[4] = {"Distance", "X Axis Distance", "Y Axis Distance", "Z Axis Distance"};
constexpr const char* kAxisDescriptions[4] = {"Distance between a and b", "X axis distance between A and B",
                                              "Y axis distance between A and B", "Z axis distance between A and B"};

}  // namespace

template <class Points>
void CPointDistance<Points>::InitSignature()
{
    for (int i = 0; i < 2; ++i)
        RegisterBaseInput(pin_info(kInputs[i]).name(Points::kNames[i]).description(Points::kDescriptions[i]),
                          Points::kDoubleClass);
    for (int i = 0; i < kOutputs; ++i)
        RegisterKernelOutput(pin_info(kOutputIDs[i]).name(kAxisNames[i]).description(kAxisDescriptions[i]), "double");
    pin_info type("Type");
    type.name("Distance Type")
        .description("Signed distance or absolute distance.")
        .run_time(true)
        .combo({"Signed distance", "Absolute distance"}, true, true);
    m_type = RegisterIntParameter(type, kDefaultType);
}

template <class Points>
void CPointDistance<Points>::CheckSignature()
{
    for (const char* input : kInputs)
        AcceptStoredInput(input, {Points::kIntClass, Points::kDoubleClass});
    m_type = GetParameterDatatype<IInt>("Type");
    for (int i = 0; i < kOutputs; ++i)
        GetOutputSignature(kOutputIDs[i]);
    for (const char* input : kInputs)
        SetActivatingInput(input, true);
}

template <class Points>
bool CPointDistance<Points>::OnInit()
{
    try {
        for (int i = 0; i < kOutputs; ++i)
            m_outputs[i] = GetOutputDatatype<IDouble>(kOutputIDs[i]);
        m_a.bind(GetInputDatatype<typename Points::Point>(kInputs[0]));
        m_b.bind(GetInputDatatype<typename Points::Point>(kInputs[1]));
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

template <class Points>
bool CPointDistance<Points>::OnExecute()
{
    try {
        const auto a = Points::Read(*m_a);
        const auto b = Points::Read(*m_b);
        double d[Points::kAxes];
        double squares = 0;
        for (int i = 0; i < Points::kAxes; ++i) {
            d[i] = a[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i)];
            squares += d[i] * d[i];
        }
        const std::int32_t type = m_type->GetValue();
        if (type == kSigned || type == kAbsolute) {
            m_outputs[0]->SetValue(std::sqrt(squares));
            for (int i = 0; i < Points::kAxes; ++i)
                m_outputs[i + 1]->SetValue(type == kSigned ? d[i] : std::fabs(d[i]));
        }
        for (IDouble* output : m_outputs)
            Stamp(output);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

template class CPointDistance<Points2D>;
template class CPointDistance<Points3D>;

}  // namespace Qev::math
