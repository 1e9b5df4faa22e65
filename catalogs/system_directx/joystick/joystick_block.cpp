#include "catalogs/system_directx/joystick/joystick_block.h"

#include "kernel/objects/exception_impl.h"
#include "kernel/patch/timed_activation.h"
#include "qev/IInitInfos.h"

namespace Qev {

namespace {

constexpr const char* kDeviceName = "DeviceName";
constexpr const char* kSamplingPeriod = "SamplingPeriod";
constexpr const char* kRangeIDs[6] = {"XRangeMin", "XRangeMax", "YRangeMin", "YRangeMax", "ZRangeMin", "ZRangeMax"};
constexpr const char* kRangeNames[6] = {"X axis range min", "X axis range max", "Y axis range min",
                                        "Y axis range max", "Z axis range min", "Z axis range max"};
constexpr const char* kRangeDescriptions[6] = {
    "The minimum value along the x axis.", "The maximum value along the x axis.",
    "The minimum value along the y axis.", "The maximum value along the y axis.",
    "The minimum value along the z axis.", "The maximum value along the z axis."};

struct OutputPins {
    const char* switchID;
    const char* switchName;
    const char* switchDescription;
    bool switchDefault;
    const char* outputID;
    const char* outputName;
    const char* outputDescription;
    const char* classID;
    // The warning of a controller with none of the output's inputs.
    const char* missing;
};

constexpr OutputPins kPins[] = {
    {"EnableAxes", "Enable axes output", "If set to true, the x, y, z coordinates output is enabled.", true, "Axes",
     "Joystick axes", "The current x, y, and z values along the joystick axes.", "double-matrix",
     "This josystick does not support axes information. The corresponding output will not be activated.\n"},
    {"EnableAxesRotations", "Enable axis rotation output", "If set to true, the axis rotation output is enabled.",
     false, "AxesRotations", "Joystick axis rotations", "The current values of rotations along the joystick axes.",
     "double-matrix",
     "This josystick does not support axis rotation information. The corresponding output will not be "
     "activated.\n"},
    {"EnableButtons", "Enable buttons output", "If set to true, the buttons output is enabled.", true, "Buttons",
     "Joystick buttons", "The current state of the joystick buttons.", "int-matrix",
     "This josystick does not support buttons. The corresponding output will not be activated.\n"},
    {"EnableSliders", "Enable sliders output", "If set to true, the sliders output is enabled.", false, "Sliders",
     "Joystick sliders", "The current values of the joystick sliders.", "double-matrix",
     "This josystick does not support sliders. The corresponding output will not be activated.\n"},
    {"EnablePOVs", "Enable POVs output", "If set to true, the POVs output is enabled.", false, "POVs",
     "Joystick povs", "The current values of the joystick POVs.", "double-matrix",
     "This josystick does not support POVs. The corresponding output will not be activated.\n"},
};

constexpr const char* kMissingAxis[3] = {
    "This josystick does not support x axis information. The corresponding value will be set to 0.\n",
    "This josystick does not support y axis information. The corresponding value will be set to 0.\n",
    "This josystick does not support z axis information. The corresponding value will be set to 0.\n"};
constexpr const char* kMissingRotation[3] = {
    "This josystick does not support x axis rotation information. The corresponding value will be set to 0.\n",
    "This josystick does not support y axis rotation information. The corresponding value will be set to 0.\n",
    "This josystick does not support z axis rotation information. The corresponding value will be set to 0.\n"};

constexpr const char* kNotOpened =
    "The specified device (%s) could not be opened. The following exception occurred: %s\n";
constexpr const char* kBadPeriod = "Sampling period must be greater than 0: the activation period stays %lld.\n";

bool Any(const std::array<bool, 3>& flags) { return flags[0] || flags[1] || flags[2]; }

}  // namespace

CJoystickImpl::CJoystickImpl(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    scheduling->SetTimeBasedActivation(true);
    scheduling->GetTimeBasedActivationInfo()->SetPeriodic(true, kDefaultSamplingPeriod, 0);
}

CJoystickImpl::~CJoystickImpl() { OnDone(); }

double CJoystickImpl::ScaledAxis(std::int32_t raw, double minimum, double maximum)
{
    // The minimum is not added: the value runs from 0 to max - min.
    return (maximum - minimum) * (double(raw) + 32768.0) / 65535.0;
}

// ---- Signature ------------------------------------------------------------------------

void CJoystickImpl::InitSignature()
{
    RegisterStringParameter(
        pin_info(kDeviceName).opens(OPENED_DEVICE).name("Device name").description("The name of the joystick device.").run_time(false), "");
    RegisterKernelParameter<ITime>(pin_info(kSamplingPeriod)
                                       .name("Sampling period")
                                       .description("The sampling period for the joystick data stream.")
                                       .run_time(false),
                                   "time", kDefaultSamplingPeriod);
    for (const OutputPins& pins : kPins)
        RegisterBoolParameter(
            pin_info(pins.switchID).name(pins.switchName).description(pins.switchDescription).run_time(false),
            pins.switchDefault);
    for (std::size_t r = 0; r < 6; ++r)
        RegisterDoubleParameter(pin_info(kRangeIDs[r]).name(kRangeNames[r]).description(kRangeDescriptions[r])
                                    .run_time(true),
                                r % 2 == 0 ? kDefaultRangeMinimum : kDefaultRangeMaximum);
    for (std::size_t k = 0; k < kOutputs; ++k)
        if (kPins[k].switchDefault)
            DeclareOutput(k);
    FetchParameters();
    ApplyPeriod();
}

void CJoystickImpl::CheckSignature()
{
    FetchParameters();
    ApplyPeriod();
}

void CJoystickImpl::DoneSignature()
{
    m_deviceName = nullptr;
    m_period = nullptr;
    m_switches = {};
    m_ranges = {};
}

void CJoystickImpl::FetchParameters()
{
    m_deviceName = GetParameterDatatype<IString>(kDeviceName);
    m_period = GetParameterDatatype<ITime>(kSamplingPeriod);
    for (std::size_t k = 0; k < kOutputs; ++k)
        m_switches[k] = GetParameterDatatype<IBool>(kPins[k].switchID);
    for (std::size_t r = 0; r < 6; ++r)
        m_ranges[r] = GetParameterDatatype<IDouble>(kRangeIDs[r]);
}

void CJoystickImpl::DeclareOutput(std::size_t output)
{
    const OutputPins& pins = kPins[output];
    if (FindOutputSignature(pins.outputID))
        return;
    RegisterKernelOutput(pin_info(pins.outputID).name(pins.outputName).description(pins.outputDescription),
                         pins.classID);
}

void CJoystickImpl::ApplyPeriod()
{
    if (!m_period)
        return;
    ITimeBasedActivationInfo* timing = GetSchedulingInfo()->GetTimeBasedActivationInfo();
    // A period of 0 or less would run the block without a pause.
    if (m_period->GetValue() <= 0) {
        NotifyWarning(kBadPeriod, static_cast<long long>(timing->GetPeriod()));
        return;
    }
    timing->SetPeriod(ClockPeriodAtLeastTheShortest(*this, kSamplingPeriod));
}

void CJoystickImpl::OnChangedParameter(const std::string& id)
{
    if (id == kSamplingPeriod) {
        ApplyPeriod();
        return;
    }
    for (std::size_t k = 0; k < kOutputs; ++k) {
        if (id != kPins[k].switchID || !m_switches[k])
            continue;
        if (m_switches[k]->GetValue())
            DeclareOutput(k);
        else if (FindOutputSignature(kPins[k].outputID))
            Signature().RemoveOutput(kPins[k].outputID);
        FireSignatureChanged();
    }
}

// ---- Life -----------------------------------------------------------------------------

IDatatype* CJoystickImpl::ShapeOutput(std::size_t output, const char* classID, std::int32_t columns)
{
    auto* datatype = GetOutputDatatype<IDatatype>(kPins[output].outputID);
    counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", classID);
    shape->rows = 1;
    shape->columns = columns;
    datatype->Init(shape.get());
    return datatype;
}

bool CJoystickImpl::OnInit()
{
    OnDone();
    const std::string name = m_deviceName ? m_deviceName->GetValue() : "";
    try {
        m_held.reset(GetKernelServices()->CreateDevice("system", "joystick_device", name.c_str()));
        m_device = CheckCastResult(dynamic_cast<IJoystickDevice*>(m_held.get()));
        m_device->Open();
        for (std::int32_t a = 0; a < 3; ++a)
            if (m_device->HasAxis(a))
                m_device->SetAxisRange(a, kRawMinimum, kRawMaximum);
    } catch (const IException& e) {
        NotifyWarning(kNotOpened, name.c_str(), e.GetDescription());
        OnDone();
        return false;
    }
    try {
        for (std::int32_t a = 0; a < 3; ++a) {
            m_axes[std::size_t(a)] = m_device->HasAxis(a);
            m_rotations[std::size_t(a)] = m_device->HasAxisRotation(a);
        }
        m_buttonCount = m_device->GetButtonCount();
        m_sliderCount = m_device->GetSliderCount();
        m_povCount = m_device->GetPOVCount();
        auto valued = [&](std::size_t output, const std::array<bool, 3>& present, const char* const missing[3]) {
            if (!m_switches[output]->GetValue())
                return;
            m_outputs[output] = ShapeOutput(output, "double-matrix", 3);
            if (!Any(present)) {
                NotifyWarning("%s", kPins[output].missing);
                return;
            }
            for (std::size_t a = 0; a < 3; ++a)
                if (!present[a])
                    NotifyWarning("%s", missing[a]);
        };
        valued(kAxes, m_axes, kMissingAxis);
        valued(kRotations, m_rotations, kMissingRotation);
        auto counted = [&](std::size_t output, const char* classID, std::int32_t count) {
            if (!m_switches[output]->GetValue())
                return;
            m_outputs[output] = ShapeOutput(output, classID, count < 1 ? 1 : count);
            if (count < 1)
                NotifyWarning("%s", kPins[output].missing);
        };
        counted(kButtons, "int-matrix", m_buttonCount);
        counted(kSliders, "double-matrix", m_sliderCount);
        counted(kPOVs, "double-matrix", m_povCount);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    OnDone();
    return false;
}

void CJoystickImpl::WriteOutputs(TIME now)
{
    if (m_outputs[kAxes] && Any(m_axes)) {
        auto& axes = dynamic_cast<IMatrix<double>&>(*m_outputs[kAxes]);
        for (std::int32_t a = 0; a < 3; ++a)
            if (m_axes[std::size_t(a)])
                axes.SetValue(0, a, ScaledAxis(m_device->GetAxis(a), m_ranges[std::size_t(2 * a)]->GetValue(),
                                               m_ranges[std::size_t(2 * a + 1)]->GetValue()));
        m_outputs[kAxes]->SetCreationTime(now);
    }
    if (m_outputs[kRotations] && Any(m_rotations)) {
        auto& rotations = dynamic_cast<IMatrix<double>&>(*m_outputs[kRotations]);
        for (std::int32_t a = 0; a < 3; ++a)
            if (m_rotations[std::size_t(a)])
                rotations.SetValue(0, a, double(m_device->GetAxisRotation(a)));
        m_outputs[kRotations]->SetCreationTime(now);
    }
    if (m_outputs[kButtons] && m_buttonCount > 0) {
        auto& buttons = dynamic_cast<IMatrix<std::int32_t>&>(*m_outputs[kButtons]);
        for (std::int32_t b = 0; b < m_buttonCount; ++b)
            buttons.SetValue(0, b, m_device->GetButton(b));
        m_outputs[kButtons]->SetCreationTime(now);
    }
    if (m_outputs[kSliders] && m_sliderCount > 0) {
        auto& sliders = dynamic_cast<IMatrix<double>&>(*m_outputs[kSliders]);
        for (std::int32_t s = 0; s < m_sliderCount; ++s)
            sliders.SetValue(0, s, double(m_device->GetSlider(s)));
        m_outputs[kSliders]->SetCreationTime(now);
    }
    if (m_outputs[kPOVs] && m_povCount > 0) {
        auto& povs = dynamic_cast<IMatrix<double>&>(*m_outputs[kPOVs]);
        for (std::int32_t p = 0; p < m_povCount; ++p)
            povs.SetValue(0, p, double(static_cast<std::int32_t>(m_device->GetPOV(p))));
        m_outputs[kPOVs]->SetCreationTime(now);
    }
}

bool CJoystickImpl::OnExecute()
{
    if (!m_device)
        return true;
    try {
        const TIME now = Now();
        m_device->Update();
        WriteOutputs(now);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CJoystickImpl::OnDone()
{
    m_outputs = {};
    if (m_device) {
        try {
            m_device->Close();
        } catch (const IException&) {
            // Closing lets the node go; nothing of it can fail the block.
        }
    }
    m_device = nullptr;
    m_held.reset();
}

}  // namespace Qev
