#pragma once
// The datatype base shared by every datatype of every catalog: the five times,
// the reliability and the IDatatype defaults, over the object model's object and
// serialization templates. The kernel catalog's datatypes derive from
// CKernelDatatypeImpl.
#include <utility>

#include "kernel/datatypes/datatype_messages.h"
#include "kernel/objects/init_info_impl.h"
#include "kernel/objects/object_impl.h"
#include "kernel/objects/sdk_utilities.h"
#include "kernel/objects/serialize_impl.h"
#include "kernel/objects/small_object_pool.h"
#include "qev/IDatatype.h"
#include "qev/IKernelServices.h"
#include "qev/IObjectClass.h"

namespace Qev {

// Throws unless both datatypes belong to one catalog and one class: a null other,
// then the catalog, then the class id.
void CheckDatatypesCompatible(const IDatatype* self, const IDatatype* other);

// A new datatype of (catalog id, class id) made through the kernel services and
// initialised with the init info; null when the services make none. A failing
// Init ends the new datatype and passes on.
IDatatype* CreateInitialisedDatatype(IKernelServices* services, const char* catalogID, const char* classID,
                                     IDatatypeInitInfo* initInfo);

// A new datatype of the source's catalog and class, initialised with the source's
// init info; neither value nor times are copied. Creation failures propagate.
IDatatype* CloneDatatypeWithInitInfo(IKernelServices* services, IDatatype* source);

template <class I, class C = IDatatypeClass>
class CDatatypeImpl : public CSignedObjectImpl<CSerializeImpl<I>, C> {
    using Base = CSignedObjectImpl<CSerializeImpl<I>, C>;

public:
    explicit CDatatypeImpl(const OBJECT_CREATIONCTX* context) : Base(context) {}

    void Init(IDatatypeInitInfo*) override {}
    void Done() override {}
    IDatatypeInitInfo* GetInitInfo() override { return nullptr; }

    // Exchanges the values through a temporary of this class: the temporary takes
    // the other's value, the other this one's, this one the temporary's.
    void Swap(IDatatype* other) override
    {
        CheckDatatypesCompatible(this, other);
        IDatatype* temporary = CloneDatatypeWithInitInfo(this->GetKernelServices(), this);
        if (!temporary)
            throw CLogicExceptionImpl();
        temporary->AddRef();
        try {
            temporary->CopyFrom(other);
            other->CopyFrom(this);
            this->CopyFrom(temporary);
        } catch (...) {
            temporary->Release();
            throw;
        }
        temporary->Release();
    }

    TIME GetCreationTime() const override { return m_creationTime; }
    void SetCreationTime(TIME time) override { m_creationTime = time; }
    TIME GetPresentationTime() const override { return m_presentationTime; }
    void SetPresentationTime(TIME time) override { m_presentationTime = time; }
    TIME GetMediaTime() const override { return m_mediaTime; }
    void SetMediaTime(TIME time) override { m_mediaTime = time; }
    TIME GetDuration() const override { return m_duration; }
    void SetDuration(TIME time) override { m_duration = time; }
    TIME GetMediaDuration() const override { return m_mediaDuration; }
    void SetMediaDuration(TIME time) override { m_mediaDuration = time; }
    void SetReliability(double reliability) override { m_reliability = reliability; }
    double GetReliability() const override { return m_reliability; }

private:
    TIME m_presentationTime = TIME_UNKNOWN;
    TIME m_creationTime = TIME_UNKNOWN;
    TIME m_mediaTime = TIME_UNKNOWN;
    TIME m_mediaDuration = TIME_UNKNOWN;
    TIME m_duration = 0;
    double m_reliability = 1.0;
};

template <class I>
class CKernelDatatypeImpl : public CDatatypeImpl<I, IDatatypeClass> {
public:
    using CDatatypeImpl<I, IDatatypeClass>::CDatatypeImpl;
    // Storage from the pools of small kernel objects.
    static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }
};

namespace datatypes {

// The other datatype as the concrete class C; the cast exception otherwise.
template <class C, class O>
C& CastToSameClass(O* other)
{
    return *CheckCastResult(dynamic_cast<C*>(other));
}

// Init of a datatype that takes no init info: a non-null one is refused with the
// type's message.
inline void RefuseInitInfo(const IDatatypeInitInfo* initInfo, int messageID)
{
    if (initInfo)
        throw CLogicExceptionImpl(LoadResourceString(messageID));
}

// Swap of datatypes that hold their value in one member: the compatibility check,
// the same concrete class, then the values change places.
template <class C, class M>
void SwapValues(C& self, IDatatype* other, M C::*member)
{
    CheckDatatypesCompatible(&self, other);
    C& that = CastToSameClass<C>(other);
    using std::swap;
    swap(self.*member, that.*member);
}

}  // namespace datatypes

}  // namespace Qev
