#include "catalogs/gesture/datatypes/geometric_trajectory_3d_datatype.h"

#include <cstdio>

#include "catalogs/gesture/datatypes/geometric_trajectory_2d_datatype.h"
#include "catalogs/gesture/datatypes/trajectory_datatype_factories.h"
#include "common/text/c_locale.h"
#include "sdk/catalog_module.h"

namespace Qev {

namespace trajectory_detail {

double RescaledCoordinate(double v, double mapped, double a, double b, double c, double d)
{
    if (a == b)
        return v == a ? v : (v < a ? c : d);
    return detail::MapIntoRange(mapped, a, b, c, d);
}

std::string Trajectory3DText(bool withKeyword, const std::vector<double>& coordinates, double sampleRate)
{
    const tqc::detail::CLocaleScope locale;
    std::string text = withKeyword ? "trajectory_3d" : "";
    char piece[256];
    const auto append = [&] {
        if (!text.empty())
            text += ' ';
        text += piece;
    };
    for (std::size_t i = 0; i + 2 < coordinates.size(); i += 3) {
        std::snprintf(piece, sizeof piece, "%6.2f %6.2f %6.2f", static_cast<double>(static_cast<float>(coordinates[i])),
                      static_cast<double>(static_cast<float>(coordinates[i + 1])),
                      static_cast<double>(static_cast<float>(coordinates[i + 2])));
        append();
    }
    std::snprintf(piece, sizeof piece, "%6.2f", sampleRate);
    append();
    return text;
}

void RotationInMatrix4(const double rotation[9], double matrix[16])
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            // + 0.0: a negative zero (-sin 0) is stored as zero, as the identity holds it.
            matrix[4 * row + column] =
                row < 3 && column < 3 ? rotation[3 * row + column] + 0.0 : (row == column ? 1.0 : 0.0);
}

}  // namespace trajectory_detail

namespace {

// (First, second) axes kept by a plane: 0 YZ, 1 XZ, 2 XY.
constexpr unsigned kPlaneAxes[3][2] = {{1, 2}, {0, 2}, {0, 1}};

template <class T>
struct Flat;
template <>
struct Flat<std::int32_t> {
    using Trajectory = IIntGeometricTrajectory2D;
    using Point = IPoint2DInt;
    using InitInfo = CTrajectoryInitInfoImpl_T<IIntGeometricTrajectory2DInitInfo>;
    static constexpr const char* kClassID = CIntGeometricTrajectory2DImpl::kClassID;
    static constexpr const char* kPointClassID = "point_2d_int";
};
template <>
struct Flat<double> {
    using Trajectory = IDoubleGeometricTrajectory2D;
    using Point = IPoint2DDouble;
    using InitInfo = CTrajectoryInitInfoImpl_T<IDoubleGeometricTrajectory2DInitInfo>;
    static constexpr const char* kClassID = CDoubleGeometricTrajectory2DImpl::kClassID;
    static constexpr const char* kPointClassID = "point_2d_double";
};

}  // namespace

template <class I, class InitI, class T, class PI, class VI>
IDatatype* CGeometricTrajectory3DImpl_T<I, InitI, T, PI, VI>::ConvertTo2D(std::int32_t plane)
{
    using F = Flat<T>;
    const auto& container = this->Container();
    IKernelServices* services = this->GetKernelServices();
    constexpr const char* kCatalog = trajectory_interface_ids::kCatalog;
    const counted<typename F::InitInfo> initInfo(
        CDatatypeInitInfoFactory<typename F::InitInfo>::Create(services, kCatalog, F::kClassID));
    if (!initInfo)
        throw CCastExceptionImpl();
    initInfo->Label = container.GetLabel();
    initInfo->SampleRate = container.GetSampleRate();
    IDatatype* made = CreateInitialisedDatatype(services, kCatalog, F::kClassID, initInfo.get());
    if (!made)
        throw CCastExceptionImpl();
    try {
        auto& flat = *CheckCastResult(dynamic_cast<typename F::Trajectory*>(made));
        if (plane < 0 || plane > 2)
            return made;
        const unsigned a = kPlaneAxes[plane][0], b = kPlaneAxes[plane][1];
        counted<typename F::Point> point =
            trajectory_detail::NewPointDatatype<typename F::Point>(services, F::kPointClassID);
        for (int index = container.GetNumberOfPoints() - 1; index >= 0; --index) {
            const Point& stored = container.GetPoint(index);
            point->SetPoint(stored.GetComponent(a), stored.GetComponent(b));
            flat.AddPoint(point.get());
        }
        point->Done();
        double r[9];
        GetRotationMatrix(r);
        const double matrix[6] = {r[3 * a + a], r[3 * a + b], r[3 * b + a], r[3 * b + b], 0.0, 0.0};
        flat.SetTransformationMatrix(matrix);
    } catch (...) {
        made->Destroy();
        throw;
    }
    return made;
}

template class CGeometricTrajectory3DImpl_T<IIntGeometricTrajectory3D, IIntGeometricTrajectory3DInitInfo, std::int32_t,
                                            IGeometricPoint3DInt, IVector3DInt>;
template class CGeometricTrajectory3DImpl_T<IDoubleGeometricTrajectory3D, IDoubleGeometricTrajectory3DInitInfo, double,
                                            IGeometricPoint3DDouble, IVector3DDouble>;

IObject* CreateIntGeometricTrajectory3D(const OBJECT_CREATIONCTX* context)
{
    return CreateClassInstance<CIntGeometricTrajectory3DImpl>(context);
}
IDatatypeInitInfo* CreateIntGeometricTrajectory3DInitInfo(const OBJECT_CREATIONCTX* context)
{
    return CreateInitInfoInstance<CTrajectoryInitInfoImpl_T<IIntGeometricTrajectory3DInitInfo>>(context);
}
IObject* CreateDoubleGeometricTrajectory3D(const OBJECT_CREATIONCTX* context)
{
    return CreateClassInstance<CDoubleGeometricTrajectory3DImpl>(context);
}
IDatatypeInitInfo* CreateDoubleGeometricTrajectory3DInitInfo(const OBJECT_CREATIONCTX* context)
{
    return CreateInitInfoInstance<CTrajectoryInitInfoImpl_T<IDoubleGeometricTrajectory3DInitInfo>>(context);
}

}  // namespace Qev
