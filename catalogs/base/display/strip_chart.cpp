#include "catalogs/base/display/strip_chart.h"

#include <cmath>

namespace Qev::base {

namespace {

constexpr const char* kImageInput = "InputImage";
constexpr const char* kOutput = "OutputImage";
constexpr const char* kFontAxis = "FontAxis";
constexpr const char* kLabel = "Label";

// With labels the grid starts at column 20, the scale's solid marks at 23,
// the ticks at 25 and the plot at 28; the caption stands at 38, 10 rows down.
constexpr int kLabelGap = 20;
constexpr int kPlainGap = 4;
constexpr int kLabelledPlotX = 28;
constexpr int kGridStart = 20;
constexpr int kSolidStart = 23;
constexpr int kTickStart = 25;
constexpr int kPlainSolid = 5;
constexpr int kMinimumStrip = 4;

}  // namespace

std::optional<StripLayout> StripLayout::Of(int width, int height, int channels, bool labels)
{
    if (channels <= 0)
        return std::nullopt;
    StripLayout layout;
    layout.channels = channels;
    layout.labels = labels;
    int gap = labels ? kLabelGap : kPlainGap;
    int strip = int((height - (channels + 1) * double(gap)) / channels);
    if (strip % 2 != 0) {
        strip += labels ? 1 : -1;
        gap = labels ? 19 : 5;
    }
    const int rest = strip % 4;
    if (rest != 0) {
        strip += rest;
        gap -= rest;
    }
    layout.gap = gap;
    layout.height = strip;
    layout.x0 = labels ? kLabelledPlotX : 0;
    layout.plotWidth = width - layout.x0;
    // Room for the strips, their grid marks and (with labels) the scale.
    if (strip < kMinimumStrip || width <= (labels ? kLabelledPlotX : kPlainSolid) ||
        layout.Top(channels - 1) + strip >= height)
        return std::nullopt;
    return layout;
}

void StripSurface::White(int x, int y) const
{
    std::uint8_t* p = At(x, y);
    for (int i = 0; i < pixelSize; ++i)
        p[i] = 255;
}

void StripSurface::Green(int x, int y) const
{
    std::uint8_t* p = At(x, y);
    p[0] = 0;
    p[1] = 255;
    p[2] = 0;
    if (pixelSize == 4)
        p[3] = 255;
}

void StripSurface::TowardsGreen(int x, int y, double weight) const
{
    std::uint8_t* p = At(x, y);
    const double keep = 1.0 - weight;
    p[0] = static_cast<std::uint8_t>(keep * p[0]);
    p[1] = static_cast<std::uint8_t>(keep * p[1] + weight * 255);
    p[2] = static_cast<std::uint8_t>(keep * p[2]);
    if (pixelSize == 4)
        p[3] = 255;
}

void DrawStripGrid(const StripSurface& s, const StripLayout& layout, int strip)
{
    const int top = layout.Top(strip);
    const int centre = layout.Centre(strip);
    const int bottom = top + layout.height;
    const int quarter = top + (layout.height >> 2);
    const int threeQuarters = centre + (layout.height >> 2);
    const int lineStart = layout.labels ? kGridStart : 0;
    for (int y : {top, centre, bottom})
        for (int x = lineStart; x < s.width; ++x)
            s.White(x, y);
    for (int y = top; y <= bottom; ++y)
        s.White(layout.x0, y);
    const int solidStart = layout.labels ? kSolidStart : 0;
    const int dashStart = layout.labels ? kLabelledPlotX : kPlainSolid;
    for (int y : {quarter, threeQuarters}) {
        for (int x = solidStart; x < solidStart + 5; ++x)
            s.White(x, y);
        for (int x = dashStart; x < s.width; ++x) {
            // With labels every x whose half is odd, without every 5 + i whose
            // half of i is odd.
            const int counted = layout.labels ? x : x - kPlainSolid;
            if ((counted >> 1) & 1)
                s.White(x, y);
        }
    }
    const int tickStart = layout.labels ? kTickStart : 0;
    for (int i = 1; i < 20; ++i) {
        if (i % 5 == 0)
            continue;
        const int y = int(i * 0.05 * layout.height + top + 0.5);
        for (int x = tickStart; x < tickStart + 3; ++x)
            s.White(x, y);
    }
}

void DrawStripColumn(const StripSurface& s, const StripLayout& layout, int strip, int column, double lowest,
                     double highest)
{
    if (highest < lowest || std::isnan(highest) || std::isnan(lowest))
        return;
    const int centre = layout.Centre(strip);
    const int half = layout.height >> 1;
    const double top = centre - highest * half;
    const double bottom = centre - lowest * half;
    const int topRow = int(top);
    const int bottomRow = int(bottom);
    const int x = layout.x0 + column;
    if (topRow == bottomRow) {
        s.Green(x, topRow);
        return;
    }
    double topWeight = topRow - top + 1;
    double bottomWeight = bottom - bottomRow;
    if (bottom - top < 1) {
        const double sum = topWeight + bottomWeight;
        topWeight /= sum;
        bottomWeight /= sum;
    }
    for (int y = topRow + 1; y < bottomRow; ++y)
        s.Green(x, y);
    s.TowardsGreen(x, topRow, topWeight);
    s.TowardsGreen(x, bottomRow, bottomWeight);
}

tqc::draw::FontSpec StripFont()
{
    tqc::draw::FontSpec font;
    font.family = "Arial";
    font.pixelSize = 10;
    return font;
}

void DrawStripLabels(tqc::draw::CTQCanvas& canvas, const StripLayout& layout)
{
    const tqc::draw::FontSpec font = StripFont();
    for (int strip = 0; strip < layout.channels; ++strip) {
        const int top = layout.Top(strip);
        const int centre = layout.Centre(strip);
        const std::string caption = "Channel " + std::to_string(layout.channels - strip);
        canvas.drawText(caption, font, kStripCaption, {38.0, top + 10.0});
        const struct {
            const char* text;
            double right;
            int row;
        } scale[] = {{"1", 19, top},
                     {"0.5", 22, top + (layout.height >> 2)},
                     {"0", 19, centre},
                     {"-0.5", 22, centre + (layout.height >> 2)},
                     {"-1", 19, top + layout.height}};
        for (const auto& mark : scale) {
            const tqc::draw::TextExtent extent = canvas.measureText(mark.text, font);
            canvas.drawText(mark.text, font, kStripScale, {mark.right - extent.width, mark.row - extent.height / 2});
        }
    }
}

// ---- The block ------------------------------------------------------------------------

void CStripChartBlock::RegisterStripPins(const pin_info& dataInput)
{
    RegisterInput(pin_info(kImageInput)
                      .name("Image")
                      .description("Background of graph image")
                      .image_type()
                      .required(true)
                      .read_write(true));
    RegisterInput(dataInput);
    RegisterOutput(pin_info(kOutput).name("Output").description("Graph image output").image_type());
    RegisterParameter(pin_info(kFontAxis).name("Font Axis").description("Font Axis").type_catalog_id("kernel").type_class_id("font"));
    m_label = RegisterBoolParameter(pin_info(kLabel).name("Label").description("Label").design_time(true).run_time(true),
                                    true);
    SetActivatingInput(dataInput.get_id(), true);
}

void CStripChartBlock::CheckStripPins(const char* dataInputID)
{
    GetInputSignature(dataInputID);
    GetInputSignature(kImageInput);
    GetOutputSignature(kOutput);
    GetParameterDatatype<IFont>(kFontAxis);
    m_label = GetParameterDatatype<IBool>(kLabel);
    SetActivatingInput(dataInputID, true);
}

void CDrawnImageBlock::InitImages()
{
    m_background = GetInputDatatype<IImage>(kImageInput);
    m_output = GetOutputDatatype<IImage>(kOutput);
    if (!m_working)
        m_working = NewDatatype<IImage>("base", "image");
    PrepareImages();
}

void CDrawnImageBlock::PrepareImages()
{
    m_layout = ImageLayout::Of(*m_background);
    Reinitialise(*m_output, InitInfoLike(*m_background).get());
    m_convert = m_layout.colorModel != m_drawingModel || m_layout.pixelModel != PIXEL_MODEL_8U;
    if (m_convert) {
        counted<IImageInitInfo> working = NewInitInfo<IImageInitInfo>("base", "image");
        working->SetColorModel(COLOR_MODEL_BGRA);
        working->SetPixelModel(PIXEL_MODEL_8U);
        working->SetWidth(m_layout.width);
        working->SetHeight(m_layout.height);
        working->SetStepSize(0);
        Reinitialise(*m_working, working.get());
    }
}

StripSurface CDrawnImageBlock::BeginSurface()
{
    IImage* surface = m_output;
    if (m_convert) {
        dynamic_cast<IImageConversion&>(*m_working).Convert(m_background, INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 1);
        surface = m_working.get();
    } else {
        m_output->Swap(m_background);
    }
    return {static_cast<std::uint8_t*>(surface->GetBuffer()), surface->GetWidth(), surface->GetHeight(),
            surface->GetStep(), m_convert || m_drawingModel == COLOR_MODEL_BGRA ? 4 : 3};
}

void CDrawnImageBlock::EndSurface()
{
    if (m_convert)
        dynamic_cast<IImageConversion&>(*m_output).Convert(m_working.get(), INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 1);
}

tqc::draw::ImageView CDrawnImageBlock::View(const StripSurface& s)
{
    return {s.data, s.width, s.height, s.step,
            s.pixelSize == 4 ? tqc::draw::PixelFormat::Bgra32 : tqc::draw::PixelFormat::Bgr24};
}

void CDrawnImageBlock::DoneImages()
{
    m_background = nullptr;
    m_output = nullptr;
}

}  // namespace Qev::base
