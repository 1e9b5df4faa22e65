#pragma once
// The kernel's profiler, its profiling infos, their statistics and the
// profiling info classes.
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/text/shared_text.h"
#include "kernel/core/counted_ref.h"
#include "kernel/objects/compact_spin_mutex.h"
#include "kernel/objects/made_on_first_use.h"
#include "kernel/objects/object_impl.h"
#include "kernel/objects/pool_allocator.h"
#include "kernel/objects/profiling.h"
#include "qev/IProfiler.h"

namespace Qev {

inline constexpr const char* PROFILER_CLASS_ALL = "profiler::all";
inline constexpr const char* PROFILER_CLASS_USER = "profiler::user";

// The operations of a statistics object over its values; Counting gives the
// reference counting.
template <class Counting>
class CProfilingStatisticsOver : public Counting {
public:
    void Reset() override { m_values.Reset(); }
    std::int64_t GetMean() const override { return m_values.GetMean(); }
    double GetStdDev() const override { return m_values.GetStdDev(); }
    std::int64_t GetMin() const override { return m_values.GetMin(); }
    std::int64_t GetMax() const override { return m_values.GetMax(); }
    std::int64_t GetCount() const override { return m_values.GetCount(); }
    void AddSample(std::int64_t sample) override { m_values.AddSample(sample); }

    profiling_statistics_values& Values() { return m_values; }

private:
    profiling_statistics_values m_values;
};

// Statistics of their own, counted alone.
class CProfilingStatisticsImpl final
    : public CProfilingStatisticsOver<
          tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<IProfilingStatistics>>>> {};

// The statistics of the infos declared for one source, made together when
// the first of them is asked for: a running block's twelve phases are timed
// without twelve infos and twelve statistics objects. Each slot is a
// statistics object whose references count for the whole table.
// A slot holds no counts of its own while it has at most one sample (the
// phases that a run passes once, and those it has not reached yet): only a
// slot with more, or one whose counts are asked for (ValuesOf), makes them.
//
// A table is one object from the pools of small kernel objects: its count
// and lock, then its slots of two words each (208 bytes for a block). A slot
// keeps its index in the top byte of its word, and finds its table from it.
class alignas(8) CDeclaredStatisticsTable final {
public:
    // The most slots a table holds.
    static constexpr std::size_t kMostSlots = 255;

    // A table of size slots (at most kMostSlots), holding no reference yet.
    static CDeclaredStatisticsTable* Make(std::size_t size);
    CDeclaredStatisticsTable(const CDeclaredStatisticsTable&) = delete;
    CDeclaredStatisticsTable& operator=(const CDeclaredStatisticsTable&) = delete;

    std::int32_t AddRef() { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }
    std::int32_t Release();

    std::size_t Size() const { return m_size; }
    IProfilingStatistics* At(std::size_t index) { return &Slots()[index]; }
    void ResetAll();
    // What a slot of a table counts, made now if need be; null for other
    // statistics.
    static profiling_statistics_values* ValuesOf(IProfilingStatistics* statistics);

private:
    // Counts for its table; Destroy leaves it to the table. Every call but
    // those of the counts once made holds the table's lock.
    class Slot final : public IProfilingStatistics {
    public:
        void Destroy() override {}
        std::int32_t AddRef() override { return Table().AddRef(); }
        std::int32_t Release() override { return Table().Release(); }
        void Reset() override;
        std::int64_t GetMean() const override { return Counts().mean(); }
        double GetStdDev() const override { return Counts().std_dev(); }
        std::int64_t GetMin() const override { return Counts().min; }
        std::int64_t GetMax() const override { return Counts().max; }
        std::int64_t GetCount() const override { return Counts().count; }
        void AddSample(std::int64_t sample) override;

        profiling_statistics_values& Values();

        explicit Slot(std::size_t index) : m_word(static_cast<std::uint64_t>(index) << kIndexShift) {}
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        ~Slot() { delete MadeValues(); }

    private:
        friend class CDeclaredStatisticsTable;
        static constexpr unsigned kIndexShift = 56;
        static constexpr std::uint64_t kHeldMask = (std::uint64_t{1} << kIndexShift) - 1;

        CDeclaredStatisticsTable& Table() const;
        std::uint64_t Held() const { return m_word & kHeldMask; }
        void Hold(std::uint64_t held) { m_word = (m_word & ~kHeldMask) | held; }
        sample_counts Counts() const;
        // With the table's lock held (or nobody else left).
        profiling_statistics_values* MadeValues() const;
        profiling_statistics_values& MakeValues();

        // The slot's index in the top byte; below it, what the slot holds.
        // Zero: no sample; odd: one sample, shifted left by one (a sample
        // too large for that makes the counts); else the address of the
        // counts made (an address of user space, which fits).
        std::uint64_t m_word;
    };
    static_assert(sizeof(Slot) == 2 * sizeof(void*));

