#include "kernel/core/msg_event_sinks.h"

#include <exception>
#include <map>
#include <set>
#include <utility>

#include "common/threads/platform/win32_api.h"
#include "kernel/core/window_message_names.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/module.h"

namespace Qev {

namespace {

// The module's two locks: the message-id lock and the hook-table lock.
constexpr int kMessageIDLock = 0;
constexpr int kHookTableLock = 1;

struct HookEntry {
    int sinks = 0;
    HWND window = nullptr;
};

// Module-wide state, each guarded by its lock.
UINT g_sinkMessage = 0;
std::map<DWORD, HookEntry> g_hooks;
std::set<CMsgEventSinkImpl*> g_liveSinks;

std::unique_lock<std::recursive_mutex> LockModuleMutex(int index)
{
    const std::shared_ptr<std::recursive_mutex> mutex = GetModuleMutex(index);
    if (!mutex)
        throw CLogicExceptionImpl("The module has not been initialized.\n");
    return std::unique_lock(*mutex);
}

// Standard exceptions of the module functions surface as the object model's.
template <class F>
decltype(auto) Guarded(F&& f)
{
    return RethrowStdExceptions(std::forward<F>(f));
}

bool IsLiveSink(CMsgEventSinkImpl* sink)
{
    const auto lock = LockModuleMutex(kHookTableLock);
    return g_liveSinks.count(sink) != 0;
}

// The hidden window's procedure: runs the pending calls of a live sink of this
// module; any other message, or a sink that has gone, is ignored.
LRESULT SinkWindowProc(HWND, UINT message, WPARAM wparam, LPARAM)
{
    try {
        if (message == GetSinkWindowMessage() && message != 0) {
            auto* sink = reinterpret_cast<CMsgEventSinkImpl*>(wparam);
            if (IsLiveSink(sink))
                sink->RunPendingCalls();
        }
    } catch (...) {
        // A handler's failure must not reach the host's message loop.
    }
    return 0;
}

}  // namespace

UINT RegisterSinkWindowMessage()
{
    return Guarded([] {
        const auto lock = LockModuleMutex(kMessageIDLock);
        if (g_sinkMessage == 0)
            g_sinkMessage = RegisterWindowMessageName(SINK_WINDOW_MESSAGE_NAME);
        if (g_sinkMessage == 0)
            throw CLogicExceptionImpl("RegisterWindowMessage failed");
        return g_sinkMessage;
    });
}

UINT GetSinkWindowMessage()
{
    const auto lock = LockModuleMutex(kMessageIDLock);
    return g_sinkMessage;
}

SinkThreadHook InstallThreadHook(CMsgEventSinkImpl* sink)
{
    RegisterSinkWindowMessage();
    return Guarded([&] {
        const auto lock = LockModuleMutex(kHookTableLock);
        const DWORD thread = GetCurrentThreadId();
        auto found = g_hooks.find(thread);
        if (found == g_hooks.end()) {
            if (HWND window = QevCreateWindow(SinkWindowProc, nullptr, nullptr))
                found = g_hooks.emplace(thread, HookEntry{0, window}).first;
        }
        HWND window = nullptr;
        if (found != g_hooks.end()) {
            ++found->second.sinks;
            window = found->second.window;
        }
        g_liveSinks.insert(sink);
        return SinkThreadHook{thread, window};
    });
}

void RemoveThreadHook(CMsgEventSinkImpl* sink)
{
    Guarded([&] {
        const auto lock = LockModuleMutex(kHookTableLock);
        const auto found = g_hooks.find(GetCurrentThreadId());
        if (found != g_hooks.end() && --found->second.sinks == 0) {
            DestroyWindow(found->second.window);
            g_hooks.erase(found);
        }
        g_liveSinks.erase(sink);
    });
}

void CMsgEventSinkImpl::Append(std::function<void()> call)
{
    std::lock_guard guard(m_lock);
    m_pending.push_back(std::move(call));
    Notify();
}

void CMsgEventSinkImpl::Notify()
{
    std::lock_guard guard(m_lock);
    if (m_ownerThread != 0 && GetCurrentThreadId() == m_ownerThread) {
        RunPendingCalls();
        return;
    }
    // The result is not needed: the calls stay pending until a later
    // notification reaches the owner thread.
    if (!m_pending.empty() && m_ownerWindow)
        PostMessage(m_ownerWindow, GetSinkWindowMessage(), reinterpret_cast<WPARAM>(this), 0);
}

void CMsgEventSinkImpl::RunPendingCalls()
{
    std::deque<std::function<void()>> calls;
    {
        std::lock_guard guard(m_lock);
        calls.swap(m_pending);
    }
    std::exception_ptr failure;
    for (auto& call : calls) {
        try {
            call();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void CMsgEventSinkImpl::AttachToCurrentThread()
{
    DetachFromThread();
    const SinkThreadHook hook = InstallThreadHook(this);
    std::lock_guard guard(m_lock);
    m_ownerThread = hook.threadID;
    m_ownerWindow = hook.window;
}

void CMsgEventSinkImpl::DetachFromThread()
{
    {
        std::lock_guard guard(m_lock);
        if (m_ownerThread == 0)
            return;
        m_ownerThread = 0;
        m_ownerWindow = nullptr;
    }
    RemoveThreadHook(this);
}

void CMsgMessageEventSinkImpl::OnMessage(const IObject* source, IKernelEventDispatcher::EMessageLevel level,
                                         const char* text)
{
    Append([this, source, level, text = std::string(text ? text : "")] { HandleMessage(source, level, text); });
}

void CMsgBlockSignatureChangedEventSinkImpl::OnBlockSignatureChanged(const IObject* source,
                                                                     const IBlockSignature* signature)
{
    Append([this, source, signature = counted_ref<const IBlockSignature>(signature)] {
        HandleBlockSignatureChanged(source, signature);
    });
}

void CMsgParameterLayoutChangedEventSinkImpl::OnParameterLayoutChanged(const IObject* source,
                                                                       const char* parameterID,
                                                                       const IDatatypeLayout* layout)
{
    Append([this, source, id = std::string(parameterID ? parameterID : ""),
            layout = counted_ref<const IDatatypeLayout>(layout)] { HandleParameterLayoutChanged(source, id, layout); });
}

void CMsgParameterValueChangedEventSinkImpl::OnParameterValueChanged(const IObject* source,
                                                                     const IParameterPinSignature* parameter,
                                                                     const IDatatype* value)
{
    Append([this, source, parameter, value = counted_ref<const IDatatype>(value)] {
        HandleParameterValueChanged(source, counted_ref<const IParameterPinSignature>(parameter), value);
    });
}

void CMsgParameterEnabledEventSinkImpl::OnParameterEnabled(const IObject* source, const char* parameterID,
                                                           bool enabled)
{
    Append([this, source, id = std::string(parameterID ? parameterID : ""), enabled] {
        HandleParameterEnabled(source, id, enabled);
    });
}

void CMsgBitmapChangedEventSinkImpl::OnBitmapChanged(const IObject* source, const IBlockLayout* layout)
{
    Append([this, source, layout = counted_ref<const IBlockLayout>(layout)] { HandleBitmapChanged(source, layout); });
}

#define QEV_DEFINE_SOURCE_ONLY_SINK(Kind)                                \
    void CMsg##Kind##EventSinkImpl::On##Kind(const IObject* source)      \
    {                                                                    \
        Append([this, source] { Handle##Kind(source); });                \
    }
QEV_DEFINE_SOURCE_ONLY_SINK(OwnerDrawnAreaChanged)
QEV_DEFINE_SOURCE_ONLY_SINK(PatchTopologyChanged)
QEV_DEFINE_SOURCE_ONLY_SINK(SubpatchPinInfoChanged)
QEV_DEFINE_SOURCE_ONLY_SINK(DocumentSizeChanged)
#undef QEV_DEFINE_SOURCE_ONLY_SINK

void CMsgComboItemsChangedEventSinkImpl::OnComboItemsChanged(const IObject* source, const char* parameterID,
                                                             const IDatatypeLayout* layout)
{
    Append([this, source, id = std::string(parameterID ? parameterID : ""),
            layout = counted_ref<const IDatatypeLayout>(layout)] { HandleComboItemsChanged(source, id, layout); });
}

}  // namespace Qev
