#include "catalogs/system/text/title_machine.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "common/drawing/color.h"
#include "common/drawing/text.h"
#include "qev/IException.h"

namespace Qev {

namespace {

constexpr const char* kInput = "input_video_stream";
constexpr const char* kOutput = "output_video_stream";
constexpr const char* kTitle = "title";
constexpr const char* kAlpha = "alpha";
constexpr const char* kOrientation = "orientation";
constexpr const char* kColor = "rgbcolor";
constexpr const char* kFont = "font";
constexpr const char* kPosition = "position";
constexpr const char* kSize = "size";
constexpr const char* kHorizontalFlip = "horizontal_flip";
constexpr const char* kVerticalFlip = "vertical_flip";
constexpr const char* kHorizontalAlignment = "horizontal_alignment";
constexpr const char* kVerticalAlignment = "vertical_alignment";

template <class Alignment>
Alignment AlignmentOf(std::int32_t value)
{
    return value == 0 ? Alignment::Near : value == 2 ? Alignment::Far : Alignment::Center;
}

}  // namespace

CTitleMachine::CTitleMachine(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CTitleMachine::InitSignature()
{
    RegisterInput(pin_info(kInput)
                      .name("Input Image")
                      .description("This is the original image. The specified text will be added to the image.")
                      .image_type());
    RegisterOutput(pin_info(kOutput)
                       .name("Output Image")
                       .description("This is the modifified image, which contains the superimposed text.")
                       .image_type()
                       .inplace_id(kInput));
    RegisterStringParameter(
        pin_info(kTitle).name("Title").description("This is the text which is superimposed to the image."),
        kDefaultTitle);
    pin_info alpha(kAlpha);
    alpha.name("Alpha level")
        .description("Specifies the alpha level of the superimposed text. A value of 0.0 means transparency, i.e., "
                     "the text is not visible at all, a value of 1.0 means opacity, i.e., the text (where it is "
                     "present) completely covers the image.");
    alpha.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    RegisterDoubleParameter(alpha, kDefaultAlpha);
    RegisterDoubleParameter(
        pin_info(kOrientation).name("Text orientation").description("Specifies the text orientation (in degrees)"),
        0.0);
    RegisterParameter(pin_info(kColor)
                          .name("Text color")
                          .description("The color (RGB model space) used to paint the text")
                          .rgbcolor_type());
    RegisterParameter(pin_info(kFont).name("Text font").description("Font used to draw the text").font_type());
    RegisterParameter(pin_info(kPosition).name("Text position").description("Text position").point_2d_int_type());
    RegisterParameter(pin_info(kSize)
                          .name("Text bounding recangle size")
                          .description("Text bounding recangle size")
                          .size2d_int_type());
    RegisterBoolParameter(pin_info(kHorizontalFlip).name("Horizontal flip").description("Horizontal flip"), false);
    RegisterBoolParameter(pin_info(kVerticalFlip).name("Vertical flip").description("Vertical flip"), false);
    RegisterAlignment(kHorizontalAlignment, "Horizontal alignment",
                      "Specifies the horizontal alignment of the text. Near means left alignment, far means right "
                      "alignment.");
    RegisterAlignment(kVerticalAlignment, "Vertical alignment",
                      "Specifies the vertical alignment of the text. Near means top alignment, far means bottom "
                      "alignment.");
    BindParameters();
}

void CTitleMachine::RegisterAlignment(const char* id, const char* name, const char* description)
{
    pin_info info(id);
    info.name(name).description(description).combo(3, true, true);
    RegisterIntParameter(info, kDefaultAlignment);
    SetComboItem(id, 0, "Near");
    SetComboItem(id, 1, "Center");
    SetComboItem(id, 2, "Far");
}

void CTitleMachine::CheckSignature()
{
    GetInputSignature(kInput);
    GetInPlaceOutputSignature(kOutput, kInput);
    BindParameters();
}

void CTitleMachine::BindParameters()
{
    m_title = GetParameterDatatype<IString>(kTitle);
    m_alpha = GetParameterDatatype<IDouble>(kAlpha);
    m_orientation = GetParameterDatatype<IDouble>(kOrientation);
    m_color = GetParameterDatatype<IRGBColor>(kColor);
    m_font = GetParameterDatatype<IFont>(kFont);
    m_position = GetParameterDatatype<IPoint2DInt>(kPosition);
    m_size = GetParameterDatatype<ISize2DInt>(kSize);
    m_horizontalFlip = GetParameterDatatype<IBool>(kHorizontalFlip);
    m_verticalFlip = GetParameterDatatype<IBool>(kVerticalFlip);
    m_horizontalAlignment = GetParameterDatatype<IInt>(kHorizontalAlignment);
    m_verticalAlignment = GetParameterDatatype<IInt>(kVerticalAlignment);
}

void CTitleMachine::DoneSignature()
{
    m_title = nullptr;
    m_alpha = m_orientation = nullptr;
    m_color = nullptr;
    m_font = nullptr;
    m_position = nullptr;
    m_size = nullptr;
    m_horizontalFlip = m_verticalFlip = nullptr;
    m_horizontalAlignment = m_verticalAlignment = nullptr;
}

bool CTitleMachine::OnInit()
{
    m_convert = false;
    m_rgbOrder = false;
    try {
        m_input = GetInputDatatype<IImage>(kInput);
        const std::int32_t model = m_input->GetColorModel();
        if (m_input->GetPixelModel() != PIXEL_MODEL_8U || (model != COLOR_MODEL_BGR && model != COLOR_MODEL_RGB)) {
            m_convert = true;
            counted<IImageInitInfo> info = NewInitInfo<IImageInitInfo>("base", "image");
            info->SetColorModel(COLOR_MODEL_BGR);
            info->SetPixelModel(PIXEL_MODEL_8U);
            info->SetWidth(m_input->GetWidth());
            info->SetHeight(m_input->GetHeight());
            m_working = NewDatatype<IImage>("base", "image");
            m_working->Init(info.get());
        }
        m_rgbOrder = model == COLOR_MODEL_RGB;
        m_cachedFace.clear();
        m_family.clear();
        m_familyFound = false;
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return false;
}

void CTitleMachine::ChooseFamily(const std::string& face)
{
    if (face == m_cachedFace && !m_family.empty())
        return;
    m_cachedFace = face;
    m_family = face;
    m_familyFound = tqc::draw::fonts::exists(face);
    if (m_familyFound)
        return;
    NotifyWarning("Font %s not found, trying %s instead\n", face.c_str(), kFallbackFace);
    m_family = kFallbackFace;
    m_familyFound = tqc::draw::fonts::exists(kFallbackFace);
    if (!m_familyFound)
        NotifyError("The fallback font was not found neither. Writing text might fail\n");
}

bool CTitleMachine::Draw(IImage* target)
{
    const std::string text = m_title->GetValue() ? m_title->GetValue() : "";
    const double alpha = m_alpha->GetValue();
    const double orientation = m_orientation->GetValue();
    RGB_COLOR_VALUE colour = *m_color->GetValue();
    if (m_rgbOrder)
        std::swap(colour.red, colour.blue);
    const FONT_VALUE& font = *m_font->GetValue();
    const double x = m_position->GetX();
    const double y = m_position->GetY();
    double w = m_size->GetWidth();
    double h = m_size->GetHeight();
    if (w < 1 || h < 1) {
        w = m_input->GetWidth();
        h = m_input->GetHeight();
    }
    const bool horizontalFlip = m_horizontalFlip->GetValue();
    const bool verticalFlip = m_verticalFlip->GetValue();
    tqc::draw::TextFormat format;
    format.horizontal = AlignmentOf<tqc::draw::HAlign>(m_horizontalAlignment->GetValue());
    format.vertical = AlignmentOf<tqc::draw::VAlign>(m_verticalAlignment->GetValue());

    tqc::draw::PixelFormat pixels;
    switch (target->GetChannelCount()) {
    case 4:
        pixels = tqc::draw::PixelFormat::Bgra32;
        break;
    case 3:
        pixels = tqc::draw::PixelFormat::Bgr24;
        break;
    default:
        NotifyError("Image format is not supported.\n");
        return false;
    }
    const tqc::draw::ImageView view{static_cast<std::uint8_t*>(target->GetBuffer()), m_input->GetWidth(),
                                    m_input->GetHeight(), target->GetStep(), pixels};
    if (!m_canvas.attach(view))
        return false;

    const bool named = font.faceName[0] != '\0';
    const std::string face = named ? std::string(font.faceName) : std::string(kFallbackFace);
    ChooseFamily(face);
    tqc::draw::FontSpec chosen =
        tqc::draw::fontFromPoints(m_family, named ? std::fabs(font.height) : kFallbackPoints);
    if (named) {
        chosen.weight = font.weight > kBoldWeight ? 700 : 400;
        chosen.italic = font.italic;
        chosen.underline = font.underline;
        chosen.strikeOut = font.strikeout;
    }
    if (!m_familyFound) {
        m_canvas.detach();
        return false;
    }
    const tqc::draw::RectD box{x - w / 2, y - h / 2, w, h};
    const tqc::draw::Rgba8 brush = tqc::draw::color::fromUnitTruncated(colour.red, colour.green, colour.blue, alpha);
    // Mirrored and turned about the position.
    tqc::draw::Matrix transform = tqc::draw::Matrix::translation(-x, -y);
    if (verticalFlip)
        transform = transform.then(tqc::draw::Matrix::scaling(1, -1));
    if (horizontalFlip)
        transform = transform.then(tqc::draw::Matrix::scaling(-1, 1));
    transform = transform.then(tqc::draw::Matrix::rotation(orientation)).then(tqc::draw::Matrix::translation(x, y));
    m_canvas.setTransform(transform);
    m_canvas.drawTextInBox(text, chosen, brush, box, format);
    m_canvas.detach();
    return true;
}

bool CTitleMachine::OnExecute()
{
    if (!m_input)
        return false;
    IImage* target = m_input;
    if (m_convert) {
        m_working->ConvertFrom(m_input, INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, 0);
        target = m_working.get();
    }
    const bool drawn = Draw(target);
    if (drawn && m_convert)
        m_input->ConvertFrom(m_working.get(), INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, 0);
    return drawn;
}

void CTitleMachine::OnDone()
{
    m_family.clear();
    m_cachedFace.clear();
    m_input = nullptr;
    m_working.reset();
}

}  // namespace Qev