    explicit CDeclaredStatisticsTable(std::size_t size) : m_size(static_cast<std::uint8_t>(size)) {}
    ~CDeclaredStatisticsTable() = default;
    static std::size_t BytesFor(std::size_t size) { return sizeof(CDeclaredStatisticsTable) + size * sizeof(Slot); }
    Slot* Slots() { return std::launder(reinterpret_cast<Slot*>(this + 1)); }

    std::atomic<std::int32_t> m_count{0};
    // Taken by one thread almost always (the engine's phases).
    mutable detail::compact_spin_mutex m_lock;
    std::uint8_t m_size;
};

// A class of profiling infos: an object class of no catalog.
class CProfilingInfoClassImpl final
    : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<IObjectClass>>> {
public:
    CProfilingInfoClassImpl(const char* id, const char* name, const char* description);

    const char* GetID() const override { return m_id.c_str(); }
    const char* GetName() const override { return m_name.c_str(); }
    const char* GetDescription() const override { return m_description.c_str(); }
    HBITMAP GetBitmap() const override { return nullptr; }
    ICatalog* GetCatalog() const override { return nullptr; }
    const char* GetDetails() const override { return ""; }
    const char* GetNotes() const override { return ""; }

private:
    std::string m_id;
    std::string m_name;
    std::string m_description;
};

// A profiling info makes its statistics when they are first asked for: a
// patch holds twelve infos for each of its blocks, and most of them are never
// read or measured.
class CProfilingInfoImpl final : public CObjectImpl<IProfilingInfo> {
public:
    // The context's class is the info's profiling info class. Given
    // statistics (a declared info's) are the info's from the start.
    CProfilingInfoImpl(const OBJECT_CREATIONCTX* context, const char* name, IProfiler* profiler, IObject* source,
                       IProfilingStatistics* statistics = nullptr);

    const char* GetName() const override { return m_name.c_str(); }
    void Enable(bool enable) override { m_enabled = enable; }
    bool IsEnabled() const override { return m_enabled; }
    IProfilingStatistics* GetStatistics() override { return Statistics(); }
    const IProfilingStatistics* GetStatistics() const override { return Statistics(); }
    IObject* GetObject() const override { return m_source; }
    IProfiler* GetProfiler() override { return m_profiler; }
    const IProfiler* GetProfiler() const override { return m_profiler; }

    // Resets the statistics if they were ever made.
    void ResetStatistics();

private:
    IProfilingStatistics* Statistics() const;

    std::atomic<bool> m_enabled{true};
    tqc::shared_text m_name;  // one of a few phase names
    IProfiler* m_profiler;
    IObject* m_source;
    detail::made_on_first_use<IProfilingStatistics> m_statistics;
};

class CProfilerImpl final : public CObjectImpl<IProfiler> {
public:
    // Registers "profiler::all" and "profiler::user".
    explicit CProfilerImpl(const OBJECT_CREATIONCTX* context);
    // Releases every info, source and class. A source that ends then (a patch
    // that ran, whose blocks' infos it removes as it clears itself) finds the
    // registries empty.
    ~CProfilerImpl() override;

    void Enable(bool enable) override { m_enabled = enable; }
    bool IsEnabled() const override { return m_enabled; }
    void ResetStatistics() override;
    IObjectClass* RegisterProfilingInfoClass(const char* id, const char* name, const char* description) override;
    IObjectClass* GetProfilingInfoClass(const char* id) override;
    const IObjectClass* GetProfilingInfoClass(const char* id) const override;
    IProfilingInfo* GetProfilingInfo(const IObjectClass* infoClass, const char* name) override;
    IProfilingInfo* GetProfilingInfo(IObject* source, const IObjectClass* infoClass, const char* name) override;
    IProfilingInfo* FindProfilingInfo(const IObjectClass* infoClass, const char* name) override;
    const IProfilingInfo* FindProfilingInfo(const IObjectClass* infoClass, const char* name) const override;
    IProfilingInfo* FindProfilingInfo(const IObject* source, const IObjectClass* infoClass, const char* name) override;
    const IProfilingInfo* FindProfilingInfo(const IObject* source, const IObjectClass* infoClass,
                                            const char* name) const override;
    void RemoveObjectProfilingInfo(IProfilingInfo* info) override;
    IProfilingInfoCollection* GetObjectProfilingInfos(const IObject* source) override;
    const IProfilingInfoCollection* GetObjectProfilingInfos(const IObject* source) const override;
    void AddProfilingInfo(IProfilingInfo* info) override;
    void RemoveProfilingInfo(IProfilingInfo* info) override;
    IProfilingInfoCollection* GetProfilingInfos() override;
    const IProfilingInfoCollection* GetProfilingInfos() const override;
    IObjectClassList* GetProfilingInfoClasses() override;
    const IObjectClassList* GetProfilingInfoClasses() const override;
    IProfilingInfoCollection* GetAllProfilingInfos() override;
    const IProfilingInfoCollection* GetAllProfilingInfos() const override;

