#include "catalogs/3d/blocks/obj_3d_generator.h"

#include "catalogs/3d/blocks/packed_colors.h"
#include "common/files/files.h"
#include "qev/ISize2D.h"
#include "sdk/combo_parameters.h"

namespace Qev {

namespace {

constexpr const char* kInput = "InputImage";
constexpr const char* kPosition = "ObjPos";
constexpr const char* kRotation = "ObjRot";
constexpr const char* kSize = "ObjSize";
constexpr const char* kReference = "ObjPosType";
constexpr const char* kColor = "ObjColor";
constexpr const char* kAlpha = "ObjAlpha";
constexpr const char* kTexture = "ObjTexture";
constexpr const char* kMask = "ObjTextureMask";
constexpr const char* kFlip = "ObjTextureFlip";
constexpr const char* kSlices = "ObjSlices";
constexpr const char* kOutput = "OutputObject";

constexpr double kDefaultWidth = 1;
constexpr double kDefaultHeight = 0.75;
constexpr double kDefaultAlpha = 1;
constexpr std::int32_t kDefaultSlices = 25;
constexpr std::int32_t kMaxSlices = 100;
constexpr float kDefaultRed = 123 / 255.0f;
constexpr float kDefaultGreen = 123 / 255.0f;
constexpr float kDefaultBlue = 192 / 255.0f;
constexpr const char* kBitmapFilter = "Bitmap 24bit (*.BMP)|*.BMP||";

constexpr const char* kInputDescription =
    "This input pin accept an image and used it as texture. The input is not required, and it is ignored when a "
    "valid file name is entered in the image or in the alpha mask parameter.\t\t\tI420, YV12 and HSV images are "
    "not supported; alpha is not supported on BW, YUYV and UYVY images.\t\t\tColor models other than RGB and BGR "
    "are converted into RGB, and pixels deeper than 8 bits per channel into 8 bits per channel: this costs "
    "processor time, which RGB or BGR images of 8 bits per channel avoid.";
constexpr const char* kTextureDescription =
    "Image to be used as rectangle texture. The file overrides any input image, and it can be changed at any "
    "time.\t\t\tThe only supported format is the Windows bitmap with 24-bit RGB colors.\t\t\tThe texture is "
    "loaded into memory and kept in an image cache: changes made to the file while the patch runs are not seen.";
constexpr const char* kMaskDescription =
    "Image to be used as rectangle alpha mask texture. Where the mask is white the rectangle is transparent, where "
    "it is black the rectangle is opaque, in between semi-transparent. The file overrides any input image, and "
    "it can be changed at any time.\t\t\tThe only supported format is the Windows bitmap with 24-bit RGB "
    "colors.\t\t\tThe mask is loaded into memory and kept in an image cache: changes made to the file while the "
    "patch runs are not seen.";
constexpr const char* kSlicesDescription =
    "Number of rectangle subdivision done, for each side. The renderer lights the vertices of the polygons and "
    "interpolates between them (Gouraud shading), so positional lights and spotlights need about 10 "
    "subdivisions per side (100 vertices) for a realistic shading; N slices give (N + 1) x (N + 1) "
    "vertices.\t\t\tWith a directional light or no light one slice is enough; the nearer the light, the more "
    "slices are needed.";

}  // namespace

CObj3DGenerator::CObj3DGenerator(const OBJECT_CREATIONCTX* context) : C3DImageTextureGenerator(context)
{
    ActivateOn({kInput}, true);
}

void CObj3DGenerator::LowerLeftCorner(std::int32_t reference, double width, double height, double* x0, double* y0)
{
    switch (reference) {
    case 1:
        *x0 = 0, *y0 = 0;
        break;
    case 2:
        *x0 = -width, *y0 = 0;
        break;
    case 3:
        *x0 = -width, *y0 = -height;
        break;
    case 4:
        *x0 = 0, *y0 = -height;
        break;
    default:
        *x0 = -width / 2, *y0 = -height / 2;
        break;
    }
}

void CObj3DGenerator::InitSignature()
{
    RegisterInput(pin_info(kInput).name("image").description(kInputDescription).image_type().required(false));
    RegisterPointParameter(kPosition, "Object position",
                           "Object position in the tridimensional space (space system coordinates - double)", 0, 0,
                           0);
    RegisterPointParameter(kRotation, "Object rotation", "Object rotation over X, Y and Z axis (0-360 degree)", 0, 0,
                           0);
    RegisterParameter(pin_info(kSize).name("Rectangle size")
                          .description("Rectangle size (space system coordinates - double)")
                          .type_catalog_id("base").type_class_id("size2d_double"));
    GetParameterDatatype<ISize2DDouble>(kSize)->SetValue(kDefaultWidth, kDefaultHeight);
    RegisterIntParameter(ComboParameterInfo(kReference, "Position type",
                                            "Select what vertex is referenced through the object position",
                                            {"Baricenter", "left-bottom vertex", "right-bottom vertex",
                                             "right-top vertex", "left-top vertex"}),
                         0);
    RegisterColorParameter(kColor, "color",
                           "Object color (RGB values). This is the color of the rectangle, if one or more light is "
                           "added to the object or to the system this color is modulated by the light intensities.",
                           kDefaultRed, kDefaultGreen, kDefaultBlue);
    pin_info alpha(kAlpha);
    alpha.name("Alpha").description(
        "Object opacity (double - 0.0 to 1.0). If equal or above 1.0f you get a completely opaque surface, if equal "
        "to 0.0 or below you get a completely transparent surface(), in the middle you have semi-opaque (or "
        "semi-transparent) surface.");
    alpha.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    RegisterDoubleParameter(alpha, kDefaultAlpha);
    pin_info texture(kTexture);
    texture.name("image").description(kTextureDescription);
    texture.filename(true).filter(kBitmapFilter);
    RegisterStringParameter(texture, "");
    pin_info mask(kMask);
    mask.name("alpha mask").description(kMaskDescription);
    mask.filename(true).filter(kBitmapFilter);
    RegisterStringParameter(mask, "");
    RegisterIntParameter(ComboParameterInfo(kFlip, "Flip texture", "Mirror the image texture over X, Y or both axis.",
                                            {"none", "vertical (X axis)", "horizontal (Y axis)",
                                             "vertical & horizontal (both axis)"}),
                         0);
    pin_info slices(kSlices);
    slices.name("slices").description(kSlicesDescription).run_time(false);
    slices.int_domain(true).lower_bound(1, true).upper_bound(kMaxSlices, true);
    slices.bounds(BOUNDED_MEMORY, kMaxSlices);
    RegisterIntParameter(slices, kDefaultSlices);
    RegisterOutput(pin_info(kOutput).name("object")
                       .description("This is the bidimensional rectangle. To display this rectangle you must add this "
                                    "output pin to one of the input pin of 'SpaceAddObj' and connect the output space "
                                    "to one openGL tridimensional display.")
                       .type_catalog_id(catalog_3d::kCatalogID).type_class_id(catalog_3d::kObjectClassID));
}

void CObj3DGenerator::CheckSignature()
{
    Signature().GetInputs()->GetItem(kInput);
    GetParameterDatatype<IInt>(kReference);
    GetParameterDatatype<IPoint3DDouble>(kPosition);
    GetParameterDatatype<IPoint3DDouble>(kRotation);
    GetParameterDatatype<ISize2DDouble>(kSize);
    GetParameterDatatype<IRGBColor>(kColor);
    GetParameterDatatype<IDouble>(kAlpha);
    for (const char* id : {kTexture, kMask}) {
        IString* name = GetParameterDatatype<IString>(id);
        if (!RegularFile(name->GetValue()))
            name->SetValue("");
        else
            CheckTextureFile(id, name->GetValue());
    }
    GetParameterDatatype<IInt>(kFlip);
    GetParameterDatatype<IInt>(kSlices);
    Signature().GetOutputs()->GetItem(kOutput);
}

bool CObj3DGenerator::CheckTextureFile(const char* id, const char* name)
{
    if (tqc::CheckRegularFile(name))
        return true;
    NotifyWarning(std::string(id) == kMask ? kMaskNotFound : kTextureNotFound, name);
    return false;
}

bool CObj3DGenerator::OnChangingParameter(const std::string& id, IDatatype* value)
{
    if (id == kSize) {
        auto* size = dynamic_cast<ISize2DDouble*>(value);
        return size && size->GetWidth() > 0 && size->GetHeight() > 0;
    }
    if (id == kTexture || id == kMask) {
        auto* name = dynamic_cast<IString*>(value);
        if (!name)
            return false;
        const char* text = name->GetValue();
        if (!text || !*text)
            return true;
        // A name pasted with a line break at its end is tried without it;
        // the change then stores it shortened.
        std::string path = text;
        while (path.size() > 1 && (path.back() == '\n' || path.back() == '\r'))
            path.pop_back();
        if (!tqc::CheckRegularFile(path.c_str())) {
            NotifyWarning(id == kMask ? kMaskNotFound : kTextureNotFound, text);
            return false;
        }
    }
    return true;
}

bool CObj3DGenerator::NoFileNamed() const
{
    const auto empty = [this](const char* id) {
        const char* name = GetParameterDatatype<IString>(id)->GetValue();
        return !name || !*name;
    };
    return empty(kTexture) && empty(kMask);
}

void CObj3DGenerator::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kTexture || id == kMask) {
            TrimmedFileName(kTexture);
            TrimmedFileName(kMask);
            m_inputTexture = NoFileNamed();
            if (m_inputTexture)
                m_refresh = true;
            RequestActivation();
            return;
        }
        for (const char* geometric : {kPosition, kRotation, kSize, kReference, kColor})
            if (id == geometric) {
                m_geometry = true;
                RequestActivation();
                return;
            }
        if (id == kAlpha || id == kFlip)
            RequestActivation();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CObj3DGenerator::OnInit()
{
    try {
        if (!BindImageInput(Signature().GetInputs()->GetItem(kInput)))
            return false;
        m_output = GetOutputDatatype<IObj3D>(kOutput);
        const std::int32_t slices = GetParameterDatatype<IInt>(kSlices)->GetValue();
        const std::int32_t vertices = (slices + 1) * (slices + 1);
        counted<IObj3DInitInfo> layout = NewInitInfo<IObj3DInitInfo>(catalog_3d::kCatalogID,
                                                                      catalog_3d::kObjectClassID);
        layout->SetVertexCount(vertices);
        layout->SetHasVertexColors(true);
        layout->SetNormalCount(1);
        layout->SetTexCoordCount(vertices);
        layout->SetFaceCount(2 * slices * slices);
        m_output->Done();
        m_output->Init(layout.get());
        m_geometry = true;
        // The first activation takes what the input holds then, new or not.
        m_refresh = Connected();
        m_inputTexture = NoFileNamed();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CObj3DGenerator::BuildMesh()
{
    const PackedColor color = PackedOf(GetParameterDatatype<IRGBColor>(kColor), 0xFF);
    const auto* size = GetParameterDatatype<ISize2DDouble>(kSize);
    const double width = size->GetWidth();
    const double height = size->GetHeight();
    double x0 = 0;
    double y0 = 0;
    LowerLeftCorner(GetParameterDatatype<IInt>(kReference)->GetValue(), width, height, &x0, &y0);
    m_output->SetOrigin(0, 0, 0);
    m_output->MakeRectangle(float(x0), float(y0), 0, float(width), float(height), color);
    m_geometry = false;
}

bool CObj3DGenerator::OnExecute()
{
    try {
        if (m_geometry)
            BuildMesh();
        IObj3D& object = *m_output;
        const auto* rotation = GetParameterDatatype<IPoint3DDouble>(kRotation);
        object.SetRotation(rotation->GetX(), rotation->GetY(), rotation->GetZ());
        const auto* position = GetParameterDatatype<IPoint3DDouble>(kPosition);
        object.SetPosition(position->GetX(), position->GetY(), position->GetZ());
        object.SetAlpha(float(GetParameterDatatype<IDouble>(kAlpha)->GetValue()));
        STextureInfo local;
        STextureInfo* record = object.GetTexture();
        const bool own = record != nullptr;
        if (!own)
            record = &local;
        record->SetFileName(GetParameterDatatype<IString>(kTexture)->GetValue());
        record->SetMaskFileName(GetParameterDatatype<IString>(kMask)->GetValue());
        const bool fresh = InputFresh();
        if (Connected() && m_inputTexture && (m_refresh || fresh)) {
            if (CopyInputImage(*record))
                record->SetTime(PassTime());
            m_refresh = false;
        }
        const std::int32_t flip = GetParameterDatatype<IInt>(kFlip)->GetValue();
        record->SetFlip((flip & 1) != 0, (flip & 2) != 0);
        if (!own)
            object.SetTexture(record);
        Stamp(m_output);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CObj3DGenerator::OnDone()
{
    ReleaseImageInput();
    m_output = nullptr;
    m_refresh = m_inputTexture = false;
}

}  // namespace Qev
