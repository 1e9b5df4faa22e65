#include "catalogs/gesture/datatypes/trajectory_converters.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <exception>
#include <set>
#include <vector>

#include "catalogs/gesture/datatypes/trajectory_converter_factories.h"
#include "catalogs/gesture/datatypes/trajectory_init_info.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/module_shutdown.h"
#include "kernel/patch/counted.h"
#include "qev/IException.h"
#include "qev/IInitInfos.h"
#include "qev/ILabelledSet.h"
#include "qev/ITemporalData.h"
#include "qev/ITimeSeries.h"
#include "sdk/catalog_module.h"
#include "sdk/typed_access.h"

namespace Qev {

namespace {

namespace kinds = trajectory_kinds;

constexpr const char* kMissingDatatype = "A datatype to convert is missing.\n";
constexpr const char* kNoSamples = "Number of samples must be greater than 0.\n";
constexpr const char* kPointInfix = "_Point_";

template <class T, class From>
T& Cast(From& object)
{
    auto* cast = dynamic_cast<T*>(&object);
    if (!cast)
        throw CCastExceptionImpl();
    return *cast;
}

// A new point of the class of catalog "base", initialised without init info.
template <class P>
counted<P> NewPoint(IKernelServices* services, const char* classID)
{
    counted<P> point = CreateDatatypeAs<P>(services, "base", classID);
    if (!point)
        throw CCastExceptionImpl();
    point->Init(nullptr);
    return point;
}

// The trajectory's points, the oldest first, as coordinates.
template <class K, class T = double>
std::vector<std::array<T, 3>> PointsOf(IKernelServices* services, typename K::Trajectory& trajectory)
{
    counted<typename K::Point> point = NewPoint<typename K::Point>(services, K::kPointClass);
    const std::int32_t count = trajectory.GetNumberOfPoints();
    const std::int32_t dimension = trajectory.GetDimension();
    std::vector<std::array<T, 3>> points;
    points.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = count - 1; i >= 0; --i) {
        trajectory.GetPoint(i, point.get());
        std::array<T, 3> xyz{};
        for (std::int32_t c = 0; c < dimension && c < 3; ++c)
            xyz[static_cast<std::size_t>(c)] = static_cast<T>(point->GetComponent(c));
        points.push_back(xyz);
    }
    return points;
}

template <class K>
using InitInfoFields = CTrajectoryInitInfoImpl_T<typename K::InitInfo>;

// Whether the trajectory has been initialised: a query of one that has not
// been throws.
template <class T>
bool IsInitialised(T& trajectory)
{
    try {
        static_cast<void>(trajectory.GetNumberOfPoints());
        return true;
    } catch (const IException&) {
        return false;
    }
}

}  // namespace

std::string LabelledSetPointLabel(const std::string& trajectoryLabel, int index)
{
    return trajectoryLabel + kPointInfix + std::to_string(index);
}

void CTrajectoryConverterFrame::Convert(IDatatype* source, IDatatype* destination)
{
    try {
        if (!source || !destination)
            throw CLogicExceptionImpl(kMissingDatatype);
        ConvertContent(*source, *destination);
        CopyTimeAttributes(destination, source);
    } catch (const IException& e) {
        detail::LogText(LOG_DEBUG, GetKernelServices(), e.GetDescription());
    } catch (const std::exception& e) {
        detail::LogText(LOG_DEBUG, GetKernelServices(), e.what());
    }
}

void CTrajectoryConverterFrame::Init(IDatatypeInitInfo* source, IDatatypeInitInfo* destination)
{
    try {
        if (source && destination)
            InitContent(*source, *destination);
    } catch (const IException&) {
        // An init info of another kind: the destination's stays as it is.
    } catch (const std::exception&) {
    }
}

// ---- Geometric <-> graphic -----------------------------------------------------------------

