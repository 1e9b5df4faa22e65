#include "catalogs/legacy/block/scheduler.h"

#include <exception>

#include "qev/IException.h"

namespace Qev::legacy {

CLegacyScheduler::CLegacyScheduler(CLegacySchedulerHost& host, CLegacyManager& manager)
    : m_scheduler(*this), m_scheduler1(*this), m_host(host), m_manager(manager)
{
    m_manager.SetScheduler(&m_scheduler);
}

template <class F>
HRESULT CLegacyScheduler::Guarded(F&& f)
{
    try {
        return f();
    } catch (const IException& e) {
        m_host.PostDebugMessage(e.GetDescription() ? e.GetDescription() : "");
    } catch (const std::exception& e) {
        m_host.PostDebugMessage(e.what());
    } catch (...) {
        m_host.PostDebugMessage("Unknown exception.");
    }
    return E_FAIL;
}

HRESULT CLegacyScheduler::SchedulerPart::SetOnRequest(std::int32_t, std::int32_t value)
{
    return m_owner.Guarded([&] {
        m_owner.m_host.SetOnRequest(value);
        return S_OK;
    });
}

HRESULT CLegacyScheduler::SchedulerPart::SetPeriod(std::int32_t, std::int32_t milliseconds)
{
    return m_owner.Guarded([&] { return m_owner.m_host.SetPeriod(milliseconds) ? S_OK : E_FAIL; });
}

HRESULT CLegacyScheduler::SchedulerPart::AddTimer(std::int32_t, std::uint32_t interval, std::uint32_t resolution,
                                                  std::uintptr_t callback, std::uintptr_t user, std::uint32_t flags,
                                                  std::uint32_t firstDelay, std::uint32_t* timerID)
{
    return m_owner.Guarded([&] {
        if (!timerID)
            return E_FAIL;
        *timerID = m_owner.m_host.AddTimer(interval, resolution, callback, user, flags, firstDelay);
        return S_OK;
    });
}

HRESULT CLegacyScheduler::SchedulerPart::ChangeTimer(std::int32_t, std::uint32_t timerID, std::uint32_t resolution,
                                                     std::uint32_t alarmTime)
{
    return m_owner.Guarded([&] {
        m_owner.m_host.ChangeTimer(timerID, resolution, alarmTime);
        return S_OK;
    });
}

HRESULT CLegacyScheduler::SchedulerPart::RemoveTimer(std::int32_t, std::uint32_t timerID)
{
    return m_owner.Guarded([&] {
        m_owner.m_host.RemoveTimer(timerID);
        return S_OK;
    });
}

HRESULT CLegacyScheduler::SchedulerPart::SetInputCallback(std::int32_t, std::int32_t input,
                                                          com::LegacyInputCallback callback, std::int32_t user)
{
    return m_owner.Guarded([&] {
        m_owner.m_host.SetInputCallback(input, callback, user);
        return S_OK;
    });
}

HRESULT CLegacyScheduler::SchedulerPart::GetInputData(std::int32_t, std::int32_t input, void* destination)
{
    return m_owner.Guarded([&] { return m_owner.m_host.GetInputData(input, destination); });
}

HRESULT CLegacyScheduler::SchedulerPart::GetInputInitDataSize(std::int32_t, std::int32_t input, std::int32_t* size)
{
    return m_owner.Guarded([&] { return m_owner.m_host.GetInputInitDataSize(input, size); });
}

HRESULT CLegacyScheduler::SchedulerPart::GetInputCLSID(std::int32_t, std::int32_t input, com::CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    const HRESULT result = m_owner.Guarded([&] {
        *clsid = m_owner.m_host.GetInputCLSID(input);
        return S_OK;
    });
    if (com::Failed(result))
        *clsid = com::kNullGuid;
    return result;
}

HRESULT CLegacyScheduler::SchedulerPart::SetOutputCLSID(std::int32_t, std::int32_t output, com::CLSID clsid)
{
    return m_owner.Guarded([&] {
        m_owner.m_host.SetOutputCLSID(output, clsid);
        return S_OK;
    });
}

HRESULT CLegacyScheduler::SchedulerPart::InitOutput(std::int32_t, std::int32_t output, const void* initData)
{
    return m_owner.Guarded([&] { return m_owner.m_host.InitOutput(output, initData); });
}

HRESULT CLegacyScheduler::SchedulerPart::GetInputObject(std::int32_t, std::int32_t input,
                                                        com::ILegacyCOMDatatype** object)
{
    return m_owner.Guarded([&] {
        if (!object)
            return E_POINTER;
        *object = m_owner.m_host.GetInputObject(input);
        return S_OK;
    });
}

HRESULT CLegacyScheduler::SchedulerPart::GetOutputObject(std::int32_t, std::int32_t output,
                                                         com::ILegacyCOMDatatype** object)
{
    return m_owner.Guarded([&] {
        if (!object)
            return E_POINTER;
        *object = m_owner.m_host.GetOutputObject(output);
        return S_OK;
    });
}

HRESULT CLegacyScheduler::SchedulerPart::CommitOutput(std::int32_t, std::int32_t output)
{
    return m_owner.Guarded([&] {
        m_owner.m_host.CommitOutput(output);
        return S_OK;
    });
}

HRESULT CLegacyScheduler::SchedulerPart::SetOutputTime(std::int32_t, std::int32_t output,
                                                       std::uint32_t milliseconds)
{
    return m_owner.Guarded([&] {
        m_owner.m_host.SetOutputTime(output, milliseconds);
        return S_OK;
    });
}

HRESULT CLegacyScheduler::SchedulerPart::GetInputTime(std::int32_t, std::int32_t input,
                                                      std::uint32_t* milliseconds)
{
    return m_owner.Guarded([&] {
        if (!milliseconds)
            return E_POINTER;
        *milliseconds = m_owner.m_host.GetInputTime(input);
        return S_OK;
    });
}

HRESULT CLegacyScheduler::SchedulerPart::SetOutputSequenceNumber(std::int32_t, std::int32_t output,
                                                                 std::int32_t number)
{
    return m_owner.Guarded([&] {
        m_owner.m_host.SetOutputSequenceNumber(output, number);
        return S_OK;
    });
}

HRESULT CLegacyScheduler::SchedulerPart::GetInputSequenceNumber(std::int32_t, std::int32_t input,
                                                                std::int32_t* number)
{
    return m_owner.Guarded([&] {
        if (!number)
            return E_POINTER;
        *number = m_owner.m_host.GetInputSequenceNumber(input);
        return S_OK;
    });
}

HRESULT CLegacyScheduler::SchedulerPart::GetTime(std::int32_t, std::uint32_t* milliseconds)
{
    return m_owner.Guarded([&] {
        if (!milliseconds)
            return E_POINTER;
        *milliseconds = m_owner.m_host.GetTime();
        return S_OK;
    });
}

HRESULT CLegacyScheduler::SchedulerPart::InvokeGUICallback(std::int32_t, com::LegacyGUICallback callback,
                                                           std::int32_t user, std::int32_t)
{
    return m_owner.Guarded([&] { return m_owner.m_host.InvokeGUICallback(callback, user); });
}

HRESULT CLegacyScheduler::Scheduler1Part::IsRunning(std::int32_t, std::int32_t* running)
{
    return m_owner.Guarded([&] {
        if (!running)
            return E_POINTER;
        *running = m_owner.m_host.IsComponentRunning() ? 1 : 0;
        return S_OK;
    });
}

}  // namespace Qev::legacy
