#include "catalogs/gesture/body_movement/blob_ellipse.h"

#include "catalogs/gesture/gesture_messages.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IGeometric2D.h"

namespace Qev {

namespace {

constexpr const char* kInput = "InputImage";
constexpr const char* kEllipse = "OutputEllipse";
constexpr const char* kCentre = "OutputCenter";

constexpr const char* kNoImageSize =
    "CBlobEllipseImpl::Execute -- The input blob has no image size: the ellipse cannot be normalised.\n";

}  // namespace

CBlobEllipseImpl::CBlobEllipseImpl(const OBJECT_CREATIONCTX* context) : CGestureProcessingBlock(context)
{
    ActivateOn({kInput});
}

void CBlobEllipseImpl::InitSignature()
{
    using namespace gesture;
    RegisterInput(pin_info(kInput).name(IDS_ELLIPSE_INPUT_BLOB).description(IDS_ELLIPSE_INPUT_BLOB_DESCRIPTION)
                      .required(true).blob2d_type());
    RegisterOutput(pin_info(kEllipse).name(IDS_ELLIPSE_OUTPUT).description(IDS_ELLIPSE_OUTPUT_DESCRIPTION)
                       .type_catalog_id("base").type_class_id("ellipse_2d_double"));
    RegisterOutput(pin_info(kCentre).name(IDS_ELLIPSE_OUTPUT).description(IDS_ELLIPSE_OUTPUT_DESCRIPTION)
                       .type_catalog_id("base").type_class_id("graphic_point_2d_double"));
}

bool CBlobEllipseImpl::OnInit()
{
    try {
        m_blob = GetInputDatatype<IBlob2D>(kInput);
        m_ellipse = GetOutputDatatype<IEllipse2DDouble>(kEllipse);
        m_ellipse->Init(nullptr);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return false;
}

bool CBlobEllipseImpl::OnExecute()
{
    try {
        double cx = 0.0, cy = 0.0;
        m_blob->GetCentroidNormalized(&cx, &cy);
        double major = 0.0, minor = 0.0;
        m_blob->GetEllipseAxes(&major, &minor);
        const double orientation = m_blob->GetOrientation();
        std::int32_t width = 0, height = 0;
        m_blob->GetImageSize(&width, &height);
        if (width <= 0 || height <= 0) {
            NotifyDebug("%s", kNoImageSize);
            return true;
        }

        m_ellipse->SetEllipse(cx, cy, major / width, minor / height);
        if (auto* transformation = dynamic_cast<ITransformations2D*>(m_ellipse))
            transformation->ResetTransformation();
        m_ellipse->SetAngle(-orientation);
        Stamp(m_ellipse);

        auto* centre = GetOutputDatatype<IGraphicPoint2DDouble>(kCentre);
        centre->SetPoint(cx, cy);
        if (auto* stroke = dynamic_cast<IStrokeProperties*>(centre)) {
            stroke->SetRed(kCentreRed);
            stroke->SetGreen(kCentreGreen);
            stroke->SetBlue(kCentreBlue);
            stroke->SetThickness(kCentreWidth);
        }
        Stamp(centre);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CBlobEllipseImpl::OnDone()
{
    m_blob = nullptr;
    m_ellipse = nullptr;
}

}  // namespace Qev
