#include "catalogs/cuda/cuda_image_text.h"

#include <algorithm>
#include <utility>

#include "catalogs/cuda/cuda_font.h"
#include "catalogs/cuda/cuda_image.h"
#include "catalogs/cuda/dispatcher/regions.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IKernelServices.h"
#include "sdk/gpgpu_catalog_records.h"

namespace Qev {

namespace {

constexpr const char* kFontClass = "cuda_font_bitmap";
// The glyph's whole extent, as a fraction of itself.
constexpr ROI_2D_DOUBLE kWholeGlyph{0.0, 0.0, 1.0, 1.0};
constexpr double kSolid = 1.0;
// Fonts are made on the first device, whatever the image's.
constexpr std::int32_t kFontDevice = 0;

}  // namespace

void DrawGlyph(cuda_image_dispatcher& image, const ROI_2D_INT& pen, cuda_image_dispatcher& glyph,
               const RGBCOLOR& colour, double alpha, const cuda_image_dispatcher_ptr& outline,
               const RGBCOLOR& outlineColour, double outlineAlpha)
{
    if (pen.width <= 0 || pen.height <= 0)
        return;
    const ROI_2D_INT clip = Intersect(pen, image.GetEffectiveRoi());
    if (clip.width <= 0 || clip.height <= 0)
        return;
    const cuda_image_dispatcher_ptr solid =
        CreateAllocated(glyph.Width(), glyph.Height(), glyph.ColorModel(), glyph.PixelModel(), image.Processor());
    solid->FillRectangle(kWholeGlyph, colour, kSolid);
    const ROI_2D_INT place{clip.x, clip.y, glyph.Width(), glyph.Height()};
    image.PlaceResizedWithMask(*solid, glyph, alpha, place);
    if (outline) {
        solid->FillRectangle(kWholeGlyph, outlineColour, kSolid);
        image.PlaceResizedWithMask(*solid, *outline, outlineAlpha, place);
    }
}

void DrawText(cuda_image_dispatcher& image, cuda_font_impl& font, const ROI_2D_INT& region,
              const POINT_2D_INT& offset, const overlay_text_info& info, const std::string& text)
{
    const double fontWidth = font.FontWidth();
    const double fontHeight = font.FontHeight();
    // An outline of width 0 is all zero: blending it would change nothing.
    const bool outlined = font.OutlineWidth() != 0.0;
    text_layout::LayOut(
        text, region, offset, info, fontWidth, fontHeight, [&](char c) { return font.GetGlyph(c)->advance; },
        [&](char c, const ROI_2D_INT& pen) {
            const cuda_font_impl::Element element = font.GetGlyph(c);
            if (const cuda_image_dispatcher_ptr glyph = element->Glyph())
                DrawGlyph(image, pen, *glyph, info.textColor, info.textAlpha, outlined ? element->Outline() : nullptr,
                          info.outlineColor, info.outlineAlpha);
            return element->advance;
        });
}

IDatatype* cuda_image_impl::CreateFontBitmap(const char* fontName, const double* size, bool italic, bool bold,
                                             bool underlined, bool strikeout, double outlineWidth)
{
    IKernelServices* services = GetKernelServices();
    counted_ref<IDatatypeInitInfo> info(services->CreateDatatypeInitInfo(gpgpu_catalog::kCatalogID, kFontClass));
    auto* settings = dynamic_cast<ICUDAFontBitmapInitInfo*>(info.get());
    if (!settings)
        throw CCastExceptionImpl();
    settings->SetFontPathname(fontName);
    settings->SetFontSize(size);
    settings->SetBold(bold);
    settings->SetItalic(italic);
    settings->SetUnderlined(underlined);
    settings->SetStrikeout(strikeout);
    settings->SetOutlineWidth(outlineWidth);
    settings->SetPixelModel(m_initInfo->GetPixelModel());
    settings->SetColorModel(m_initInfo->GetColorModel());
    dynamic_cast<ICUDAProperties&>(*settings).SetDeviceIndex(kFontDevice);
    IDatatype* font = services->CreateDatatype(gpgpu_catalog::kCatalogID, kFontClass);
    if (!dynamic_cast<ICUDAFontBitmap*>(font)) {
        if (font)
            font->DeleteInstance();
        throw CCastExceptionImpl();
    }
    try {
        font->Init(info.get());
    } catch (...) {
        font->DeleteInstance();
        throw;
    }
    return font;
}

void cuda_image_impl::DrawText(IDatatype* fontBitmap, ROI_2D_INT rect, std::int32_t positionX, std::int32_t positionY,
                               double red, double green, double blue, double alpha, double outlineRed,
                               double outlineGreen, double outlineBlue, double outlineAlpha, std::int32_t wordWrap,
                               std::int32_t horizontalAlignment, std::int32_t verticalAlignment, const char* text)
{
    cuda_font_impl& font = datatypes::CastToSameClass<cuda_font_impl>(fontBitmap);
    if (!m_processor || !m_dispatcher)
        return;
    overlay_text_info info;
    info.textColor = {red, green, blue};
    info.textAlpha = alpha;
    info.outlineColor = {outlineRed, outlineGreen, outlineBlue};
    info.outlineAlpha = outlineAlpha;
    info.wordWrap = wordWrap != 0;
    info.horizontalAlignment = horizontalAlignment;
    info.verticalAlignment = verticalAlignment;
    const POINT_2D_INT position{positionX, positionY};
    // A posted job may run after the caller let the font go: the image keeps
    // a reference until the job is gone, and lets it go here, on a caller's
    // thread (the font's glyph images wait for their processor when they
    // are released, which its own thread cannot do).
    std::erase_if(m_fontsInUse, [](const font_in_use& held) { return held.job.expired(); });
    auto job = std::make_shared<int>(0);
    m_fontsInUse.push_back({counted_ref<IDatatype>(fontBitmap), job});
    Submit(
        [self = m_dispatcher, font = &font, rect, position, info, copy = std::string(text ? text : ""), job] {
            Qev::DrawText(*self, *font, rect, position, info, copy);
        },
        true);
}

}  // namespace Qev
