#include "catalogs/filtering/image_blocks/camera_correction_block.h"

#include "catalogs/filtering/image_blocks/image_pixels.h"
#include "catalogs/filtering/interpolation_parameter.h"
#include "common/primitives/geometry.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IImageInitInfo.h"

namespace Qev {

namespace {

constexpr const char* kFocalX = "X_FOCAL";
constexpr const char* kFocalY = "Y_FOCAL";
constexpr const char* kPrincipalPointType = "principal_point_type";
constexpr const char* kPrincipalPoint = "PRINC_POINT";
constexpr const char* kK1 = "R_F_C";
constexpr const char* kK2 = "R_S_C";
constexpr const char* kP1 = "T_F_C";
constexpr const char* kP2 = "T_S_C";
constexpr const char* kClearImage = "clear_image";
constexpr const char* kInput = "input_video_stream";
constexpr const char* kOutput = "output_remapped";
constexpr const char* kCalibration[] = {kFocalX, kFocalY, kPrincipalPoint, kK1, kK2, kP1, kP2};

pin_info Focal(const char* id, const char* name, const char* description)
{
    return pin_info(id).name(name).description(description).double_domain(true).lower_bound(0.0, true);
}

pin_info PrincipalPointInfo()
{
    return pin_info(kPrincipalPoint).name("Principal Point (cx, cy)").description("Coordinate of the principal point.");
}

}  // namespace

CCameraCorrection::CCameraCorrection(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

CCameraCorrection::~CCameraCorrection() = default;

void CCameraCorrection::InitSignature()
{
    m_focalX = RegisterDoubleParameter(Focal(kFocalX, "X Focal (fx)", "Focal lengths along the x axis."), kDefaultFocal);
    m_focalY = RegisterDoubleParameter(Focal(kFocalY, "Y Focal (fy)", "Focal lengths along the y axis."), kDefaultFocal);
    m_principalPointType = RegisterIntParameter(
        pin_info(kPrincipalPointType)
            .name("Principal Point Type")
            .description("Specifies whether the principal point is expressed in integer or floaing-point normalized "
                         "coordinates.")
            .run_time(false)
            .combo({"Floating-point", "Integer"}, true, true),
        m_pendingPrincipalPointType);
    DeclarePrincipalPoint();
    m_k1 = RegisterDoubleParameter(
        pin_info(kK1).name("Radial First coefficient (k1)").description("First coefficient of radial distortion."),
        kDefaultCoefficient);
    m_k2 = RegisterDoubleParameter(
        pin_info(kK2).name("Radial Second coeff. (k2)").description("Second coeff. of radial distortion."),
        kDefaultCoefficient);
    m_p1 = RegisterDoubleParameter(pin_info(kP1)
                                       .name("Tangential First coefficient (p1)")
                                       .description("First coefficient of tangential distortion."),
                                   kDefaultCoefficient);
    m_p2 = RegisterDoubleParameter(pin_info(kP2)
                                       .name("Tangential Second coeff. (p2)")
                                       .description("Second coefficient of tangential distortion."),
                                   kDefaultCoefficient);
    m_interpolation = RegisterIntParameter(CreateInterpolationAlgorithmInfo(kInterpolationAlgorithmID),
                                           GetInterpolationMode(kDefaultInterpolation));
    m_clearImage = RegisterBoolParameter(
        pin_info(kClearImage)
            .name("Clear Image")
            .description("According to the setting of the block, the resulting image might not cover the whole area. "
                         "If this parameter is set, the uncovered area is cleared"),
        kDefaultClearImage);
    RegisterInput(pin_info(kInput).name("Image").description("Image").image_type());
    m_outputPin = RegisterOutput(pin_info(kOutput).name("Corrected image").description("Corrected image").image_type());
}

// PRINC_POINT in the form of the current type: an int point in pixels, or a
// double point relative to the image size, starting at the centre.
void CCameraCorrection::DeclarePrincipalPoint()
{
    if (FindParameterSignature(kPrincipalPoint))
        RemoveParameter(kPrincipalPoint);
    if (m_principalPointType->GetValue() == kIntegerPrincipalPoint) {
        RegisterParameter(PrincipalPointInfo().point_2d_int_type());
        m_principalPointInt = GetParameterDatatype<IPoint2DInt>(kPrincipalPoint);
        m_principalPointDouble = nullptr;
    } else {
        RegisterParameter(PrincipalPointInfo().point_2d_double_type());
        m_principalPointDouble = GetParameterDatatype<IPoint2DDouble>(kPrincipalPoint);
        m_principalPointDouble->SetPoint(kDefaultPrincipalPoint, kDefaultPrincipalPoint);
        m_principalPointInt = nullptr;
    }
}

void CCameraCorrection::CheckSignature()
{
    m_principalPointType = FindParameterDatatype<IInt>(kPrincipalPointType);
    if (!m_principalPointType) {
        // Stored before the type existed: declared afresh with an integer point.
        m_pendingPrincipalPointType = kIntegerPrincipalPoint;
        throw CLogicExceptionImpl();
    }
    m_focalX = GetParameterDatatype<IDouble>(kFocalX);
    m_focalY = GetParameterDatatype<IDouble>(kFocalY);
    if (m_principalPointType->GetValue() == kIntegerPrincipalPoint) {
        m_principalPointInt = GetParameterDatatype<IPoint2DInt>(kPrincipalPoint);
        m_principalPointDouble = nullptr;
    } else {
        m_principalPointDouble = GetParameterDatatype<IPoint2DDouble>(kPrincipalPoint);
        m_principalPointInt = nullptr;
    }
    m_k1 = GetParameterDatatype<IDouble>(kK1);
    m_k2 = GetParameterDatatype<IDouble>(kK2);
    m_p1 = GetParameterDatatype<IDouble>(kP1);
    m_p2 = GetParameterDatatype<IDouble>(kP2);
    m_interpolation = GetParameterDatatype<IInt>(kInterpolationAlgorithmID);
    m_clearImage = GetParameterDatatype<IBool>(kClearImage);
    GetInputSignature(kInput);
    m_outputPin = GetOutputSignature(kOutput);
}

void CCameraCorrection::OnChangedParameter(const std::string& id)
{
    if (id == kPrincipalPointType) {
        if (IsRunning())
            return;
        DeclarePrincipalPoint();
        FireSignatureChanged();
        return;
    }
    for (const char* calibration : kCalibration)
        if (id == calibration && IsRunning() && m_input && m_xMap && m_yMap) {
            try {
                CreateMaps();
            } catch (const IException&) {
                // The images pass through until a change gives valid maps.
            }
            return;
        }
}

void CCameraCorrection::CreateMaps()
{
    m_mapValid = false;
    const std::int32_t width = m_input->GetWidth();
    const std::int32_t height = m_input->GetHeight();
    double cx = 0;
    double cy = 0;
    if (m_principalPointInt) {
        cx = m_principalPointInt->GetX();
        cy = m_principalPointInt->GetY();
    } else {
        cx = static_cast<std::int32_t>(width * m_principalPointDouble->GetX());
        cy = static_cast<std::int32_t>(height * m_principalPointDouble->GetY());
    }
    const prim::Status status =
        prim::undistort_map({static_cast<float*>(m_xMap->GetBuffer()), m_xMap->GetStep()},
                            {static_cast<float*>(m_yMap->GetBuffer()), m_yMap->GetStep()}, {width, height},
                            m_focalX->GetValue(), m_focalY->GetValue(), cx, cy, m_k1->GetValue(), m_k2->GetValue(),
                            m_p1->GetValue(), m_p2->GetValue());
    if (status != prim::Status::Ok)
        throw CLogicExceptionImpl("Create Map Failed");
    m_mapValid = true;
}

bool CCameraCorrection::OnInit()
{
    try {
        m_input = GetInputDatatype<IImage>(kInput);
        m_output = GetOutputDatatype<IImage>(kOutput);
        m_outputPin = GetOutputSignature(kOutput);
        IImageInitInfo* inputInfo = &filtering::ImageInfoOf(*m_input);
        if (inputInfo->GetPixelModel() != PIXEL_MODEL_8U && inputInfo->GetPixelModel() != PIXEL_MODEL_32F) {
            NotifyError("Pixel model not supported.\n");
            return false;
        }
        m_output->Done();
        m_output->Init(inputInfo);
        counted<IImageInitInfo> mapInfo = NewInitInfo<IImageInitInfo>("base", "image");
        mapInfo->CopyFrom(inputInfo);
        mapInfo->SetPixelModel(PIXEL_MODEL_32F);
        mapInfo->SetColorModel(COLOR_MODEL_BW);
        m_xMap = NewDatatype<IImage>("base", "image");
        m_yMap = NewDatatype<IImage>("base", "image");
        m_xMap->Init(mapInfo.get());
        m_yMap->Init(mapInfo.get());
        CreateMaps();
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CCameraCorrection::OnExecute()
{
    try {
        if (!filtering::IsLinked(m_outputPin))
            return true;
        if (m_mapValid) {
            dynamic_cast<IImageRoi&>(*m_output).SetRoi(filtering::RoiOf(*m_input));
            if (m_clearImage->GetValue())
                m_output->SetInt(0);
            m_output->Remap(m_input, m_xMap.get(), m_yMap.get(), GetInterpolationMode(m_interpolation->GetValue()));
        } else {
            m_output->CopyFrom(m_input);
        }
        CopyTimeAttributes(m_output, m_input);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CCameraCorrection::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
    m_xMap = {};
    m_yMap = {};
    m_mapValid = false;
}

}  // namespace Qev
