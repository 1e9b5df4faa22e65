#include "catalogs/3d/blocks/gl_draw.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "kernel/objects/exception_impl.h"
#include "qev/IImageInitInfo.h"
#include "qev/IShapes3D.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/block_limits.h"
#include "sdk/combo_parameters.h"

namespace Qev {

namespace {

constexpr const char* kInput = "Input3DSpace";
constexpr const char* kOutput = "OutputImage";
constexpr const char* kCameraType = "ParameterCameraType";
constexpr const char* kCameraPosition = "ParameterCameraPos";
constexpr const char* kProjectionType = "ParameterProjectionType";
constexpr const char* kAxisGrid = "Axis/Grid enable";
constexpr const char* kGridDims = "GridDims";
constexpr const char* kGridScale = "GridScale";
constexpr const char* kGridPlane = "GridPlane";
constexpr const char* kGridColor = "GridColor";
constexpr const char* kAxisScale = "AxisScale";
constexpr const char* kImageWidth = "ImageWidth";
constexpr const char* kImageHeight = "ImageHeight";
constexpr const char* kImageFlip = "ImageFlip";
constexpr const char* kFiltering = "EnableFiltering";
constexpr const char* kLineSmoothing = "EnableLineSmoothing";
constexpr const char* kPointSmoothing = "EnablePointSmoothing";
constexpr const char* kZNear = "ZNear";
constexpr const char* kZFar = "ZFar";
constexpr const char* kClipLeft = "ClipLeft";
constexpr const char* kClipRight = "ClipRight";
constexpr const char* kClipBottom = "ClipBottom";
constexpr const char* kClipTop = "ClipTop";
constexpr const char* kCameraTarget = "CameraTarget";
constexpr const char* kUpVector = "UpVector";
constexpr const char* kCameraRotation = "ParameterCameraRot";
constexpr const char* kFieldOfView = "FOV";

constexpr const char* kNearPositive = "Near clipping plane coordinate must be greater than zero";
constexpr const char* kFarPositive = "Far clipping plane coordinate must be greater than zero";

const CCameraViewBlock::ViewParameters kView{
    kCameraType,
    kProjectionType,
    kCameraPosition,
    kZNear,
    kZFar,
    kAxisGrid,
    kGridDims,
    kGridScale,
    kGridPlane,
    kGridColor,
    kAxisScale,
    kImageFlip,
    kLineSmoothing,
    kPointSmoothing,
    {{kClipLeft, "Clip left", "The left clipping plane position.", -1},
     {kClipRight, "Clip right", "The right clipping plane position.", 1},
     {kClipBottom, "Clip bottom", "The bottom clipping plane position.", -1},
     {kClipTop, "Clip top", "The top clipping plane position.", 1}},
    {kFieldOfView, "Field of view", "The camera field of view size, in degrees.",
     CCameraViewBlock::kDefaultFieldOfView},
    CCameraViewBlock::kAspectRatioParameter,
    {kCameraTarget,
     "Camera target",
     "The camera target, that is, the point at which the camera is looking at.",
     {0, 0, 0}},
    {kUpVector,
     "Up vector",
     "The camera up vector, that is, the vector orthogonal to the camera top "
     "plane.",
     {0, 1, 0}},
    {kCameraRotation, "Camera rotation", "The rotation of the camera.", {0, 0, 0}},
};

}  // namespace

CglDraw::CglDraw(const OBJECT_CREATIONCTX* context) : CCameraViewBlock(context, kView) { ActivateOn({kInput}, true); }

CglDraw::~CglDraw() { ReleaseGL(); }

void CglDraw::InitSignature()
{
    RegisterInput(pin_info(kInput)
                      .name("3D Space")
                      .description("This is the 3D space to be drawn by the block.")
                      .type_catalog_id(catalog_3d::kCatalogID)
                      .type_class_id(catalog_3d::kSpaceClassID)
                      .required(true));
    RegisterIntParameter(ComboParameterInfo(kCameraType, "Camera type",
                                            "The 'free' camera have free movement on the space. This camera is "
                                            "univocally defined "
                                            "through its position and rotation parameters. The 'Look at' camera "
                                            "have a fixed point of "
                                            "view. This camera is univocally defined through its position and "
                                            "target position "
                                            "parameters. The 'Fielf Of View' camera have free movement on the "
                                            "space. This camera is "
                                            "univocally defined through its position and rotation parameters.",
                                            {"Free", "Look at", "Field Of View"})
                             .run_time(false),
                         gl3d::kFreeCamera);
    RegisterParameter(PointInfo(kCameraPosition, "Point Of View", "The position of the camera."));
    GetParameterDatatype<IPoint3DDouble>(kCameraPosition)->SetValue(0, 0, 3);
    RegisterIntParameter(ComboParameterInfo(kProjectionType, "Projection",
                                            "Orthonormal projection is a \"flat\" projection, that is, the same "
                                            "objects at far and near "
                                            "distance maintain the same size. Perspective projection \"scales\" "
                                            "objects depending on "
                                            "their distance from the camera, providing an eye-like result.",
                                            {"Orthonormal", "Perspective"})
                             .run_time(false),
                         kPerspective);
    RegisterBoolParameter(pin_info(kAxisGrid)
                              .name("Enable axis and grid diplay")
                              .description("Enable (true) or disable (false) the "
                                           "axis and grid diplay (both at the "
                                           "same time)."),
                          true);
    RegisterDoubleParameter(pin_info(kGridDims).name("Grid dimension").description("The dimension of the grid."), 10);
    RegisterDoubleParameter(pin_info(kGridScale).name("Grid scale").description("Scaling factor for the grid display."),
                            1);
    RegisterIntParameter(
        ComboParameterInfo(kGridPlane, "Grid plane", "The plane on which the grid will be drawn.", {"XY", "XZ", "YZ"}),
        gl3d::kGridXY);
    RegisterParameter(pin_info(kGridColor).name("Grid color").description("Adjust the grid color").rgbcolor_type());
    const RGB_COLOR_VALUE green{0, 1, 0};
    GetParameterDatatype<IRGBColor>(kGridColor)->SetValue(&green);
    RegisterDoubleParameter(pin_info(kAxisScale).name("Axis scale").description("Scaling factor for the axis display."),
                            3);
    RegisterIntParameter(
        pin_info(kImageWidth)
            .name("Image Width")
            .description("The width of the output image.")
            .run_time(false)
            .bounds(BOUNDED_MEMORY, limits::kMaxImageSide),
        kDefaultWidth);
    RegisterIntParameter(
        pin_info(kImageHeight)
            .name("Image Height")
            .description("The height of the output image.")
            .run_time(false)
            .bounds(BOUNDED_MEMORY, limits::kMaxImageSide),
        kDefaultHeight);
    RegisterBoolParameter(
        pin_info(kImageFlip).name("Flip Image").description("Specifies whether to enable image flipping "), false);
    RegisterIntParameter(ComboParameterInfo(kFiltering, "Filter",
                                            "Texture image filter used when the texture is scaled "
                                            "('Point', 'Linear'). Point mode "
                                            "approximantes the pixel color with the color of "
                                            "nearest point, 'Linear' mode does a "
                                            "linear interpolation of neigthbour points color.",
                                            {"Point", "Linear"}),
                         gl3d::kDefaultFilterIndex);
    RegisterSmoothingParameters();
    RegisterDoubleParameter(pin_info(kZNear)
                                .name("ZNear clip")
                                .description("The Near clipping plane position, must be positive, "
                                             "different from zero."),
                            kDefaultZNear);
    RegisterDoubleParameter(pin_info(kZFar)
                                .name("ZFar clip")
                                .description("The ZFar clipping plane position, must be positive, "
                                             "different from zero."),
                            kDefaultZFar);
    AddDynamicParameters();
    RegisterOutput(pin_info(kOutput)
                       .name("Output Image")
                       .description("This is the image resulting from the input 3D space drawing.")
                       .image_type());
}

void CglDraw::CheckSignature()
{
    Signature().GetInputs()->GetItem(kInput);
    for (const char* id : {kCameraType, kProjectionType, kGridPlane, kImageWidth, kImageHeight, kFiltering})
        GetParameterDatatype<IInt>(id);
    for (const char* id : {kAxisGrid, kImageFlip, kLineSmoothing, kPointSmoothing})
        GetParameterDatatype<IBool>(id);
    for (const char* id : {kGridDims, kGridScale, kAxisScale, kZNear, kZFar})
        GetParameterDatatype<IDouble>(id);
    GetParameterDatatype<IPoint3DDouble>(kCameraPosition);
    GetParameterDatatype<IRGBColor>(kGridColor);
    CheckDynamicParameters();
    Signature().GetOutputs()->GetItem(kOutput);
    CheckStoredPlanes();
}

void CglDraw::DoneSignature() { ForgetDynamicValues(); }

bool CglDraw::OnChangingParameter(const std::string& id, IDatatype* value)
{
    if (id != kClipLeft && id != kClipRight && id != kClipBottom && id != kClipTop && id != kZNear && id != kZFar)
        return true;
    const double proposed = interface_cast<IDouble>(value)->GetValue();
    // A plane that is wrong on its own is told alone: a far plane of -1 lies
    // before the near one too, but the near plane is not what is wrong.
    const char* refusal = PlaneRefusal(id, proposed);
    if (!refusal)
        refusal = ClipOrderRefusal(id, proposed);
    if (refusal)
        NotifyWarning("%s", refusal);
    return refusal == nullptr;
}

const char* CglDraw::PlaneRefusal(const std::string& id, double value)
{
    // Both planes lie in front of the camera (not a number lies nowhere).
    if ((id == kZNear || id == kZFar) && !(value > 0 && std::isfinite(value)))
        return id == kZNear ? kNearPositive : kFarPositive;
    return nullptr;
}

void CglDraw::CheckStoredPlanes()
{
    // A patch file holds no check of its own: a stored plane that a change
    // would refuse gives way to its default, as the parameter's first value.
    for (const auto& [id, fallback] : {std::pair{kZNear, kDefaultZNear}, std::pair{kZFar, kDefaultZFar}})
        if (const char* refusal = PlaneRefusal(id, GetParameterDatatype<IDouble>(id)->GetValue()))
            ReplaceStoredValue<IDouble>(id, fallback, refusal);
    if (const char* refusal = ClipOrderRefusal(kZNear, GetParameterDatatype<IDouble>(kZNear)->GetValue())) {
        ReplaceStoredValue<IDouble>(kZNear, kDefaultZNear, refusal);
        ReplaceStoredValue<IDouble>(kZFar, kDefaultZFar, refusal);
    }
}

void CglDraw::OnChangedParameter(const std::string& id)
{
    if (id != kCameraType && id != kProjectionType)
        return;
    try {
        OnCameraOrProjectionChanged();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CglDraw::OnInit()
{
    try {
        m_input = GetInputDatatype<ISpace3D>(kInput);
        m_output = GetOutputDatatype<IImage>(kOutput);
        m_width = GetParameterDatatype<IInt>(kImageWidth)->GetValue();
        m_height = GetParameterDatatype<IInt>(kImageHeight)->GetValue();
        m_work = NewDatatype<IImage>("base", "image");
        counted<IImageInitInfo> info = NewInitInfo<IImageInitInfo>("base", "image");
        info->SetColorModel(COLOR_MODEL_RGBA);
        info->SetPixelModel(PIXEL_MODEL_8U);
        info->SetWidth(m_width);
        info->SetHeight(m_height);
        // The output of an earlier run is initialised afresh.
        m_output->Done();
        m_output->Init(info.get());
        m_work->Init(info.get());
        m_filterIndex = GetParameterDatatype<IInt>(kFiltering)->GetValue();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
    ReleaseGL();
    try {
        m_target = std::make_unique<gl3d::COffscreenTarget>(m_width, m_height);
    } catch (const gl3d::COffscreenTarget::Error& e) {
        throw std::runtime_error(e.failure() == gl3d::COffscreenTarget::Failure::Context ? kContextError
                                                                                         : kFrameBufferError);
    }
    const gl3d::COffscreenTarget::Current current(*m_target);
    m_fileTextures = std::make_unique<gl3d::CGlTextures>();
    m_imageTextures = std::make_unique<gl3d::CGLTexturesDynamic>();
    m_renderer = std::make_unique<gl3d::CSpaceRenderer>();
    m_renderer->InitGLState();
    return true;
}

void CglDraw::RenderToImage()
{
    const gl3d::COffscreenTarget::Current current(*m_target);
    gl3d::RenderSettings s;
    s.space = m_input;
    FillViewSettings(s, m_width, m_height);
    s.viewport[0] = 0, s.viewport[1] = 0, s.viewport[2] = m_width, s.viewport[3] = m_height;
    s.imageTextures = m_imageTextures.get();
    s.fileTextures = m_fileTextures.get();
    s.filterIndex = m_filterIndex;
    m_renderer->RenderSpace(s);
    // Into the image's own rows, whatever their step.
    gl3d::ReadFrameTopRowFirst(m_width, m_height, static_cast<std::uint8_t*>(m_work->GetBuffer()), m_work->GetStep());
}

bool CglDraw::OnExecute()
{
    if (!m_target || !m_renderer)
        return false;
    try {
        RenderToImage();
        // A texture file that cannot be read is said once, with its name, as
        // the display says it.
        for (const std::string& file : m_fileTextures->TakeUnreadable())
            NotifyWarning(gl3d::CGlTextures::kUnreadableFormat, file.c_str());
        m_output->Swap(m_work.get());
        Stamp(m_output);
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CglDraw::ReleaseGL()
{
    if (m_target) {
        const gl3d::COffscreenTarget::Current current(*m_target);
        m_imageTextures.reset();
        m_fileTextures.reset();
        m_renderer.reset();
    }
    m_target.reset();
}

void CglDraw::OnDone()
{
    ReleaseGL();
    m_work = counted<IImage>();
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
