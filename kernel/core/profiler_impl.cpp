#include "kernel/core/profiler_impl.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <exception>

#include "kernel/core/core_messages.h"
#include "kernel/objects/collection_impl.h"
#include "kernel/objects/module.h"
#include "kernel/objects/small_object_pool.h"

namespace Qev {

namespace {

// Standard-library failures as the object model's logic exception.
template <class F>
decltype(auto) AsLogicException(F&& f)
{
    try {
        return f();
    } catch (const IException&) {
        throw;
    } catch (const std::exception& e) {
        throw CLogicExceptionImpl("%s", e.what());
    }
}

bool SameName(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

}  // namespace

// ---- Statistics --------------------------------------------------------------

// ---- Declared statistics -----------------------------------------------------

CDeclaredStatisticsTable* CDeclaredStatisticsTable::Make(std::size_t size)
{
    if (size > kMostSlots)
        throw CLogicExceptionImpl("A table of declared statistics holds at most %zu slots.\n", kMostSlots);
    void* storage = detail::PoolAllocate(BytesFor(size));
    auto* table = new (storage) CDeclaredStatisticsTable(size);
    for (std::size_t i = 0; i < size; ++i)
        new (table->Slots() + i) Slot(i);
    return table;
}

std::int32_t CDeclaredStatisticsTable::Release()
{
    const std::int32_t count = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) {
        const std::size_t size = m_size;
        for (std::size_t i = size; i > 0; --i)
            Slots()[i - 1].~Slot();
        this->~CDeclaredStatisticsTable();
        detail::PoolFree(this, BytesFor(size));
    }
    return count;
}

profiling_statistics_values* CDeclaredStatisticsTable::ValuesOf(IProfilingStatistics* statistics)
{
    auto* slot = dynamic_cast<Slot*>(statistics);
    return slot ? &slot->Values() : nullptr;
}

void CDeclaredStatisticsTable::ResetAll()
{
    for (std::size_t i = 0; i < m_size; ++i)
        Slots()[i].Reset();
}

CDeclaredStatisticsTable& CDeclaredStatisticsTable::Slot::Table() const
{
    const Slot* first = this - (m_word >> kIndexShift);
    return *(reinterpret_cast<CDeclaredStatisticsTable*>(const_cast<Slot*>(first)) - 1);
}

profiling_statistics_values* CDeclaredStatisticsTable::Slot::MadeValues() const
{
    const std::uint64_t held = Held();
    return held % 2 == 0 ? reinterpret_cast<profiling_statistics_values*>(held) : nullptr;
}

profiling_statistics_values& CDeclaredStatisticsTable::Slot::MakeValues()
{
    if (profiling_statistics_values* made = MadeValues())
        return *made;
    auto values = std::make_unique<profiling_statistics_values>();
    const auto address = reinterpret_cast<std::uintptr_t>(values.get());
    if ((address & ~kHeldMask) != 0)
        throw CLogicExceptionImpl("Profiling statistics at an address that a table cannot hold.\n");
    if (Held() != 0)
        values->AddSample(static_cast<std::int64_t>(Held() >> 1));
    Hold(address);
    return *values.release();
}

profiling_statistics_values& CDeclaredStatisticsTable::Slot::Values()
{
    std::lock_guard guard(Table().m_lock);
    return MakeValues();
}

void CDeclaredStatisticsTable::Slot::Reset()
{
    std::lock_guard guard(Table().m_lock);
    if (profiling_statistics_values* made = MadeValues())
        made->Reset();
    else
        Hold(0);
}

void CDeclaredStatisticsTable::Slot::AddSample(std::int64_t sample)
{
    if (sample < 0)
        return;
    std::lock_guard guard(Table().m_lock);
    // One sample is kept in the word when it fits there shifted by one.
    const bool fits = static_cast<std::uint64_t>(sample) <= (kHeldMask >> 1);
    if (Held() == 0 && fits)
        Hold((static_cast<std::uint64_t>(sample) << 1) | 1);
    else
        MakeValues().AddSample(sample);
}

sample_counts CDeclaredStatisticsTable::Slot::Counts() const
{
    std::lock_guard guard(Table().m_lock);
    if (profiling_statistics_values* made = MadeValues())
        return made->Counts();
    sample_counts counts;
    if (Held() != 0)
        counts.add(static_cast<std::int64_t>(Held() >> 1));
    return counts;
}

// ---- Classes and infos -------------------------------------------------------

CProfilingInfoClassImpl::CProfilingInfoClassImpl(const char* id, const char* name, const char* description)
    : m_id(id ? id : ""), m_name(name ? name : ""), m_description(description ? description : "")
{
}

CProfilingInfoImpl::CProfilingInfoImpl(const OBJECT_CREATIONCTX* context, const char* name, IProfiler* profiler,
                                       IObject* source, IProfilingStatistics* statistics)
    : CObjectImpl<IProfilingInfo>(context),
      m_name(name),
      m_profiler(profiler),
      m_source(source)
{
    if (statistics)
        m_statistics.get([statistics] { return statistics; });
}

IProfilingStatistics* CProfilingInfoImpl::Statistics() const
{
    return m_statistics.get([] { return new CProfilingStatisticsImpl; });
}

void CProfilingInfoImpl::ResetStatistics()
{
    if (IProfilingStatistics* statistics = m_statistics.made())
        statistics->Reset();
}

// ---- Profiler ----------------------------------------------------------------

CProfilerImpl::CProfilerImpl(const OBJECT_CREATIONCTX* context) : CObjectImpl<IProfiler>(context)
{
    RegisterProfilingInfoClass(PROFILER_CLASS_ALL, MESSAGE_PROFILER_ALL_NAME, MESSAGE_PROFILER_ALL_DESCRIPTION);
    RegisterProfilingInfoClass(PROFILER_CLASS_USER, MESSAGE_PROFILER_USER_NAME, MESSAGE_PROFILER_USER_DESCRIPTION);
}

CProfilerImpl::~CProfilerImpl()
{
    decltype(m_perObject) perObject;
    RefSet<IProfilingInfo> global;
    {
        std::lock_guard guard(m_lock);
        perObject.swap(m_perObject);
        global = std::move(m_global);
    }
    // Released here, without the lock: what they call back finds nothing.
    perObject.clear();
}

void CProfilerImpl::ResetStatistics()
{
    AsLogicException([&] {
        std::lock_guard guard(m_lock);
        const auto reset = [](IProfilingInfo* info) {
            // Statistics never made have nothing to reset; an info from elsewhere may still have some.
            if (auto* own = dynamic_cast<CProfilingInfoImpl*>(info))
                own->ResetStatistics();
            else
                info->GetStatistics()->Reset();
        };
        for (const auto& info : m_global)
            reset(info.get());
        for (const auto& [key, entry] : m_perObject) {
            for (const auto& info : entry.infos)
                reset(info.get());
            if (entry.statistics)
                entry.statistics.get()->ResetAll();
        }
    });
}

IObjectClass* CProfilerImpl::RegisterProfilingInfoClass(const char* id, const char* name, const char* description)
{
    return AsLogicException([&]() -> IObjectClass* {
        std::lock_guard guard(m_lock);
        for (const auto& infoClass : m_classes)
            if (SameName(infoClass->GetID(), id))
                return infoClass.get();
        counted_ref<IObjectClass> created(new CProfilingInfoClassImpl(id, name, description));
        IObjectClass* result = created.get();
        m_classes.insert(std::move(created));
        return result;
    });
}

IObjectClass* CProfilerImpl::GetProfilingInfoClass(const char* id)
{
    return AsLogicException([&]() -> IObjectClass* {
        std::lock_guard guard(m_lock);
        for (const auto& infoClass : m_classes)
            if (SameName(infoClass->GetID(), id))
                return infoClass.get();
        return nullptr;
    });
}

const IObjectClass* CProfilerImpl::GetProfilingInfoClass(const char* id) const
{
    return const_cast<CProfilerImpl*>(this)->GetProfilingInfoClass(id);
}

IProfilingInfo* CProfilerImpl::Search(const RefSet<IProfilingInfo>& infos, const IObjectClass* infoClass,
                                      const char* name)
{
    for (const auto& info : infos)
        if (info->GetClass() == infoClass && SameName(info->GetName(), name))
            return info.get();
    return nullptr;
}

IProfilingInfo* CProfilerImpl::NewInfo(const IObjectClass* infoClass, const char* name, IObject* source,
                                       IProfilingStatistics* statistics)
{
    OBJECT_CREATIONCTX context;
    MakeCreationContext(&context, GetKernelServices(), const_cast<IObjectClass*>(infoClass));
    return new CProfilingInfoImpl(&context, name, this, source, statistics);
}

IProfilingInfo* CProfilerImpl::GetProfilingInfo(const IObjectClass* infoClass, const char* name)
{
    return AsLogicException([&] {
        std::lock_guard guard(m_lock);
        IProfilingInfo* found = Search(m_global, infoClass, name);
        return found ? found : NewInfo(infoClass, name, nullptr);
    });
}

void CProfilerImpl::MakeDeclaredInfos(const IObject* source, SourceEntry& entry) const
{
    const DeclaredTable* declared = std::exchange(entry.declared, nullptr);
    // The infos made now hold the statistics kept for them so far.
    const counted_ref<CDeclaredStatisticsTable> statistics = std::move(entry.statistics);
    if (!declared)
        return;
    auto* self = const_cast<CProfilerImpl*>(this);
    for (std::size_t i = 0; i < declared->size(); ++i) {
        const auto& [infoClass, name] = (*declared)[i];
        if (!Search(entry.infos, infoClass, name.c_str()))
            entry.infos.insert(counted_ref<IProfilingInfo>(self->NewInfo(
                infoClass, name.c_str(), const_cast<IObject*>(source), statistics ? statistics.get()->At(i) : nullptr)));
    }
}

void CProfilerImpl::MakeDeclaredInfos(const IObject* source) const
{
    const auto found = m_perObject.find(source);
    if (found != m_perObject.end())
        MakeDeclaredInfos(source, found->second);
}

void CProfilerImpl::MakeAllDeclaredInfos() const
{
    for (auto& [source, entry] : m_perObject)
        MakeDeclaredInfos(source, entry);
}

void CProfilerImpl::DeclareObjectProfilingInfos(IObject* source, DeclaredInfos infos)
{
    if (!source)
        return;
    AsLogicException([&] {
        std::lock_guard guard(m_lock);
        const auto same = [&](const std::unique_ptr<DeclaredTable>& table) {
            return std::equal(table->begin(), table->end(), infos.begin(), infos.end(),
                              [](const auto& kept, const auto& asked) {
                                  return kept.first == asked.first && kept.second.view() == asked.second;
                              });
        };
        auto table = std::find_if(m_declaredTables.begin(), m_declaredTables.end(), same);
        if (table == m_declaredTables.end()) {
            auto made = std::make_unique<DeclaredTable>();
            for (auto& [infoClass, name] : infos)
                made->emplace_back(infoClass, tqc::shared_text(name.c_str()));
            table = m_declaredTables.insert(m_declaredTables.end(), std::move(made));
        }
        SourceEntry& entry = m_perObject[source];
        if (!entry.source)
            entry.source = counted_ref<IObject>(source);
        // Declared again with other infos: the earlier ones are made first.
        if (entry.declared && entry.declared != table->get())
            MakeDeclaredInfos(source, entry);
        entry.declared = table->get();
    });
}

void CProfilerImpl::RemoveObjectProfilingInfos(std::span<IObject* const> sources,
                                               std::span<IObjectClass* const> infoClasses,
                                               std::span<const char* const> names)
{
    const auto asked = [&](const IObjectClass* infoClass, const char* name) {
        return std::find(infoClasses.begin(), infoClasses.end(), infoClass) != infoClasses.end() &&
               std::any_of(names.begin(), names.end(), [&](const char* asked) { return SameName(asked, name); });
    };
    // Whether every info of a declared table is asked for; the sources of a
    // patch share one table, which is looked at once.
    const DeclaredTable* lastTable = nullptr;
    bool lastAll = false;
    const auto allAsked = [&](const DeclaredTable* table) {
        if (table != lastTable) {
            lastTable = table;
            lastAll = std::all_of(table->begin(), table->end(),
                                  [&](const auto& info) { return asked(info.first, info.second.c_str()); });
        }
        return lastAll;
    };
    AsLogicException([&] {
        // Given back after the lock: the last reference to an info or to a
        // source may end it.
        std::vector<SourceEntry> released;
        std::vector<counted_ref<IProfilingInfo>> removed;
        std::vector<counted_ref<CDeclaredStatisticsTable>> statistics;
        std::lock_guard guard(m_lock);
        for (const IObject* source : sources) {
            const auto found = source ? m_perObject.find(source) : m_perObject.end();
            if (found == m_perObject.end())
                continue;
            SourceEntry& entry = found->second;
            // Those that would be removed as soon as made are not made; the
            // others are, to stay.
            if (entry.declared && allAsked(entry.declared)) {
                entry.declared = nullptr;
                if (entry.statistics)
                    statistics.push_back(std::move(entry.statistics));
            } else if (entry.declared) {
                MakeDeclaredInfos(source, entry);
            }
            std::vector<const IProfilingInfo*> taken;
            for (const auto& info : entry.infos)
                if (asked(info->GetClass(), info->GetName()))
                    taken.push_back(info.get());
            for (const IProfilingInfo* info : taken)
                removed.push_back(entry.infos.take(info));
            if (entry.infos.empty() && !entry.declared) {
                released.push_back(std::move(entry));
                m_perObject.erase(found);
            }
        }
    });
}

IProfilingStatistics* CProfilerImpl::GetProfilingStatistics(IObject* source, const IObjectClass* infoClass,
                                                            const char* name)
{
    IProfilingStatistics* kept = AsLogicException([&]() -> IProfilingStatistics* {
        std::lock_guard guard(m_lock);
        const auto found = m_perObject.find(source);
        if (found == m_perObject.end())
            return nullptr;
        SourceEntry& entry = found->second;
        if (IProfilingInfo* info = Search(entry.infos, infoClass, name))
            return info->GetStatistics();
        // Past what a table holds, the infos are made.
        if (!entry.declared || entry.declared->size() > CDeclaredStatisticsTable::kMostSlots)
            return nullptr;
        const DeclaredTable& declared = *entry.declared;
        for (std::size_t i = 0; i < declared.size(); ++i)
            if (declared[i].first == infoClass && SameName(declared[i].second.c_str(), name)) {
                if (!entry.statistics)
                    entry.statistics = counted_ref<CDeclaredStatisticsTable>(CDeclaredStatisticsTable::Make(declared.size()));
                return entry.statistics.get()->At(i);
            }
        return nullptr;
    });
    if (kept)
        return kept;
    IProfilingInfo* info = GetProfilingInfo(source, infoClass, name);
    return info ? info->GetStatistics() : nullptr;
}

profiling_statistics_values* CProfilerImpl::StatisticsValues(IProfilingStatistics* statistics)
{
    if (profiling_statistics_values* values = CDeclaredStatisticsTable::ValuesOf(statistics))
        return values;
    auto* own = dynamic_cast<CProfilingStatisticsImpl*>(statistics);
    return own ? &own->Values() : nullptr;
}

IProfilingInfo* CProfilerImpl::GetProfilingInfo(IObject* source, const IObjectClass* infoClass, const char* name)
{
    return AsLogicException([&] {
        std::lock_guard guard(m_lock);
        MakeDeclaredInfos(source);
        const auto found = m_perObject.find(source);
        if (found != m_perObject.end())
            if (IProfilingInfo* info = Search(found->second.infos, infoClass, name))
                return info;
        counted_ref<IProfilingInfo> created(NewInfo(infoClass, name, source));
        SourceEntry& entry = m_perObject[source];
        if (!entry.source)
            entry.source = counted_ref<IObject>(source);
        IProfilingInfo* result = created.get();
        entry.infos.insert(std::move(created));
        return result;
    });
}

IProfilingInfo* CProfilerImpl::FindProfilingInfo(const IObjectClass* infoClass, const char* name)
{
    return Search(m_global, infoClass, name);
}

const IProfilingInfo* CProfilerImpl::FindProfilingInfo(const IObjectClass* infoClass, const char* name) const
{
    return Search(m_global, infoClass, name);
}

IProfilingInfo* CProfilerImpl::FindProfilingInfo(const IObject* source, const IObjectClass* infoClass,
                                                 const char* name)
{
    return AsLogicException([&]() -> IProfilingInfo* {
        std::lock_guard guard(m_lock);
        MakeDeclaredInfos(source);
        const auto found = m_perObject.find(source);
        return found == m_perObject.end() ? nullptr : Search(found->second.infos, infoClass, name);
    });
}

const IProfilingInfo* CProfilerImpl::FindProfilingInfo(const IObject* source, const IObjectClass* infoClass,
                                                       const char* name) const
{
    return const_cast<CProfilerImpl*>(this)->FindProfilingInfo(source, infoClass, name);
}

void CProfilerImpl::RemoveObjectProfilingInfo(IProfilingInfo* info)
{
    if (!info)
        return;
    AsLogicException([&] {
        counted_ref<IProfilingInfo> released;  // given back after the lock
        std::lock_guard guard(m_lock);
        const auto found = m_perObject.find(info->GetObject());
        if (found != m_perObject.end())
            released = found->second.infos.take(info);
    });
}

void CProfilerImpl::AddProfilingInfo(IProfilingInfo* info)
{
    if (!info)
        return;
    AsLogicException([&] {
        std::lock_guard guard(m_lock);
        m_global.insert(counted_ref<IProfilingInfo>(info));
    });
}

void CProfilerImpl::RemoveProfilingInfo(IProfilingInfo* info)
{
    if (!info)
        return;
    AsLogicException([&] {
        // Entries leave the registries after the lock is given back: the last
        // reference to an info or a source may end it.
        SourceEntry released;
        counted_ref<IProfilingInfo> releasedInfo;
        std::lock_guard guard(m_lock);
        if (IObject* source = info->GetObject()) {
            const auto found = m_perObject.find(source);
            if (found == m_perObject.end())
                return;
            releasedInfo = found->second.infos.take(info);
            if (found->second.infos.empty()) {
                released = std::move(found->second);
                m_perObject.erase(found);
            }
        } else {
            releasedInfo = m_global.take(info);
        }
    });
}

IProfilingInfoCollection* CProfilerImpl::CollectInfos(bool global, bool perSource, const IObject* onlySource) const
{
    return RethrowStdExceptions([&] {
        std::lock_guard guard(m_lock);
        if (perSource)
            MakeAllDeclaredInfos();
        else
            MakeDeclaredInfos(onlySource);
        auto* collection = new CCollectionImpl<IProfilingInfoCollection>;
        try {
            if (global)
                for (const auto& info : m_global)
                    collection->Add(info.get());
            for (const auto& [source, entry] : m_perObject)
                if (perSource || source == onlySource)
                    for (const auto& info : entry.infos)
                        collection->Add(info.get());
        } catch (...) {
            collection->Destroy();
            throw;
        }
        return collection;
    });
}

IProfilingInfoCollection* CProfilerImpl::GetObjectProfilingInfos(const IObject* source)
{
    return AsLogicException([&] { return CollectInfos(false, false, source); });
}

const IProfilingInfoCollection* CProfilerImpl::GetObjectProfilingInfos(const IObject* source) const
{
    return AsLogicException([&] { return CollectInfos(false, false, source); });
}

IProfilingInfoCollection* CProfilerImpl::GetProfilingInfos() { return CollectInfos(true, false, nullptr); }

const IProfilingInfoCollection* CProfilerImpl::GetProfilingInfos() const
{
    return CollectInfos(true, false, nullptr);
}

IObjectClassList* CProfilerImpl::GetProfilingInfoClasses()
{
    return RethrowStdExceptions([&] {
        std::lock_guard guard(m_lock);
        auto* collection = new CCollectionImpl<IObjectClassList>;
        for (const auto& infoClass : m_classes)
            collection->Add(infoClass.get());
        return collection;
    });
}

const IObjectClassList* CProfilerImpl::GetProfilingInfoClasses() const
{
    return const_cast<CProfilerImpl*>(this)->GetProfilingInfoClasses();
}

IProfilingInfoCollection* CProfilerImpl::GetAllProfilingInfos() { return CollectInfos(true, true, nullptr); }

const IProfilingInfoCollection* CProfilerImpl::GetAllProfilingInfos() const
{
    return CollectInfos(true, true, nullptr);
}

}  // namespace Qev
