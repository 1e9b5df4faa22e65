#include "catalogs/gesture/body_movement/extract_contours.h"

#include <opencv2/core/core_c.h>
#include <opencv2/imgproc/imgproc_c.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <type_traits>
#include <vector>

#include "catalogs/gesture/body_movement/contour_kinds.h"
#include "catalogs/gesture/datatypes/point_list_forms.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IBlob2D.h"
#include "qev/IInitInfos.h"
#include "qev/ILabelledSet.h"

namespace Qev {

namespace {

constexpr const char* kInput = "InputBlob";
constexpr const char* kExtractContours = "ExtractContours";
constexpr const char* kExtractOuterContour = "ExtractOuterContours";
constexpr const char* kContourType = "ContourType";
constexpr const char* kMinNumOfPoints = "MinNumOfPoints";
constexpr const char* kApproxMethod = "ApproxMethod";
constexpr const char* kColor = "Color";
constexpr const char* kThickness = "Thickness";
constexpr const char* kIsFilled = "IsFilled";
constexpr const char* kFillColor = "FillColor";
constexpr const char* kAllContours = "ExtractedContours";
constexpr const char* kOuterContour = "OuterContour";
constexpr const char* kOutputName = "Extracted contours";
constexpr const char* kOutputDescription = "The extracted contours of the blobs detected in the input image.";
constexpr const char* kAtLeastOneOutput = "The block must have at least one output.\n";
constexpr const char* kNotAContour =
    "CExtractContoursBaseImpl::CreateInstance -- The provided input datatype is not a contour.\n";
constexpr const char* kStorageFailed =
    "CExtractContoursBaseImpl_T::Init -- An error occurred in allocating internal data structures.\n";
constexpr const char* kLabelFormat = "Contour%d";

// The contour classes in "ContourType" order.
constexpr const char* kContourClasses[] = {"IntGeometricContour", "DoubleGeometricContour", "IntGraphicContour",
                                           "DoubleGraphicContour"};

int ApproximationOf(std::int32_t method)
{
    switch (method) {
    case 0:
        return CV_CHAIN_APPROX_NONE;
    case 2:
        return CV_CHAIN_APPROX_TC89_L1;
    case 3:
        return CV_CHAIN_APPROX_TC89_KCOS;
    default:
        return CV_CHAIN_APPROX_SIMPLE;
    }
}

template <std::int32_t I>
using At = std::integral_constant<std::int32_t, I>;

}  // namespace

// PI: the point interface; ContourI: the contour interface; index: the
// "ContourType" value.
template <class PI, class ContourI, class Index>
class CExtractContoursBaseImpl_T final : public CExtractContoursBaseImpl {
    static constexpr std::int32_t kIndex = Index::value;
    static constexpr bool kReal = kIndex == 1 || kIndex == 3;
    static constexpr bool kGraphic = kIndex == 2 || kIndex == 3;

public:
    explicit CExtractContoursBaseImpl_T(CExtractContoursImpl& owner) : m_owner(owner) {}
    ~CExtractContoursBaseImpl_T() override { Done(); }

    bool Init() override
    {
        try {
            m_blob = m_owner.GetInputDatatype<IBlob2D>(kInput);
            m_all = m_owner.m_extractContours->GetValue();
            m_outer = m_owner.m_extractOuterContour->GetValue();
            if (m_all) {
                m_set = m_owner.GetOutputDatatype<ILabelledSet>(kAllContours);
                const counted<ILabelledSetInitInfo> info =
                    m_owner.NewInitInfo<ILabelledSetInitInfo>("kernel", "labeled_set");
                info->SetCatalogID(contour_interface_ids::kCatalog);
                info->SetClassID(ClassID());
                const counted<IDatatypeInitInfo> element = ContourInitInfo();
                info->SetInitInfo(element.get());
                m_set->Init(info.get());
            }
            if (m_outer) {
                m_contour = m_owner.GetOutputDatatype<ContourI>(kOuterContour);
                m_contour->Init(ContourInitInfo().get());
            }
            m_point = point_list_forms::NewPointDatatype<PI>(m_owner.GetKernelServices(),
                                                             contour_kinds::Traits<ContourI>::kPointClass);
        } catch (const IException& e) {
            m_owner.NotifyDebug("%s", e.GetDescription());
            return false;
        }
        m_storage = cvCreateMemStorage(0);
        if (!m_storage) {
            m_owner.NotifyError("%s", kStorageFailed);
            return false;
        }
        return true;
    }

