#pragma once
// The init info a datatype of catalog "base" keeps as its own: a new one of
// its class, made through the kernel services.
#include "kernel/datatypes/datatype_impl.h"
#include "kernel/patch/counted.h"

namespace Qev::base {

template <class N>
counted<N> NewOwnInitInfo(IKernelServices* services, const char* classID)
{
    IDatatypeInitInfo* created = detail::CheckServices(services)->CreateDatatypeInitInfo("base", classID);
    return counted<N>(detail::ViewCreated<N>(created));
}

}  // namespace Qev::base
