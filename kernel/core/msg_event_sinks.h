#pragma once
// Event sinks that hand the dispatcher's events over to the thread that owns a
// window. A sink packs each event into a call and appends it to its list; on
// its owner thread the list runs at once, from any other thread a registered
// message is posted to a hidden window of this module on the owner thread, and
// whatever message loop that thread runs (GetMessage/DispatchMessage, the
// message-pumping waits, a worker thread) runs the list when it dispatches it.
//
// A window class derives from one or more sinks (they share one base, one
// owner thread and one list), implements their handlers, attaches to its
// thread, registers the sinks with the dispatcher, and before it goes away
// unregisters them and detaches on the same thread.
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "common/base/win32.h"
#include "kernel/core/counted_ref.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IPinSignatures.h"

namespace Qev {

// The name of the message the sinks post; the same in every module.
inline constexpr const char* SINK_WINDOW_MESSAGE_NAME = "Qevra::HwndEventSinkImplWindowMessagesName";

class CMsgEventSinkImpl {
public:
    CMsgEventSinkImpl() = default;
    CMsgEventSinkImpl(const CMsgEventSinkImpl&) = delete;
    CMsgEventSinkImpl& operator=(const CMsgEventSinkImpl&) = delete;
    // Pending calls are dropped unrun. Detach first.
    virtual ~CMsgEventSinkImpl() = default;

    // Makes the owner thread run the pending calls.
    virtual void Notify();
    // Runs the pending calls on the calling thread, in arrival order. A call
    // that throws does not stop the others; the first exception is thrown again
    // after the last call.
    void RunPendingCalls();
    // Makes the calling thread the owner thread. Throws the logic exception
    // "RegisterWindowMessage failed" when no message id can be had.
    void AttachToCurrentThread();
    // On the thread that attached.
    void DetachFromThread();

    DWORD GetOwnerThreadID() const { return m_ownerThread; }

protected:
    // Appends a call and notifies, under the sink lock.
    void Append(std::function<void()> call);

private:
    std::recursive_mutex m_lock;
    std::deque<std::function<void()>> m_pending;
    DWORD m_ownerThread = 0;
    HWND m_ownerWindow = nullptr;
};

// Module-wide functions of the sinks.
struct SinkThreadHook {
    DWORD threadID;
    HWND window;  // null when the hidden window could not be made
};
// Registers the sink as live and shares or makes the calling thread's hidden
// window of this module.
SinkThreadHook InstallThreadHook(CMsgEventSinkImpl* sink);
// The sink is no longer live; the calling thread's window goes with its last
// sink. A thread without an entry (another thread than the attaching one) is
// left alone.
void RemoveThreadHook(CMsgEventSinkImpl* sink);
UINT RegisterSinkWindowMessage();
UINT GetSinkWindowMessage();  // 0 until registered

class CMsgMessageEventSinkImpl : public IKernelEventDispatcher::IMessageCallback, public virtual CMsgEventSinkImpl {
public:
    void OnMessage(const IObject* source, IKernelEventDispatcher::EMessageLevel level, const char* text) override;
    virtual void HandleMessage(const IObject* source, IKernelEventDispatcher::EMessageLevel level,
                               const std::string& text) = 0;
};

class CMsgBlockSignatureChangedEventSinkImpl : public IKernelEventDispatcher::IBlockSignatureChangedCallback,
                                               public virtual CMsgEventSinkImpl {
public:
    void OnBlockSignatureChanged(const IObject* source, const IBlockSignature* signature) override;
    virtual void HandleBlockSignatureChanged(const IObject* source, counted_ref<const IBlockSignature> signature) = 0;
};

class CMsgParameterLayoutChangedEventSinkImpl : public IKernelEventDispatcher::IParameterLayoutChangedCallback,
                                                public virtual CMsgEventSinkImpl {
public:
    void OnParameterLayoutChanged(const IObject* source, const char* parameterID,
                                  const IDatatypeLayout* layout) override;
    virtual void HandleParameterLayoutChanged(const IObject* source, std::string parameterID,
                                              counted_ref<const IDatatypeLayout> layout) = 0;
};

class CMsgParameterValueChangedEventSinkImpl : public IKernelEventDispatcher::IParameterValueChangedCallback,
                                               public virtual CMsgEventSinkImpl {
public:
    // The firing side keeps the parameter valid until the call has run.
    void OnParameterValueChanged(const IObject* source, const IParameterPinSignature* parameter,
                                 const IDatatype* value) override;
    virtual void HandleParameterValueChanged(const IObject* source, counted_ref<const IParameterPinSignature> parameter,
                                             counted_ref<const IDatatype> value) = 0;
};

class CMsgParameterEnabledEventSinkImpl : public IKernelEventDispatcher::IParameterEnabledCallback,
                                          public virtual CMsgEventSinkImpl {
public:
    void OnParameterEnabled(const IObject* source, const char* parameterID, bool enabled) override;
    virtual void HandleParameterEnabled(const IObject* source, std::string parameterID, bool enabled) = 0;
};

class CMsgBitmapChangedEventSinkImpl : public IKernelEventDispatcher::IBitmapChangedCallback,
                                       public virtual CMsgEventSinkImpl {
public:
    void OnBitmapChanged(const IObject* source, const IBlockLayout* layout) override;
    virtual void HandleBitmapChanged(const IObject* source, counted_ref<const IBlockLayout> layout) = 0;
};

// The four kinds that carry their source alone.
#define QEV_DECLARE_SOURCE_ONLY_SINK(Kind)                                                                        \
    class CMsg##Kind##EventSinkImpl : public IKernelEventDispatcher::I##Kind##Callback, public virtual CMsgEventSinkImpl { \
    public:                                                                                                       \
        void On##Kind(const IObject* source) override;                                                            \
        virtual void Handle##Kind(const IObject* source) = 0;                                                     \
    };
QEV_DECLARE_SOURCE_ONLY_SINK(OwnerDrawnAreaChanged)
QEV_DECLARE_SOURCE_ONLY_SINK(PatchTopologyChanged)
QEV_DECLARE_SOURCE_ONLY_SINK(SubpatchPinInfoChanged)
QEV_DECLARE_SOURCE_ONLY_SINK(DocumentSizeChanged)
#undef QEV_DECLARE_SOURCE_ONLY_SINK

class CMsgComboItemsChangedEventSinkImpl : public IKernelEventDispatcher::IComboItemsChangedCallback,
                                           public virtual CMsgEventSinkImpl {
public:
    void OnComboItemsChanged(const IObject* source, const char* parameterID, const IDatatypeLayout* layout) override;
    virtual void HandleComboItemsChanged(const IObject* source, std::string parameterID,
                                         counted_ref<const IDatatypeLayout> layout) = 0;
};

}  // namespace Qev