template <class S, class D>
void CTrajectoryConverterImpl_T<S, D>::ConvertContent(IDatatype& source, IDatatype& destination)
{
    using T = decltype(std::declval<typename S::Point&>().GetX());
    auto& from = Cast<typename S::Trajectory>(source);
    auto& to = Cast<typename D::Trajectory>(destination);
    const auto points = PointsOf<S, T>(GetKernelServices(), from);
    counted<typename D::Point> point = NewPoint<typename D::Point>(GetKernelServices(), D::kPointClass);
    // The kernel makes the datatypes between the converters of a link without
    // initialising them: such a trajectory takes the source's rate and label.
    if (!IsInitialised(to)) {
        InitContent(*from.GetInitInfo(), *to.GetInitInfo());
        to.Init(to.GetInitInfo());
    }
    to.Clear();
    for (const auto& xyz : points) {
        point->SetPoint(xyz[0], xyz[1]);
        to.AddPoint(point.get());
    }
}

template <class S, class D>
void CTrajectoryConverterImpl_T<S, D>::InitContent(IDatatypeInitInfo& source, IDatatypeInitInfo& destination)
{
    const auto& from = Cast<InitInfoFields<S>>(source);
    auto& to = Cast<InitInfoFields<D>>(destination);
    to.SampleRate = from.SampleRate;
    to.Label = from.Label;
}

// ---- To dynamic temporal data ----------------------------------------------------------------

template <class S>
void CTrajectoryToDynamicTemporalDataConverterBaseImpl_T<S>::ConvertContent(IDatatype& source,
                                                                           IDatatype& destination)
{
    auto& from = Cast<typename S::Trajectory>(source);
    Cast<IDynamicTemporalData>(destination);
    auto& series = Cast<IDynamicTimeSeries>(destination);
    const std::int32_t channels = from.GetDimension();
    const auto points = PointsOf<S>(GetKernelServices(), from);
    if (points.empty())
        throw CLogicExceptionImpl(kNoSamples);
    series.SetSize(static_cast<std::int32_t>(points.size()), channels);
    for (std::int32_t c = 0; c < channels; ++c) {
        double* samples = series.GetChannel(c);
        for (std::size_t i = 0; i < points.size(); ++i)
            samples[i] = points[i][static_cast<std::size_t>(c)];
    }
}

template <class S>
void CTrajectoryToDynamicTemporalDataConverterBaseImpl_T<S>::InitContent(IDatatypeInitInfo& source,
                                                                        IDatatypeInitInfo& destination)
{
    const auto& from = Cast<InitInfoFields<S>>(source);
    auto& to = Cast<IDynamicTemporalDataInitInfo>(destination);
    to.SetSamplingRate(from.SampleRate);
    to.SetNumSamples(1);
    to.SetNumChannels(1);
}

// ---- To labelled sets ------------------------------------------------------------------------

template <class S>
void CTrajectoryToLabelledSetConverterBaseImpl_T<S>::ConvertContent(IDatatype& source, IDatatype& destination)
{
    auto& from = Cast<typename S::Trajectory>(source);
    auto& set = Cast<ILabelledSet>(destination);
    const std::string label = from.GetLabel();
    const std::int32_t count = from.GetNumberOfPoints();
    std::vector<counted<typename S::Point>> points;
    for (std::int32_t i = 0; i < count; ++i) {
        points.push_back(NewPoint<typename S::Point>(GetKernelServices(), S::kPointClass));
        from.GetPoint(i, points.back().get());
    }
    std::set<std::string> written;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string& at = *written.insert(LabelledSetPointLabel(label, i)).first;
        set.SetItem(points[static_cast<std::size_t>(i)].get(), at.c_str());
    }
    // The points of an earlier, longer trajectory of the label go.
    const std::string prefix = label + kPointInfix;
    std::vector<std::string> stale;
    const counted<ILabelledSet::iterator_type> end(set.End());
    for (counted<ILabelledSet::iterator_type> at(set.Begin()); !at->IsEqual(end.get()); at->Next()) {
        const std::string item = at->GetLabel();
        if (item.size() <= prefix.size() || item.compare(0, prefix.size(), prefix) != 0 || written.count(item))
            continue;
        bool digits = true;
        for (std::size_t c = prefix.size(); c < item.size(); ++c)
            digits = digits && std::isdigit(static_cast<unsigned char>(item[c]));
        if (digits)
            stale.push_back(item);
    }
    for (const std::string& item : stale)
        set.Remove(item.c_str());
}

