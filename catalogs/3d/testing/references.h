#pragma once
// The object of a new reference that a getter gives (GetLight, GetMaterial,
// GetObject), held for a test.
#include "kernel/patch/counted.h"

namespace Qev::testing {

template <class T>
counted<T> Adopted(T* object)
{
    counted<T> held(object);
    if (object)
        object->Release();
    return held;
}

}  // namespace Qev::testing
