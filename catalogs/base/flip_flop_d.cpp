#include "catalogs/base/flip_flop_d.h"

#include "kernel/objects/datatype_helpers.h"

namespace Qev {

using namespace base;

namespace {

constexpr const char* kValue = "input_Value";
constexpr const char* kStartup = "input_startup_value";
constexpr const char* kClock = "input_clock";
constexpr const char* kReset = "input_reset";
constexpr const char* kOutput = "output_value";
constexpr std::uint32_t kModeBitmaps[] = {8147, 8145, 8146};

}  // namespace

CFlipFlopD::CFlipFlopD(const OBJECT_CREATIONCTX* context) : CBaseBlock(context)
{
    GetSchedulingInfo()->SetOnRequestActivation(false);
    GetSchedulingInfo()->SetEventBasedActivation(true);
}

void CFlipFlopD::InitSignature()
{
    RegisterKernelInput(pin_info(kValue).name("Input value").description(
                            "This is the flip flop input. When the clock input change match the current 'mode' "
                            "parameter this value is copied into th output. The datatype must be the same of flip "
                            "flop startup value."),
                        "generic_datatype");
    pin_info mode("param_mode");
    mode.name("Mode")
        .description("Defines how the clock is used:\n'trigger' the input is stored when each clock datatype arrives "
                     "(the value of the clock is not analized).\n")
        .design_time(true)
        .run_time(false)
        .combo({"up front", "down front", "trigger"}, true, true);
    m_mode = RegisterIntParameter(mode, kDefaultMode);
    m_patchStart = RegisterBoolParameter(pin_info("param_patch_start")
                                             .name("Patch start")
                                             .description("Reset the output value (the startup value is copied on "
                                                          "the output pin) when the patch start. The reset is "
                                                          "asyncronous (do not wait the clock event).")
                                             .design_time(true)
                                             .run_time(false),
                                         kDefaultPatchStart);
    m_hasReset = RegisterBoolParameter(pin_info("param_reset")
                                           .name("Has reset")
                                           .description("Show or hide the 'reset' input trigger. See the 'reset' "
                                                        "input pin description for more informations.")
                                           .design_time(true)
                                           .run_time(false),
                                       kDefaultReset);
    RegisterKernelOutput(pin_info(kOutput).name("Output").description(
                             "This is the output value. This value is updated only on 'clock' input event, 'reset' "
                             "input events or patch start event. The reset is asyncronous (do not wait the clock "
                             "event).")
                             .inherited_id(kValue),
                         "generic_datatype");
    AddDynamicInputs();
}

void CFlipFlopD::AddDynamicInputs()
{
    if (HasStartup())
        RegisterKernelInput(pin_info(kStartup).name("Input startup value").description(
                                "This value is used as startup value. When the patch start or when a new datatype "
                                "arrive on the 'reset' input this value is copied on the output. The datatype must "
                                "be the same of flip flop input."),
                            "generic_datatype");
    const std::int32_t mode = m_mode->GetValue();
    if (GetLayout())
        SetBlockBitmap(kModeBitmaps[mode == kUpFront || mode == kDownFront ? mode : kTrigger]);
    RegisterKernelInput(pin_info(kClock).name("clock").description(
                            "This is the input clock and control when the 'value' input is copied into the output. "
                            "See the description of 'mode' parameter for more information on 'clock' input "
                            "handling."),
                        mode == kUpFront || mode == kDownFront ? "bool" : "generic_datatype");
    if (m_hasReset->GetValue()) {
        RegisterKernelInput(pin_info(kReset)
                                .name("reset")
                                .description("This reset 'input' act as a trigger and reset the output to the "
                                             "startup value. This input is not required to execution the block.")
                                .required(false),
                            "generic_datatype");
        SetActivatingInput(kReset, true);
    }
    SetActivatingInput(kClock, true);
}

void CFlipFlopD::RemoveDynamicInputs()
{
    for (const char* id : {kStartup, kClock, kReset}) {
        if (!Signature().GetInputs()->Contains(id))
            continue;
        SetActivatingInput(id, false);
        RemoveInput(id);
    }
}

void CFlipFlopD::UpdateActivation()
{
    if (HasStartup())
        GetInputSignature(kStartup);
    GetInputSignature(kClock);
    SetActivatingInput(kClock, true);
    if (m_hasReset->GetValue()) {
        GetInputSignature(kReset);
        SetActivatingInput(kReset, true);
    }
}

void CFlipFlopD::DoneSignature()
{
    m_mode = nullptr;
    m_patchStart = nullptr;
    m_hasReset = nullptr;
}

void CFlipFlopD::CheckSignature()
{
    GetInputSignature(kValue);
    m_mode = GetParameterDatatype<IInt>("param_mode");
    m_patchStart = GetParameterDatatype<IBool>("param_patch_start");
    m_hasReset = GetParameterDatatype<IBool>("param_reset");
    IParameterPinSignature* mode = GetParameterSignature("param_mode");
    if (!mode->IsDesignTime() || mode->IsRunTime())
        throw CLogicExceptionImpl();
    GetOutputSignature(kOutput);
    UpdateActivation();
}

void CFlipFlopD::Rebuild()
{
    RemoveDynamicInputs();
    AddDynamicInputs();
    NotifyBitmapChanged();
    FireSignatureChanged();
}

void CFlipFlopD::OnChangedParameter(const std::string& id)
{
    if (id == "param_mode") {
        if (!IsRunning())
            Rebuild();
    } else if (id == "param_patch_start") {
        Rebuild();
        IEventBasedActivationInfo* events = GetSchedulingInfo()->GetEventBasedActivationInfo();
        if (m_patchStart->GetValue())
            events->AddKernelEvent("kernel", "patch-start");
        else
            events->RemoveKernelEvent("kernel", "patch-start");
    } else if (id == "param_reset") {
        Rebuild();
    }
}

bool CFlipFlopD::OnInit()
{
    return Guarded(
        [&] {
            m_value = GetInputDatatype<IDatatype>(kValue);
            m_startup = HasStartup() ? GetInputDatatype<IDatatype>(kStartup) : nullptr;
            GetInputDatatype<IDatatype>(kClock);
            m_clock.Bind(GetInputSignature(kClock));
            m_reset.Bind(m_hasReset->GetValue() ? GetInputSignature(kReset) : nullptr);
            IDatatypeInitInfo* value = m_value->GetInitInfo();
            if (m_startup) {
                IDatatypeInitInfo* startup = m_startup->GetInitInfo();
                if ((value == nullptr) != (startup == nullptr) || (value && !value->IsEqual(startup)))
                    throw CLogicExceptionImpl("\r\nThe two input image have different format");
            }
            m_output = GetOutputSignature(kOutput)->GetDatatype();
            if (m_output)
                m_output->Init(value);
            m_lastLevel = -1;
            m_pending = m_patchStart->GetValue();
            return true;
        },
        false);
}

bool CFlipFlopD::OnExecute()
{
    return Guarded(
        [&] {
            const bool reset = m_hasReset->GetValue() && m_reset.Fresh();
            const std::int32_t mode = m_mode->GetValue();
            bool clockEvent = false;
            if (mode == kUpFront || mode == kDownFront) {
                m_clock.Fresh();
                // A clock of another class (through a converter that failed) reads as low.
                IBool* clock = m_clock.Get<IBool>();
                const bool high = clock && clock->GetValue();
                clockEvent = m_lastLevel == 0 && high;
                m_lastLevel = high ? 1 : 0;
            } else {
                clockEvent = m_clock.Fresh();
            }
            IDatatype* source = reset ? m_startup : clockEvent ? m_value : m_pending ? m_startup : nullptr;
            if (source && m_output) {
                CopyDatatype(m_output, source);
                Stamp(m_output);
            }
            m_pending = false;
            return true;
        },
        true);
}

void CFlipFlopD::OnDone()
{
    m_value = m_startup = m_output = nullptr;
    m_clock.Release();
    m_reset.Release();
    m_pending = false;
    m_lastLevel = -1;
}

}  // namespace Qev