    // The infos of a source by class and name, made when the source's infos
    // are first asked for (found, listed, got) rather than now: every query
    // answers as if they had been made now. The profiler holds the source from
    // now on, as it does for a source's made infos.
    using DeclaredInfos = std::vector<std::pair<IObjectClass*, std::string>>;
    void DeclareObjectProfilingInfos(IObject* source, DeclaredInfos infos);
    // Removes the sources' infos of every one of the classes and names, made
    // or only declared, as RemoveProfilingInfo removes each (a source is let
    // go with its last); declared ones that were never made are not made now.
    void RemoveObjectProfilingInfos(std::span<IObject* const> sources, std::span<IObjectClass* const> infoClasses,
                                    std::span<const char* const> names);
    // The statistics of the source's info of that class and name: those of a
    // declared info that is not made yet are kept apart and become the info's
    // when it is made; otherwise the info is got (or made) and its statistics
    // are given. Lent: they live while the source's info does, and a holder
    // of a reference keeps them past it.
    IProfilingStatistics* GetProfilingStatistics(IObject* source, const IObjectClass* infoClass, const char* name);
    // What statistics of this profiler count (an info's or a declared
    // info's), for an accumulator to join; null for other statistics.
    static profiling_statistics_values* StatisticsValues(IProfilingStatistics* statistics);

private:
    // Counted references ordered by address, in one array: a block's source
    // entry holds its twelve infos without a tree node for each.
    template <class T>
    class RefSet {
    public:
        auto begin() const { return m_items.begin(); }
        auto end() const { return m_items.end(); }
        bool empty() const { return m_items.empty(); }
        bool contains(const T* item) const { return Holds(LowerBound(item), item); }
        // Adds the reference unless the set holds its object already.
        void insert(counted_ref<T> item)
        {
            const std::size_t at = LowerBound(item.get());
            if (!Holds(at, item.get()))
                m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
        }
        // Takes the object's reference out of the set (empty when absent).
        counted_ref<T> take(const T* item)
        {
            const std::size_t at = LowerBound(item);
            if (!Holds(at, item))
                return {};
            counted_ref<T> taken = std::move(m_items[at]);
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(at));
            return taken;
        }

    private:
        std::size_t LowerBound(const T* item) const
        {
            const auto at = std::lower_bound(m_items.begin(), m_items.end(), item,
                                             [](const counted_ref<T>& a, const T* b) { return a.get() < b; });
            return static_cast<std::size_t>(at - m_items.begin());
        }
        bool Holds(std::size_t at, const T* item) const { return at < m_items.size() && m_items[at].get() == item; }

        std::vector<counted_ref<T>> m_items;
    };
    // The classes and names of infos declared for sources, kept once for all
    // the sources declared alike (every block of a patch).
    using DeclaredTable = std::vector<std::pair<IObjectClass*, tqc::shared_text>>;
    struct SourceEntry {
        counted_ref<IObject> source;
        RefSet<IProfilingInfo> infos;
        const DeclaredTable* declared = nullptr;  // infos still to make
        // The statistics of the declared infos, in their order, once one is asked for.
        counted_ref<CDeclaredStatisticsTable> statistics;
    };

    static IProfilingInfo* Search(const RefSet<IProfilingInfo>& infos, const IObjectClass* infoClass,
                                  const char* name);
    IProfilingInfo* NewInfo(const IObjectClass* infoClass, const char* name, IObject* source,
                            IProfilingStatistics* statistics = nullptr);
    // Makes the declared infos of the source (of every source) that it does
    // not have yet. Called with the lock held.
    void MakeDeclaredInfos(const IObject* source) const;
    void MakeDeclaredInfos(const IObject* source, SourceEntry& entry) const;
    void MakeAllDeclaredInfos() const;
    IProfilingInfoCollection* CollectInfos(bool global, bool perSource, const IObject* onlySource) const;

    mutable std::mutex m_lock;
    std::atomic<bool> m_enabled{true};
    // Mutable: a const query makes the declared infos it asks about.
    // A node for every block of a patch, from the pools of small objects.
    mutable std::map<const IObject*, SourceEntry, std::less<>,
                     detail::pool_allocator<std::pair<const IObject* const, SourceEntry>>>
        m_perObject;
    std::vector<std::unique_ptr<DeclaredTable>> m_declaredTables;
    RefSet<IProfilingInfo> m_global;
    RefSet<IObjectClass> m_classes;
};

}  // namespace Qev
