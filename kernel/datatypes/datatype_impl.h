#pragma once
// The datatype base shared by every datatype of every catalog: the five times,
// the reliability and the IDatatype defaults, over the object model's object and
// serialization templates. The kernel catalog's datatypes derive from
// CKernelDatatypeImpl.
#include <atomic>
#include <cstddef>
#include <utility>

#include "kernel/datatypes/datatype_messages.h"
#include "kernel/objects/init_info_impl.h"
#include "kernel/objects/made_on_first_use.h"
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

namespace detail {

// The times and the reliability that a value seldom carries beside its
// creation and presentation times.
struct datatype_rare_times {
    TIME media = TIME_UNKNOWN;
    TIME mediaDuration = TIME_UNKNOWN;
    TIME duration = 0;
    double reliability = 1.0;

    // Storage from the pools of small kernel objects.
    static void* operator new(std::size_t size) { return PoolAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { PoolFree(p, size); }
};

inline constexpr datatype_rare_times kDefaultRareTimes{};

// The rare times kept apart (see CDatatypeImpl), the defaults while none is made.
inline const datatype_rare_times& RareTimes(const owned_on_first_use<datatype_rare_times>& slot) noexcept
{
    const datatype_rare_times* times = slot.made();
    return times ? *times : kDefaultRareTimes;
}

// A value equal to the default changes nothing while the times are not made.
template <class T>
void SetRareTime(const owned_on_first_use<datatype_rare_times>& slot, T datatype_rare_times::*member, T value)
{
    if (!slot.made() && value == kDefaultRareTimes.*member)
        return;
    slot.get().*member = value;
}

}  // namespace detail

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
    TIME GetMediaTime() const override { return detail::RareTimes(m_rare).media; }
    void SetMediaTime(TIME time) override { SetRare(&Rare::media, time); }
    // An interface may add its own overloads of these names (a gesture's own
    // duration): they stay visible beside the stream duration.
    using Base::GetDuration;
    using Base::SetDuration;
    TIME GetDuration() const override { return detail::RareTimes(m_rare).duration; }
    void SetDuration(TIME time) override { SetRare(&Rare::duration, time); }
    TIME GetMediaDuration() const override { return detail::RareTimes(m_rare).mediaDuration; }
    void SetMediaDuration(TIME time) override { SetRare(&Rare::mediaDuration, time); }
    void SetReliability(double reliability) override { SetRare(&Rare::reliability, reliability); }
    double GetReliability() const override { return detail::RareTimes(m_rare).reliability; }

private:
    using Rare = detail::datatype_rare_times;
    template <class T>
    void SetRare(T Rare::*member, T value)
    {
        detail::SetRareTime(m_rare, member, value);
    }

    // The creation and presentation times, which every pass of a running block
    // reads and stamps on its outputs, in the object; the others apart, made at
    // the first change from their defaults: most datatypes (the parameters of
    // thousands of blocks) keep the defaults all their lives and hold one
    // pointer instead of 32 bytes.
    TIME m_creationTime = TIME_UNKNOWN;
    TIME m_presentationTime = TIME_UNKNOWN;
    detail::owned_on_first_use<Rare> m_rare;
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
