#include "catalogs/imaging/blobs/resize_blob.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/primitives/geometry.h"
#include "qev/IGeometric2D.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input_blob";
constexpr const char* kOutputID = "output_blob";
constexpr const char* kKeepID = "param_keep_aspect_ratio";
constexpr const char* kPlacementID = "param_blob_placement";
constexpr const char* kCustomXID = "param_custom_blob_placement_x";
constexpr const char* kCustomYID = "param_custom_blob_placement_y";
constexpr const char* kTargetID = "param_resize_target";
constexpr const char* kFactorID = "param_scale_factor";
constexpr const char* kHorizontalID = "param_horizontal_scale_factor";
constexpr const char* kVerticalID = "param_vertical_scale_factor";
constexpr const char* kFactorOutputID = "output_scale_factor";
constexpr const char* kHorizontalOutputID = "output_horizontal_scale_factor";
constexpr const char* kVerticalOutputID = "output_vertical_scale_factor";

constexpr const char* kPlacementDescription =
    "Specifies where to place the new (resized) blob with respect to the original one\r\n - Geometric center: the "
    "position of the baricenter of the blob's bounding rectangle is preserved - Baricenter: the position of the "
    "baricenter of the blob is preserved - TopLeft: the position of the top-left corner of the blob's bounding "
    "rectangle is preserved - TopCenter: the position of the top-center point of the blob's bounding rectangle is "
    "preserved - TopRight: the position of the top-right corner of the blob's bounding rectangle is preserved - "
    "MiddleLeft: the position of the middle-left point of the blob's bounding rectangle is preserved - MiddleRight: "
    "the position of the middle-right point of the blob's bounding rectangle is preserved - BottomLeft: the position "
    "of the bottom-left corner of the blob's bounding rectangle is preserved - BottomCenter: the position of the "
    "bottom-center point of the blob's bounding rectangle is preserved - BottomRight: the position of the "
    "bottom-right corner of the blob's bounding rectangle is preserved - Custom: the position of a user-specified "
    "point of the blob's bounding rectangle is preserved. The point is specified as relative x and y coordinates. "
    "Thecoordinates are relative to the blob's bounding rectangle";
constexpr const char* kKeepTargetDescription =
    "When resizing preserving the aspect ratio, specify the target of the resize factor:\r\n - Blob: the blob is "
    "resized with respect to the blob itself, i.e., with a value of 1.0 the blob preserves its size\r\n - Image "
    "width: the blob is resized with respct to the width of the image, i.e., with a value of 1.0 the blob has the "
    "same width of the containing image\r\n - Image height: the blob is resized with respct to the height of the "
    "image, i.e., with a value of 1.0 the blob has the same height of the containing image";
constexpr const char* kFreeTargetDescription =
    "When resizing without preserving the aspect ratio, specify the target of the resize factor:\r\n - Blob width "
    "and height: the blob is resized with respect to the blob itself\r\n - Image width and height: the blob is "
    "resized with respect to the image";

// The fractions of the preserved point for the placements 2 .. 9.
constexpr double kPlacementFractions[][2] = {{0, 0},   {0.5, 0}, {1, 0},   {0, 0.5},
                                             {1, 0.5}, {0, 1},   {0.5, 1}, {1, 1}};

}  // namespace

CResizeBlob::Size CResizeBlob::ResizedSize(bool keep, std::int32_t target, double s, double sx, double sy,
                                           std::int32_t w0, std::int32_t h0, std::int32_t W, std::int32_t H)
{
    double width = w0, height = h0;
    if (keep && target == 0) {
        width = w0 * s;
        height = h0 * s;
    } else if (keep && target == 1) {
        const double k = W * s / w0;
        width = w0 * k;
        height = h0 * k;
    } else if (keep && target == 2) {
        const double k = H * s / h0;
        width = w0 * k;
        height = h0 * k;
    } else if (!keep && target == 0) {
        width = w0 * sx;
        height = h0 * sy;
    } else if (!keep && target == 1) {
        width = w0 * (W * sx / w0);
        height = h0 * (H * sy / h0);
    }
    // Compared before any conversion: a factor of 1e9 or of infinity gives
    // no size at all rather than a wrapped one.
    constexpr double kLargest = std::numeric_limits<std::int32_t>::max();
    if (!(width < kLargest && height < kLargest))
        return {0, 0};
    Size size{std::max(1, static_cast<std::int32_t>(width)), std::max(1, static_cast<std::int32_t>(height))};
    if (!limits::FitsBuffer(static_cast<std::uint64_t>(size.width), static_cast<std::uint64_t>(size.height)))
        return {0, 0};
    return size;
}

