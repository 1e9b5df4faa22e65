#include "catalogs/base/devices/zstar_in.h"

#include <string>

namespace Qev {

namespace {

constexpr const char* kInput = "InputSerialData";
constexpr const char* kMode = "ParamAccelOutputMode";
constexpr const char* kText = "OutputString";
constexpr const char* kButtonS1 = "OutputButtonS1";
constexpr const char* kButtonS2 = "OutputButtonS2";
constexpr const char* kTemperature = "OutputTemperature";
constexpr const char* kVoltage = "OutputVoltage";
constexpr const char* kComponentIDs[] = {"OutputXAccel", "OutputYAccel", "OutputZAccel"};
constexpr const char* kMatrixOutput = "OutputAccelMatrix";

constexpr const char* kModeDescription =
    "Specifies the datatype or format used to output the accelleration values.When is selected 'floating point "
    "components' the accelleration values is returned separated into X, Y, Z components.In the other case the "
    "accelleration values is returned into a vertical [ X ; Y ; Z] matrix.";

// The first bytes of the packets, and where their readings lie.
constexpr std::uint8_t kAcceleration = 'x';
constexpr std::uint8_t kCalibration = 'X';
constexpr std::uint8_t kStatus = 's';
constexpr std::size_t kAccelerationAt[] = {1, 4, 7};
constexpr std::size_t kOffsetAt[] = {1, 6, 11};  // each reference follows its offset
constexpr std::size_t kFlagsAt = 1;
constexpr std::size_t kTemperatureAt = 3;
constexpr std::size_t kVoltageAt = 6;
// What the text shows for the button flags: their value plus this ('1'..'4').
constexpr std::uint8_t kFlagsShown = 0x31;

}  // namespace

std::size_t CZStarIN::PacketLength(std::uint8_t first)
{
    switch (first) {
    case '0':
    case '1':
    case '2':
    case '3':
    case 'N':
    case 'z':
        return 1;
    case 'k':
        return 7;
    case kStatus:
        return 8;
    case kAcceleration:
        return 9;
    case kCalibration:
        return 15;
    default:
        return kMaxPacket;
    }
}

CZStarIN::CZStarIN(const OBJECT_CREATIONCTX* context) : CBaseBlock(context) { ActivateOn({kInput}, true); }

void CZStarIN::InitSignature()
{
    RegisterKernelInput(pin_info(kInput).name("Serial Data").description("Bytes received from the ZStar serial port."),
                        "byte");
    pin_info mode(kMode);
    mode.name("Acceleration output")
        .description(kModeDescription)
        .combo({"floating point components", "floating point matrix"}, true, true);
    m_modeParameter = RegisterIntParameter(mode, kComponents);
    m_mode = kComponents;
    RegisterKernelOutput(
        pin_info(kText).name(kText).description(
            "Raw data packet, formatted as string, received from ZStar serial port."),
        "string");
    RegisterKernelOutput(pin_info(kButtonS1).name(kButtonS1).description("S1 button status of ZStar sensor board"),
                         "bool");
    RegisterKernelOutput(pin_info(kButtonS2).name(kButtonS2).description("S2 button status of ZStar sensor board"),
                         "bool");
    RegisterKernelOutput(
        pin_info(kTemperature).name(kTemperature).description("Temperature of ZStar sensor board"), "double");
    RegisterKernelOutput(pin_info(kVoltage).name(kVoltage).description(
                             "Battery voltage of ZStar sensor board. Normal voltage is 3.6 Volts, when this value "
                             "is under 3.2 Volts the battery can be considered depleted."),
                         "double");
    DeclareAccelerationOutputs();
}

void CZStarIN::DeclareAccelerationOutputs()
{
    if (m_mode == kMatrix) {
        RegisterKernelOutput(
            pin_info(kMatrixOutput).name(kMatrixOutput).description("accelleration as [ X ; Y ; Z] column vector"),
            "double-matrix");
        return;
    }
    constexpr const char* kAxes[] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis)
        RegisterKernelOutput(pin_info(kComponentIDs[axis])
                                 .name(kComponentIDs[axis])
                                 .description(std::string(kAxes[axis]) + " component of accelleration"),
                             "double");
}

void CZStarIN::RemoveAccelerationOutputs()
{
    for (const char* id : kComponentIDs)
        Signature().RemoveOutput(id);
    Signature().RemoveOutput(kMatrixOutput);
}

void CZStarIN::CheckSignature()
{
    Checked([&] {
        GetInputSignature(kInput);
        m_modeParameter = GetParameterDatatype<IInt>(kMode);
        for (const char* id : {kText, kButtonS1, kButtonS2, kTemperature, kVoltage})
            GetOutputSignature(id);
        // The outputs that the stored mode declared.
        m_mode = m_modeParameter->GetValue();
        if (m_mode == kMatrix)
            GetOutputSignature(kMatrixOutput);
        else
            for (const char* id : kComponentIDs)
                GetOutputSignature(id);
    });
}

