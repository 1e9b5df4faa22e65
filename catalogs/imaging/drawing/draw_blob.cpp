#include "catalogs/imaging/drawing/draw_blob.h"

#include "qev/IMemoryBuffer.h"
#include "sdk/color_models.h"

namespace Qev {

namespace {

constexpr const char* kBlobID = "Input_blob";
constexpr const char* kOutputID = "Output_Image";
constexpr const char* kBackgroundImageID = "input_video_stream";
constexpr const char* kBackgroundID = "Background";
constexpr const char* kSizeID = "Size";
constexpr const char* kRedID = "Red";
constexpr const char* kGreenID = "Green";
constexpr const char* kBlueID = "Blue";
constexpr const char* kRedFillID = "RedFill";
constexpr const char* kGreenFillID = "GreenFill";
constexpr const char* kBlueFillID = "BlueFill";
constexpr const char* kColorModelID = "ColorModel";
constexpr const char* kAlphaID = "Alpha";

constexpr const char* kBackgroundDescription =
    "Specifies the background image./nDefault: black image - same size of origin image of the blob - white blob - "
    "alpha = 1.0./nCustom: custom image - size editable - background and fill color editable - alpha editable./n"
    "FromInput: image from input - same size of input image - white blob - alpha editable./n";
// The description and the Custom item of the block's earlier form.
constexpr const char* kEarlierBackgroundDescription =
    "Specifies the backgorund image./nDefault: black image, same size of origin image of the blob./nConst: constant "
    "image, size and color editable according to parameters./nFromInput: image from input.";
constexpr const char* kFirstOutputDescription =
    "The output image. Color model and size depends on the background image.";
constexpr const char* kAlphaDescription =
    "Alpha level of the blob.It doesn't work if BackgroundImage parameter is set to Default value.";
constexpr const char* kPixelModelError = "Unsupported pixel model: only 8u (8 bits, unsigned) is supported\n";
constexpr const char* kColorModelError = "Unsupported color model: only RGB, RGBA, BGR, BGRA, or BW are supported\n";

// The colour model of each ColorModel item.
constexpr std::int32_t kItemColorModels[] = {COLOR_MODEL_BW, COLOR_MODEL_RGB, COLOR_MODEL_BGR, COLOR_MODEL_RGBA,
                                             COLOR_MODEL_BGRA};

constexpr double kFullLevel = 255.0;

}  // namespace

std::int32_t CDrawBlob::ColorModelOfItem(std::int32_t item)
{
    if (item < 0 || item >= static_cast<std::int32_t>(std::size(kItemColorModels)))
        return COLOR_MODEL_NONE;
    return kItemColorModels[item];
}

CDrawBlob::CDrawBlob(const OBJECT_CREATIONCTX* context) : CImagingBlock(context) { ActivateOn({kBlobID}); }

void CDrawBlob::DeclareBackground(const char* description, const char* customItem)
{
    pin_info background(kBackgroundID);
    background.name("BackgroundImage").description(description).run_time(false);
    background.combo({"Default", customItem, "FromInput"}, true, true);
    m_background = RegisterIntParameter(background, kDefault);
}

void CDrawBlob::DeclareOutput(bool inPlace)
{
    Signature().RemoveOutput(kOutputID);
    pin_info output(kOutputID);
    output.name("OutputImage").description("The output image.").image_type();
    if (inPlace)
        output.inplace_id(kBackgroundImageID);
    RegisterOutput(output);
}

void CDrawBlob::DeclareAlpha()
{
    m_alpha = RegisterDoubleParameter(pin_info(kAlphaID).name("Alpha").description(kAlphaDescription), kDefaultAlpha);
}

void CDrawBlob::DeclareCustomParameters()
{
    RegisterParameter(
        pin_info(kSizeID).name("Size").description("Size of background image.").size2d_int_type().run_time(false));
    m_size = GetParameterDatatype<ISize2DInt>(kSizeID);
    m_size->SetValue(kDefaultWidth, kDefaultHeight);
    const auto level = [this](const char* id, const char* name, const char* description, std::int32_t value) {
        return RegisterIntParameter(pin_info(id).name(name).description(description), value);
    };
    m_red = level(kRedID, "BackgroundRed", "Level of red in the background image.", kDefaultBackgroundLevel);
    m_green = level(kGreenID, "BackgroundGreen", "Level of green in the background image.", kDefaultBackgroundLevel);
    m_blue = level(kBlueID, "BackgroundBlue", "Level of blue in the background image.", kDefaultBackgroundLevel);
    m_redFill = level(kRedFillID, "FilledRed", "Level of red inside the blob.", kDefaultFillLevel);
    m_greenFill = level(kGreenFillID, "FilledGreen", "Level of green inside the blob.", kDefaultFillLevel);
    m_blueFill = level(kBlueFillID, "FilledBlue", "Level of blue inside the blob.", kDefaultFillLevel);
    pin_info model(kColorModelID);
    model.name("ColorModel").description("Color model of the background").run_time(false);
    model.combo({"BW", "RGB", "BGR", "RGBA", "BGRA"}, true, true);
    m_colorModel = RegisterIntParameter(model, 0);
}

void CDrawBlob::RemoveModeParameters(bool keepAlpha)
{
    for (const char* id : {kSizeID, kRedID, kGreenID, kBlueID, kRedFillID, kGreenFillID, kBlueFillID, kColorModelID})
        RemoveParameter(id);
    m_size = nullptr;
    m_red = m_green = m_blue = m_redFill = m_greenFill = m_blueFill = m_colorModel = nullptr;
    if (!keepAlpha) {
        RemoveParameter(kAlphaID);
        m_alpha = nullptr;
    }
}

void CDrawBlob::TakeCustomParameters()
{
    m_alpha = GetParameterDatatype<IDouble>(kAlphaID);
    m_size = GetParameterDatatype<ISize2DInt>(kSizeID);
    m_red = GetParameterDatatype<IInt>(kRedID);
    m_blue = GetParameterDatatype<IInt>(kBlueID);
    m_green = GetParameterDatatype<IInt>(kGreenID);
    m_redFill = GetParameterDatatype<IInt>(kRedFillID);
    m_blueFill = GetParameterDatatype<IInt>(kBlueFillID);
    m_greenFill = GetParameterDatatype<IInt>(kGreenFillID);
    m_colorModel = GetParameterDatatype<IInt>(kColorModelID);
}

void CDrawBlob::InitSignature()
{
    RegisterInput(pin_info(kBlobID).name("InputBlob").description("The input blob.").blob2d_type().read_write(true));
    RegisterOutput(pin_info(kOutputID).name("OutputImage").description(kFirstOutputDescription).image_type());
    DeclareBackground(kBackgroundDescription, "Custom");
}

void CDrawBlob::CheckSignature()
{
    if (!GetInputSignature(kBlobID)->IsReadWrite())
        throw CLogicExceptionImpl();
    GetOutputSignature(kOutputID);
    if (FindParameterSignature("Reset"))
        throw CLogicExceptionImpl();
    if (FindParameterSignature(kBackgroundID)) {
        m_background = GetParameterDatatype<IInt>(kBackgroundID);
        if (m_background->GetValue() == kCustom) {
            TakeCustomParameters();
        } else if (m_background->GetValue() == kFromInput) {
            m_alpha = GetParameterDatatype<IDouble>(kAlphaID);
            GetInputSignature(kBackgroundImageID);
            GetInPlaceOutputSignature(kOutputID, kBackgroundImageID);
        }
        return;
    }
    // The earlier form drew on the input's frames: it becomes FromInput, its
    // output the input's image.
    RegisterInput(pin_info(kBackgroundImageID).name("InputImage").description("The input image").image_type());
    DeclareBackground(kEarlierBackgroundDescription, "Const");
    m_background->SetValue(kFromInput);
    m_alpha = GetParameterDatatype<IDouble>(kAlphaID);
    DeclareOutput(true);
    FireSignatureChanged();
}

void CDrawBlob::OnChangedParameter(const std::string& id)
{
    if (id != kBackgroundID || !m_background)
        return;
    try {
        switch (m_background->GetValue()) {
        case kDefault:
            DeclareOutput(false);
            RemoveModeParameters(false);
            RemoveInput(kBackgroundImageID);
            break;
        case kCustom:
            DeclareOutput(false);
            RemoveInput(kBackgroundImageID);
            RemoveModeParameters(false);
            DeclareCustomParameters();
            DeclareAlpha();
            break;
        default:
            RemoveModeParameters(false);
            RemoveInput(kBackgroundImageID);
            RegisterInput(pin_info(kBackgroundImageID).name("InputImage").description("The input image").image_type());
            DeclareOutput(true);
            DeclareAlpha();
            break;
        }
        if (m_alpha)
            m_alpha->SetValue(kDefaultAlpha);
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CDrawBlob::InitFromInput()
{
    m_backgroundImage = GetInputDatatype<IImage>(kBackgroundImageID);
    const auto* info = interface_cast<IBaseImageInitInfo>(m_backgroundImage->GetInitInfo());
    if (info->GetPixelModel() != PIXEL_MODEL_8U) {
        NotifyError("%s", kPixelModelError);
        return false;
    }
    m_format = DrawingFormatOf(info->GetColorModel());
    if (m_format < 0) {
        NotifyError("%s", kColorModelError);
        return false;
    }
    return true;
}

bool CDrawBlob::InitCustom()
{
    const counted<IImageInitInfo> info = CreateImageInitInfo(GetKernelServices());
    info->SetHeight(m_size->GetHeight());
    info->SetWidth(m_size->GetWidth());
    info->SetPixelModel(PIXEL_MODEL_8U);
    m_backgroundColor[0] = m_red->GetValue() / kFullLevel;
    m_backgroundColor[1] = m_green->GetValue() / kFullLevel;
    m_backgroundColor[2] = m_blue->GetValue() / kFullLevel;
    const std::int32_t model = ColorModelOfItem(m_colorModel->GetValue());
    if (model == COLOR_MODEL_NONE) {
        NotifyError("%s", kColorModelError);
        return false;
    }
    info->SetColorModel(model);
    m_format = DrawingFormatOf(model);
    m_output->Done();
    m_output->Init(info.get());
    return true;
}

void CDrawBlob::InitDefault()
{
    std::int32_t width = 0, height = 0;
    m_blob->GetOriginSize(&width, &height);
    const counted<IImageInitInfo> info = CreateImageInitInfo(GetKernelServices());
    info->SetWidth(width);
    info->SetHeight(height);
    info->SetColorModel(COLOR_MODEL_BW);
    info->SetPixelModel(PIXEL_MODEL_8U);
    m_output->Done();
    m_output->Init(info.get());
    m_format = DRAWING_FORMAT_GREY;
    m_backgroundColor[0] = m_backgroundColor[1] = m_backgroundColor[2] = 0.0;
}

bool CDrawBlob::OnInit()
{
    try {
        m_blob = GetInputDatatype<IBlob2D>(kBlobID);
        m_output = GetOutputDatatype<IImage>(kOutputID);
        switch (m_background->GetValue()) {
        case kFromInput: return InitFromInput();
        case kCustom: return InitCustom();
        case kDefault: InitDefault(); break;
        default: break;
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CDrawBlob::Paint(IImage& image, double red, double green, double blue, double alpha)
{
    auto& shape = *interface_cast<IGraphicShape2D>(m_blob);
    shape.SetFilled(true);
    shape.SetRed(red);
    shape.SetGreen(green);
    shape.SetBlue(blue);
    shape.SetAlpha(alpha);
    interface_cast<IDrawing>(m_blob)->Draw(static_cast<IMemoryBuffer&>(image).GetBuffer(), image.GetWidth(),
                                           image.GetHeight(), image.GetStep(), m_format, 1);
}

bool CDrawBlob::OnExecute()
{
    try {
        interface_cast<IStrokeProperties>(m_blob)->SetWidth(0.0);
        const std::int32_t background = m_background->GetValue();
        if (background == kFromInput) {
            Paint(*m_backgroundImage, 1.0, 1.0, 1.0, m_alpha->GetValue());
            return true;
        }
        if (background == kDefault) {
            m_output->Fill(m_backgroundColor[0], m_backgroundColor[1], m_backgroundColor[2], 1.0);
            Paint(*m_output, 1.0, 1.0, 1.0, 1.0);
        } else if (background == kCustom) {
            m_backgroundColor[0] = m_red->GetValue() / kFullLevel;
            m_backgroundColor[1] = m_green->GetValue() / kFullLevel;
            m_backgroundColor[2] = m_blue->GetValue() / kFullLevel;
            m_output->Fill(m_backgroundColor[0], m_backgroundColor[1], m_backgroundColor[2], 1.0);
            Paint(*m_output, m_redFill->GetValue() / kFullLevel, m_greenFill->GetValue() / kFullLevel,
                  m_blueFill->GetValue() / kFullLevel, m_alpha->GetValue());
        } else {
            return true;
        }
        m_output->SetCreationTime(Now());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CDrawBlob::OnDone()
{
    m_blob = nullptr;
    m_output = nullptr;
    m_backgroundImage = nullptr;
}

}  // namespace Qev