CResizeBlob::CResizeBlob(const OBJECT_CREATIONCTX* context) : CImagingBlock(context) { ActivateOn({kInputID}); }

void CResizeBlob::InitSignature()
{
    RegisterInput(pin_info(kInputID).name("Blob").description("Input blob to be resized").blob2d_type());
    RegisterOutput(pin_info(kOutputID).name("Resized blob").description("Resized blob").blob2d_type());
    m_keep = RegisterBoolParameter(pin_info(kKeepID)
                                       .name("Keep aspect ratio")
                                       .description("Specify whether to preserve the aspect ratio of the blob")
                                       .run_time(false),
                                   true);
    pin_info placement(kPlacementID);
    placement.name("Blob placement").description(kPlacementDescription);
    placement.combo({"Geometric center", "Baricenter", "Top-left", "Top-center", "Top-right", "Middle-left",
                     "Middle-right", "Bottom-left", "Bottom-center", "Bottom-right", "Custom"},
                    true, true);
    m_placement = RegisterIntParameter(placement, 0);
    m_customX = RegisterDoubleParameter(
        pin_info(kCustomXID)
            .name("Custom horizontal blob placement")
            .description("Specifies the horizontal position of the point of the blob's bounding rectangle which is "
                         "preserved during the resize operation"),
        kDefaultCustomPlacement);
    m_customY = RegisterDoubleParameter(
        pin_info(kCustomYID)
            .name("Custom vertical blob placement")
            .description("Specifies the vertical position of the point of the blob's bounding rectangle which is "
                         "preserved during the resize operation"),
        kDefaultCustomPlacement);
    DeclareKeepForm(true);
}

void CResizeBlob::DeclareKeepForm(bool keep)
{
    auto factor = [&](const char* id, const char* name) {
        pin_info info(id);
        info.name(name).description(name);
        info.double_domain(true).greater_than(0.0);
        return RegisterDoubleParameter(info, kDefaultFactor);
    };
    pin_info target(kTargetID);
    target.name("Resize target");
    RemoveParameter(kTargetID);
    if (keep) {
        target.description(kKeepTargetDescription).combo({"Blob", "Image width", "Image height"}, true, true);
        m_target = RegisterIntParameter(target, 0);
        m_factor = factor(kFactorID, "Scale factor");
        RemoveParameter(kHorizontalID);
        RemoveParameter(kVerticalID);
        m_horizontalFactor = m_verticalFactor = nullptr;
        if (Signature().GetOutputs()->Contains(kHorizontalOutputID))
            Signature().RemoveOutput(kHorizontalOutputID);
        if (Signature().GetOutputs()->Contains(kVerticalOutputID))
            Signature().RemoveOutput(kVerticalOutputID);
        RegisterKernelOutput(pin_info(kFactorOutputID)
                                 .name("Scale factor")
                                 .description("Scale factor being applied to the blob, with respect to its original size"),
                             "double");
    } else {
        target.description(kFreeTargetDescription).combo({"Blob width and height", "Image width and height"}, true, true);
        m_target = RegisterIntParameter(target, 0);
        m_horizontalFactor = factor(kHorizontalID, "Horizontal Scale factor");
        m_verticalFactor = factor(kVerticalID, "Vertical Scale factor");
        RemoveParameter(kFactorID);
        m_factor = nullptr;
        if (Signature().GetOutputs()->Contains(kFactorOutputID))
            Signature().RemoveOutput(kFactorOutputID);
        RegisterKernelOutput(pin_info(kHorizontalOutputID)
                                 .name("Horizontal scale factor")
                                 .description("Horizontal scale factor being applied to the blob, with respect to its "
                                              "original size"),
                             "double");
        RegisterKernelOutput(pin_info(kVerticalOutputID)
                                 .name("Vertical scale factor")
                                 .description("Vertical scale factor being applied to the blob, with respect to its "
                                              "original size"),
                             "double");
    }
}

