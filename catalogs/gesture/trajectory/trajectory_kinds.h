#pragma once
// The six trajectory kinds of catalog "QevGP", numbered as the trajectory
// blocks list them (the kind index): the trajectory class with its
// interfaces, and the point class of catalog "base" it takes and gives.
//
//   0 "IntGeometricTrajectory2D"    "point_2d_int"
//   1 "DoubleGeometricTrajectory2D" "point_2d_double"
//   2 "IntGraphicTrajectory2D"      "graphic_point_2d_int"
//   3 "DoubleGraphicTrajectory2D"   "graphic_point_2d_double"
//   4 "IntGeometricTrajectory3D"    "base_geometric_point_3d_int"
//   5 "DoubleGeometricTrajectory3D" "base_geometric_point_3d_double"
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "catalogs/gesture/datatypes/trajectory_datatype_interfaces.h"

namespace Qev::trajectory_kinds {

struct ClassIDs {
    const char* trajectory;
    const char* point;
};
inline constexpr std::array<ClassIDs, 6> kClassIDs = {{
    {"IntGeometricTrajectory2D", "point_2d_int"},
    {"DoubleGeometricTrajectory2D", "point_2d_double"},
    {"IntGraphicTrajectory2D", "graphic_point_2d_int"},
    {"DoubleGraphicTrajectory2D", "graphic_point_2d_double"},
    {"IntGeometricTrajectory3D", "base_geometric_point_3d_int"},
    {"DoubleGeometricTrajectory3D", "base_geometric_point_3d_double"},
}};

template <std::size_t Index, class TrajectoryI, class PointI, class InitInfoI>
struct Kind {
    using Trajectory = TrajectoryI;
    using Point = PointI;
    using InitInfo = InitInfoI;
    static constexpr std::size_t kIndex = Index;
    static constexpr const char* kTrajectoryClass = kClassIDs[Index].trajectory;
    static constexpr const char* kPointClass = kClassIDs[Index].point;
    static constexpr bool kGraphic = std::is_base_of_v<IStrokeProperties, TrajectoryI>;
};

using IntGeometric2D = Kind<0, IIntGeometricTrajectory2D, IPoint2DInt, IIntGeometricTrajectory2DInitInfo>;
using DoubleGeometric2D =
    Kind<1, IDoubleGeometricTrajectory2D, IPoint2DDouble, IDoubleGeometricTrajectory2DInitInfo>;
using IntGraphic2D = Kind<2, IIntGraphicTrajectory2D, IGraphicPoint2DInt, IIntGraphicTrajectory2DInitInfo>;
using DoubleGraphic2D =
    Kind<3, IDoubleGraphicTrajectory2D, IGraphicPoint2DDouble, IDoubleGraphicTrajectory2DInitInfo>;
using IntGeometric3D = Kind<4, IIntGeometricTrajectory3D, IGeometricPoint3DInt, IIntGeometricTrajectory3DInitInfo>;
using DoubleGeometric3D =
    Kind<5, IDoubleGeometricTrajectory3D, IGeometricPoint3DDouble, IDoubleGeometricTrajectory3DInitInfo>;

// The kinds in kind-index order.
using Kinds = std::tuple<IntGeometric2D, DoubleGeometric2D, IntGraphic2D, DoubleGraphic2D, IntGeometric3D,
                         DoubleGeometric3D>;
inline constexpr std::size_t kKindCount = std::tuple_size_v<Kinds>;

static_assert(kClassIDs.size() == kKindCount);

// The kinds as the blocks' kind combos offer them, in kind order.
inline constexpr std::array<const char*, kKindCount> kComboItems = {
    "Geometric Integer 2D", "Geometric Real 2D",    "Graphic Integer 2D",
    "Graphic Real 2D",      "Geometric Integer 3D", "Geometric Real 3D",
};

// The kind index of a trajectory class id (compared letter for letter), or
// none.
inline std::optional<std::size_t> KindOf(std::string_view trajectoryClassID)
{
    for (std::size_t kind = 0; kind < kKindCount; ++kind)
        if (trajectoryClassID == kClassIDs[kind].trajectory)
            return kind;
    return std::nullopt;
}

}  // namespace Qev::trajectory_kinds