    bool Execute() override
    {
        if (m_all)
            m_set->Clear();
        if (m_outer)
            m_contour->Clear();
        cvClearMemStorage(m_storage);
        const std::int32_t width = m_blob->GetWidth(), height = m_blob->GetHeight();
        std::int32_t frameWidth = 0, frameHeight = 0;
        m_blob->GetImageSize(&frameWidth, &frameHeight);
        if (width <= 0 || height <= 0 || !m_blob->GetData() || (kReal && (frameWidth <= 0 || frameHeight <= 0)))
            return true;
        CvSeq* first = FindContours(width, height);
        if (!first || CV_SEQ_ELTYPE(first) != CV_SEQ_ELTYPE_POINT)
            return true;
        const std::int32_t minimum = m_owner.m_minNumOfPoints->GetValue();
        std::multimap<int, CvSeq*> found;
        for (CvSeq* contour = first; contour; contour = contour->h_next)
            if (contour->total > minimum)
                found.emplace(contour->total, contour);
        if (found.empty())
            return true;
        std::int32_t rect[4] = {};
        double normalised[4] = {};
        m_blob->GetBoundingRect(rect);
        m_blob->GetNormalizedBoundingBox(normalised);
        const double sx = normalised[2] / rect[2], sy = normalised[3] / rect[3];
        PI& point = *m_point;
        if (m_outer) {
            Fill(*m_contour, found.rbegin()->second, rect, sx, sy, point);
            m_owner.Stamp(m_contour);
        }
        if (m_all) {
            int i = 0;
            for (auto at = found.rbegin(); at != found.rend(); ++at, ++i) {
                const counted<ContourI> contour = m_owner.NewDatatype<ContourI>(contour_interface_ids::kCatalog, ClassID());
                contour->Init(ContourInitInfo().get());
                Fill(*contour, at->second, rect, sx, sy, point);
                char label[32];
                std::snprintf(label, sizeof label, kLabelFormat, i);
                counted<ILabelledSet::iterator_type>(m_set->AddItem(label, contour.get()));
                contour->Done();
            }
            m_owner.Stamp(m_set);
        }
        return true;
    }

    void Done() override
    {
        m_blob = nullptr;
        m_set = nullptr;
        m_contour = nullptr;
        m_point.reset();
        if (m_storage)
            cvReleaseMemStorage(&m_storage);
    }

private:
    static const char* ClassID() { return kContourClasses[kIndex]; }

    counted<IDatatypeInitInfo> ContourInitInfo()
    {
        return m_owner.NewInitInfo<IDatatypeInitInfo>(contour_interface_ids::kCatalog, ClassID());
    }

    // The top-level contours of a copy of the mask, the finder's own image.
    CvSeq* FindContours(std::int32_t width, std::int32_t height)
    {
        m_image.resize(std::size_t(width) * std::size_t(height));
        const std::uint8_t* source = m_blob->GetData();
        const std::ptrdiff_t step = m_blob->GetStep();
        for (std::int32_t row = 0; row < height; ++row)
            std::memcpy(m_image.data() + std::ptrdiff_t(row) * width, source + row * step, std::size_t(width));
        IplImage* image = cvCreateImageHeader(cvSize(width, height), IPL_DEPTH_8U, 1);
        cvSetData(image, m_image.data(), width);
        CvSeq* first = nullptr;
        const int mode = m_all ? CV_RETR_TREE : CV_RETR_EXTERNAL;
        try {
            cvFindContours(image, m_storage, &first, sizeof(CvContour), mode,
                           ApproximationOf(m_owner.m_approxMethod->GetValue()), cvPoint(0, 0));
        } catch (...) {
            cvReleaseImageHeader(&image);
            throw;
        }
        cvReleaseImageHeader(&image);
        return first;
    }

    void Fill(ContourI& contour, CvSeq* sequence, const std::int32_t rect[4], double sx, double sy, PI& point)
    {
        for (int i = 0; i < sequence->total; ++i) {
            const CvPoint* p = reinterpret_cast<const CvPoint*>(cvGetSeqElem(sequence, i));
            if constexpr (kReal)
                point.SetPoint((p->x + rect[0]) * sx, (p->y + rect[1]) * sy);
            else
                point.SetPoint(p->x + rect[0], p->y + rect[1]);
            contour.AddPoint(&point);
        }
        if constexpr (kGraphic) {
            const RGB_COLOR_VALUE* stroke = m_owner.m_color->GetValue();
            IStrokeProperties& properties = contour;
            properties.SetRed(stroke->red);
            properties.SetGreen(stroke->green);
            properties.SetBlue(stroke->blue);
            properties.SetThickness(m_owner.m_thickness->GetValue());
            const bool filled = m_owner.m_isFilled->GetValue();
            contour.SetFilled(filled);
            if (filled) {
                const RGB_COLOR_VALUE* fill = m_owner.m_fillColor->GetValue();
                contour.SetFillRed(fill->red);
                contour.SetFillGreen(fill->green);
                contour.SetFillBlue(fill->blue);
            }
        }
    }

