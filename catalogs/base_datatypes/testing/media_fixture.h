#pragma once
// The media datatypes made outside the module: stand-in kernel services that
// create every media class of catalog "base" and its init info directly.
#include <string>

#include "kernel/datatypes/fake_kernel_services.h"
#include "kernel/patch/counted.h"

namespace Qev::testing {

class MediaServices {
public:
    MediaServices();
    MediaServices(const MediaServices&) = delete;
    MediaServices& operator=(const MediaServices&) = delete;

    IKernelServices* Get() { return &m_services; }

    // A new object of ("base", classID) seen as T, not initialised.
    template <class T>
    counted<T> New(const char* classID)
    {
        return counted<T>(dynamic_cast<T*>(m_services.CreateDatatype("base", classID)));
    }
    template <class T>
    counted<T> NewInitInfo(const char* classID)
    {
        return counted<T>(dynamic_cast<T*>(m_services.CreateDatatypeInitInfo("base", classID)));
    }

private:
    FakeDatatypeServices m_services;
};

}  // namespace Qev::testing
