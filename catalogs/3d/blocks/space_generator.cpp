#include "catalogs/3d/blocks/space_generator.h"

#include <algorithm>

#include "catalogs/3d/blocks/packed_colors.h"
#include "sdk/combo_parameters.h"
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

constexpr const char* kEnableImage = "EnableImage";
constexpr const char* kAxisScale = "AxisScale";
constexpr const char* kFlips[3] = {"AxisFlipX", "AxisFlipY", "AxisFlipZ"};
constexpr const char* kFlipNames[3] = {"Flip X", "Flip Y", "Flip Z"};
constexpr const char* kFlipDescriptions[3] = {"flip x axis", "Flip y axis", "Flip z axis"};
constexpr const char* kBgColor = "BgColor";
constexpr const char* kBgBitmap = "BgBitmap";
constexpr const char* kBgFlip = "BgFlip";
constexpr const char* kBgLight = "BgLight";
constexpr const char* kInput = "InputBgImage";
constexpr const char* kOutput = "OutputSpace";

}  // namespace

void CSpaceGenerator::InitSignature()
{
    RegisterBoolParameter(pin_info(kEnableImage)
                              .name("Enable input image")
                              .description("If this parameter is set to true an input of type image is added to the "
                                           "block. It represents a dynamic texture to be used as a background image")
                              .run_time(false),
                          m_compatibility);
    DeclareImageInput(m_compatibility);
    RegisterPointParameter(kAxisScale, "Axis scale",
                           "A value less than 1.0 shrink the object ; A value grather than 1.0 enlarge the object ; A "
                           "value equal to 1.0 leave unchanged the object ;",
                           1, 1, 1);
    for (int i = 0; i < 3; ++i)
        RegisterBoolParameter(pin_info(kFlips[i]).name(kFlipNames[i]).description(kFlipDescriptions[i]), false);
    RegisterColorParameter(kBgColor, "background color", "background color", 1, 1, 1);
    pin_info bitmap(kBgBitmap);
    bitmap.name("background texture").description("Image used as static background");
    bitmap.filename(true).filter("Bitmap 24bit (*.BMP)|*.BMP||");
    RegisterStringParameter(bitmap, "");
    RegisterIntParameter(ComboParameterInfo(kBgFlip, "Flip texture", "Flip texture over X, Y or both axis",
                                            {"none", "vertical (X axis)", "horizontal (Y axis)",
                                             "vertical & horizontal (both axis)"}),
                         0);
    RegisterBoolParameter(pin_info(kBgLight).name("Background light")
                              .description("Enable or disable light effect on background texture"),
                          true);
    RegisterOutput(pin_info(kOutput).name("Space").description("Tridimensional space identifier")
                       .type_catalog_id(catalog_3d::kCatalogID).type_class_id(catalog_3d::kSpaceClassID));
}

void CSpaceGenerator::CheckSignature()
{
    // A stored signature without EnableImage fails here with the flag set:
    // the signature declared afresh then has the image input.
    m_compatibility = true;
    GetParameterDatatype<IBool>(kEnableImage);
    m_compatibility = false;
    GetParameterDatatype<IPoint3DDouble>(kAxisScale);
    for (const char* id : kFlips)
        GetParameterDatatype<IBool>(id);
    GetParameterDatatype<IRGBColor>(kBgColor);
    IString* bitmap = GetParameterDatatype<IString>(kBgBitmap);
    GetParameterDatatype<IInt>(kBgFlip);
    GetParameterDatatype<IBool>(kBgLight);
    if (!RegularFile(bitmap->GetValue()))
        bitmap->SetValue("");
    Signature().GetOutputs()->GetItem(kOutput);
    if (GetParameterDatatype<IBool>(kEnableImage)->GetValue()) {
        Signature().GetInputs()->GetItem(kInput);
        // A stored block runs on each new picture as a new one does: the
        // stored signature brings the pin, not its activation.
        SetActivatingInput(kInput, true);
    }
}

void CSpaceGenerator::DeclareImageInput(bool enabled)
{
    if (enabled) {
        RegisterInput(pin_info(kInput).name("image").description("image used as background texture").image_type()
                          .required(false));
        SetActivatingInput(kInput, true);
    } else if (Signature().GetInputs()->Contains(kInput)) {
        SetActivatingInput(kInput, false);
        RemoveInput(kInput);
    }
}

void CSpaceGenerator::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kEnableImage) {
            if (IsRunning())
                return;
            DeclareImageInput(GetParameterDatatype<IBool>(kEnableImage)->GetValue());
            FireSignatureChanged();
            return;
        }
        if (id == kBgBitmap) {
            m_inputTexture = TrimmedFileName(kBgBitmap).empty();
            if (m_inputTexture)
                m_refresh = true;
            RequestActivation();
            return;
        }
        for (const char* watched : {kAxisScale, kFlips[0], kFlips[1], kFlips[2], kBgColor, kBgFlip, kBgLight})
            if (id == watched) {
                RequestActivation();
                return;
            }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CSpaceGenerator::OnInit()
{
    try {
        IInputPinSignature* pin =
            Signature().GetInputs()->Contains(kInput) ? Signature().GetInputs()->GetItem(kInput) : nullptr;
        if (!BindImageInput(pin))
            return false;
        m_output = GetOutputDatatype<ISpace3D>(kOutput);
        // The first activation takes what the input holds then.
        m_refresh = Connected();
        const char* bitmap = GetParameterDatatype<IString>(kBgBitmap)->GetValue();
        m_inputTexture = !bitmap || !*bitmap;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

bool CSpaceGenerator::OnExecute()
{
    try {
        ISpace3D& space = *m_output;
        space.Clear();
        const auto* scale = GetParameterDatatype<IPoint3DDouble>(kAxisScale);
        space.SetAxisScale(float(scale->GetX()), float(scale->GetY()), float(scale->GetZ()));
        space.SetAxisFlip(GetParameterDatatype<IBool>(kFlips[0])->GetValue(),
                          GetParameterDatatype<IBool>(kFlips[1])->GetValue(),
                          GetParameterDatatype<IBool>(kFlips[2])->GetValue());
        space.SetBackgroundColor(PackedOf(GetParameterDatatype<IRGBColor>(kBgColor), 0));
        STextureInfo record;
        record.SetFileName(GetParameterDatatype<IString>(kBgBitmap)->GetValue());
        const bool fresh = InputFresh();
        if (Connected() && m_inputTexture) {
            if (m_refresh || fresh) {
                m_picture.Clear();
                // The input's time: a converted copy has none of its own.
                if (CopyInputImage(m_picture))
                    m_picture.SetTime(std::max<TIME>(0, InputImage()->GetCreationTime()));
                m_refresh = false;
            }
            // An activation without a new picture (a parameter changed, the
            // patch's start after the first picture) keeps the last one.
            record.CopyFrom(&m_picture);
        }
        const std::int32_t flip = GetParameterDatatype<IInt>(kBgFlip)->GetValue();
        record.SetFlip((flip & 1) != 0, (flip & 2) != 0);
        space.SetBackgroundLight(GetParameterDatatype<IBool>(kBgLight)->GetValue());
        space.SetBackground(&record);
        Stamp(m_output);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CSpaceGenerator::OnDone()
{
    ReleaseImageInput();
    m_output = nullptr;
    m_picture.Clear();
    m_refresh = m_inputTexture = false;
}

}  // namespace Qev
