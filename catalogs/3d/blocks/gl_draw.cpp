#include "catalogs/3d/blocks/gl_draw.h"

#include <stdexcept>

#include "kernel/objects/exception_impl.h"
#include "qev/IImageInitInfo.h"
#include "qev/IUserInterfaceDatatypes.h"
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
constexpr const char* kAspectRatio = "AspectRatio";

constexpr std::int32_t kOrthonormal = 0;
constexpr std::int32_t kPerspective = 1;

constexpr const char* kLeftRight = "Left clipping plane coordinate must be lower than right clipping plane";
constexpr const char* kBottomTop = "Bottom clipping plane coordinate must be lower than top clipping plane";
constexpr const char* kNearFar = "Near clipping plane coordinate must be lower than far clipping plane";
constexpr const char* kNearPositive = "Near clipping plane coordinate must be greater than zero";
constexpr const char* kFarPositive = "Far clipping plane coordinate must be greater than zero";

struct DynamicDouble {
    const char* id;
    const char* name;
    const char* description;
    double fallback;
};
constexpr DynamicDouble kClips[] = {
    {kClipLeft, "Clip left", "The left clipping plane position.", -1},
    {kClipRight, "Clip right", "The right clipping plane position.", 1},
    {kClipBottom, "Clip bottom", "The bottom clipping plane position.", -1},
    {kClipTop, "Clip top", "The top clipping plane position.", 1},
};
constexpr DynamicDouble kFieldOfViewParameter{kFieldOfView, "Field of view",
                                              "The camera field of view size, in degrees.",
                                              CglDraw::kDefaultFieldOfView};
constexpr DynamicDouble kAspectRatioParameter{
    kAspectRatio, "Aspect Ratio",
    "The aspect ratio is the rapport between screen width and screen heigth (Standard TV 4/3, Widescreen TV 16/9, "
    "HD TV 16/10).",
    CglDraw::kDefaultAspectRatio};

pin_info PointInfo(const char* id, const char* name, const char* description)
{
    pin_info info(id);
    info.name(name).description(description).type_catalog_id("base").type_class_id("point_3d_double");
    return info;
}

}  // namespace

CglDraw::CglDraw(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput}, true);
}

CglDraw::~CglDraw() { ReleaseGL(); }

std::int32_t CglDraw::CameraType() const
{
    const auto* type = FindParameterDatatype<IInt>(kCameraType);
    return type ? type->GetValue() : gl3d::kFreeCamera;
}

std::int32_t CglDraw::ProjectionType() const
{
    const auto* type = FindParameterDatatype<IInt>(kProjectionType);
    return type ? type->GetValue() : kPerspective;
}

