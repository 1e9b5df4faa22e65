#include "catalogs/legacy/block/manager.h"

#include <cstring>
#include <exception>

#include "qev/IException.h"

namespace Qev::legacy {

namespace {

constexpr std::int32_t kDebug = 0;
constexpr std::int32_t kMessage = 1;
constexpr std::int32_t kError = 3;
constexpr std::int32_t kAllParameters = -1;

// The kernel's level of a component's message type.
std::int32_t LevelOfType(std::int32_t type)
{
    switch (type) {
    case 2:
    case 3:
    case 4:
        return type;
    default:
        return kMessage;
    }
}

}  // namespace

template <class F>
HRESULT CLegacyManager::Guarded(std::int32_t level, HRESULT onFailure, F&& f)
{
    try {
        return f();
    } catch (const IException& e) {
        m_host.PostBlockMessage(level, e.GetDescription() ? e.GetDescription() : "");
    } catch (const std::exception& e) {
        m_host.PostBlockMessage(level, e.what());
    } catch (...) {
        m_host.PostBlockMessage(level, "Unknown exception.");
    }
    return onFailure;
}

HRESULT CLegacyManager::QueryInterface(const com::IID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (m_scheduler && (com::SameGuid(iid, com::IID_IUnknown) || com::SameGuid(iid, com::IID_IQevraScheduler)))
        *object = m_scheduler;
    else if (com::SameGuid(iid, com::IID_IUnknown) || com::SameGuid(iid, com::IID_IQevraManager))
        *object = &m_manager;
    else if (com::SameGuid(iid, com::IID_IQevraManager1))
        *object = &m_manager1;
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

void CLegacyManager::CopyLabel(const std::string& label, char* buffer, std::int32_t length)
{
    if (!buffer || length <= 0)
        return;
    const std::size_t room = static_cast<std::size_t>(length) - 1;
    const std::size_t copied = label.size() < room ? label.size() : room;
    std::memcpy(buffer, label.data(), copied);
    // The rest of the buffer is zeroed, as a bounded string copy leaves it.
    std::memset(buffer + copied, 0, static_cast<std::size_t>(length) - copied);
}

HRESULT CLegacyManager::ManagerPart::PostMessage(std::int32_t, const char* text, std::int32_t type)
{
    return m_owner.Guarded(kError, S_OK, [&] {
        m_owner.m_host.PostBlockMessage(LevelOfType(type), text ? text : "");
        return S_OK;
    });
}

HRESULT CLegacyManager::ManagerPart::SetIcon(std::int32_t, std::int32_t index)
{
    return m_owner.Guarded(kError, E_FAIL, [&] {
        if (index < 0 || index >= m_owner.m_host.GetIconCount())
            return E_FAIL;
        m_owner.m_host.SetIconIndex(index);
        return S_OK;
    });
}

HRESULT CLegacyManager::ManagerPart::GetBlockLabel(std::int32_t, char* buffer, std::int32_t length)
{
    return m_owner.Guarded(kError, E_FAIL, [&] {
        if (!buffer)
            return E_POINTER;
        CopyLabel(m_owner.m_host.GetBlockLabel(), buffer, length);
        return S_OK;
    });
}

HRESULT CLegacyManager::ManagerPart::GetMainWindow(std::int32_t, void** window)
{
    return m_owner.Guarded(kError, E_FAIL, [&] {
        if (!window)
            return E_POINTER;
        *window = m_owner.m_host.GetMainWindow();
        return S_OK;
    });
}

HRESULT CLegacyManager::ManagerPart::Redraw(std::int32_t)
{
    try {
        m_owner.m_host.RedrawOwnerDrawnArea();
    } catch (...) {
        // A redraw that cannot be asked for is not the component's failure.
    }
    return S_OK;
}

HRESULT CLegacyManager::ManagerPart::RefreshParameter(std::int32_t first, std::int32_t index)
{
    return m_owner.Guarded(kError, E_FAIL, [&] {
        const std::int32_t count = m_owner.m_host.GetParameterCount();
        if (index == kAllParameters) {
            HRESULT result = S_OK;
            for (std::int32_t i = 0; i < count; ++i)
                if (com::Failed(RefreshParameter(first, i)))
                    result = E_FAIL;
            return result;
        }
        if (index < 0 || index >= count)
            return E_FAIL;
        return m_owner.m_host.RefreshParameter(index) ? S_OK : E_FAIL;
    });
}

HRESULT CLegacyManager::ManagerPart::PrivateDataChanged(std::int32_t)
{
    return m_owner.Guarded(kError, S_OK, [&] {
        m_owner.m_host.ReadPrivateData();
        m_owner.m_host.EnableApplyButton();
        return S_OK;
    });
}

HRESULT CLegacyManager::ManagerPart::RefreshSignature(std::int32_t)
{
    return m_owner.Guarded(kError, S_OK, [&] {
        m_owner.m_host.RefreshSignature();
        return S_OK;
    });
}

HRESULT CLegacyManager::ManagerPart::SettingsModified(std::int32_t)
{
    return m_owner.Guarded(kError, S_OK, [&] {
        m_owner.m_host.EnableApplyButton();
        return S_OK;
    });
}

HRESULT CLegacyManager::ManagerPart::EnableParameter(std::int32_t first, std::int32_t index, std::int32_t enable)
{
    return m_owner.Guarded(kError, E_FAIL, [&] {
        const std::int32_t count = m_owner.m_host.GetParameterCount();
        if (index == kAllParameters) {
            HRESULT result = S_OK;
            for (std::int32_t i = 0; i < count; ++i)
                if (com::Failed(EnableParameter(first, i, enable)))
                    result = E_FAIL;
            return result;
        }
        if (index < 0 || index >= count)
            return E_FAIL;
        const bool wanted = enable != 0;
        if (m_owner.m_host.IsParameterEnabled(index) != wanted)
            m_owner.m_host.SetParameterEnabled(index, wanted);
        return S_OK;
    });
}

HRESULT CLegacyManager::Manager1Part::SetActive(std::int32_t, std::int32_t value)
{
    return m_owner.Guarded(kDebug, S_OK, [&] {
        const bool active = value != 0;
        if (m_owner.m_host.IsActive() != active)
            m_owner.m_host.SetActive(active);
        return S_OK;
    });
}

HRESULT CLegacyManager::Manager1Part::IsActive(std::int32_t, std::int32_t* active)
{
    return m_owner.Guarded(kDebug, E_FAIL, [&] {
        if (!active)
            return E_POINTER;
        *active = m_owner.m_host.IsActive() ? 1 : 0;
        return S_OK;
    });
}

HRESULT CLegacyManager::Manager1Part::IsParameterEnabled(std::int32_t, std::int32_t index, std::int32_t* enabled)
{
    return m_owner.Guarded(kDebug, E_FAIL, [&] {
        if (!enabled)
            return E_POINTER;
        *enabled = m_owner.m_host.IsParameterEnabled(index) ? 1 : 0;
        return S_OK;
    });
}

}  // namespace Qev::legacy
