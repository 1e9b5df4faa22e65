#include "catalogs/gesture/expressivity_space/points_density_index.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <numeric>
#include <string>

#include "kernel/objects/exception_impl.h"
#include "qev/IClassInfo.h"

namespace Qev {

namespace {

constexpr const char* kInput = "InputGeometricLabelledSet";
constexpr const char* kIndexOutput = "OutputPointsDensityIndex";
constexpr const char* kCentroidOutput = "OutputCentroid";
constexpr const char* kCentroidType = "ParameterCentroidType";
constexpr const char* kDistanceType = "ParameterDistanceType";
constexpr const char* kDistanceDim = "ParameterDistanceDim";

constexpr const char* kPointCatalog = "base";
constexpr const char* kPointClass = "base_geometric_point_3d_double";
constexpr const char* kSet3DClass = "base_geometric_labelled_set_3d_double";

// The middle of the list as it stands (not sorted).
double Middle(const std::vector<double>& values)
{
    const std::size_t n = values.size();
    if (n % 2 == 1)
        return values[n / 2];
    return 0.5 * values[n / 2 - 1] + 0.5 * values[n / 2];
}

double Sum(const std::vector<double>& values) { return std::accumulate(values.begin(), values.end(), 0.0); }

// Gathers the coordinates of the set's 3D double points, in the set's order.
class PointGatherer final : public ILabelledCollectionConstVisitor<IDatatype> {
public:
    explicit PointGatherer(std::vector<double> (&points)[3]) : m_points(points) {}
    bool Visit(const char*, IDatatype* item) override
    {
        const IObjectClass* type = item ? item->GetClass() : nullptr;
        auto* point = dynamic_cast<IGeometricPoint3DDouble*>(item);
        if (point && type && std::strcmp(type->GetID(), kPointClass) == 0) {
            m_points[0].push_back(point->GetX());
            m_points[1].push_back(point->GetY());
            m_points[2].push_back(point->GetZ());
        }
        return true;
    }

private:
    std::vector<double> (&m_points)[3];
};

}  // namespace

CPointsDensityIndex::CPointsDensityIndex(const OBJECT_CREATIONCTX* context) : CGestureProcessingBlock(context)
{
    ActivateOn({kInput});
}

void CPointsDensityIndex::InitSignature()
{
    RegisterInput(pin_info(kInput).name("Input geometric labelled set of 3D geometric points")
                      .description("The labelled set of 3D points whose dispersion is measured")
                      .type_catalog_id("base").type_class_id(kSet3DClass).required(true));
    m_centroidType = RegisterIntParameter(ComboInfo(kCentroidType, "Centroid Type of Computation",
                                                "You can select how the points centroid is computed.",
                                                {"Median", "Mean"}),
                                          kCentroidMean);
    m_distanceType = RegisterIntParameter(
        ComboInfo(kDistanceType, "Distance Type of Computation",
              "You can select how the distance between each point of the set and the centroid is computed.",
              {"Median", "Mean", "Max", "Sum Of Lenghts"}),
        kDistanceMean);
    m_distanceDim = RegisterIntParameter(
        ComboInfo(kDistanceDim, "Distance dimension of Computation",
              "You can select how the distance between each point of the set and the centroid is.",
              {"Component", "Module"})
            .run_time(false),
        kModule);
    DeclareIndexOutput(false);
    RegisterOutput(pin_info(kCentroidOutput).name("Centroid")
                       .description("This is centroid of the input set of 3D geometric points.")
                       .type_catalog_id(kPointCatalog).type_class_id(kPointClass));
}

void CPointsDensityIndex::DeclareIndexOutput(bool component)
{
    RegisterOutput(pin_info(kIndexOutput).name("Points Density Index")
                       .description("The Points Density Index represents the dispersion of a set of 3D points respect "
                                    "to the median point.")
                       .type_catalog_id(component ? kPointCatalog : "kernel")
                       .type_class_id(component ? kPointClass : "double"));
}

void CPointsDensityIndex::CheckSignature()
{
    GetInputSignature(kInput);
    m_centroidType = GetParameterDatatype<IInt>(kCentroidType);
    m_distanceType = GetParameterDatatype<IInt>(kDistanceType);
    m_distanceDim = GetParameterDatatype<IInt>(kDistanceDim);
    GetOutputSignature(kIndexOutput);
    if (std::strcmp(GetOutputSignature(kCentroidOutput)->GetDatatypeClass()->GetID(), kPointClass) != 0)
        throw CLogicExceptionImpl("Reset signature");
}

void CPointsDensityIndex::DoneSignature()
{
    m_centroidType = m_distanceType = m_distanceDim = nullptr;
}

void CPointsDensityIndex::OnChangedParameter(const std::string& id)
{
    if (id != kDistanceDim)
        return;
    DeclareIndexOutput(m_distanceDim->GetValue() == kComponent);
    FireSignatureChanged();
}

bool CPointsDensityIndex::OnInit()
{
    try {
        m_input = GetInputDatatype<ILabelledSet>(kInput);
        m_moduleIndex = nullptr;
        m_componentIndex = nullptr;
        if (m_distanceDim->GetValue() == kComponent)
            m_componentIndex = GetOutputDatatype<IGeometricPoint3DDouble>(kIndexOutput);
        else
            m_moduleIndex = GetOutputDatatype<IDouble>(kIndexOutput);
        m_centroid = GetOutputDatatype<IGeometricPoint3DDouble>(kCentroidOutput);
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return false;
}

double CPointsDensityIndex::Centre(const std::vector<double>& values) const
{
    if (m_centroidType->GetValue() == kCentroidMedian)
        return Middle(values);
    return Sum(values) / static_cast<double>(values.size());
}

double CPointsDensityIndex::Summary(const std::vector<double>& distances) const
{
    switch (m_distanceType->GetValue()) {
    case kDistanceMedian:
        return Middle(distances);
    case kDistanceMax: {
        double most = 0.0;
        for (double d : distances)
            if (d > most)
                most = d;
        return most;
    }
    case kSumOfLengths:
        return Sum(distances);
    default:
        return Sum(distances) / static_cast<double>(distances.size());
    }
}

bool CPointsDensityIndex::OnExecute()
{
    try {
        for (int axis = 0; axis < 3; ++axis) {
            m_points[axis].clear();
            m_distances[axis].clear();
        }
        PointGatherer gather(m_points);
        m_input->Accept(&gather);
        const std::size_t n = m_points[0].size();
        if (n == 0)
            return true;
        const double c[3] = {Centre(m_points[0]), Centre(m_points[1]), Centre(m_points[2])};
        m_centroid->SetPoint(c[0], c[1], c[2]);
        Stamp(m_centroid);
        for (std::size_t i = 0; i < n; ++i) {
            const double d[3] = {m_points[0][i] - c[0], m_points[1][i] - c[1], m_points[2][i] - c[2]};
            if (m_moduleIndex) {
                m_distances[0].push_back(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
            } else {
                for (int axis = 0; axis < 3; ++axis)
                    m_distances[axis].push_back(std::fabs(d[axis]));
            }
        }
        if (m_moduleIndex) {
            m_moduleIndex->SetValue(Summary(m_distances[0]));
            Stamp(m_moduleIndex);
        } else if (m_componentIndex) {
            m_componentIndex->SetPoint(Summary(m_distances[0]), Summary(m_distances[1]), Summary(m_distances[2]));
            Stamp(m_componentIndex);
        }
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return false;
}

void CPointsDensityIndex::OnDone()
{
    m_input = nullptr;
    m_centroid = nullptr;
    m_moduleIndex = nullptr;
    m_componentIndex = nullptr;
}

}  // namespace Qev
