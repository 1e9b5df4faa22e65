#include "catalogs/base/counter.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <type_traits>

#include "catalogs/base/base_messages.h"

namespace Qev {

using namespace base;

namespace {

bool Positive(std::int32_t step) { return step >= 1; }
bool Positive(double step) { return step > 0; }

template <class T>
struct Typed;
template <>
struct Typed<std::int32_t> {
    using Datatype = IInt;
};
template <>
struct Typed<double> {
    using Datatype = IDouble;
};

// The cached value that the parameter "Step", "Begin" or "End" sets.
template <class T>
T& Cached(CounterValues<T>& values, const std::string& id)
{
    return id == "Step" ? values.step : id == "Begin" ? values.begin : values.end;
}

}  // namespace

template <class T>
bool base::ApplyBounds(std::int32_t bounding, CounterValues<T>& v)
{
    const T hi = std::max(v.begin, v.end);
    const T lo = std::min(v.begin, v.end);
    const bool up = Positive(v.step);
    const bool down = v.step < 0;
    switch (bounding) {
    case kUnbounded:
        return true;
    case kBounded:
        if (up && v.current > hi) {
            v.current = hi;
            return false;
        }
        if (down && v.current < lo) {
            v.current = lo;
            return false;
        }
        return up || down;
    case kCircular:
        if (up && v.current > hi)
            v.current = lo;
        else if (down && v.current < lo)
            v.current = hi;
        return true;
    default:
        return false;
    }
}

template bool base::ApplyBounds(std::int32_t, CounterValues<std::int32_t>&);
template bool base::ApplyBounds(std::int32_t, CounterValues<double>&);

CCounter::CCounter(const OBJECT_CREATIONCTX* context) : CBaseBlock(context) { ActivateOn({"Input"}); }

template <class T>
void CCounter::DeclareTypedPins(const char* classID, CounterValues<T>& values)
{
    using D = typename Typed<T>::Datatype;
    RegisterKernelOutput(pin_info("Output").name(IDS_COUNTER_OUTPUT).description(IDS_COUNTER_OUTPUT_DESCRIPTION),
                         classID);
    RegisterKernelParameter<D>(pin_info("Step").name(IDS_COUNTER_STEP).description(IDS_COUNTER_STEP_DESCRIPTION),
                               classID, values.step);
    RegisterKernelParameter<D>(pin_info("Begin").name(IDS_COUNTER_BEGIN).description(IDS_COUNTER_BEGIN_DESCRIPTION),
                               classID, values.begin);
    values.current = values.begin;
    RegisterKernelParameter<D>(pin_info("End").name(IDS_COUNTER_END).description(IDS_COUNTER_END_DESCRIPTION),
                               classID, values.end);
    RegisterKernelParameter<D>(
        pin_info("CustomReset").name(IDS_COUNTER_CUSTOM_RESET).description(IDS_COUNTER_CUSTOM_RESET_DESCRIPTION),
        classID, values.custom);
}

void CCounter::DeclareTypedPins()
{
    switch (m_type->GetValue()) {
    case kInteger:
        DeclareTypedPins("int", m_int);
        break;
    case kReal:
        DeclareTypedPins("double", m_real);
        break;
    default:
        break;
    }
}

void CCounter::InitSignature()
{
    RegisterKernelInput(pin_info("Input").name(IDS_COUNTER_INPUT).description(IDS_COUNTER_INPUT_DESCRIPTION),
                        "generic_datatype");
    pin_info type("Type");
    type.name(IDS_COUNTER_TYPE)
        .description(IDS_COUNTER_TYPE_DESCRIPTION)
        .run_time(false)
        .combo(2, true, true)
        .item(kInteger, IDS_COUNTER_INTEGER)
        .item(kReal, IDS_COUNTER_REAL);
    m_type = RegisterIntParameter(type, kInteger);
    DeclareTypedPins();
    for (auto [id, name, description] : {std::tuple{"Start", IDS_COUNTER_START, IDS_COUNTER_START_DESCRIPTION},
                                         std::tuple{"Stop", IDS_COUNTER_STOP, IDS_COUNTER_STOP_DESCRIPTION},
                                         std::tuple{"Reset", IDS_COUNTER_RESET, IDS_COUNTER_RESET_DESCRIPTION}})
        RegisterParameter(pin_info(id).name(name).description(description).design_time(false).type_catalog_id(
            "kernel").type_class_id("trigger"));
    pin_info startMode("StartMode");
    startMode.name(IDS_COUNTER_START_MODE)
        .description(IDS_COUNTER_START_MODE_DESCRIPTION)
        .run_time(false)
        .combo({"Auto", "Manual"}, true, true);
    m_startMode = RegisterIntParameter(startMode, m_legacyStartMode);
    pin_info resetMode("ResetMode");
    resetMode.name(IDS_COUNTER_RESET_MODE)
        .description(IDS_COUNTER_RESET_MODE_DESCRIPTION)
        .combo({"Begin", "Custom value"}, true, true);
    m_resetMode = RegisterIntParameter(resetMode, 0);
    pin_info bounding("TypeCounter");
    bounding.name(IDS_COUNTER_BOUNDING)
        .description(IDS_COUNTER_BOUNDING_DESCRIPTION)
        .combo(3, true, true)
        .item(kUnbounded, IDS_COUNTER_UNBOUNDED)
        .item(kBounded, IDS_COUNTER_BOUNDED)
        .item(kCircular, IDS_COUNTER_CIRCULAR);
    m_bounding = RegisterIntParameter(bounding, kUnbounded);
    m_specialEventsParameter = RegisterBoolParameter(pin_info("ActivateOnSpecialEvents")
                                                         .name(IDS_COUNTER_SPECIAL_EVENTS)
                                                         .description(IDS_COUNTER_SPECIAL_EVENTS_DESCRIPTION)
                                                         .run_time(false),
                                                     m_legacySpecialEvents);
    pin_info onStart("ActivateOnPatchStart");
    onStart.name("Activate on patch start")
        .description("If set to yes it will provide an output on patch start, otherwise it will wait for an input "
                     "trigger also on patch start.")
        .run_time(false)
        .combo({"NO", "YES"}, true, true);
    m_onPatchStart = RegisterIntParameter(onStart, 1);
}

void CCounter::CheckSignature()
{
    if (GetParameterSignature("Type")->IsRunTime())
        throw CLogicExceptionImpl();
    GetInputSignature("Input");
    GetOutputSignature("Output");
    for (const char* trigger : {"Start", "Stop", "Reset"})
        GetParameterDatatype<ITrigger>(trigger);
    m_type = GetParameterDatatype<IInt>("Type");
    m_resetMode = GetParameterDatatype<IInt>("ResetMode");
    m_startMode = FindParameterDatatype<IInt>("StartMode");
    m_specialEventsParameter = FindParameterDatatype<IBool>("ActivateOnSpecialEvents");
    if (!m_startMode || !m_specialEventsParameter) {
        m_legacyStartMode = 1;
        m_legacySpecialEvents = true;
        throw CLogicExceptionImpl();
    }
    const char* typed[] = {"Step", "Begin", "End", "CustomReset"};
    for (const char* id : typed)
        if (m_type->GetValue() == kReal)
            GetParameterDatatype<IDouble>(id);
        else
            GetParameterDatatype<IInt>(id);
    m_bounding = GetParameterDatatype<IInt>("TypeCounter");
    m_onPatchStart = GetParameterDatatype<IInt>("ActivateOnPatchStart");
}

void CCounter::DoneSignature()
{
    m_type = m_startMode = m_resetMode = m_bounding = m_onPatchStart = nullptr;
    m_specialEventsParameter = nullptr;
}

std::int32_t CCounter::Bounding() const { return m_bounding->GetValue(); }

template <class T>
void CCounter::Write(T value)
{
    dynamic_cast<typename Typed<T>::Datatype&>(*m_output).SetValue(value);
    Stamp(m_output);
}

template <class T>
void CCounter::InitCounter(CounterValues<T>& values)
{
    using D = typename Typed<T>::Datatype;
    m_output = GetOutputDatatype<D>("Output");
    values.step = GetParameterDatatype<D>("Step")->GetValue();
    values.begin = GetParameterDatatype<D>("Begin")->GetValue();
    values.end = GetParameterDatatype<D>("End")->GetValue();
    values.custom = values.begin;
    values.current = values.begin;
    if (m_onPatchStart->GetValue() == 1)
        Write(values.current);
}

bool CCounter::OnInit()
{
    return Guarded(
        [&] {
            m_counterType = m_type->GetValue();
            m_onPatchStart = GetParameterDatatype<IInt>("ActivateOnPatchStart");
            if (m_counterType == kReal)
                InitCounter(m_real);
            else
                InitCounter(m_int);
            m_specialEvents = m_specialEventsParameter->GetValue();
            m_counting = m_startMode->GetValue() == 0;
            m_resetPending = m_specialEvents || m_counting;
            if (m_specialEvents) {
                GetSchedulingInfo()->SetOnRequestActivation(true);
                GetSchedulingInfo()->GetEventBasedActivationInfo()->AddKernelEvent("kernel", "patch-start");
            }
            return true;
        },
        false);
}

template <class T>
bool CCounter::Count(CounterValues<T>& v)
{
    if (m_resetPending) {
        m_resetPending = false;
        v.current = m_resetMode->GetValue() == 0 ? v.begin : v.custom;
    }
    if (m_counting) {
        if (ApplyBounds(Bounding(), v))
            Write(v.current);
        if constexpr (std::is_integral_v<T>) {
            // An integer count past the type's range wraps round, as it always
            // came out, without the undefined overflow of a signed sum.
            using U = std::make_unsigned_t<T>;
            v.current = static_cast<T>(static_cast<U>(v.current) + static_cast<U>(v.step));
        } else {
            v.current += v.step;
        }
    }
    return true;
}

template <class T>
bool CCounter::CountOnSpecialEvents(CounterValues<T>& v)
{
    using D = typename Typed<T>::Datatype;
    if (m_resetPending) {
        m_resetPending = false;
        if (m_resetMode->GetValue() == 0) {
            v.current = v.begin;
        } else {
            v.current = GetParameterDatatype<D>("CustomReset")->GetValue();
            ApplyBounds(Bounding(), v);
        }
        Write(v.current);
        return true;
    }
    if (m_counting) {
        v.current += v.step;
        ApplyBounds(Bounding(), v);
        Write(v.current);
    }
    return true;
}

bool CCounter::OnExecute()
{
    return Guarded(
        [&] {
            if (m_counterType == kReal)
                return m_specialEvents ? CountOnSpecialEvents(m_real) : Count(m_real);
            return m_specialEvents ? CountOnSpecialEvents(m_int) : Count(m_int);
        },
        true);
}

void CCounter::OnChangedParameter(const std::string& id)
{
    try {
        if (id == "Start") {
            m_counting = true;
        } else if (id == "Stop") {
            m_counting = false;
        } else if (id == "Reset") {
            if (!IsRunning())
                return;
            m_resetPending = true;
            if (m_type->GetValue() == kReal)
                m_real.custom = GetParameterDatatype<IDouble>("CustomReset")->GetValue();
            else
                m_int.custom = GetParameterDatatype<IInt>("CustomReset")->GetValue();
            if (m_specialEvents)
                RequestActivation();
        } else if (id == "Step" || id == "Begin" || id == "End") {
            if (m_type->GetValue() == kReal)
                Cached(m_real, id) = GetParameterDatatype<IDouble>(id.c_str())->GetValue();
            else
                Cached(m_int, id) = GetParameterDatatype<IInt>(id.c_str())->GetValue();
        } else if (id == "Type") {
            if (IsRunning())
                return;
            DeclareTypedPins();
            FireSignatureChanged();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

void CCounter::OnDone() { m_output = nullptr; }

}  // namespace Qev