void CZStarIN::DoneSignature() { m_modeParameter = nullptr; }

void CZStarIN::OnChangedParameter(const std::string& id)
{
    if (id != kMode || !m_modeParameter)
        return;
    try {
        // The outputs bound for a run go with their pins; the next Init binds
        // the new ones.
        ReleaseAccelerationOutputs();
        RemoveAccelerationOutputs();
        m_mode = m_modeParameter->GetValue();
        DeclareAccelerationOutputs();
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CZStarIN::OnInit()
{
    return Guarded(
        [&] {
            m_mode = m_modeParameter ? m_modeParameter->GetValue() : kComponents;
            m_expected = 1;
            m_count = 0;
            m_input = GetInputDatatype<IByte>(kInput);
            m_text = GetOutputDatatype<IString>(kText);
            if (m_mode == kMatrix) {
                m_matrix = GetOutputDatatype<IDoubleMatrix>(kMatrixOutput);
                counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
                shape->rows = 3;
                shape->columns = 1;
                m_matrix->Init(shape.get());
            } else {
                for (int axis = 0; axis < 3; ++axis)
                    m_components[axis] = GetOutputDatatype<IDouble>(kComponentIDs[axis]);
            }
            m_buttonS1 = GetOutputDatatype<IBool>(kButtonS1);
            m_buttonS2 = GetOutputDatatype<IBool>(kButtonS2);
            m_temperature = GetOutputDatatype<IDouble>(kTemperature);
            m_voltage = GetOutputDatatype<IDouble>(kVoltage);
            return true;
        },
        false);
}

std::int32_t CZStarIN::Reading(std::size_t at) const { return (m_packet[at] << 8) | m_packet[at + 1]; }

void CZStarIN::Write(IDouble* output, double value)
{
    output->SetValue(value);
    Stamp(output);
}

void CZStarIN::DecodeAcceleration()
{
    std::array<double, 3> values{};
    for (int axis = 0; axis < 3; ++axis) {
        const Calibration& c = m_calibration[axis];
        const float above = static_cast<float>(Reading(kAccelerationAt[axis]) - c.offset);
        const float span = static_cast<float>(c.reference - c.offset);
        values[axis] = static_cast<double>(above / span);
    }
    if (m_matrix) {
        auto& cells = dynamic_cast<IMatrix<double>&>(*m_matrix);
        for (int axis = 0; axis < 3; ++axis)
            cells.SetValue(axis, 0, values[axis]);
        Stamp(m_matrix);
    }
    for (int axis = 0; axis < 3; ++axis)
        if (m_components[axis])
            Write(m_components[axis], values[axis]);
}

void CZStarIN::DecodeCalibration()
{
    for (int axis = 0; axis < 3; ++axis) {
        m_calibration[axis].offset = Reading(kOffsetAt[axis]);
        m_calibration[axis].reference = Reading(kOffsetAt[axis] + 2);
    }
}

void CZStarIN::DecodeStatus()
{
    const std::uint8_t flags = m_packet[kFlagsAt];
    m_buttonS1->SetValue((flags & 1) != 0);
    Stamp(m_buttonS1);
    m_buttonS2->SetValue((flags & 2) != 0);
    Stamp(m_buttonS2);
    const float temperatureReading = static_cast<float>(Reading(kTemperatureAt));
    const float voltageReading = static_cast<float>(Reading(kVoltageAt));
    const float ratio = temperatureReading * 1.2f / voltageReading;
    const double d = static_cast<double>(ratio) - 0.7012;
    double temperature = 25 - d / 0.001646;
    if (temperature < 25)
        temperature = 25 - d / 0.001769;
    Write(m_temperature, temperature);
    Write(m_voltage, static_cast<double>(78643.2f / voltageReading));
    m_packet[kFlagsAt] = static_cast<std::uint8_t>(flags + kFlagsShown);
}

bool CZStarIN::OnExecute()
{
    return Guarded(
        [&] {
            m_packet[m_count++] = m_input->GetValue();
            if (m_count == 1)
                m_expected = PacketLength(m_packet[0]);
            if (m_count < m_expected)
                return true;
            switch (m_packet[0]) {
            case kAcceleration:
                DecodeAcceleration();
                break;
            case kCalibration:
                DecodeCalibration();
                break;
            case kStatus:
                DecodeStatus();
                break;
            default:
                break;
            }
            std::string text;
            for (std::size_t i = 0; i < m_count && m_packet[i] != 0; ++i)
                text.push_back(static_cast<char>(m_packet[i]));
            m_text->SetValue(text.c_str());
            Stamp(m_text);
            m_count = 0;
            return true;
        },
        false);
}

void CZStarIN::ReleaseAccelerationOutputs()
{
    m_components = {};
    m_matrix = nullptr;
}

void CZStarIN::OnDone()
{
    m_input = nullptr;
    m_text = nullptr;
    m_buttonS1 = m_buttonS2 = nullptr;
    m_temperature = m_voltage = nullptr;
    ReleaseAccelerationOutputs();
}

}  // namespace Qev
