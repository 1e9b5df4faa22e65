#pragma once
// Copying, cloning and exchanging datatype values with their time attributes,
// and the effective times of a value.
//
// The time attributes are the creation, media and presentation times, the
// duration, the media duration and the reliability. The functions take interface
// pointers that must not be null (the caller keeps its references) and do not
// catch: failures of the datatypes or of the kernel services propagate.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kernel/objects/counted_item.h"
#include "kernel/objects/object_impl.h"
#include "qev/IDatatype.h"
#include "qev/IObjectClass.h"

namespace Qev {

// The destination's creation time becomes `creationTime`; the other attributes
// are copied from the source.
void CopyTimeAttributes(IDatatype* destination, const IDatatype* source, TIME creationTime);
void CopyTimeAttributes(IDatatype* destination, const IDatatype* source);

// Copies the value (ISerialize::CopyFrom) and then the time attributes; a
// failing value copy leaves the destination's times untouched.
void CopyDatatype(IDatatype* destination, const IDatatype* source);
void CopyDatatype(IDatatype* destination, const IDatatype* source, TIME creationTime);

// A new datatype of the source's class, initialised with the source's init info
// and holding its value and time attributes; the caller owns the reference that
// creation gave (count 0 until the caller adds it).
IDatatype* CloneDatatype(IKernelServices* services, IDatatype* source);

// Exchanges the values (IDatatype::Swap) and then all time attributes.
void SwapDatatype(IDatatype* a, IDatatype* b);
void SwapTimeAttributes(IDatatype* a, IDatatype* b);

TIME GetDatatypeCreationTime(const IDatatype* datatype);
TIME GetDatatypeDuration(const IDatatype* datatype);
// The media time, or the creation time when the media time is unknown.
TIME GetActualMediaTime(const IDatatype* datatype);
// The media duration, or the duration when the media duration is unknown.
TIME GetActualMediaDuration(const IDatatype* datatype);
// The presentation time when known; otherwise the creation time rounded to the
// nearest multiple of the duration (an exact half rounds up). A creation time or
// duration that is unknown or infinite, a duration of 1 or less, or a rounding
// that would leave the time range gives the creation time unchanged.
TIME GetActualPresentationTime(const IDatatype* datatype);

// (catalog id, interface id) pairs, ordered by catalog id, then by id.
using datatype_interface_set = std::set<std::pair<std::string, std::string>>;

// The datatype classes of every catalog, in catalog and registration order,
// that implement every interface of the set (every class for an empty set).
// The kernel services list the classes through their IPatchModelServices side;
// services without it give an empty list.
std::vector<detail::counted_item<IDatatypeClass>> FindDatatypeClassesImplementing(
    IKernelServices* services, const datatype_interface_set& interfaces);
std::vector<detail::counted_item<IDatatypeClass>> FindDatatypeClassesImplementing(IKernelServices* services,
                                                                                  const std::string& catalogID,
                                                                                  const std::string& interfaceID);

// Smart-pointer forms: each call holds its own references for its duration.
template <class F>
void CopyDatatype(const CSmartPtr<IDatatype, F>& destination, const CSmartPtr<IDatatype, F>& source)
{
    detail::counted_item<IDatatype> d(destination.Get()), s(source.Get());
    CopyDatatype(d.get(), s.get());
}

template <class F>
void CopyDatatype(const CSmartPtr<IDatatype, F>& destination, const CSmartPtr<IDatatype, F>& source,
                  TIME creationTime)
{
    detail::counted_item<IDatatype> d(destination.Get()), s(source.Get());
    CopyDatatype(d.get(), s.get(), creationTime);
}

template <class F>
void CopyTimeAttributes(const CSmartPtr<IDatatype, F>& destination, const CSmartPtr<IDatatype, F>& source,
                        TIME creationTime)
{
    detail::counted_item<IDatatype> d(destination.Get()), s(source.Get());
    CopyTimeAttributes(d.get(), s.get(), creationTime);
}

// Copies the value only; does nothing when either pointer is empty.
template <class F>
void CopyDatatypeValue(const CSmartPtr<IDatatype, F>& destination, const CSmartPtr<IDatatype, F>& source)
{
    detail::counted_item<IDatatype> d(destination.Get()), s(source.Get());
    if (d.get() && s.get())
        d.get()->CopyFrom(s.get());
}

template <class F>
void SwapDatatype(const CSmartPtr<IDatatype, F>& a, const CSmartPtr<IDatatype, F>& b)
{
    detail::counted_item<IDatatype> first(a.Get()), second(b.Get());
    SwapDatatype(first.get(), second.get());
}

template <class F>
void SwapTimeAttributes(const CSmartPtr<IDatatype, F>& a, const CSmartPtr<IDatatype, F>& b)
{
    detail::counted_item<IDatatype> first(a.Get()), second(b.Get());
    SwapTimeAttributes(first.get(), second.get());
}

}  // namespace Qev
