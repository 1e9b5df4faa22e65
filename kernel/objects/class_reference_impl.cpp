#include "kernel/objects/class_reference_impl.h"

#include <cstring>
#include <new>

#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

using Guard = std::lock_guard<detail::compact_recursive_mutex>;

// Runs f; an exhausted allocator leaves as the memory exception, other standard
// failures as CStdExceptionImpl.
template <class F>
decltype(auto) Guarded(F&& f)
{
    try {
        return f();
    } catch (const std::bad_alloc&) {
        throw CMemoryExceptionImpl();
    } catch (const IException&) {
        throw;
    } catch (const std::exception& e) {
        throw CStdExceptionImpl(e);
    }
}

}  // namespace

CObjectClassReferenceCollectionImpl::~CObjectClassReferenceCollectionImpl()
{
    try {
        Clear();
    } catch (const IException&) {
    }
}

std::int32_t CObjectClassReferenceCollectionImpl::GetCount() const
{
    Guard guard(m_lock);
    return static_cast<std::int32_t>(m_references.size());
}

void CObjectClassReferenceCollectionImpl::Add(const char* catalogID, const char* classID)
{
    Guard guard(m_lock);
    Guarded([&] {
        if (Search(catalogID, classID) >= 0)
            return;
        m_references.reserve(m_references.size() + 1);
        IObjectClassReference* reference = new CObjectClassReferenceImpl(catalogID, classID);
        reference->AddRef();
        m_references.push_back(reference);
    });
}

void CObjectClassReferenceCollectionImpl::AddAll(const IObjectClassReferenceCollection* other)
{
    if (!other)
        return;
    Guard guard(m_lock);
    for (std::int32_t i = 0; i < other->GetCount(); ++i) {
        const IObjectClassReference* reference = other->GetAt(i);
        Add(reference->GetCatalogID(), reference->GetClassID());
    }
}

void CObjectClassReferenceCollectionImpl::Remove(const char* catalogID, const char* classID)
{
    Guard guard(m_lock);
    const std::int32_t index = IndexOf(catalogID, classID);
    IObjectClassReference* removed = m_references[static_cast<std::size_t>(index)];
    m_references.erase(static_cast<std::size_t>(index));
    removed->Release();
}

bool CObjectClassReferenceCollectionImpl::Contains(const char* catalogID, const char* classID) const
{
    Guard guard(m_lock);
    return Guarded([&] { return Search(catalogID, classID) >= 0; });
}

IObjectClassReference* CObjectClassReferenceCollectionImpl::Find(const char* catalogID, const char* classID) const
{
    Guard guard(m_lock);
    return GetAt(IndexOf(catalogID, classID));
}

IObjectClassReference* CObjectClassReferenceCollectionImpl::GetAt(std::int32_t index) const
{
    Guard guard(m_lock);
    const auto count = static_cast<std::int32_t>(m_references.size());
    if (index < 0 || index >= count)
        throw CCollectionExceptionImpl(index, 0, count - 1);
    return m_references[static_cast<std::size_t>(index)];
}

bool CObjectClassReferenceCollectionImpl::ContainsAll(const IObjectClassReferenceCollection* other) const
{
    if (!other)
        return true;
    Guard guard(m_lock);
    for (std::int32_t i = 0; i < other->GetCount(); ++i) {
        const IObjectClassReference* reference = other->GetAt(i);
        if (!Contains(reference->GetCatalogID(), reference->GetClassID()))
            return false;
    }
    return true;
}

void CObjectClassReferenceCollectionImpl::Clear()
{
    Guard guard(m_lock);
    detail::item_list<IObjectClassReference*> references;
    references.take(m_references);
    for (IObjectClassReference* reference : references)
        reference->Release();
}

std::int32_t CObjectClassReferenceCollectionImpl::IndexOf(const char* catalogID, const char* classID) const
{
    Guard guard(m_lock);
    const std::int32_t index = Guarded([&] { return Search(catalogID, classID); });
    if (index < 0)
        throw CCollectionExceptionImpl();
    return index;
}

std::int32_t CObjectClassReferenceCollectionImpl::Search(const char* catalogID, const char* classID) const
{
    const char* catalog = catalogID ? catalogID : "";
    const char* cls = classID ? classID : "";
    for (std::size_t i = 0; i < m_references.size(); ++i) {
        IObjectClassReference* reference = m_references[i];
        reference->AddRef();
        const bool match =
            std::strcmp(cls, reference->GetClassID()) == 0 && std::strcmp(catalog, reference->GetCatalogID()) == 0;
        reference->Release();
        if (match)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

}  // namespace Qev
