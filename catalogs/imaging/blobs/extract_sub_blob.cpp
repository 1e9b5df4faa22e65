#include "catalogs/imaging/blobs/extract_sub_blob.h"

#include <algorithm>

#include "common/graphics/truncation.h"
#include "common/primitives/copy.h"
#include "common/primitives/stats.h"
#include "kernel/objects/exception_impl.h"
#include "sdk/typed_access.h"

namespace Qev {

namespace {

constexpr const char* kBlobInputID = "extractsubblob_blobinput";
constexpr const char* kRoiInputID = "extractsubblob_roiinput";
constexpr const char* kOutputID = "extractsubblob_bloboutputgeneric";
constexpr const char* kPresentID = "extractsubblob_blobpresentoutput";
constexpr const char* kRoiTypeID = "ROItype";
constexpr const char* kRelativeID = "ROIrelative";

}  // namespace

CExtractSubBlob::CExtractSubBlob(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kBlobInputID}, true);
}

void CExtractSubBlob::DeclareRoiInput(std::int32_t type)
{
    pin_info roi(kRoiInputID);
    roi.name("Input ROI").description(
        "Input ROI, it is used to determine the area of the input blob to be copied into the outputblob.");
    RegisterInput(type == kDouble ? roi.roi2d_double_type() : roi.roi2d_int_type());
}

void CExtractSubBlob::InitSignature()
{
    RegisterInput(pin_info(kBlobInputID)
                      .name("Input blob")
                      .description("Input blob, the output blob is extracted from this blob.")
                      .blob2d_type());
    DeclareRoiInput(kInt);
    pin_info type(kRoiTypeID);
    type.name("ROI type").description("The input ROI can be specified by integer or double coordinates.").run_time(false);
    type.combo({"Int", "Double"}, true, true);
    m_roiType = RegisterIntParameter(type, kInt);
    pin_info relative(kRelativeID);
    relative.name("ROI relative to")
        .description("The input ROI coordinates can be relative to the image coordinate system or to the blob "
                     "coordinate system.")
        .run_time(false);
    relative.combo({"Image", "Blob"}, true, true);
    m_relative = RegisterIntParameter(relative, kImage);
    RegisterKernelOutput(pin_info(kOutputID)
                             .name("Output blob")
                             .description("Output blob, it is extracted from the input blob depending on the input "
                                          "ROI. If the input ROI is outside the input blob ROI then no blob is "
                                          "extracted."),
                         "generic_datatype");
    RegisterKernelOutput(pin_info(kPresentID)
                             .name("Blob present")
                             .description("If the input ROI is inside the input blob ROI then this flag is set to 1, "
                                          "otherwise it is set to 0."),
                         "bool");
}

void CExtractSubBlob::CheckSignature()
{
    GetInputSignature(kBlobInputID);
    GetParameterSignature(kRoiTypeID);
    GetOutputSignature(kOutputID);
    m_roiType = GetParameterDatatype<IInt>(kRoiTypeID);
    m_relative = GetParameterDatatype<IInt>(kRelativeID);
}

