#include "catalogs/opencv/point2d_operations.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "kernel/objects/exception_impl.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IRoi2D.h"

namespace Qev::opencv {

namespace {

constexpr const char* kTypeID = "type";
constexpr const char* kBarycentreID = "Baricenter";
constexpr const char* kRectangleID = "BR";
constexpr const char* kAreaID = "Area";
constexpr const char* kInputID = "input_labeled_set";
constexpr const char* kBarycentreOutputID = "outputCOG";
constexpr const char* kRectangleOutputID = "outputBR";
constexpr const char* kAreaOutputID = "outputArea";

// Double coordinates go to the hull in thousandths.
constexpr double kHullScale = 1000.0;

template <class T>
struct Kind;
template <>
struct Kind<double> {
    using Point = IPoint2DDouble;
    using Roi = IRoi2DDouble;
    using Scalar = IDouble;
};
template <>
struct Kind<std::int32_t> {
    using Point = IPoint2DInt;
    using Roi = IRoi2DInt;
    using Scalar = IInt;
};

template <class T>
T TriangleArea(const std::vector<T>& x, const std::vector<T>& y)
{
    const T twice = x[0] * (y[1] - y[2]) + x[1] * (y[2] - y[0]) + x[2] * (y[0] - y[1]);
    return (twice < 0 ? -twice : twice) / 2;
}

template <class T>
T HullArea(const std::vector<T>& x, const std::vector<T>& y)
{
    const double scale = std::is_same_v<T, double> ? kHullScale : 1.0;
    std::vector<cv::Point2f> points(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        points[i] = {static_cast<float>(x[i] * scale), static_cast<float>(y[i] * scale)};
    std::vector<int> hull;
    cv::convexHull(points, hull, true, false);
    float sum = 0.0f;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const cv::Point2f& p = points[static_cast<std::size_t>(hull[i])];
        const cv::Point2f& q = points[static_cast<std::size_t>(hull[(i + 1) % hull.size()])];
        sum += p.x * q.y - q.x * p.y;
    }
    const float area = std::fabs(sum) * 0.5f;
    if constexpr (std::is_same_v<T, double>)
        return area / (kHullScale * kHullScale);
    else
        return static_cast<T>(area);
}

}  // namespace

CPoint2DOperations::CPoint2DOperations(const OBJECT_CREATIONCTX* context) : COpenCVBlock(context, kInputID) {}

void CPoint2DOperations::InitSignature()
{
    pin_info type(kTypeID);
    type.name("Type")
        .description("Specifies whether the input is a GeometricLabelledSet of integer or double geometric values")
        .run_time(false);
    type.combo(kTypeCount, true, true).item(kDouble, "Double").item(kInt, "Int");
    m_type = RegisterIntParameter(type, kDefaultType);
    m_barycentre = RegisterBoolParameter(
        pin_info(kBarycentreID).name("Baricenter").description("Baricenter of geometric labelled set objects."),
        kDefaultBarycentre);
    m_rectangle = RegisterBoolParameter(pin_info(kRectangleID)
                                            .name("BoundigRectangle")
                                            .description("BoundigRectangle of geometric labelled set objects."),
                                        kDefaultRectangle);
    m_area = RegisterBoolParameter(pin_info(kAreaID).name("Area").description("Area of the convex hull."),
                                   kDefaultArea);
    DeclarePins();
}

void CPoint2DOperations::DeclareOutput(const char* id)
{
    const bool doubles = m_type->GetValue() == kDouble;
    const std::string output = id;
    if (output == kBarycentreOutputID)
        RegisterOutput(pin_info(id)
                           .name(doubles ? "Baricenter" : "Barycenter")
                           .description("The input points barycenter.")
                           .type_catalog_id("base")
                           .type_class_id(doubles ? "point_2d_double" : "point_2d_int"));
    else if (output == kRectangleOutputID)
        RegisterOutput(pin_info(id)
                           .name("Bounding Rectangle")
                           .description("The bounding rectangle of the input points.")
                           .type_catalog_id("base")
                           .type_class_id(doubles ? "roi2d_double" : "roi2d_int"));
    else
        RegisterKernelOutput(
            pin_info(id).name("Area").description("The area of the input points convex hull."),
            doubles ? "double" : "int");
}

void CPoint2DOperations::DeclarePins()
{
    auto& signature = Signature();
    if (signature.GetInputs()->Contains(kInputID))
        RemoveInput(kInputID);
    for (const char* id : {kBarycentreOutputID, kRectangleOutputID, kAreaOutputID})
        if (signature.GetOutputs()->Contains(id))
            signature.RemoveOutput(id);
    const bool doubles = m_type->GetValue() == kDouble;
    RegisterInput(pin_info(kInputID)
                      .name("Input GeometricLabelledSet")
                      .description("Input GeometricLabelledSet")
                      .type_catalog_id("base")
                      .type_class_id(doubles ? "geometric_labelled_set_2d_double" : "geometric_labelled_set_2d_int"));
    SetActivatingInput(kInputID, true);
    if (m_barycentre->GetValue())
        DeclareOutput(kBarycentreOutputID);
    if (m_rectangle->GetValue())
        DeclareOutput(kRectangleOutputID);
    if (m_area->GetValue())
        DeclareOutput(kAreaOutputID);
}

void CPoint2DOperations::CheckSignature()
{
    GetInputSignature(kInputID);
    m_type = GetParameterDatatype<IInt>(kTypeID);
    m_barycentre = GetParameterDatatype<IBool>(kBarycentreID);
    m_rectangle = GetParameterDatatype<IBool>(kRectangleID);
    m_area = GetParameterDatatype<IBool>(kAreaID);
    if (m_barycentre->GetValue())
        GetOutputSignature(kBarycentreOutputID);
    if (m_rectangle->GetValue()) {
        IObjectClass* type = GetOutputSignature(kRectangleOutputID)->GetDatatypeClass();
        const std::string id = type ? type->GetID() : "";
        if (id != "roi2d_double" && id != "roi2d_int")
            throw CLogicExceptionImpl();
    }
    if (m_area->GetValue())
        GetOutputSignature(kAreaOutputID);
}

bool CPoint2DOperations::OnChangingParameter(const std::string& id, IDatatype* value)
{
    IBool* others[2] = {};
    if (id == kBarycentreID)
        others[0] = m_rectangle, others[1] = m_area;
    else if (id == kRectangleID)
        others[0] = m_barycentre, others[1] = m_area;
    else if (id == kAreaID)
        others[0] = m_barycentre, others[1] = m_rectangle;
    else
        return true;
    if (!others[0]->GetValue() && !others[1]->GetValue()) {
        NotifyWarning("The block must have at least one output pin\n");
        return false;
    }
    return true;
}

void CPoint2DOperations::OnChangedParameter(const std::string& id)
{
    if (id == kTypeID) {
        DeclarePins();
        FireSignatureChanged();
        return;
    }
    const char* output = id == kBarycentreID   ? kBarycentreOutputID
                         : id == kRectangleID ? kRectangleOutputID
                         : id == kAreaID      ? kAreaOutputID
                                              : nullptr;
    if (!output)
        return;
    IBool* on = GetParameterDatatype<IBool>(id.c_str());
    const bool declared = Signature().GetOutputs()->Contains(output);
    if (on->GetValue() == declared)
        return;
    if (on->GetValue())
        DeclareOutput(output);
    else
        Signature().RemoveOutput(output);
    FireSignatureChanged();
}

bool CPoint2DOperations::OnInit()
{
    m_kind = m_type->GetValue();
    m_input = GetInputDatatype<ILabelledSet>(kInputID);
    const auto bound = [this](const char* id) {
        return Signature().GetOutputs()->Contains(id) ? GetOutputDatatype<IDatatype>(id) : nullptr;
    };
    m_barycentreOutput = bound(kBarycentreOutputID);
    m_rectangleOutput = bound(kRectangleOutputID);
    m_areaOutput = bound(kAreaOutputID);
    return true;
}

template <class T>
bool CPoint2DOperations::Compute()
{
    using Point = typename Kind<T>::Point;
    IDatatype* const* items = nullptr;
    const char* const* labels = nullptr;
    const auto* arrays = dynamic_cast<const ILabelledItemArrays*>(m_input);
    if (!arrays)
        throw CCastExceptionImpl();
    const std::int32_t count = arrays->GetItemArrays(&items, &labels);
    std::vector<T> x;
    std::vector<T> y;
    x.reserve(static_cast<std::size_t>(std::max(count, 0)));
    y.reserve(x.capacity());
    for (std::int32_t i = 0; i < count; ++i)
        if (const auto* point = dynamic_cast<const Point*>(items[i])) {
            x.push_back(point->GetX());
            y.push_back(point->GetY());
        }
    if (x.empty())
        return true;
    const TIME now = Now();
    const auto n = static_cast<T>(x.size());
    if (m_barycentreOutput && m_barycentre->GetValue()) {
        T sx = 0, sy = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            sx += x[i];
            sy += y[i];
        }
        dynamic_cast<Point&>(*m_barycentreOutput).SetPoint(sx / n, sy / n);
        m_barycentreOutput->SetCreationTime(now);
    }
    if (m_rectangleOutput && m_rectangle->GetValue()) {
        T lowX = std::numeric_limits<T>::max(), lowY = std::numeric_limits<T>::max();
        T highX = std::numeric_limits<T>::lowest(), highY = std::numeric_limits<T>::lowest();
        for (std::size_t i = 0; i < x.size(); ++i) {
            lowX = std::min(lowX, x[i]);
            lowY = std::min(lowY, y[i]);
            highX = std::max(highX, x[i]);
            highY = std::max(highY, y[i]);
        }
        dynamic_cast<typename Kind<T>::Roi&>(*m_rectangleOutput).SetValue(lowX, lowY, highX - lowX, highY - lowY);
        m_rectangleOutput->SetCreationTime(now);
    }
    if (m_areaOutput && m_area->GetValue()) {
        T area = 0;
        if (x.size() == 3)
            area = TriangleArea(x, y);
        else if (x.size() > 3)
            area = HullArea(x, y);
        dynamic_cast<typename Kind<T>::Scalar&>(*m_areaOutput).SetValue(area);
        m_areaOutput->SetCreationTime(now);
    }
    return true;
}

bool CPoint2DOperations::OnExecute()
{
    if (!m_barycentre->GetValue() && !m_rectangle->GetValue() && !m_area->GetValue())
        return true;
    return m_kind == kDouble ? Compute<double>() : Compute<std::int32_t>();
}

void CPoint2DOperations::OnDone()
{
    m_input = nullptr;
    m_barycentreOutput = nullptr;
    m_rectangleOutput = nullptr;
    m_areaOutput = nullptr;
}

}  // namespace Qev::opencv