void CResizeBlob::OnChangedParameter(const std::string& id)
{
    if (id != kKeepID || IsRunning())
        return;
    IBool* keep = FindParameterDatatype<IBool>(kKeepID);
    if (!keep)
        return;
    DeclareKeepForm(keep->GetValue());
    FireSignatureChanged();
}

void CResizeBlob::CheckSignature()
{
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
    m_keep = GetParameterDatatype<IBool>(kKeepID);
    m_target = GetParameterDatatype<IInt>(kTargetID);
    m_placement = GetParameterDatatype<IInt>(kPlacementID);
    m_customX = GetParameterDatatype<IDouble>(kCustomXID);
    m_customY = GetParameterDatatype<IDouble>(kCustomYID);
    if (m_keep->GetValue()) {
        m_factor = GetParameterDatatype<IDouble>(kFactorID);
        m_horizontalFactor = m_verticalFactor = nullptr;
        if (GetParameterComboItemCount(kTargetID) != kKeepTargets)
            throw CLogicExceptionImpl();
        GetOutputSignature(kFactorOutputID);
    } else {
        m_horizontalFactor = GetParameterDatatype<IDouble>(kHorizontalID);
        m_verticalFactor = GetParameterDatatype<IDouble>(kVerticalID);
        m_factor = nullptr;
        if (GetParameterComboItemCount(kTargetID) != kFreeTargets)
            throw CLogicExceptionImpl();
        GetOutputSignature(kHorizontalOutputID);
        GetOutputSignature(kVerticalOutputID);
    }
    if (GetParameterComboItemCount(kPlacementID) != kPlacements)
        throw CLogicExceptionImpl();
}

void CResizeBlob::DoneSignature()
{
    m_keep = nullptr;
    m_placement = m_target = nullptr;
    m_customX = m_customY = m_factor = m_horizontalFactor = m_verticalFactor = nullptr;
}

bool CResizeBlob::OnInit()
{
    // A stored factor that is not a finite number above 0 (the domain refuses
    // it when set, not in a file written elsewhere).
    for (IDouble* factor : {m_factor, m_horizontalFactor, m_verticalFactor})
        if (factor && !(std::isfinite(factor->GetValue()) && factor->GetValue() > 0.0)) {
            NotifyError("The scale factor %g is not a finite number above 0.", factor->GetValue());
            return false;
        }
    m_input = GetInputDatatype<IBlob2D>(kInputID);
    m_output = GetOutputDatatype<IBlob2D>(kOutputID);
    auto* info = interface_cast<IBlob2DInitInfo>(m_input->GetInitInfo());
    m_output->Done();
    m_output->Init(info);
    m_imageWidth = info->GetImageWidth();
    m_imageHeight = info->GetImageHeight();
    m_keepAtInit = m_keep->GetValue();
    if (m_keepAtInit) {
        m_factorOutput = GetOutputDatatype<IDouble>(kFactorOutputID);
    } else {
        m_horizontalOutput = GetOutputDatatype<IDouble>(kHorizontalOutputID);
        m_verticalOutput = GetOutputDatatype<IDouble>(kVerticalOutputID);
    }
    auto* shape = interface_cast<IGraphicShape2D>(m_output);
    m_filled = shape->IsFilled();
    m_fill = {shape->GetFillRed(), shape->GetFillGreen(), shape->GetFillBlue(), shape->GetFillAlpha()};
    auto* stroke = interface_cast<IStrokeProperties>(m_output);
    m_stroke = {stroke->GetRed(), stroke->GetGreen(), stroke->GetBlue(), stroke->GetAlpha(), stroke->GetThickness()};
    return true;
}

