#pragma once
// The kernel's event dispatcher. In immediate mode a fire delivers its event on
// the firing thread before it returns; in deferred mode fires only queue, and
// the engine that holds the deferral delivers the queue after each execution
// pass. Callbacks never run with the queue lock held, and a callback that
// throws is reported to the message logger without costing the other
// callbacks or the rest of the batch their events.
//
// Events belong to the patch that their source lies in (its outermost patch,
// through subpatches: the owner that the resolver tells). An engine defers
// only the events of the patch it runs, and delivers only those (and the
// kernel's own); the events of a patch that no engine runs are delivered on
// the thread that fires them, the thread that loads, edits or closes it. So no
// engine ever delivers an event to a block of a patch that another thread is
// building, rebuilding or closing. A source that lies in no patch (the kernel,
// an engine) is the kernel's: deferred while any engine runs, as all were.
//
// A registration is for the object that was the source when it was made (its
// address and its instance id): an object made at the address of one that went
// gets none of the callbacks that were registered for that one, whether or not
// they were unregistered.
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>

#include "kernel/core/counted_ref.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/ILogger.h"

namespace Qev {

class IPatch;

class CEventDispatcherImpl final
    : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<IKernelEventDispatcher>>> {
public:
    // The context needs an instance id and kernel services.
    explicit CEventDispatcherImpl(const OBJECT_CREATIONCTX* context);
    // Queued entries are dropped undelivered (their objects released);
    // registrations are dropped without notice.
    ~CEventDispatcherImpl() override;

    INST_ID GetInstanceID() const { return m_instanceID; }
    IKernelServices* GetKernelServices() const { return m_services; }

    void FireMessage(IObject* source, std::int32_t level, const char* text) override;
    void FireBlockSignatureChanged(IObject* source, IBlockSignature* signature) override;
    void FireParameterLayoutChanged(IObject* source, const char* parameterID, IDatatypeLayout* layout) override;
    void FireParameterValueChanged(IObject* source, IParameterPinSignature* parameter, IDatatype* value,
                                   IPatchModelEvents::IParameterValueChangedCallback* excluded) override;
    void FireParameterValueChanged(IObject* source, IParameterPinSignature* parameter, IDatatype* value) override;
    void FireParameterEnabled(IObject* source, const char* parameterID, bool enabled) override;
    void FireBitmapChanged(IObject* source, IBlockLayout* layout) override;
    void FireOwnerDrawnAreaChanged(IObject* source, TIME dueTime) override;
    void FirePatchTopologyChanged(IObject* source) override;
    void FireSubpatchPinInfoChanged(IObject* source) override;
    void FireDocumentSizeChanged(IObject* source) override;
    void FireComboItemsChanged(IObject* source, const char* parameterID, IDatatypeLayout* layout) override;

#define QEV_DECLARE_REGISTRATION(Kind)                                                          \
    void Register##Kind##Callback(const IObject* source, I##Kind##Callback* callback) override; \
    void Unregister##Kind##Callback(const IObject* source, I##Kind##Callback* callback) override;
    QEV_EVENT_KINDS(QEV_DECLARE_REGISTRATION)
#undef QEV_DECLARE_REGISTRATION

    // Whom an event belongs to, by its source.
    struct EventOwner {
        enum class Kind {
            kKernel,  // no patch: deferred while any engine runs
            kPatch,   // a patch's: deferred while an engine runs that patch
            kFirer,   // an object outside every patch: on the firing thread
        };
        Kind kind = Kind::kKernel;
        const IPatch* patch = nullptr;  // kPatch: the outermost patch
    };
    // Tells the owner of a source; set once, before events are fired (none:
    // every source is the kernel's).
    using OwnerResolver = std::function<EventOwner(const IObject* source)>;
    void SetOwnerResolver(OwnerResolver resolver);

    // Each engine that runs a patch asks for deferred delivery of that
    // patch's events (true) and gives it back (false); they are deferred
    // while at least one engine holds it, and the kernel's events while any
    // hold exists. A hold without a patch defers every event.
    void SetDeferredDelivery(const IPatch* patch, bool deferred);
    void SetDeferredDelivery(bool deferred) { SetDeferredDelivery(nullptr, deferred); }
    bool IsDeferredDelivery() const;
    bool IsDeferredDelivery(const IPatch* patch) const;
    // Delivers, in fire order, the queued entries due by upTo (TIME_UNKNOWN:
    // all) of the patch and of the kernel, on the calling thread.
    void DispatchPendingEvents(const IPatch* patch, TIME upTo);
    // The same for every patch's entries.
    void DispatchPendingEvents(TIME upTo);

    // Every Message is also written to this logger, after its callbacks.
    void SetMessageLogger(ILogger* logger);
    counted_ref<ILogger> GetMessageLogger() const;

    // Sees every message as it is fired (its text as the log gets it), on the
    // firing thread and before it is queued: what an engine keeps of its
    // blocks' messages while delivery is deferred. A watch must not watch or
    // unwatch from inside its call. The id is never 0.
    using MessageWatch = std::function<void(const IObject* source, std::int32_t level, const std::string& text)>;
    std::uint64_t WatchMessages(MessageWatch watch);
    void UnwatchMessages(std::uint64_t id);

private:
    template <class Callback>
    struct Registrations {
        std::recursive_mutex lock;
        // By source address: each callback with the instance id of the
        // source it was registered for.
        std::map<const IObject*, std::map<Callback*, INST_ID>> callbacks;
    };
    struct Entry {
        TIME dueTime;
        std::function<void()> delivery;
        const IPatch* patch;  // null: the kernel's
    };

    void Queue(const IObject* source, TIME dueTime, std::function<void()> delivery);
    // Under the queue lock: whether an event of the owner waits for an engine.
    bool IsDeferredLocked(const EventOwner& owner) const;
    // The due entries of the patch alone, of the patch and the kernel, or
    // all, taken from the queue and delivered in fire order.
    enum class Scope { kPatch, kPatchAndKernel, kAll };
    void DispatchEntries(const IPatch* patch, Scope scope, TIME upTo);
    void Run(const std::function<void()>& delivery);
    // Calls call(callback) for every callback registered for the source (its
    // address and its instance id when it fired), in ascending address, under
    // the kind's lock.
    template <class Callback, class Call>
    void Deliver(Registrations<Callback>& registrations, const IObject* source, INST_ID sourceID, const Call& call);
    // The kinds that carry their source alone.
    template <class Callback>
    void FireSourceOnly(Registrations<Callback>& registrations, IObject* source,
                        void (Callback::*operation)(const IObject*));
    template <class Callback>
    static void Register(Registrations<Callback>& registrations, const IObject* source, Callback* callback);
    template <class Callback>
    static void Unregister(Registrations<Callback>& registrations, const IObject* source, Callback* callback);
    void ReportCallbackFailure(const char* what);
    void LogMessage(std::int32_t level, const char* text);

    INST_ID m_instanceID = 0;
    IKernelServices* m_services = nullptr;
    OwnerResolver m_ownerOf;
    // Under the queue lock: the holds of each patch (null: holds of every event).
    std::map<const IPatch*, int> m_deferrals;
#define QEV_DECLARE_TABLE(Kind) Registrations<I##Kind##Callback> m_##Kind;
    QEV_EVENT_KINDS(QEV_DECLARE_TABLE)
#undef QEV_DECLARE_TABLE
    mutable std::recursive_mutex m_queueLock;
    std::deque<Entry> m_queue;
    std::shared_mutex m_watchLock;
    std::map<std::uint64_t, MessageWatch> m_watches;
    std::uint64_t m_nextWatch = 1;
    std::atomic<bool> m_watched{false};
    mutable std::mutex m_loggerLock;
    counted_ref<ILogger> m_messageLogger;
};

// One engine's hold on deferred delivery: taken at most once while the engine
// runs, given back at most once, and given back when the hold ends, so that
// an engine that is de-initialised twice, or that fails on the way, never
// ends the deferral that another running engine holds.
class CDeliveryDeferral {
public:
    CDeliveryDeferral() = default;
    CDeliveryDeferral(const CDeliveryDeferral&) = delete;
    CDeliveryDeferral& operator=(const CDeliveryDeferral&) = delete;
    ~CDeliveryDeferral() { Release(); }

    // The deferral of the patch's events (null: of every event). Nothing
    // when held already or when there is no dispatcher.
    void Hold(CEventDispatcherImpl* dispatcher, const IPatch* patch = nullptr)
    {
        if (m_dispatcher || !dispatcher)
            return;
        m_dispatcher = counted_ref<CEventDispatcherImpl>(dispatcher);
        m_patch = patch;
        dispatcher->SetDeferredDelivery(patch, true);
    }
    void Release()
    {
        if (!m_dispatcher)
            return;
        const counted_ref<CEventDispatcherImpl> held = std::exchange(m_dispatcher, counted_ref<CEventDispatcherImpl>());
        held->SetDeferredDelivery(std::exchange(m_patch, nullptr), false);
    }
    bool IsHeld() const { return static_cast<bool>(m_dispatcher); }

private:
    counted_ref<CEventDispatcherImpl> m_dispatcher;
    const IPatch* m_patch = nullptr;
};

}  // namespace Qev
