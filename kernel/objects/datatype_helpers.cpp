#include "kernel/objects/datatype_helpers.h"

#include <utility>

#include "kernel/objects/init_info_impl.h"
#include "qev/IObjectClassReference.h"
#include "qev/IPatchModelServices.h"

namespace Qev {

namespace {

bool IsOrdinaryTime(TIME time) { return time != TIME_UNKNOWN && time != TIME_INFINITE; }

template <class T>
void Exchange(IDatatype* a, IDatatype* b, T (IDatatype::*get)() const, void (IDatatype::*set)(T))
{
    const T first = (a->*get)();
    const T second = (b->*get)();
    (a->*set)(second);
    (b->*set)(first);
}

}  // namespace

void CopyTimeAttributes(IDatatype* destination, const IDatatype* source, TIME creationTime)
{
    destination->SetCreationTime(creationTime);
    destination->SetMediaTime(source->GetMediaTime());
    destination->SetPresentationTime(source->GetPresentationTime());
    destination->SetDuration(source->GetDuration());
    destination->SetMediaDuration(source->GetMediaDuration());
    destination->SetReliability(source->GetReliability());
}

void CopyTimeAttributes(IDatatype* destination, const IDatatype* source)
{
    CopyTimeAttributes(destination, source, source->GetCreationTime());
}

void CopyDatatype(IDatatype* destination, const IDatatype* source, TIME creationTime)
{
    // Reading a value does not change it; ISerialize takes it mutable.
    destination->CopyFrom(const_cast<IDatatype*>(source));
    CopyTimeAttributes(destination, source, creationTime);
}

void CopyDatatype(IDatatype* destination, const IDatatype* source)
{
    CopyDatatype(destination, source, source->GetCreationTime());
}

IDatatype* CloneDatatype(IKernelServices* services, IDatatype* source)
{
    if (!services)
        throw CLogicExceptionImpl("Null pointer to kernel services.\n");
    const IObjectClass* objectClass = source->GetClass();
    IDatatype* clone =
        services->CreateDatatype(GetObjectClassCatalogID(objectClass), objectClass ? objectClass->GetID() : "");
    if (!clone)
        throw CLogicExceptionImpl("Null pointer to datatype.\n");
    try {
        clone->Init(source->GetInitInfo());
        CopyDatatype(clone, source);
    } catch (...) {
        clone->Destroy();
        throw;
    }
    return clone;
}

void SwapTimeAttributes(IDatatype* a, IDatatype* b)
{
    Exchange(a, b, &IDatatype::GetCreationTime, &IDatatype::SetCreationTime);
    Exchange(a, b, &IDatatype::GetMediaTime, &IDatatype::SetMediaTime);
    Exchange(a, b, &IDatatype::GetPresentationTime, &IDatatype::SetPresentationTime);
    Exchange(a, b, &IDatatype::GetDuration, &IDatatype::SetDuration);
    Exchange(a, b, &IDatatype::GetMediaDuration, &IDatatype::SetMediaDuration);
    Exchange(a, b, &IDatatype::GetReliability, &IDatatype::SetReliability);
}

void SwapDatatype(IDatatype* a, IDatatype* b)
{
    a->Swap(b);
    SwapTimeAttributes(a, b);
}

TIME GetDatatypeCreationTime(const IDatatype* datatype) { return datatype->GetCreationTime(); }

TIME GetDatatypeDuration(const IDatatype* datatype) { return datatype->GetDuration(); }

TIME GetActualMediaTime(const IDatatype* datatype)
{
    const TIME media = datatype->GetMediaTime();
    return media != TIME_UNKNOWN ? media : datatype->GetCreationTime();
}

TIME GetActualMediaDuration(const IDatatype* datatype)
{
    const TIME media = datatype->GetMediaDuration();
    return media != TIME_UNKNOWN ? media : datatype->GetDuration();
}

TIME GetActualPresentationTime(const IDatatype* datatype)
{
    const TIME presentation = datatype->GetPresentationTime();
    if (presentation != TIME_UNKNOWN)
        return presentation;
    const TIME creation = datatype->GetCreationTime();
    const TIME duration = datatype->GetDuration();
    if (!IsOrdinaryTime(creation) || !IsOrdinaryTime(duration) || duration <= 1)
        return creation;
    const TIME remainder = creation % duration;
    if (remainder == 0)
        return creation;
    const TIME floor = creation - remainder;
    if (remainder < duration / 2)
        return floor;
    TIME ceiling = 0;
    if (__builtin_add_overflow(floor, duration, &ceiling) || !IsOrdinaryTime(ceiling))
        return creation;
    return ceiling;
}

std::vector<detail::counted_item<IDatatypeClass>> FindDatatypeClassesImplementing(
    IKernelServices* services, const datatype_interface_set& interfaces)
{
    if (!services)
        throw CLogicExceptionImpl("Null pointer to kernel services.\n");
    std::vector<detail::counted_item<IDatatypeClass>> found;
    auto* catalogs = dynamic_cast<IPatchModelServices*>(services);
    if (!catalogs)
        return found;
    const std::int32_t count = catalogs->GetDatatypeClassCount();
    for (std::int32_t i = 0; i < count; ++i) {
        IDatatypeClass* datatypeClass = catalogs->GetDatatypeClassAt(i);
        if (!datatypeClass)
            continue;
        // A reference collection holds no duplicates: counting the members of
        // the set tells whether the class implements all of them.
        const IObjectClassReferenceCollection* implemented = datatypeClass->GetInterfaces();
        std::size_t matches = 0;
        const std::int32_t references = implemented ? implemented->GetCount() : 0;
        for (std::int32_t r = 0; r < references; ++r) {
            const IObjectClassReference* reference = implemented->GetAt(r);
            if (reference && interfaces.count({reference->GetCatalogID(), reference->GetClassID()}))
                ++matches;
        }
        if (matches == interfaces.size())
            found.emplace_back(datatypeClass);
    }
    return found;
}

std::vector<detail::counted_item<IDatatypeClass>> FindDatatypeClassesImplementing(IKernelServices* services,
                                                                                  const std::string& catalogID,
                                                                                  const std::string& interfaceID)
{
    return FindDatatypeClassesImplementing(services, datatype_interface_set{{catalogID, interfaceID}});
}

}  // namespace Qev
