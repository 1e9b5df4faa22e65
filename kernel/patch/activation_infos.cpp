#include "kernel/patch/activation_infos.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <cstring>
#include <utility>

#include "kernel/patch/block_pins.h"
#include "kernel/patch/patch_messages.h"
#include "kernel/patch/patch_model_support.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "kernel/objects/remembered_cast.h"

namespace Qev {

std::int32_t KernelEventKind(const char* catalogID, const char* eventID)
{
    const char* catalog = TextOrEmpty(catalogID);
    const char* id = TextOrEmpty(eventID);
    if (std::strcmp(catalog, "kernel") == 0) {
        if (std::strcmp(id, "patch-start") == 0)
            return PASS_PATCH_START;
        if (std::strcmp(id, "patch-stop") == 0)
            return PASS_PATCH_STOP;
        if (std::strcmp(id, "clock-tick") == 0)
            return PASS_CLOCK_TICK;
    }
    throw CLogicExceptionImpl("Unknown activation event (%s, %s)\n", catalog, id);
}

TIME NextPeriodicTime(TIME start, TIME period, TIME phase)
{
    if (period == 0)
        return start;
    // Wide enough for any start, period and phase; the result is brought back
    // into the range of TIME.
    __extension__ typedef __int128 Wide;
    Wide next = Wide{(start < 0 ? 0 : start) / period} * period + phase;
    const Wide half = period / 2;
    if (period > 0) {
        // However far the phase lies, as many periods as bring the point at
        // least half a period past the start, found with one division.
        const Wide missing = half - (next - start);
        if (missing > 0)
            next += (missing + period - 1) / period * period;
    } else if (next - start < half) {
        next += period;
    }
    return static_cast<TIME>(
        std::clamp<Wide>(next, std::numeric_limits<TIME>::min(), std::numeric_limits<TIME>::max()));
}

// ---- Time-based -------------------------------------------------------------

TIME CTimeBasedActivationInfoImpl::ActivationTime() const { return m_owner->GetActivationTime(); }

void CTimeBasedActivationInfoImpl::AddAlarm(TIME time)
{
    if (!m_alarmsOn)
        return;
    if (ISchedulingEngine* engine = m_owner->GetEngine())
        engine->AddActivationAlarm(m_owner->GetBlock(), time);
}

void CTimeBasedActivationInfoImpl::UpdateNextPeriodic()
{
    const TIME activation = ActivationTime();
    m_nextPeriodic = activation != 0 ? NextPeriodicTime(activation, m_period, m_phase) : m_phase;
    AddAlarm(m_nextPeriodic);
}

void CTimeBasedActivationInfoImpl::SetPeriodic(bool on, TIME period, TIME phase)
{
    m_period = period;
    m_phase = phase;
    SetPeriodic(on);
}

void CTimeBasedActivationInfoImpl::SetPeriodic(bool on)
{
    if (!m_periodic && on)
        UpdateNextPeriodic();
    m_periodic = on;
    if (on)
        m_stepped = false;
}

void CTimeBasedActivationInfoImpl::SetStepped(bool on, TIME interval, TIME offset)
{
    if (interval != m_stepInterval || offset != m_stepOffset)
        m_stepped = false;
    m_stepInterval = interval;
    m_stepOffset = offset;
    SetStepped(on);
}

void CTimeBasedActivationInfoImpl::SetStepped(bool on)
{
    if (!m_stepped && on)
        RestartSteps();
    m_stepped = on;
    if (on)
        m_periodic = false;
}

TIME CTimeBasedActivationInfoImpl::GetPeriod() const
{
    if (!m_periodic)
        throw MessageException(patch_messages::kNotTimeBased);
    return m_period;
}

void CTimeBasedActivationInfoImpl::SetPeriod(TIME period)
{
    m_period = period;
    if (m_periodic)
        UpdateNextPeriodic();
}

void CTimeBasedActivationInfoImpl::SetPeriodFromNow(TIME period)
{
    m_period = period;
    if (!m_periodic)
        return;
    const TIME next = period + ActivationTime();
    if (period != 0)
        m_phase = next % period;
    m_nextPeriodic = next;
    AddAlarm(next);
}

TIME CTimeBasedActivationInfoImpl::GetPhase() const
{
    if (!m_periodic)
        throw MessageException(patch_messages::kNotPeriodic);
    return m_phase;
}

void CTimeBasedActivationInfoImpl::SetPhase(TIME phase)
{
    m_phase = phase;
    if (m_periodic)
        UpdateNextPeriodic();
}

void CTimeBasedActivationInfoImpl::SetStepInterval(TIME interval)
{
    m_stepInterval = interval;
    if (m_stepped)
        RestartSteps();
}

void CTimeBasedActivationInfoImpl::SetStepOffset(TIME offset)
{
    m_stepOffset = offset;
    if (m_stepped)
        RestartSteps();
}

void CTimeBasedActivationInfoImpl::SetAbsoluteTime(TIME time)
{
    m_absoluteTime = time;
    AddAlarm(time);
}

TIME CTimeBasedActivationInfoImpl::GetAbsoluteTime() const
{
    if (!m_absolute)
        throw MessageException(patch_messages::kNotAbsoluteTime);
    return m_absoluteTime;
}

void CTimeBasedActivationInfoImpl::RestartSteps()
{
    const TIME activation = ActivationTime();
    m_anchor = m_stepInterval != 0 ? (activation / m_stepInterval) * m_stepInterval + m_stepOffset : activation;
    m_stepCount = 0;
    m_nextStepped = m_anchor;
    AddAlarm(m_nextStepped);
}

void CTimeBasedActivationInfoImpl::Reset(bool alarmsOn)
{
    m_nextPeriodic = 0;
    m_nextStepped = 0;
    m_anchor = 0;
    m_stepCount = 0;
    m_alarmsOn = alarmsOn;
}

bool CTimeBasedActivationInfoImpl::IsDue(TIME now) const
{
    if (m_periodic && now >= m_nextPeriodic)
        return true;
    if (m_stepped && now >= m_nextStepped)
        return true;
    if (!m_absolute || m_absoluteTime <= ActivationTime())
        return false;
    return now >= m_absoluteTime;
}

void CTimeBasedActivationInfoImpl::Advance(TIME now)
{
    m_owner->SetActivationTime(now);
    TIME next = 0;
    if (m_periodic) {
        m_nextPeriodic = now != 0 ? NextPeriodicTime(now, m_period, m_phase) : m_phase;
        next = m_nextPeriodic;
    } else if (m_stepped) {
        if (m_stepCount++ == 0)
            m_anchor = m_stepInterval != 0 ? (now / m_stepInterval) * m_stepInterval + m_stepOffset : now;
        m_nextStepped = m_anchor + m_stepInterval * m_stepCount;
        next = m_nextStepped;
    } else {
        return;
    }
    if (m_alarmsOn) {
        AddAlarm(next);
        return;
    }
    if (ISchedulingEngine* engine = m_owner->GetEngine())
        engine->AddRequestAlarm(m_owner->GetBlock(), next);
    m_alarmsOn = true;
}

// ---- Event-based ------------------------------------------------------------

std::int32_t CEventIDCollectionImpl::Find(const char* catalogID, const char* id) const
{
    return Locked([&] {
        for (std::int32_t i = 0; i < Count(); ++i) {
            const IEventID* item = ItemAt(i);
            if (item && detail::SameID(item->GetCatalogID(), catalogID) && detail::SameID(item->GetID(), id))
                return i;
        }
        return std::int32_t{-1};
    });
}

std::int32_t CEventIDCollectionImpl::IndexOf(const char* catalogID, const char* id)
{
    const std::int32_t index = Find(catalogID, id);
    if (index < 0)
        throw MessageException(patch_messages::kEventItemNotFound);
    return index;
}

CEventBasedActivationInfoImpl::CEventBasedActivationInfoImpl(CBlockSchedulingInfoImpl* owner)
    : m_owner(owner)
{
}

void CEventBasedActivationInfoImpl::AddKernelEvent(const char* catalogID, const char* eventID)
{
    const std::uint32_t bit = 1u << KernelEventKind(catalogID, eventID);
    if (m_kernelEvents & bit)
        return;
    counted<IEventID> id(new CEventIDImpl(catalogID, eventID));
    EventIDs().Add(id.get());
    m_kernelEvents |= bit;
    if (ISchedulingEngine* engine = m_owner->GetEngine())
        engine->NoteActivationChange(m_owner);
}

void CEventBasedActivationInfoImpl::RemoveKernelEvent(const char* catalogID, const char* eventID)
{
    const std::uint32_t bit = 1u << KernelEventKind(catalogID, eventID);
    if (!(m_kernelEvents & bit))
        return;
    m_kernelEvents &= ~bit;
    CEventIDCollectionImpl& ids = EventIDs();
    ids.RemoveAt(ids.IndexOf(catalogID, eventID));
    if (ISchedulingEngine* engine = m_owner->GetEngine())
        engine->NoteActivationChange(m_owner);
}

void CEventBasedActivationInfoImpl::SetInputActivation(const char* inputID, bool add)
{
    const std::size_t before = m_inputIDs.size();
    const std::string id = TextOrEmpty(inputID);
    const auto at = std::lower_bound(m_inputIDs.begin(), m_inputIDs.end(), id);
    const bool listed = at != m_inputIDs.end() && *at == id;
    if (add && !listed)
        m_inputIDs.insert(at, id);
    else if (!add && listed)
        m_inputIDs.erase(at);
    ResolveInputs();
    if (m_inputIDs.size() != before)
        if (ISchedulingEngine* engine = m_owner->GetEngine())
            engine->NoteActivationChange(m_owner);
}

bool CEventBasedActivationInfoImpl::IsInputActivation(const char* inputID) const
{
    return std::binary_search(m_inputIDs.begin(), m_inputIDs.end(), std::string(TextOrEmpty(inputID)));
}

void CEventBasedActivationInfoImpl::ResolveInputs()
{
    m_pins.clear();
    if (!m_owner->IsAttached())
        return;
    auto* block = remembered_cast<IBlockOperations>(m_owner->GetBlock());
    auto* signature = block ? remembered_cast<IBlockSignatureOperations>(block->GetSignature()) : nullptr;
    if (!signature)
        return;
    IPinSignatureCollection<IInputPinSignature>* inputs = signature->GetInputs();
    for (const std::string& id : m_inputIDs) {
        if (!inputs->Contains(id.c_str()))
            continue;
        IBlockPin* pin = inputs->GetItem(id.c_str())->GetPin();
        m_pins.push_back(CheckCastResult(remembered_cast<CBlockInputPinImpl>(pin)));
    }
}

bool CEventBasedActivationInfoImpl::IsTriggered(std::int32_t kind) const
{
    if (OffersInputData(kind)) {
        for (const CBlockInputPinImpl* pin : m_pins)
            if (pin->IsChanged())
                return true;
    }
    return kind >= 0 && kind < 32 && (m_kernelEvents & (1u << kind)) != 0;
}

void CEventBasedActivationInfoImpl::PrefetchPins() const noexcept
{
    for (const CBlockInputPinImpl* pin : m_pins)
        pin->PrefetchChanged();
}

std::size_t CEventBasedActivationInfoImpl::KernelEventCount() const
{
    return static_cast<std::size_t>(std::popcount(m_kernelEvents));
}

// ---- On request -------------------------------------------------------------

CBlockActivationRequestImpl::CBlockActivationRequestImpl(COnRequestActivationInfoImpl* info) : m_info(info)
{
    if (!info)
        throw MessageException(patch_messages::kNullActivationRequest);
}

void CBlockActivationRequestImpl::RequestActivation() { m_info->Request(false, 0); }

void CBlockActivationRequestImpl::RequestActivation(TIME delay) { m_info->Request(true, delay); }

void COnRequestActivationInfoImpl::Request(bool delayed, TIME delay)
{
    ISchedulingEngine* engine = m_owner->GetEngine();
    if (!m_owner->IsActive() || !engine)
        return;
    const TIME time = delayed ? delay + m_owner->GetActivationTime() : m_owner->GetActivationTime();
    m_requestTime.store(time, std::memory_order_relaxed);
    m_pending.store(true, std::memory_order_release);
    if (IBlockOperations* subpatch = m_owner->GetSubpatchOwner()) {
        IBlockActivationRequest* request =
            subpatch->GetSchedulingInfo()->GetOnRequestActivationInfo()->GetActivationRequest();
        if (delayed)
            request->RequestActivation(delay);
        else
            request->RequestActivation();
        return;
    }
    if (delayed)
        engine->AddRequestAlarm(m_owner->GetBlock(), time);
    else
        engine->RequestActivation(m_owner->GetBlock());
}

void COnRequestActivationInfoImpl::SetEventHandle(HANDLE handle)
{
    UnregisterEventHandle();
    m_handle = handle;
    RegisterEventHandle();
}

void COnRequestActivationInfoImpl::RegisterEventHandle()
{
    ISchedulingEngine* engine = m_owner->GetEngine();
    if (!engine || !m_handle || m_registeredWith == engine)
        return;
    UnregisterEventHandle();
    engine->AddEvent(m_handle, m_owner->GetBlock());
    m_registeredWith = engine;
}

// Only the engine that took the handle is asked to give it back: switching
// on-request activation off while running and the end of the run remove it
// once between them.
void COnRequestActivationInfoImpl::UnregisterEventHandle()
{
    ISchedulingEngine* engine = std::exchange(m_registeredWith, nullptr);
    if (engine && m_handle)
        engine->RemoveEvent(m_handle);
}

}  // namespace Qev