void CglDraw::InitSignature()
{
    RegisterInput(pin_info(kInput)
                      .name("3D Space")
                      .description("This is the 3D space to be drawn by the block.")
                      .type_catalog_id(catalog_3d::kCatalogID)
                      .type_class_id(catalog_3d::kSpaceClassID)
                      .required(true));
    RegisterIntParameter(
        ComboParameterInfo(kCameraType, "Camera type",
                           "The 'free' camera have free movement on the space. This camera is univocally defined "
                           "through its position and rotation parameters. The 'Look at' camera have a fixed point of "
                           "view. This camera is univocally defined through its position and target position "
                           "parameters. The 'Fielf Of View' camera have free movement on the space. This camera is "
                           "univocally defined through its position and rotation parameters.",
                           {"Free", "Look at", "Field Of View"})
            .run_time(false),
        gl3d::kFreeCamera);
    RegisterParameter(PointInfo(kCameraPosition, "Point Of View", "The position of the camera."));
    GetParameterDatatype<IPoint3DDouble>(kCameraPosition)->SetValue(0, 0, 3);
    RegisterIntParameter(
        ComboParameterInfo(kProjectionType, "Projection",
                           "Orthonormal projection is a \"flat\" projection, that is, the same objects at far and near "
                           "distance maintain the same size. Perspective projection \"scales\" objects depending on "
                           "their distance from the camera, providing an eye-like result.",
                           {"Orthonormal", "Perspective"})
            .run_time(false),
        kPerspective);
    RegisterBoolParameter(pin_info(kAxisGrid)
                              .name("Enable axis and grid diplay")
                              .description("Enable (true) or disable (false) the axis and grid diplay (both at the "
                                           "same time)."),
                          true);
    RegisterDoubleParameter(pin_info(kGridDims).name("Grid dimension").description("The dimension of the grid."), 10);
    RegisterDoubleParameter(pin_info(kGridScale).name("Grid scale").description("Scaling factor for the grid display."),
                            1);
    RegisterIntParameter(ComboParameterInfo(kGridPlane, "Grid plane", "The plane on which the grid will be drawn.",
                                            {"XY", "XZ", "YZ"}),
                         gl3d::kGridXY);
    RegisterParameter(pin_info(kGridColor).name("Grid color").description("Adjust the grid color").rgbcolor_type());
    const RGB_COLOR_VALUE green{0, 1, 0};
    GetParameterDatatype<IRGBColor>(kGridColor)->SetValue(&green);
    RegisterDoubleParameter(pin_info(kAxisScale).name("Axis scale").description("Scaling factor for the axis display."),
                            3);
    RegisterIntParameter(
        pin_info(kImageWidth).name("Image Width").description("The width of the output image.").run_time(false),
        kDefaultWidth);
    RegisterIntParameter(
        pin_info(kImageHeight).name("Image Height").description("The height of the output image.").run_time(false),
        kDefaultHeight);
    RegisterBoolParameter(
        pin_info(kImageFlip).name("Flip Image").description("Specifies whether to enable image flipping "), false);
    RegisterIntParameter(
        ComboParameterInfo(kFiltering, "Filter",
                           "Texture image filter used when the texture is scaled ('Point', 'Linear'). Point mode "
                           "approximantes the pixel color with the color of nearest point, 'Linear' mode does a "
                           "linear interpolation of neigthbour points color.",
                           {"Point", "Linear"}),
        gl3d::kDefaultFilterIndex);
    RegisterBoolParameter(pin_info(kLineSmoothing)
                              .name("Enable line smoothing")
                              .description("Specifies whether to enable lines smoothing. Smoothing lines improve "
                                           "their visual quality; disabling smoothing may improve rendering "
                                           "performace"),
                          true);
    RegisterBoolParameter(pin_info(kPointSmoothing)
                              .name("Enable point smoothing")
                              .description("Specifies whether to enable points smoothing. Smoothing points improve "
                                           "their visual quality (if not smoothed they appear as squares); "
                                           "disabling smoothing may improve rendering performace"),
                          true);
    RegisterDoubleParameter(pin_info(kZNear).name("ZNear clip").description(
                                "The Near clipping plane position, must be positive, different from zero."),
                            kDefaultZNear);
    RegisterDoubleParameter(pin_info(kZFar).name("ZFar clip").description(
                                "The ZFar clipping plane position, must be positive, different from zero."),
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
    // The parameters of the stored camera and projection.
    if (ProjectionType() == kOrthonormal)
        for (const DynamicDouble& clip : kClips)
            GetParameterDatatype<IDouble>(clip.id);
    if (CameraType() == gl3d::kFieldOfViewCamera) {
        GetParameterDatatype<IDouble>(kFieldOfView);
        GetParameterDatatype<IDouble>(kAspectRatio);
    }
    if (CameraType() == gl3d::kLookAtCamera) {
        GetParameterDatatype<IPoint3DDouble>(kCameraTarget);
        GetParameterDatatype<IPoint3DDouble>(kUpVector);
    } else {
        GetParameterDatatype<IPoint3DDouble>(kCameraRotation);
    }
    Signature().GetOutputs()->GetItem(kOutput);
}

void CglDraw::DoneSignature()
{
    m_doubles.clear();
    m_points.clear();
}

void CglDraw::RememberDynamicValues()
{
    for (const DynamicDouble* d : {&kClips[0], &kClips[1], &kClips[2], &kClips[3], &kFieldOfViewParameter,
                                   &kAspectRatioParameter})
        if (const auto* value = FindParameterDatatype<IDouble>(d->id))
            m_doubles[d->id] = value->GetValue();
    for (const char* id : {kCameraTarget, kUpVector})
        if (const auto* value = FindParameterDatatype<IPoint3DDouble>(id))
            m_points[id] = {value->GetX(), value->GetY(), value->GetZ()};
}

void CglDraw::RemoveDynamicParameters()
{
    RememberDynamicValues();
    const std::int32_t camera = CameraType();
    if (ProjectionType() != kOrthonormal)
        for (const DynamicDouble& clip : kClips)
            RemoveParameter(clip.id);
    if (camera != gl3d::kFieldOfViewCamera) {
        RemoveParameter(kFieldOfView);
        RemoveParameter(kAspectRatio);
    }
    if (camera == gl3d::kLookAtCamera) {
        RemoveParameter(kCameraRotation);
    } else {
        RemoveParameter(kCameraTarget);
        RemoveParameter(kUpVector);
    }
}

void CglDraw::AddDynamicParameters()
{
    RememberDynamicValues();
    const auto declareDouble = [this](const DynamicDouble& d) {
        const auto kept = m_doubles.find(d.id);
        const double value = kept == m_doubles.end() ? d.fallback : kept->second;
        RegisterDoubleParameter(pin_info(d.id).name(d.name).description(d.description), value);
    };
    const auto declarePoint = [this](const char* id, const char* name, const char* description,
                                     gl3d::SVector3d fallback) {
        const auto kept = m_points.find(id);
        const gl3d::SVector3d value = kept == m_points.end() ? fallback : kept->second;
        RegisterParameter(PointInfo(id, name, description));
        GetParameterDatatype<IPoint3DDouble>(id)->SetValue(value.x, value.y, value.z);
    };
    const std::int32_t camera = CameraType();
    if (ProjectionType() == kOrthonormal)
        for (const DynamicDouble& clip : kClips)
            declareDouble(clip);
    if (camera == gl3d::kLookAtCamera) {
        declarePoint(kCameraTarget, "Camera target",
                     "The camera target, that is, the point at which the camera is looking at.", {0, 0, 0});
        declarePoint(kUpVector, "Up vector", "The camera up vector, that is, the vector orthogonal to the camera top "
                                             "plane.",
                     {0, 1, 0});
    } else {
        RegisterParameter(PointInfo(kCameraRotation, "Camera rotation", "The rotation of the camera."));
        GetParameterDatatype<IPoint3DDouble>(kCameraRotation)->SetValue(0, 0, 0);
    }
    if (camera == gl3d::kFieldOfViewCamera) {
        declareDouble(kFieldOfViewParameter);
        declareDouble(kAspectRatioParameter);
    }
}

bool CglDraw::OnChangingParameter(const std::string& id, IDatatype* value)
{
    const auto current = [this](const char* other) { return DoubleParameter(other, 0); };
    const auto proposed = [value] { return interface_cast<IDouble>(value)->GetValue(); };
    bool accepted = true;
    const auto refuse = [this, &accepted](const char* text) {
        NotifyWarning("%s", text);
        accepted = false;
    };
    if (id == kClipLeft) {
        if (proposed() >= current(kClipRight))
            refuse(kLeftRight);
    } else if (id == kClipRight) {
        if (proposed() <= current(kClipLeft))
            refuse(kLeftRight);
    } else if (id == kClipBottom) {
        if (proposed() >= current(kClipTop))
            refuse(kBottomTop);
    } else if (id == kClipTop) {
        if (proposed() <= current(kClipBottom))
            refuse(kBottomTop);
    } else if (id == kZNear) {
        const double v = proposed();
        if (v >= current(kZFar))
            refuse(kNearFar);
        if (v <= 0)
            refuse(kNearPositive);
    } else if (id == kZFar) {
        const double v = proposed();
        if (v <= current(kZNear))
            refuse(kNearFar);
        if (v <= 0)
            refuse(kFarPositive);
    }
    return accepted;
}

void CglDraw::OnChangedParameter(const std::string& id)
{
    if (id != kCameraType && id != kProjectionType)
        return;
    try {
        if (id == kCameraType) {
            if (CameraType() != gl3d::kFreeCamera) {
                // Only the free camera has an orthonormal projection.
                RememberDynamicValues();
                if (ProjectionType() == kOrthonormal) {
                    for (const DynamicDouble& clip : kClips)
                        RemoveParameter(clip.id);
                }
                GetParameterDatatype<IInt>(kProjectionType)->SetValue(kPerspective);
                EnableParameter(kProjectionType, false);
            } else {
                EnableParameter(kProjectionType, true);
            }
        }
        RemoveDynamicParameters();
        AddDynamicParameters();
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

double CglDraw::DoubleParameter(const char* id, double absent) const
{
    const auto* value = FindParameterDatatype<IDouble>(id);
    return value ? value->GetValue() : absent;
}

gl3d::SVector3d CglDraw::PointParameter(const char* id) const
{
    const auto* value = FindParameterDatatype<IPoint3DDouble>(id);
    return value ? gl3d::SVector3d{value->GetX(), value->GetY(), value->GetZ()} : gl3d::SVector3d{};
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
    const std::int32_t camera = CameraType();
    s.orthonormal = ProjectionType() == kOrthonormal;
    s.cameraType = camera;
    s.clipLeft = DoubleParameter(kClipLeft, 0);
    s.clipRight = DoubleParameter(kClipRight, 0);
    s.clipTop = DoubleParameter(kClipTop, 0);
    s.clipBottom = DoubleParameter(kClipBottom, 0);
    s.zNear = DoubleParameter(kZNear, kDefaultZNear);
    s.zFar = DoubleParameter(kZFar, kDefaultZFar);
    s.fieldOfView = DoubleParameter(kFieldOfView, kDefaultFieldOfView);
    const auto* aspect = FindParameterDatatype<IDouble>(kAspectRatio);
    s.aspect = aspect && camera == gl3d::kFieldOfViewCamera ? aspect->GetValue() : double(m_width) / m_height;
    s.viewport[0] = 0, s.viewport[1] = 0, s.viewport[2] = m_width, s.viewport[3] = m_height;
    s.width = m_width;
    s.height = m_height;
    s.cameraPosition = PointParameter(kCameraPosition);
    s.cameraRotation = PointParameter(kCameraRotation);
    s.cameraTarget = PointParameter(kCameraTarget);
    s.upVector = PointParameter(kUpVector);
    s.axisGrid = GetParameterDatatype<IBool>(kAxisGrid)->GetValue();
    s.gridDims = DoubleParameter(kGridDims, 10);
    s.gridScale = DoubleParameter(kGridScale, 1);
    s.gridPlane = GetParameterDatatype<IInt>(kGridPlane)->GetValue();
    const RGB_COLOR_VALUE* grid = GetParameterDatatype<IRGBColor>(kGridColor)->GetValue();
    s.gridColor[0] = grid->red, s.gridColor[1] = grid->green, s.gridColor[2] = grid->blue;
    s.axisScale = DoubleParameter(kAxisScale, 3);
    s.imageTextures = m_imageTextures.get();
    s.fileTextures = m_fileTextures.get();
    s.filterIndex = m_filterIndex;
    s.flipVertical = GetParameterDatatype<IBool>(kImageFlip)->GetValue();
    s.lineSmoothing = GetParameterDatatype<IBool>(kLineSmoothing)->GetValue();
    s.pointSmoothing = GetParameterDatatype<IBool>(kPointSmoothing)->GetValue();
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
