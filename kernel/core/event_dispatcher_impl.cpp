#include "kernel/core/event_dispatcher_impl.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "common/text/log_text.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/message_capture.h"
#include "qev/IPinSignatures.h"

namespace Qev {

namespace {

std::string CopyText(const char* text) { return text ? text : ""; }

bool IsDue(TIME dueTime, TIME upTo) { return upTo == TIME_UNKNOWN || dueTime == TIME_UNKNOWN || dueTime <= upTo; }

// A source is told by its address and its instance id together: an object made
// where one that went had been gets none of the callbacks registered for it.
INST_ID IdOf(const IObject* source) { return source ? source->GetInstanceID() : 0; }

}  // namespace

CEventDispatcherImpl::CEventDispatcherImpl(const OBJECT_CREATIONCTX* context)
{
    if (!context)
        throw CLogicExceptionImpl("Null pointer to creation context.\n");
    if (context->instanceID == 0)
        throw CLogicExceptionImpl("Null (zero) object identifier.\n");
    if (!context->kernelServices)
        throw CLogicExceptionImpl("Null pointer to kernel services.\n");
    m_instanceID = context->instanceID;
    m_services = context->kernelServices;
}

CEventDispatcherImpl::~CEventDispatcherImpl() = default;

void CEventDispatcherImpl::SetOwnerResolver(OwnerResolver resolver) { m_ownerOf = std::move(resolver); }

bool CEventDispatcherImpl::IsDeferredLocked(const EventOwner& owner) const
{
    if (m_deferrals.empty())
        return false;
    switch (owner.kind) {
    case EventOwner::Kind::kKernel:
        return true;
    case EventOwner::Kind::kPatch:
        return m_deferrals.count(owner.patch) != 0 || m_deferrals.count(nullptr) != 0;
    case EventOwner::Kind::kFirer:
        return m_deferrals.count(nullptr) != 0;
    }
    return false;
}

// Whether it is deferred and the push are one step under the queue lock, as
// an engine's release and its last delivery are: no entry is queued after the
// engine that would deliver it has delivered its last.
void CEventDispatcherImpl::Queue(const IObject* source, TIME dueTime, std::function<void()> delivery)
{
    const EventOwner owner = m_ownerOf ? m_ownerOf(source) : EventOwner{};
    const IPatch* patch = owner.kind == EventOwner::Kind::kPatch ? owner.patch : nullptr;
    {
        std::lock_guard guard(m_queueLock);
        if (IsDeferredLocked(owner)) {
            m_queue.push_back({dueTime, std::move(delivery), patch});
            return;
        }
    }
    // Immediate: what a run of this patch (or, for the kernel's, of any)
    // left queued goes first, then this event, both on the firing thread and
    // before the fire returns.
    if (owner.kind == EventOwner::Kind::kPatch)
        DispatchEntries(patch, Scope::kPatch, TIME_UNKNOWN);
    else if (owner.kind == EventOwner::Kind::kKernel)
        DispatchEntries(nullptr, Scope::kAll, TIME_UNKNOWN);
    Run(delivery);
}

void CEventDispatcherImpl::Run(const std::function<void()>& delivery)
{
    try {
        delivery();
    } catch (...) {
        ReportCallbackFailure("event delivery");
    }
}

void CEventDispatcherImpl::DispatchPendingEvents(const IPatch* patch, TIME upTo)
{
    DispatchEntries(patch, Scope::kPatchAndKernel, upTo);
}

void CEventDispatcherImpl::DispatchPendingEvents(TIME upTo) { DispatchEntries(nullptr, Scope::kAll, upTo); }

void CEventDispatcherImpl::DispatchEntries(const IPatch* patch, Scope scope, TIME upTo)
{
    std::vector<Entry> batch;
    {
        std::lock_guard guard(m_queueLock);
        for (auto entry = m_queue.begin(); entry != m_queue.end();) {
            const bool taken = scope == Scope::kAll || entry->patch == patch ||
                               (scope == Scope::kPatchAndKernel && entry->patch == nullptr);
            if (taken && IsDue(entry->dueTime, upTo)) {
                batch.push_back(std::move(*entry));
                entry = m_queue.erase(entry);
            } else {
                ++entry;
            }
        }
    }
    for (Entry& entry : batch) {
        Run(entry.delivery);
        entry.delivery = nullptr;  // releases the event's objects now
    }
}

template <class Callback, class Call>
void CEventDispatcherImpl::Deliver(Registrations<Callback>& registrations, const IObject* source, INST_ID sourceID,
                                   const Call& call)
{
    std::lock_guard guard(registrations.lock);
    const auto found = registrations.callbacks.find(source);
    if (found == registrations.callbacks.end())
        return;
    // A callback may register or unregister while its event is delivered: the
    // delivery walks the set as it was when it started.
    std::vector<Callback*> callbacks;
    for (const auto& [callback, registeredID] : found->second)
        if (registeredID == sourceID)
            callbacks.push_back(callback);
    for (Callback* callback : callbacks) {
        try {
            call(callback);
        } catch (const IException& e) {
            ReportCallbackFailure(e.GetDescription());
        } catch (const std::exception& e) {
            ReportCallbackFailure(e.what());
        } catch (...) {
            ReportCallbackFailure("unknown exception");
        }
    }
}

template <class Callback>
void CEventDispatcherImpl::Register(Registrations<Callback>& registrations, const IObject* source, Callback* callback)
{
    std::lock_guard guard(registrations.lock);
    registrations.callbacks[source][callback] = IdOf(source);
}

template <class Callback>
void CEventDispatcherImpl::Unregister(Registrations<Callback>& registrations, const IObject* source,
                                      Callback* callback)
{
    std::lock_guard guard(registrations.lock);
    const auto found = registrations.callbacks.find(source);
    if (found == registrations.callbacks.end())
        return;
    found->second.erase(callback);
    if (found->second.empty())
        registrations.callbacks.erase(found);
}

#define QEV_DEFINE_REGISTRATION(Kind)                                                                     \
    void CEventDispatcherImpl::Register##Kind##Callback(const IObject* source, I##Kind##Callback* callback)   \
    {                                                                                                     \
        Register(m_##Kind, source, callback);                                                             \
    }                                                                                                     \
    void CEventDispatcherImpl::Unregister##Kind##Callback(const IObject* source, I##Kind##Callback* callback) \
    {                                                                                                     \
        Unregister(m_##Kind, source, callback);                                                           \
    }
QEV_EVENT_KINDS(QEV_DEFINE_REGISTRATION)
#undef QEV_DEFINE_REGISTRATION

void CEventDispatcherImpl::ReportCallbackFailure(const char* what)
{
    LogMessage(MESSAGE_LEVEL_ERROR, (std::string("An event callback failed: ") + (what ? what : "")).c_str());
}

void CEventDispatcherImpl::LogMessage(std::int32_t level, const char* text)
{
    const counted_ref<ILogger> logger = GetMessageLogger();
    if (logger)
        logger->Log(level, text);
}

std::uint64_t CEventDispatcherImpl::WatchMessages(MessageWatch watch)
{
    const std::unique_lock lock(m_watchLock);
    const std::uint64_t id = m_nextWatch++;
    m_watches.emplace(id, std::move(watch));
    m_watched.store(true, std::memory_order_release);
    return id;
}

void CEventDispatcherImpl::UnwatchMessages(std::uint64_t id)
{
    const std::unique_lock lock(m_watchLock);
    m_watches.erase(id);
    m_watched.store(!m_watches.empty(), std::memory_order_release);
}

void CEventDispatcherImpl::FireMessage(IObject* source, std::int32_t level, const char* text)
{
    // The callbacks get the text the log gets: bytes from outside escaped.
    std::string logged = tqc::LogText(CopyText(text));
    CMessageCapture::Hear(source, level, logged);
    if (m_watched.load(std::memory_order_acquire)) {
        const std::shared_lock lock(m_watchLock);
        for (const auto& [id, watch] : m_watches) {
            try {
                watch(source, level, logged);
            } catch (...) {
                // A watch that fails costs nobody the message.
            }
        }
    }
    Queue(source, TIME_UNKNOWN, [this, source, sourceID = IdOf(source), level, text = std::move(logged)] {
        Deliver(m_Message, source, sourceID, [&](IMessageCallback* callback) {
            callback->OnMessage(source, static_cast<EMessageLevel>(level), text.c_str());
        });
        LogMessage(level, text.c_str());
    });
}

void CEventDispatcherImpl::FireBlockSignatureChanged(IObject* source, IBlockSignature* signature)
{
    Queue(source, TIME_UNKNOWN, [this, source, sourceID = IdOf(source), signature = counted_ref<const IBlockSignature>(signature)] {
        Deliver(m_BlockSignatureChanged, source, sourceID, [&](IBlockSignatureChangedCallback* callback) {
            callback->OnBlockSignatureChanged(source, signature.get());
        });
    });
}

void CEventDispatcherImpl::FireParameterLayoutChanged(IObject* source, const char* parameterID,
                                                      IDatatypeLayout* layout)
{
    Queue(source, TIME_UNKNOWN, [this, source, sourceID = IdOf(source), id = CopyText(parameterID), layout = counted_ref<const IDatatypeLayout>(layout)] {
        Deliver(m_ParameterLayoutChanged, source, sourceID, [&](IParameterLayoutChangedCallback* callback) {
            callback->OnParameterLayoutChanged(source, id.c_str(), layout.get());
        });
    });
}

void CEventDispatcherImpl::FireParameterValueChanged(IObject* source, IParameterPinSignature* parameter,
                                                     IDatatype* value,
                                                     IPatchModelEvents::IParameterValueChangedCallback* excluded)
{
    Queue(source, TIME_UNKNOWN, [this, source, sourceID = IdOf(source), parameter, value = counted_ref<const IDatatype>(value), excluded] {
        Deliver(m_ParameterValueChanged, source, sourceID, [&](IParameterValueChangedCallback* callback) {
            if (static_cast<IPatchModelEvents::IParameterValueChangedCallback*>(callback) != excluded)
                callback->OnParameterValueChanged(source, parameter, value.get());
        });
    });
}

void CEventDispatcherImpl::FireParameterValueChanged(IObject* source, IParameterPinSignature* parameter,
                                                     IDatatype* value)
{
    FireParameterValueChanged(source, parameter, value, nullptr);
}

void CEventDispatcherImpl::FireParameterEnabled(IObject* source, const char* parameterID, bool enabled)
{
    Queue(source, TIME_UNKNOWN, [this, source, sourceID = IdOf(source), id = CopyText(parameterID), enabled] {
        Deliver(m_ParameterEnabled, source, sourceID,
                [&](IParameterEnabledCallback* callback) { callback->OnParameterEnabled(source, id.c_str(), enabled); });
    });
}

void CEventDispatcherImpl::FireBitmapChanged(IObject* source, IBlockLayout* layout)
{
    Queue(source, TIME_UNKNOWN, [this, source, sourceID = IdOf(source), layout = counted_ref<const IBlockLayout>(layout)] {
        Deliver(m_BitmapChanged, source, sourceID,
                [&](IBitmapChangedCallback* callback) { callback->OnBitmapChanged(source, layout.get()); });
    });
}

void CEventDispatcherImpl::FireOwnerDrawnAreaChanged(IObject* source, TIME dueTime)
{
    Queue(source, dueTime, [this, source, sourceID = IdOf(source)] {
        Deliver(m_OwnerDrawnAreaChanged, source, sourceID,
                [&](IOwnerDrawnAreaChangedCallback* callback) { callback->OnOwnerDrawnAreaChanged(source); });
    });
}

void CEventDispatcherImpl::FirePatchTopologyChanged(IObject* source)
{
    FireSourceOnly(m_PatchTopologyChanged, source, &IPatchTopologyChangedCallback::OnPatchTopologyChanged);
}

void CEventDispatcherImpl::FireSubpatchPinInfoChanged(IObject* source)
{
    FireSourceOnly(m_SubpatchPinInfoChanged, source, &ISubpatchPinInfoChangedCallback::OnSubpatchPinInfoChanged);
}

void CEventDispatcherImpl::FireDocumentSizeChanged(IObject* source)
{
    FireSourceOnly(m_DocumentSizeChanged, source, &IDocumentSizeChangedCallback::OnDocumentSizeChanged);
}

void CEventDispatcherImpl::FireComboItemsChanged(IObject* source, const char* parameterID, IDatatypeLayout* layout)
{
    Queue(source, TIME_UNKNOWN, [this, source, sourceID = IdOf(source), id = CopyText(parameterID), layout = counted_ref<const IDatatypeLayout>(layout)] {
        Deliver(m_ComboItemsChanged, source, sourceID, [&](IComboItemsChangedCallback* callback) {
            callback->OnComboItemsChanged(source, id.c_str(), layout.get());
        });
    });
}

template <class Callback>
void CEventDispatcherImpl::FireSourceOnly(Registrations<Callback>& registrations, IObject* source,
                                          void (Callback::*operation)(const IObject*))
{
    Queue(source, TIME_UNKNOWN, [this, &registrations, source, sourceID = IdOf(source), operation] {
        Deliver(registrations, source, sourceID, [&](Callback* callback) { (callback->*operation)(source); });
    });
}

void CEventDispatcherImpl::SetDeferredDelivery(const IPatch* patch, bool deferred)
{
    std::lock_guard guard(m_queueLock);
    if (deferred) {
        ++m_deferrals[patch];
        return;
    }
    const auto held = m_deferrals.find(patch);
    if (held != m_deferrals.end() && --held->second <= 0)
        m_deferrals.erase(held);
}

bool CEventDispatcherImpl::IsDeferredDelivery() const
{
    std::lock_guard guard(m_queueLock);
    return !m_deferrals.empty();
}

bool CEventDispatcherImpl::IsDeferredDelivery(const IPatch* patch) const
{
    std::lock_guard guard(m_queueLock);
    return IsDeferredLocked({EventOwner::Kind::kPatch, patch});
}

void CEventDispatcherImpl::SetMessageLogger(ILogger* logger)
{
    counted_ref<ILogger> replacement(logger);
    std::lock_guard guard(m_loggerLock);
    std::swap(m_messageLogger, replacement);
}

counted_ref<ILogger> CEventDispatcherImpl::GetMessageLogger() const
{
    std::lock_guard guard(m_loggerLock);
    return m_messageLogger;
}

}  // namespace Qev
