#include "catalogs/legacy/gui_thread.h"

#include "catalogs/legacy/com/com_types.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/core/counted_ref.h"
#include "qev/IException.h"

namespace Qev {

namespace {

constexpr TIME kTicksPerMillisecond = 10000;
constexpr const char* kThreadName = "LegacyGUIThread";

// The custom command behind the command, or a cast exception.
const ICustomCommand& AsCustomCommand(ICommand* command)
{
    return *CheckCastResult(dynamic_cast<const ICustomCommand*>(command));
}

}  // namespace

CLegacyGUIThread::CLegacyGUIThread(TIME timeout)
{
    SetExitTimeout(static_cast<DWORD>(timeout / kTicksPerMillisecond));
}

CLegacyGUIThread::~CLegacyGUIThread()
{
    if (IsRunning())
        Stop(INFINITE);
}

HRESULT CLegacyGUIThread::InitializeApartment()
{
    if (m_comInitKind == 0 || m_comInitKind == 1)
        return legacy::com::CoInitialize(nullptr);
    return legacy::com::CoInitializeEx(nullptr, m_comFlags);
}

bool CLegacyGUIThread::InitInstance()
{
    if (!CTQMsgThread::InitInstance())
        return false;
    tqc::SetThreadName(kThreadName);
    return legacy::com::Succeeded(InitializeApartment());
}

void CLegacyGUIThread::ExitInstance()
{
    if (m_comInitKind != 0)
        legacy::com::CoUninitialize();
    CTQMsgThread::ExitInstance();
}

bool CLegacyGUIThread::ExecuteCommand(ICommand* command)
{
    try {
        if (!command || command->GetCommandType() != COMMAND_CUSTOM)
            return false;
        const ICustomCommand& custom = AsCustomCommand(command);
        if (custom.GetCustomCommandID() != kLegacyCustomCommandID)
            return false;
        CheckCastResult(dynamic_cast<const CInvokeGUICallbackCommand*>(&custom))->Invoke();
        return true;
    } catch (const IException&) {
        return false;
    }
}

HRESULT InvokeGUICallback(ICommandTarget& target, LegacyGUICallback callback, std::int32_t user)
{
    if (!callback)
        return E_POINTER;
    const counted_ref<CInvokeGUICallbackCommand> command(new CInvokeGUICallbackCommand(callback, user));
    target.ExecuteCommand(command.get());
    return S_OK;
}

std::optional<bool> ExecuteLegacyBlockCommand(ICommand* command,
                                              const std::function<void(const CInitInstanceCommand&)>& initialise)
{
    if (!command || command->GetCommandType() != COMMAND_CUSTOM)
        return std::nullopt;
    const auto* custom = dynamic_cast<const ICustomCommand*>(command);
    if (!custom || custom->GetCustomCommandID() != kLegacyCustomCommandID)
        return std::nullopt;
    try {
        initialise(*CheckCastResult(dynamic_cast<const CInitInstanceCommand*>(custom)));
        return true;
    } catch (const IException&) {
        return false;
    }
}

}  // namespace Qev
