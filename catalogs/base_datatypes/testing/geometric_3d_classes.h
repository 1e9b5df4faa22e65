#pragma once
// Registers the twelve 3D geometric classes under their class ids, for the
// tests and the fuzz target that make them through fake services.
#include "catalogs/base_datatypes/geometry_3d/geometric_3d.h"
#include "kernel/datatypes/fake_kernel_services.h"

namespace Qev::testing {

inline void RegisterGeometric3DClasses(FakeDatatypeServices& services)
{
#define QEV_REGISTER_3D(Shape, shape)                                                                     \
    services.Register<CBaseGeometric##Shape##3DIntImpl>("base", "base_geometric_" #shape "_3d_int");       \
    services.Register<CBaseGeometric##Shape##3DDoubleImpl>("base", "base_geometric_" #shape "_3d_double");
    QEV_REGISTER_3D(Point, point)
    QEV_REGISTER_3D(Size, size)
    QEV_REGISTER_3D(Line, line)
    QEV_REGISTER_3D(Rectangle, rectangle)
    QEV_REGISTER_3D(Triangle, triangle)
    QEV_REGISTER_3D(Ellipse, ellipse)
#undef QEV_REGISTER_3D
}

}  // namespace Qev::testing
