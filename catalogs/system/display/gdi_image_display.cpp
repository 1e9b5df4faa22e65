#include "catalogs/system/display/gdi_image_display.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "catalogs/system/display/outdated_parameters.h"
#include "common/primitives/geometry.h"
#include "qev/IException.h"
#include "sdk/shared_parameters.h"
#include "sdk/typed_access.h"

namespace Qev {

namespace {

constexpr const char* kFiltering = "filtering";

// The scaling of each item of `filtering`.
constexpr prim::Interp kInterpolations[] = {prim::Interp::Nearest, prim::Interp::Linear, prim::Interp::Cubic,
                                            prim::Interp::Lanczos};

bool IsRefusedModel(std::int32_t model)
{
    return model == COLOR_MODEL_I420 || model == COLOR_MODEL_YV12 || model == COLOR_MODEL_HSV ||
           model == COLOR_MODEL_HSVA;
}

template <int Channels>
prim::Status Resize(const std::uint8_t* pixels, std::int32_t step, prim::Size size, prim::Rect region,
                    std::uint8_t* bitmap, std::int32_t stride, float fx, float fy, prim::Interp interpolation)
{
    return prim::resize<prim::u8, Channels>({pixels, step}, size, region, {bitmap, stride},
                                            {0, 0, size.width, size.height}, fx, fy, interpolation);
}

}  // namespace

CGDIImageDisplay::CGDIImageDisplay(const OBJECT_CREATIONCTX* context) : CBaseDisplayBlock(context)
{
    m_inputID = "input_image";
    SetActivatingInput("InputImage", false);
    SetActivatingInput("input_image", true);
    GetSchedulingInfo()->GetEventBasedActivationInfo()->AddKernelEvent("kernel", "patch-start");
}

CGDIImageDisplay::~CGDIImageDisplay() = default;

void CGDIImageDisplay::InitSignature()
{
    CBaseDisplayBlock::InitSignature();
    pin_info filtering(kFiltering);
    filtering.name("Interpolation Algorithm")
        .description("Specifies the algorithm used to interpolate the image when resize is needed.\r\nA rough "
                     "interpolation (e.g., nearest neighbour) may cause visible artifacts, however, the CPU usage to "
                     "perform such interpolation is quite limited. A good quality interpolation (e.g., lanczos) "
                     "provides better results but may cause an high CPU load.")
        .combo({"nearest neighbour interpolation", "linear interpolation", "cubic convolution interpolation",
                "interpolation by 3-lobed Lanczos-windowed sinc function"},
               true, true);
    m_filtering = RegisterIntParameter(filtering, m_interpolation);
}

void CGDIImageDisplay::CheckSignature()
{
    try {
        CBaseDisplayBlock::CheckSignature();
        m_filtering = GetParameterDatatype<IInt>(kFiltering);
        const std::string warning =
            OutdatedDisplayParametersWarning([this](const char* id) { return FindParameterSignature(id) != nullptr; });
        if (!warning.empty())
            NotifyWarning("%s", warning.c_str());
    } catch (...) {
        NotifyWarning("Load of parameter values failed.\r\n");
        throw;
    }
}

void CGDIImageDisplay::DoneSignature()
{
    CBaseDisplayBlock::DoneSignature();
    m_filtering = nullptr;
}

void CGDIImageDisplay::OnChangedParameter(const std::string& id)
{
    try {
        CBaseDisplayBlock::OnChangedParameter(id);
        if (id == kFiltering) {
            m_interpolation = std::clamp(m_filtering->GetValue(), 0, 3);
            if (IsRunning())
                RequestActivation();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
}

bool CGDIImageDisplay::OnInit()
{
    if (!CBaseDisplayBlock::OnInit())
        return false;
    try {
        m_converter.reset();
        IImage* input = InputImage();
        const std::int32_t model = input->GetColorModel();
        if (IsRefusedModel(model)) {
            NotifyError("The %s color space is not supported. Add one image converter block before this block to "
                        "convert the image into one of the following color spaces:\r\nBW, RGB, BGR, YUV, YUYV, "
                        "UYVY.\r\n",
                        ColorModelName(model).c_str());
            return false;
        }
        m_hasAlpha = IsColorModelAlphaLast(model);
        if (input->GetPixelModel() == PIXEL_MODEL_8U && (model == COLOR_MODEL_BW || model == COLOR_MODEL_BGR)) {
            m_drawableModel = model;
        } else {
            // Alpha-last models are drawn from 4 channels, so the bitmap
            // never reads past the converted rows.
            counted<IImageInitInfo> info = NewInitInfo<IImageInitInfo>("base", "image");
            info->SetWidth(input->GetWidth());
            info->SetHeight(input->GetHeight());
            info->SetPixelModel(PIXEL_MODEL_8U);
            info->SetColorModel(m_hasAlpha ? COLOR_MODEL_BGRA : COLOR_MODEL_BGR);
            m_converter = NewDatatype<IImage>("base", "image");
            m_converter->Init(info.get());
            m_drawableModel = COLOR_MODEL_BGR;
        }
        m_channels = (m_drawableModel == COLOR_MODEL_BW ? 1 : 3) + (m_hasAlpha ? 1 : 0);
        if (m_converter) {
            m_bitmapStride = m_converter->GetStep();
            m_bitmapWidth = m_bitmapStride / m_channels;
        } else {
            m_bitmapStride = (m_channels * ImageWidth() + 3) / 4 * 4;
            m_bitmapWidth = ImageWidth();
        }
        m_bitmap.assign(static_cast<std::size_t>(std::max(ImageHeight(), 0)) * std::size_t(m_bitmapStride), 0);
        m_interpolation = std::clamp(m_filtering->GetValue(), 0, 3);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyDebug("%s", e.what());
    }
    return false;
}

void CGDIImageDisplay::ScaleIntoBitmap(const std::uint8_t* pixels, std::int32_t step)
{
    const ROI_2D_INT& region = FrameRegion();
    const prim::Size size{ImageWidth(), ImageHeight()};
    if (region.width <= 0 || region.height <= 0)
        return;
    if (region.x == 0 && region.y == 0 && region.width == size.width && region.height == size.height) {
        // The whole frame at its own size: a copy under every interpolation.
        const std::size_t row = std::size_t(size.width) * std::size_t(m_channels);
        for (int y = 0; y < size.height; ++y)
            std::memcpy(m_bitmap.data() + std::size_t(y) * std::size_t(m_bitmapStride),
                        pixels + std::ptrdiff_t(y) * step, row);
        return;
    }
    const float fx = static_cast<float>(size.width) / static_cast<float>(region.width);
    const float fy = static_cast<float>(size.height) / static_cast<float>(region.height);
    const prim::Rect roi{region.x, region.y, region.width, region.height};
    const prim::Interp interpolation = kInterpolations[m_interpolation];
    const std::int32_t stride = m_bitmapStride / 4 * 4;
    switch (m_channels) {
    case 1:
        Resize<1>(pixels, step, size, roi, m_bitmap.data(), stride, fx, fy, interpolation);
        break;
    case 3:
        Resize<3>(pixels, step, size, roi, m_bitmap.data(), stride, fx, fy, interpolation);
        break;
    default:
        Resize<4>(pixels, step, size, roi, m_bitmap.data(), stride, fx, fy, interpolation);
        break;
    }
}

void CGDIImageDisplay::DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& source,
                                          const BlockRect& destination, std::int32_t)
{
    try {
        const std::unique_lock frame = PrepareDrawing(source, destination);
        IImage* current = CurrentImage();
        if (!current || ImageWidth() <= 0 || ImageHeight() <= 0 || m_bitmap.empty())
            return;
        const std::uint8_t* pixels = nullptr;
        std::int32_t step = 0;
        if (m_converter) {
            // The whole frame is converted; its region is scaled afterwards.
            ROI_2D_INT requested;
            current->GetRequestedRoi(&requested);
            current->ResetRoi();
            m_converter->ConvertFrom(current, INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, 0);
            current->SetRoi(requested);
            pixels = static_cast<const std::uint8_t*>(m_converter->GetBuffer());
            step = m_converter->GetStep();
        } else {
            pixels = static_cast<const std::uint8_t*>(current->GetBuffer());
            step = current->GetStep();
        }
        // A frame of another layout than at Init would be read past its
        // rows: the bitmap keeps the previous frame.
        const bool sameLayout = current->GetWidth() == ImageWidth() && current->GetHeight() == ImageHeight() &&
                                (m_converter || (current->GetColorModel() == m_drawableModel &&
                                                 current->GetPixelModel() == PIXEL_MODEL_8U));
        if (pixels && sameLayout)
            ScaleIntoBitmap(pixels, step);
        const tqc::draw::PixelFormat format = m_channels == 1   ? tqc::draw::PixelFormat::Gray8
                                              : m_channels == 3 ? tqc::draw::PixelFormat::Bgr24
                                                                : tqc::draw::PixelFormat::Bgrx32;
        const tqc::draw::ImageView bitmap{m_bitmap.data(), ImageWidth(), ImageHeight(), m_bitmapStride, format};
        const tqc::draw::RectI from{static_cast<int>(source.x), static_cast<int>(source.y),
                                    static_cast<int>(source.x + source.width),
                                    static_cast<int>(source.y + source.height)};
        canvas->blit(bitmap, from, destination, tqc::draw::Filter::Nearest);
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
}

void CGDIImageDisplay::OnDone()
{
    CBaseDisplayBlock::OnDone();
    m_converter.reset();
    m_bitmap.clear();
    m_bitmap.shrink_to_fit();
}

}  // namespace Qev
