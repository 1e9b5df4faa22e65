#include "catalogs/opencv/fit_ellipse.h"

#include <opencv2/imgproc.hpp>

#include <vector>

using namespace Qev;

namespace {

constexpr const char* kPointsID = "FitEllipse_PointMatrix";
constexpr const char* kEllipseID = "FitEllipse_EllipseOutput";
constexpr const char* kAreaID = "FitEllipse_EllipseArea";

}  // namespace

CFitEllipse::CFitEllipse(const OBJECT_CREATIONCTX* context) : COpenCVBlock(context, kPointsID) {}

void CFitEllipse::InitSignature()
{
    RegisterKernelInput(pin_info(kPointsID)
                            .name("PointMatrix")
                            .description("Double matrix consisting of points of which the ellipse has to be computed "
                                         "(2xn, where n>=6)."),
                        "double-matrix");
    RegisterOutput(pin_info(kEllipseID)
                       .name("EllipseOutput")
                       .description("Bounding ellipse")
                       .type_catalog_id("base")
                       .type_class_id("ellipse_2d_double"));
    RegisterKernelOutput(pin_info(kAreaID).name("EllipseArea").description("Area of the ellipse."), "double");
}

void CFitEllipse::CheckSignature()
{
    GetInputSignature(kPointsID);
    GetOutputSignature(kAreaID);
    GetOutputSignature(kEllipseID);
}

bool CFitEllipse::OnInit()
{
    try {
        m_points = GetInputDatatype<IMatrix<double>>(kPointsID);
        m_scaleX = kScale;
        m_scaleY = kScale;
        m_area = GetOutputDatatype<IDouble>(kAreaID);
        m_ellipseDatatype = GetOutputDatatype<IDatatype>(kEllipseID);
        m_ellipse = interface_cast<IEllipse2DDouble>(m_ellipseDatatype);
        return m_points && m_area && m_ellipse;
    } catch (...) {
        return false;
    }
}

bool CFitEllipse::OnExecute()
{
    if (m_points->GetRows() < 2) {
        NotifyError("FitEllipse: the point matrix must have 2 rows\n");
        return true;
    }
    const std::int32_t n = m_points->GetCols();
    const double* x = m_points->GetRowData(0);
    const double* y = m_points->GetRowData(1);
    std::vector<cv::Point2f> points(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
        points[static_cast<std::size_t>(i)] = {static_cast<float>(m_scaleX * x[i]), static_cast<float>(m_scaleY * y[i])};
    const cv::RotatedRect box = cv::fitEllipse(points);
    const auto a = static_cast<std::int32_t>(box.size.width * 0.5);
    const auto b = static_cast<std::int32_t>(box.size.height * 0.5);
    m_centreX = box.center.x;
    m_centreY = box.center.y;
    m_angle = -box.angle / 360.0 * kPi * 2.0;
    m_ellipse->SetAngle(m_angle);
    m_ellipse->SetEllipse(m_centreX / m_scaleX, m_centreY / m_scaleY, a / m_scaleX, b / m_scaleY);
    StampWithClock(m_ellipseDatatype);
    m_area->SetValue(static_cast<double>(a) * b * kPi / 100000000.0);
    StampWithClock(m_area);
    return true;
}

void CFitEllipse::OnDone()
{
    m_points = nullptr;
    m_ellipseDatatype = nullptr;
    m_ellipse = nullptr;
    m_area = nullptr;
}