bool CResizeBlob::OnExecute()
{
    const TIME now = PassTime();
    const std::int32_t w0 = m_input->GetWidth(), h0 = m_input->GetHeight();
    // A blob without a mask has nothing to scale, and no factor.
    if (w0 <= 0 || h0 <= 0 || !m_input->GetData())
        return true;
    const bool keep = m_keepAtInit;
    const Size size = ResizedSize(keep, m_target->GetValue(), m_factor ? m_factor->GetValue() : 1.0,
                                  m_horizontalFactor ? m_horizontalFactor->GetValue() : 1.0,
                                  m_verticalFactor ? m_verticalFactor->GetValue() : 1.0, w0, h0, m_imageWidth,
                                  m_imageHeight);
    if (size.width == 0) {
        NotifyError("The blob of %d x %d pixels resized by the scale factors would pass the largest mask a blob "
                    "holds (%llu bytes); the outputs keep their values.",
                    w0, h0, static_cast<unsigned long long>(limits::kMaxBufferBytes));
        return false;
    }
    std::int32_t rect[4];
    m_input->GetBoundingRect(rect);
    double fx = 0, fy = 0;
    const std::int32_t placement = m_placement->GetValue();
    if (placement == 0) {
        fx = fy = 0.5;
    } else if (placement == 1) {
        double nx = 0, ny = 0;
        m_input->GetBarycenterNormalized(&nx, &ny);
        fx = (nx * m_imageWidth - rect[0]) / w0;
        fy = (ny * m_imageHeight - rect[1]) / h0;
    } else if (placement >= 2 && placement <= 9) {
        fx = kPlacementFractions[placement - 2][0];
        fy = kPlacementFractions[placement - 2][1];
    } else if (placement == 10) {
        fx = m_customX->GetValue();
        fy = m_customY->GetValue();
    }

    m_output->SetSize(size.width, size.height);
    prim::resize<prim::u8, 1>({m_input->GetData(), m_input->GetStep()}, {w0, h0}, {0, 0, w0, h0},
                              {m_output->GetData(), m_output->GetStep()}, {0, 0, size.width, size.height},
                              double(size.width) / w0, double(size.height) / h0, prim::Interp::Nearest);
    m_output->SetPosition(rect[0] + static_cast<std::int32_t>(fx * (w0 - size.width)),
                          rect[1] + static_cast<std::int32_t>(fy * (h0 - size.height)));
    auto* shape = interface_cast<IGraphicShape2D>(m_output);
    shape->SetFilled(m_filled);
    shape->SetFillRed(m_fill[0]);
    shape->SetFillGreen(m_fill[1]);
    shape->SetFillBlue(m_fill[2]);
    shape->SetFillAlpha(m_fill[3]);
    auto* stroke = interface_cast<IStrokeProperties>(m_output);
    stroke->SetRed(m_stroke[0]);
    stroke->SetGreen(m_stroke[1]);
    stroke->SetBlue(m_stroke[2]);
    stroke->SetAlpha(m_stroke[3]);
    stroke->SetThickness(m_stroke[4]);
    // The pixel count and the moments are left out of date: the blob computes
    // them when they are first asked for, as it would here.
    m_output->MarkChanged();
    m_output->SetCreationTime(now);
    if (keep) {
        m_factorOutput->SetValue(double(size.width) / w0);
        m_factorOutput->SetCreationTime(now);
    } else {
        m_horizontalOutput->SetValue(double(size.width) / w0);
        m_horizontalOutput->SetCreationTime(now);
        m_verticalOutput->SetValue(double(size.height) / h0);
        m_verticalOutput->SetCreationTime(now);
    }
    return true;
}

void CResizeBlob::OnDone()
{
    m_input = m_output = nullptr;
    m_factorOutput = m_horizontalOutput = m_verticalOutput = nullptr;
}

}  // namespace Qev