void CExtractSubBlob::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kRoiTypeID) {
            SetActivatingInput(kRoiInputID, false);
            const std::int32_t type = GetParameterDatatype<IInt>(kRoiTypeID)->GetValue();
            if (type == kInt || type == kDouble) {
                RemoveInput(kRoiInputID);
                DeclareRoiInput(type);
            }
            SetActivatingInput(kRoiInputID, true);
            FireSignatureChanged();
        }
        if (IsRunning())
            RequestActivation();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CExtractSubBlob::OnInit()
{
    try {
        m_roiType = GetParameterDatatype<IInt>(kRoiTypeID);
        m_relative = GetParameterDatatype<IInt>(kRelativeID);
        m_input = GetInputDatatype<IBlob2D>(kBlobInputID);
        m_present = GetOutputDatatype<IBool>(kPresentID);
        if (m_roiType->GetValue() == kDouble)
            m_roi = GetInputDatatype<IRoi2DDouble>(kRoiInputID);
        else
            m_roi = GetInputDatatype<IRoi2DInt>(kRoiInputID);
        m_input->GetImageSize(&m_imageWidth, &m_imageHeight);
        m_blobInfo = CreateDatatypeInitInfoAs<IBlob2DInitInfo>(GetKernelServices(), "base", "blob2d");
        if (!m_blobInfo)
            throw CLogicExceptionImpl("Catalog error: failed to instantiate datatype init info.\n");
        m_blobInfo->SetImageWidth(m_imageWidth);
        m_blobInfo->SetImageHeight(m_imageHeight);
        Signature().SetOutputDatatype(kOutputID, "base", "blob2d");
        m_output = GetOutputDatatype<IBlob2D>(kOutputID);
        m_output->Init(m_blobInfo.get());
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

void CExtractSubBlob::ExtractFromRoiDouble(double x, double y, double w, double h)
{
    const bool blob = m_relative->GetValue() == kBlob;
    const double width = blob ? m_rect[2] : m_imageWidth;
    const double height = blob ? m_rect[3] : m_imageHeight;
    // A fraction that is not finite or beyond the 32-bit range is clipped like
    // any other region, never converted out of range.
    ExtractFromRoi(detail::TruncateToInt32(x * width), detail::TruncateToInt32(y * height),
                   detail::TruncateToInt32(w * width), detail::TruncateToInt32(h * height));
}

void CExtractSubBlob::ExtractFromRoi(std::int32_t roiX, std::int32_t roiY, std::int32_t roiW, std::int32_t roiH)
{
    const TIME now = PassTime();
    const std::int64_t bx = m_rect[0], by = m_rect[1], bw = m_rect[2], bh = m_rect[3];
    // The region clipped to the blob's rectangle in 64 bits: its ends may lie
    // far beyond the 32-bit range.
    std::int64_t x = roiX, y = roiY;
    if (m_relative->GetValue() == kBlob) {
        x += bx;
        y += by;
    }
    const std::int64_t left = std::max(x, bx), top = std::max(y, by);
    const std::int64_t right = std::min(x + roiW, bx + bw), bottom = std::min(y + roiH, by + bh);
    bool present = roiW > 0 && roiH > 0 && left < right && top < bottom;
    if (present) {
        const auto w = static_cast<std::int32_t>(right - left);
        const auto h = static_cast<std::int32_t>(bottom - top);
        x = left;
        y = top;
        const std::uint8_t* corner = m_input->GetData() + std::ptrdiff_t(y - by) * m_step + (x - bx);
        prim::f64 sum = 0;
        prim::sum<prim::u8, prim::C1>({corner, m_step}, {w, h}, &sum);
        present = sum != 0;
        if (present) {
            m_output->Clear();
            m_output->SetPosition(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            m_output->SetSize(w, h);
            prim::copy<prim::u8, prim::C1>({corner, m_step}, {m_output->GetData(), m_output->GetStep()}, {w, h});
            m_output->MarkChanged();
            m_output->SetCreationTime(now);
        }
    }
    m_present->SetValue(present);
    m_present->SetCreationTime(now);
}

bool CExtractSubBlob::OnExecute()
{
    try {
        m_input->GetBoundingRect(m_rect);
        m_step = m_input->GetStep();
        const std::int32_t type = m_roiType->GetValue();
        if (type == kInt) {
            m_roi = GetInputDatatype<IRoi2DInt>(kRoiInputID);
            const std::int32_t* r = static_cast<IRoi2DInt*>(m_roi)->GetValue();
            ExtractFromRoi(r[0], r[1], r[2], r[3]);
        } else if (type == kDouble) {
            const double* r = interface_cast<IRoi2DDouble>(m_roi)->GetValue();
            ExtractFromRoiDouble(r[0], r[1], r[2], r[3]);
        }
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

void CExtractSubBlob::OnDone()
{
    m_input = nullptr;
    m_roi = nullptr;
    m_output = nullptr;
    m_present = nullptr;
    m_blobInfo = counted<IBlob2DInitInfo>();
}

}  // namespace Qev
