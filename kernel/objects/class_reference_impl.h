#pragma once
// Class references, category item references and duplicate-free reference
// collections.
#include <mutex>
#include <string>
#include <vector>

#include "common/text/shared_text.h"
#include "kernel/objects/collection_impl.h"
#include "kernel/objects/compact_recursive_mutex.h"
#include "kernel/objects/small_object_pool.h"
#include "qev/IObjectClassReference.h"

namespace Qev {

template <class I>
class CObjectClassReferenceBaseImpl
    : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<I>>> {
public:
    // Storage from the pools of small kernel objects.
    static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }
    CObjectClassReferenceBaseImpl() = default;
    CObjectClassReferenceBaseImpl(const char* catalogID, const char* classID)
        : m_catalogID(catalogID), m_classID(classID)
    {
    }

    const char* GetCatalogID() const override { return m_catalogID.c_str(); }
    void SetCatalogID(const char* id) override { m_catalogID = tqc::shared_text(id); }
    const char* GetClassID() const override { return m_classID.c_str(); }
    void SetClassID(const char* id) override { m_classID = tqc::shared_text(id); }

private:
    // Shared texts: every input of a block class requires the same interfaces.
    tqc::shared_text m_catalogID;
    tqc::shared_text m_classID;
};

using CObjectClassReferenceImpl = CObjectClassReferenceBaseImpl<IObjectClassReference>;

class CCategoryItemReferenceImpl : public CObjectClassReferenceBaseImpl<ICategoryItemReference> {
public:
    CCategoryItemReferenceImpl() = default;
    CCategoryItemReferenceImpl(const char* catalogID, const char* classID, const char* itemID)
        : CObjectClassReferenceBaseImpl(catalogID, classID), m_itemID(itemID ? itemID : "")
    {
    }

    const char* GetItemID() const override { return m_itemID.c_str(); }
    void SetItemID(const char* id) override { m_itemID = id ? id : ""; }

private:
    std::string m_itemID;
};

// Every operation runs under the collection's recursive lock.
class CObjectClassReferenceCollectionImpl
    : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<IObjectClassReferenceCollection>>> {
public:
    // Storage from the pools of small kernel objects.
    static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }
    CObjectClassReferenceCollectionImpl() = default;
    CObjectClassReferenceCollectionImpl(const CObjectClassReferenceCollectionImpl&) = delete;
    CObjectClassReferenceCollectionImpl& operator=(const CObjectClassReferenceCollectionImpl&) = delete;
    ~CObjectClassReferenceCollectionImpl() override;

    std::int32_t GetCount() const override;
    void Add(const char* catalogID, const char* classID) override;
    void AddAll(const IObjectClassReferenceCollection* other) override;
    void Remove(const char* catalogID, const char* classID) override;
    bool Contains(const char* catalogID, const char* classID) const override;
    IObjectClassReference* Find(const char* catalogID, const char* classID) const override;
    IObjectClassReference* GetAt(std::int32_t index) const override;
    bool ContainsAll(const IObjectClassReferenceCollection* other) const override;
    void Clear() override;

protected:
    // The index of the first reference to the pair; none throws.
    virtual std::int32_t IndexOf(const char* catalogID, const char* classID) const;

private:
    // The index of the first reference to the pair, or -1.
    std::int32_t Search(const char* catalogID, const char* classID) const;

    mutable detail::compact_recursive_mutex m_lock;
    // An input requires one interface at most, mostly: held in place.
    detail::item_list<IObjectClassReference*> m_references;
};

}  // namespace Qev