    CExtractContoursImpl& m_owner;
    IBlob2D* m_blob = nullptr;
    ILabelledSet* m_set = nullptr;
    ContourI* m_contour = nullptr;
    counted<PI> m_point;  // every point passes through it
    CvMemStorage* m_storage = nullptr;
    std::vector<std::uint8_t> m_image;
    bool m_all = false;
    bool m_outer = false;
};

std::unique_ptr<CExtractContoursBaseImpl> CExtractContoursBaseImpl::CreateInstance(CExtractContoursImpl& owner,
                                                                                   std::int32_t index)
{
    switch (index) {
    case 0:
        return std::make_unique<CExtractContoursBaseImpl_T<IPoint2DInt, IIntGeometricContour2D, At<0>>>(owner);
    case 1:
        return std::make_unique<CExtractContoursBaseImpl_T<IPoint2DDouble, IDoubleGeometricContour2D, At<1>>>(owner);
    case 2:
        return std::make_unique<CExtractContoursBaseImpl_T<IGraphicPoint2DInt, IIntGraphicContour2D, At<2>>>(owner);
    case 3:
        return std::make_unique<CExtractContoursBaseImpl_T<IGraphicPoint2DDouble, IDoubleGraphicContour2D, At<3>>>(
            owner);
    default:
        throw CLogicExceptionImpl(kNotAContour);
    }
}

// ---- The block ------------------------------------------------------------------------------

CExtractContoursImpl::CExtractContoursImpl(const OBJECT_CREATIONCTX* context) : CGestureProcessingBlock(context)
{
    ActivateOn({kInput});
}

CExtractContoursImpl::~CExtractContoursImpl()
{
    if (m_worker)
        m_worker->Done();
    m_worker.reset();
}

namespace {
pin_info DesignTime(const char* id, const char* name, const char* description)
{
    return pin_info(id).name(name).description(description).design_time(true).run_time(false);
}
}  // namespace

void CExtractContoursImpl::InitSignature()
{
    RegisterInput(pin_info(kInput).name("Input image")
                      .description("The input image containing the blobs whose contours have to be extracted.")
                      .required(true).blob2d_type());
    m_extractContours = RegisterBoolParameter(DesignTime(kExtractContours, "Extract contours", "Extract contours"),
                                              kDefaultExtractContours);
    m_extractOuterContour =
        RegisterBoolParameter(DesignTime(kExtractOuterContour, "Extract outer contour", "Extract outer contour"),
                              kDefaultExtractOuterContour);
    pin_info type = DesignTime(kContourType, "Contour type", "Specifies the type of data used for the output contour");
    type.combo({"Geometric Integer 2D", "Geometric Real 2D", "Graphic Integer 2D", "Graphic Real 2D"}, true, true);
    m_contourType = RegisterIntParameter(type, kDefaultContourType);
    OnChangedParameter(kExtractContours);
    OnChangedParameter(kExtractOuterContour);
    pin_info minimum(kMinNumOfPoints);
    minimum.name("Minimum number of points")
        .description("The minimum number of points for a contour in order to be considered. ");
    minimum.int_domain(true).lower_bound(1, true);
    m_minNumOfPoints = RegisterIntParameter(minimum, kDefaultMinNumOfPoints);
    pin_info method(kApproxMethod);
    method.name("Approximation method").description("The approximation method to be used for extracting contours.");
    method.combo({"None", "Simple", "TC89 L1", "TC89 KCOS"}, true, true);
    m_approxMethod = RegisterIntParameter(method, kDefaultApproxMethod);
    RegisterParameter(pin_info(kColor).name("Color")
                          .description("The color of the generated trajectory. The value of this parameter is taken "
                                       "into account only if the generated trajectory is a graphic trajectory.")
                          .rgbcolor_type().enabled(false));
    pin_info thickness(kThickness);
    thickness.name("Thickness")
        .description("The thickness of the generated trajectory. The value of this parameter is taken into account "
                     "only if the generated trajectory is a graphic trajectory.")
        .enabled(false);
    thickness.double_domain(true).lower_bound(1.0, true);
    RegisterDoubleParameter(thickness, kDefaultThickness);
    RegisterBoolParameter(pin_info(kIsFilled).name("IsFilled").description("Specifies whether the contour has to be filled"),
                          kDefaultIsFilled);
    RegisterParameter(pin_info(kFillColor).name("FillColor")
                          .description("Specifies the color to be used to fill the contour")
                          .rgbcolor_type().enabled(false));
    TakeAppearance();
    ReplaceWorker();
}

void CExtractContoursImpl::TakeAppearance()
{
    m_minNumOfPoints = GetParameterDatatype<IInt>(kMinNumOfPoints);
    m_approxMethod = GetParameterDatatype<IInt>(kApproxMethod);
    m_color = GetParameterDatatype<IRGBColor>(kColor);
    m_thickness = GetParameterDatatype<IDouble>(kThickness);
    m_isFilled = GetParameterDatatype<IBool>(kIsFilled);
    m_fillColor = GetParameterDatatype<IRGBColor>(kFillColor);
}

void CExtractContoursImpl::ReplaceWorker()
{
    if (m_worker)
        m_worker->Done();
    m_worker.reset();
    m_worker = CExtractContoursBaseImpl::CreateInstance(*this, m_contourType->GetValue());
}

void CExtractContoursImpl::CheckSignature()
{
    const char* designTime[] = {kExtractContours, kExtractOuterContour, kContourType};
    m_extractContours = GetParameterDatatype<IBool>(kExtractContours);
    m_extractOuterContour = GetParameterDatatype<IBool>(kExtractOuterContour);
    m_contourType = GetParameterDatatype<IInt>(kContourType);
    for (const char* id : designTime)
        if (GetParameterSignature(id)->IsRunTime())
            throw CLogicExceptionImpl();
    TakeAppearance();
    ReplaceWorker();
}

void CExtractContoursImpl::DoneSignature()
{
    m_extractContours = m_extractOuterContour = m_isFilled = nullptr;
    m_contourType = m_minNumOfPoints = m_approxMethod = nullptr;
    m_color = m_fillColor = nullptr;
    m_thickness = nullptr;
}

bool CExtractContoursImpl::OnChangingParameter(const std::string& id, IDatatype* value)
{
    IBool* other = id == kExtractContours ? m_extractOuterContour : id == kExtractOuterContour ? m_extractContours : nullptr;
    if (!other)
        return true;
    if (!interface_cast<IBool>(value)->GetValue() && !other->GetValue()) {
        NotifyError("%s", kAtLeastOneOutput);
        return false;
    }
    return true;
}

void CExtractContoursImpl::DeclareOuterContour()
{
    RegisterOutput(pin_info(kOuterContour).name(kOutputName).description(kOutputDescription)
                       .type_catalog_id(contour_interface_ids::kCatalog)
                       .type_class_id(kContourClasses[m_contourType->GetValue()]));
}

void CExtractContoursImpl::OnChangedParameter(const std::string& id)
{
    try {
        const auto removeOutput = [this](const char* output) {
            if (Signature().GetOutputs()->Contains(output))
                Signature().RemoveOutput(output);
        };
        if (id == kExtractContours) {
            if (m_extractContours->GetValue())
                RegisterOutput(pin_info(kAllContours).name(kOutputName).description(kOutputDescription)
                                   .type_catalog_id("kernel").type_class_id("labeled_set"));
            else
                removeOutput(kAllContours);
            FireSignatureChanged();
        } else if (id == kExtractOuterContour) {
            if (m_extractOuterContour->GetValue())
                DeclareOuterContour();
            else
                removeOutput(kOuterContour);
            FireSignatureChanged();
        } else if (id == kContourType) {
            ReplaceWorker();
            if (m_extractOuterContour->GetValue()) {
                DeclareOuterContour();
                FireSignatureChanged();
            }
            const std::int32_t type = m_contourType->GetValue();
            const bool graphic = type == 2 || type == 3;
            EnableParameter(kColor, graphic);
            EnableParameter(kThickness, graphic);
        } else if (id == kIsFilled) {
            EnableParameter(kFillColor, m_isFilled->GetValue());
        }
    } catch (const CLogicExceptionImpl& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CExtractContoursImpl::OnInit()
{
    if (!m_worker)
        return false;
    try {
        return m_worker->Init();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return false;
}

bool CExtractContoursImpl::OnExecute()
{
    if (!m_worker)
        return true;
    try {
        m_worker->Execute();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CExtractContoursImpl::OnDone()
{
    if (m_worker)
        m_worker->Done();
}

}  // namespace Qev
