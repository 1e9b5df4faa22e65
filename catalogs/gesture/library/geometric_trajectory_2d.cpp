#include "catalogs/gesture/library/geometric_trajectory_2d.h"
#include "catalogs/gesture/library/plugin_version.h"

namespace KRLibs {

namespace {
constexpr CKRPluginVersionImpl kPluginVersion(1, 0, 0);
}  // namespace

const IKRPluginVersion& TrajectoryLibraryVersion() { return kPluginVersion; }

template class CKRGeometricTrajectory2D_T<int>;
template class CKRGeometricTrajectory2D_T<double>;

}  // namespace KRLibs
