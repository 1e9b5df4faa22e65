#include "catalogs/base/midi/message_generator.h"

#include <string>
#include <vector>

#include "kernel/patch/timed_activation.h"

namespace Qev {

using namespace base;

namespace {

constexpr const char* kInput = "Input";
constexpr const char* kOutput = "Output";
constexpr const char* kPatchStart = "PatchStart";
constexpr const char* kSyncID = "Sync";
constexpr const char* kTypeID = "Message Type";
constexpr const char* kChannelID = "Channel";
constexpr const char* kData1ID = "Byte 1";
constexpr const char* kData2ID = "Byte 2";
constexpr const char* kPeriodID = "Period";
constexpr const char* kPhaseID = "Phase";
constexpr const char* kAbsoluteTimeID = "AbsoluteTime";
constexpr std::int32_t kPeriodicBit = 1;
constexpr std::int32_t kAbsoluteBit = 2;

std::vector<std::string> ChannelItems()
{
    std::vector<std::string> items = {"ALL"};
    for (int channel = 1; channel <= CMessageGenerator::kChannels; ++channel)
        items.push_back(std::to_string(channel));
    return items;
}

pin_info DataByte(const char* id, const char* name)
{
    pin_info info(id);
    info.name(name).description(name).design_time(true).run_time(true);
    info.int_domain(true).lower_bound(0, true).upper_bound(127, true);
    return info;
}

}  // namespace

CMessageGenerator::CMessageGenerator(const OBJECT_CREATIONCTX* context) : CBaseBlock(context)
{
    GetSchedulingInfo()->SetEventBasedActivation(true);
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

void CMessageGenerator::RegisterClockInput()
{
    RegisterKernelInput(pin_info(kInput).name("Input").description("Generic Input").required(true),
                        "generic_datatype");
}

void CMessageGenerator::InitSignature()
{
    RegisterClockInput();
    RegisterOutput(pin_info(kOutput).name("Midi message").description("Output is a midi message").midi_type());
    m_patchStart = RegisterBoolParameter(
        pin_info(kPatchStart).name("PatchStart").description("PatchStart").design_time(true).run_time(false), false);
    pin_info sync(kSyncID);
    sync.name("Sync").description("Sync").design_time(true).run_time(false);
    sync.combo({"External", "Period", "Absolute", "Periodic Absolute "}, true, true);
    m_sync = RegisterIntParameter(sync, kExternal);
    pin_info type(kTypeID);
    type.name("Type of midi message").description("This indicates the type of midi message");
    type.design_time(true).run_time(true);
    type.combo({"Note Off", "Note On", "Polyphonic key pressure", "Control Change", "Program Change",
                "Channel pressure", "Pitch Bend", "Real Time Message"},
               true, true);
    m_type = RegisterIntParameter(type, 0);
    pin_info channel(kChannelID);
    channel.name("Number of channel")
        .description("1 - 16: The message is sent to the specified channel.\n\"ALL\": The message is sent to all "
                     "sixteen midi channels.")
        .design_time(true)
        .run_time(true);
    channel.combo(ChannelItems(), true, true);
    m_channel = RegisterIntParameter(channel, kDefaultChannel);
    m_data1 = RegisterIntParameter(DataByte(kData1ID, "First byte"), 0);
    m_data2 = RegisterIntParameter(DataByte(kData2ID, "Second byte"), 0);
    m_period = m_phase = m_absoluteTime = nullptr;
    m_previousSync = kExternal;
    ConfigureActivation();
}

void CMessageGenerator::CheckSignature()
{
    Checked([&] {
        m_patchStart = GetParameterDatatype<IBool>(kPatchStart);
        m_sync = GetParameterDatatype<IInt>(kSyncID);
        m_previousSync = m_sync->GetValue();
        const bool periodic = m_previousSync & kPeriodicBit;
        const bool absolute = m_previousSync & kAbsoluteBit;
        m_period = periodic ? GetParameterDatatype<ITime>(kPeriodID) : nullptr;
        m_phase = periodic ? GetParameterDatatype<ITime>(kPhaseID) : nullptr;
        m_absoluteTime = absolute ? GetParameterDatatype<ITime>(kAbsoluteTimeID) : nullptr;
        if (m_previousSync == kExternal)
            GetInputSignature(kInput);
        m_type = GetParameterDatatype<IInt>(kTypeID);
        m_channel = GetParameterDatatype<IInt>(kChannelID);
        m_data1 = GetParameterDatatype<IInt>(kData1ID);
        m_data2 = GetParameterDatatype<IInt>(kData2ID);
        ConfigureActivation();
    });
}

void CMessageGenerator::ConfigureActivation()
{
    if (!m_sync || !m_patchStart)
        throw CLogicExceptionImpl();
    const std::int32_t sync = m_sync->GetValue();
    const bool patchStart = m_patchStart->GetValue();
    const bool periodic = sync & kPeriodicBit;
    const bool absolute = sync & kAbsoluteBit;
    if ((periodic && (!m_period || !m_phase)) || (absolute && !m_absoluteTime))
        throw CLogicExceptionImpl();
    IBlockSchedulingInfo& scheduling = *GetSchedulingInfo();
    // A positive period shorter than a clock's shortest is raised to it.
    const TIME period = !periodic                  ? 0
                        : m_period->GetValue() > 0 ? ClockPeriodAtLeastTheShortest(*this, kPeriodID)
                                                   : m_period->GetValue();
    ApplyTimedActivation(scheduling, {patchStart, periodic, period,
                                      periodic ? m_phase->GetValue() : 0, absolute,
                                      absolute ? m_absoluteTime->GetValue() : 0});
    if (sync == kExternal) {
        scheduling.SetEventBasedActivation(true);
        scheduling.GetEventBasedActivationInfo()->SetInputActivation(kInput, true);
    }
    if (!patchStart && scheduling.IsEventBasedActivation()) {
        IEventBasedActivationInfo* events = scheduling.GetEventBasedActivationInfo();
        if (events->GetEventIDs()->Contains("kernel", "patch-start"))
            events->RemoveKernelEvent("kernel", "patch-start");
    }
}

bool CMessageGenerator::OnInit()
{
    return Guarded(
        [&] {
            m_output = GetOutputDatatype<IMIDI>(kOutput);
            m_burst = 0;
            return true;
        },
        false);
}

bool CMessageGenerator::OnExecute()
{
    return Guarded(
        [&] {
            if (!m_output || !m_type || !m_channel || !m_data1 || !m_data2)
                throw CLogicExceptionImpl();
            const std::int32_t type = m_type->GetValue();
            const std::int32_t channel = m_channel->GetValue();
            const auto data1 = static_cast<std::uint8_t>(m_data1->GetValue());
            const auto data2 = static_cast<std::uint8_t>(m_data2->GetValue());
            if (channel != kAllChannels) {
                m_output->SetMessage(Status(type, channel - 1), data1, data2);
                Stamp(m_output);
                return true;
            }
            m_output->SetMessage(Status(type, m_burst), data1, data2);
            Stamp(m_output);
            if (++m_burst >= kChannels)
                m_burst = 0;
            else
                RequestActivation();
            return true;
        },
        true);
}

void CMessageGenerator::OnDone() { m_output = nullptr; }

void CMessageGenerator::SetTimeParameters(bool on)
{
    if (on) {
        m_period = RegisterKernelParameter<ITime>(pin_info(kPeriodID).name("Period").description("Period"), "time",
                                                  TIME{0});
        m_phase =
            RegisterKernelParameter<ITime>(pin_info(kPhaseID).name("Phase").description("Phase"), "time", TIME{0});
    } else {
        RemoveParameter(kPeriodID);
        RemoveParameter(kPhaseID);
        m_period = m_phase = nullptr;
    }
    FireSignatureChanged();
}

void CMessageGenerator::SetAbsoluteTimeParameter(bool on)
{
    try {
        if (on) {
            m_absoluteTime = RegisterKernelParameter<ITime>(
                pin_info(kAbsoluteTimeID).name("Absolute Time").description(" Absolute Time"), "time", TIME{0});
        } else {
            RemoveParameter(kAbsoluteTimeID);
            m_absoluteTime = nullptr;
        }
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

void CMessageGenerator::UpdateSync(std::int32_t sync)
{
    const std::int32_t old = m_previousSync;
    if (sync == kExternal) {
        if (old != kExternal)
            RegisterClockInput();
        if (old & kPeriodicBit)
            SetTimeParameters(false);
        if (old & kAbsoluteBit)
            SetAbsoluteTimeParameter(false);
    } else {
        if (old == kExternal)
            RemoveInput(kInput);
        if ((old ^ sync) & kPeriodicBit)
            SetTimeParameters(sync & kPeriodicBit);
        if ((old ^ sync) & kAbsoluteBit)
            SetAbsoluteTimeParameter(sync & kAbsoluteBit);
    }
    m_previousSync = sync;
    FireSignatureChanged();
}

void CMessageGenerator::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kPeriodID || id == kPhaseID || id == kAbsoluteTimeID) {
            ConfigureActivation();
        } else if (id == kSyncID) {
            UpdateSync(m_sync->GetValue());
            ConfigureActivation();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

}  // namespace Qev