template <class S>
void CTrajectoryToLabelledSetConverterBaseImpl_T<S>::InitContent(IDatatypeInitInfo& source,
                                                                IDatatypeInitInfo& destination)
{
    Cast<InitInfoFields<S>>(source);
    auto& to = Cast<ILabelledSetInitInfo>(destination);
    to.SetCatalogID("base");
    to.SetClassID(S::kPointClass);
}

// ---- Factories -------------------------------------------------------------------------------

#define QEV_GESTURE_CONVERTER(Class, ...) \
    IObject* Create##Class(const OBJECT_CREATIONCTX* context) { return CreateClassInstance<__VA_ARGS__>(context); }

QEV_GESTURE_CONVERTER(IntGeometricToGraphicTrajectory2DConverter,
                      CTrajectoryConverterImpl_T<kinds::IntGeometric2D, kinds::IntGraphic2D>)
QEV_GESTURE_CONVERTER(DoubleGeometricToGraphicTrajectory2DConverter,
                      CTrajectoryConverterImpl_T<kinds::DoubleGeometric2D, kinds::DoubleGraphic2D>)
QEV_GESTURE_CONVERTER(IntGraphicToGeometricTrajectory2DConverter,
                      CTrajectoryConverterImpl_T<kinds::IntGraphic2D, kinds::IntGeometric2D>)
QEV_GESTURE_CONVERTER(DoubleGraphicToGeometricTrajectory2DConverter,
                      CTrajectoryConverterImpl_T<kinds::DoubleGraphic2D, kinds::DoubleGeometric2D>)
QEV_GESTURE_CONVERTER(DoubleGeomTraj2DToDynTempDataConverter,
                      CTrajectoryToDynamicTemporalDataConverterBaseImpl_T<kinds::DoubleGeometric2D>)
QEV_GESTURE_CONVERTER(DoubleGraphicTraj2DToDynTempDataConverter,
                      CTrajectoryToDynamicTemporalDataConverterBaseImpl_T<kinds::DoubleGraphic2D>)
QEV_GESTURE_CONVERTER(DoubleGeomTraj3DToDynTempDataConverter,
                      CTrajectoryToDynamicTemporalDataConverterBaseImpl_T<kinds::DoubleGeometric3D>)
QEV_GESTURE_CONVERTER(IntGeomTraj2DToLabelledSetConverter,
                      CTrajectoryToLabelledSetConverterBaseImpl_T<kinds::IntGeometric2D>)
QEV_GESTURE_CONVERTER(DoubleGeomTraj2DToLabelledSetConverter,
                      CTrajectoryToLabelledSetConverterBaseImpl_T<kinds::DoubleGeometric2D>)
QEV_GESTURE_CONVERTER(IntGraphicTraj2DToLabelledSetConverter,
                      CTrajectoryToLabelledSetConverterBaseImpl_T<kinds::IntGraphic2D>)
QEV_GESTURE_CONVERTER(DoubleGraphicTraj2DToLabelledSetConverter,
                      CTrajectoryToLabelledSetConverterBaseImpl_T<kinds::DoubleGraphic2D>)
QEV_GESTURE_CONVERTER(IntGeometricTraj3DToLabelledSetConverter,
                      CTrajectoryToLabelledSetConverterBaseImpl_T<kinds::IntGeometric3D>)
QEV_GESTURE_CONVERTER(DoubleGeometricTraj3DToLabelledSetConverter,
                      CTrajectoryToLabelledSetConverterBaseImpl_T<kinds::DoubleGeometric3D>)

#undef QEV_GESTURE_CONVERTER

}  // namespace Qev
