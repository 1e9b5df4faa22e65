#pragma once
// Writing the values of the 3D datatypes' getters through the caller's
// pointers: each value whose pointer is not null.
#include <cstddef>

#include "catalogs/3d/datatypes/records_3d.h"

namespace Qev::datatypes_3d {

template <class T>
void Deliver(T* target, T value)
{
    if (target)
        *target = value;
}

inline void Deliver(const Color4f& color, float* r, float* g, float* b, float* a)
{
    Deliver(r, color.r);
    Deliver(g, color.g);
    Deliver(b, color.b);
    Deliver(a, color.a);
}

template <class T, std::size_t N>
void Deliver(const T (&values)[N], T* const (&targets)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        Deliver(targets[i], values[i]);
}

}  // namespace Qev::datatypes_3d
