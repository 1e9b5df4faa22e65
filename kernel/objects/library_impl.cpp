#include "kernel/objects/library_impl.h"

namespace Qev {

namespace {

template <class C>
C* Held(C* collection)
{
    collection->AddRef();
    return collection;
}

}  // namespace

CLibraryImpl::CLibraryImpl(const char* id, ILibrary* parent)
    : m_parent(parent),
      m_libraries(Held(new CCollectionImpl<ICollection<ILibrary>>())),
      m_blockClasses(Held(new CObjectClassCollectionImpl<IObjectClassCollection<IBlockClass>>())),
      m_classes(Held(new CObjectClassCollectionImpl<IObjectClassCollection<ISignedObjectClass>>())),
      m_id(id ? id : "")
{
}

CLibraryImpl::~CLibraryImpl()
{
    m_classes->Release();
    m_blockClasses->Release();
    m_libraries->Release();
}

ILibrary* CLibraryImpl::GetChildLibrary(const char* id)
{
    for (std::int32_t i = 0; i < m_libraries->GetCount(); ++i) {
        ILibrary* child = m_libraries->GetAt(i);
        if (detail::SameID(child->GetID(), id)) {
            child->AddRef();
            return child;
        }
    }
    ILibrary* child = new CLibraryImpl(id, this);
    m_libraries->Add(child);
    child->AddRef();
    return child;
}

}  // namespace Qev
