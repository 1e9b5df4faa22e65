#include "catalogs/3d/blocks/gl_display.h"

#include <algorithm>
#include <cmath>

#include "catalogs/3d/render/gl_capabilities.h"
#include "catalogs/3d/render/gl_report.h"
#include "catalogs/3d/render/offscreen_target.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/block_limits.h"
#include "sdk/combo_parameters.h"

namespace Qev {

namespace {

constexpr const char* kInput = "InputSpace";
constexpr const char* kReportTitle = "Supported openGL extensions :";
constexpr const char* kCameraType = "CameraType";
constexpr const char* kCameraPosition = "CameraPosition";
constexpr const char* kProjectionType = "ProjectionType";
constexpr const char* kAxisGrid = "axisGrid";
constexpr const char* kGridDims = "gridDims";
constexpr const char* kGridScale = "GridScale";
constexpr const char* kGridPlane = "GridPlane";
constexpr const char* kGridColor = "GridColor";
constexpr const char* kAxisScale = "AxisScale";
constexpr const char* kFiltering = "filtering";
constexpr const char* kCanvasWidth = "CanvasWidth";
constexpr const char* kCanvasHeight = "CanvasHeight";
constexpr const char* kImageFlip = "ImageFlip";
constexpr const char* kLineSmoothing = "EnableLineSmoothing";
constexpr const char* kPointSmoothing = "EnablePointSmoothing";
constexpr const char* kClipNear = "ClipNear";
constexpr const char* kClipFar = "ClipFar";
constexpr const char* kClipLeft = "ClipLeft";
constexpr const char* kClipRight = "ClipRight";
constexpr const char* kClipBottom = "ClipBottom";
constexpr const char* kClipTop = "ClipTop";
constexpr const char* kViewTarget = "ViewTarget";
constexpr const char* kViewUp = "ViewUp";
constexpr const char* kCameraRotation = "CameraRotation";
constexpr const char* kFieldOfView = "FieldOfView";

// Changes that only move the view: a redraw and an activation.
constexpr const char* kViewParameters[] = {
    kCameraPosition, kCameraRotation, kClipLeft,   kClipRight, kClipBottom,
    kClipTop,        kClipNear,       kClipFar,    "FlipX",    "FlipY",
    "FlipZ",         kFieldOfView,    kViewTarget, kViewUp,    CCameraViewBlock::kAspectRatioParameter.id,
    kAxisScale};

const CCameraViewBlock::ViewParameters kView{
    kCameraType,
    kProjectionType,
    kCameraPosition,
    kClipNear,
    kClipFar,
    kAxisGrid,
    kGridDims,
    kGridScale,
    kGridPlane,
    kGridColor,
    kAxisScale,
    kImageFlip,
    kLineSmoothing,
    kPointSmoothing,
    {{kClipLeft, "left clip", "The left clipping plane delimiting the bounding region", -1, 3},
     {kClipRight, "right clip", "right clipping plane", 1, 3},
     {kClipBottom, "bottom clip", "bottom clipping plane", -1, 3},
     {kClipTop, "top clip", "top clipping plane", 1, 3}},
    {kFieldOfView, "FOV", "Camera Field of view. Is the angular aperture (0-90) of camera optics.",
     CCameraViewBlock::kDefaultFieldOfView, 3},
    {CCameraViewBlock::kAspectRatioParameter.id, CCameraViewBlock::kAspectRatioParameter.name,
     CCameraViewBlock::kAspectRatioParameter.description, CCameraViewBlock::kAspectRatioParameter.fallback, 3},
    {kViewTarget, "View target", "Is the target of the camera", {0, 0, 0}, 1},
    {kViewUp, "View up vector", "This vector is the zenit direction", {0, 1, 0}, 1},
    {kCameraRotation, "Camera rotation", "Angular position of camera in degree (0-360 and multiples).", {0, 0, 0}, 1},
};

// The group index of each parameter declared always.
constexpr std::pair<const char*, std::int32_t> kGroups[] = {
    {kCameraType, 0},     {kCameraPosition, 1}, {kProjectionType, 2}, {kAxisGrid, 2},      {kGridDims, 2},
    {kGridScale, 2},      {kGridPlane, 2},      {kGridColor, 2},      {kAxisScale, 2},     {kFiltering, 2},
    {kCanvasWidth, 2},    {kCanvasHeight, 2},   {kImageFlip, 2},      {kLineSmoothing, 2}, {kPointSmoothing, 2},
    {kClipNear, 3},       {kClipFar, 3}};

std::uint64_t PackPosition(std::int32_t x, std::int32_t y)
{
    return (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(y);
}
std::int32_t PositionX(std::uint64_t p) { return std::int32_t(std::uint32_t(p >> 32)); }
std::int32_t PositionY(std::uint64_t p) { return std::int32_t(std::uint32_t(p)); }

}  // namespace

CGlDisplay::CGlDisplay(const OBJECT_CREATIONCTX* context) : CCameraViewBlock(context, kView)
{
    ActivateOn({kInput}, true);
    GetSchedulingInfo()->GetEventBasedActivationInfo()->AddKernelEvent("kernel", "patch-start");
    m_ownerDrawn = true;
    m_ownerDrawnFlag = true;
}

CGlDisplay::~CGlDisplay() = default;

void CGlDisplay::InitSignature()
{
    m_documentSize = {kSignatureDocumentSize, kSignatureDocumentSize};
    RegisterInput(pin_info(kInput)
                      .name("Tridimensional space")
                      .description("Tridimensional space to display")
                      .type_catalog_id(catalog_3d::kCatalogID)
                      .type_class_id(catalog_3d::kSpaceClassID)
                      .required(true)
                      .read_write(true));
    RegisterIntParameter(ComboParameterInfo(kCameraType, "Camera type",
                                            "Type of camera ( 'Free', 'Look at', 'Field Of "
                                            "View'). The 'free' camera have free "
                                            "movement on the space. This camera is univocally "
                                            "defined through its position and "
                                            "rotation parameters. The 'Look at' camera have a "
                                            "fixed point of view. This camera is "
                                            "univocally defined through its position and target "
                                            "position parameters.The 'Fielf Of "
                                            "View' camera have free movement on the space. This "
                                            "camera is univocally defined through "
                                            "its position and rotation parameters.",
                                            {"Free", "Look at", "Field Of View"})
                             .run_time(false),
                         gl3d::kFreeCamera);
    RegisterParameter(PointInfo(kCameraPosition, "Point Of View",
                                "Camera point of view (space coordinates system, "
                                "floating point values)"));
    GetParameterDatatype<IPoint3DDouble>(kCameraPosition)->SetValue(0, 0, 3);
    RegisterIntParameter(
        ComboParameterInfo(kProjectionType, "Projection", "Projection type ('Orthonormal', 'Perspective')",
                           {"Orthonormal", "Perspective"})
            .run_time(false),
        kPerspective);
    RegisterBoolParameter(pin_info(kAxisGrid)
                              .name("Grid/Axis on")
                              .description("Enable or disable the visualization "
                                           "of system grid and axis (X: red,Y: "
                                           "green, Z: blue lines) and grid lines "
                                           "(X: red,Y: green, Z: blue lines)"),
                          false);
    RegisterDoubleParameter(pin_info(kGridDims).name("Grid Dimension").description("The dimension of the grid"), 10);
    RegisterDoubleParameter(pin_info(kGridScale).name("Grid scale").description("Adjust the grid scaling factor"), 1);
    RegisterIntParameter(
        ComboParameterInfo(kGridPlane, "Grid plane", "The plane on which the grid will be drawn", {"XY", "XZ", "YZ"}),
        gl3d::kGridXY);
    RegisterParameter(pin_info(kGridColor).name("Grid color").description("Adjust the grid color").rgbcolor_type());
    const RGB_COLOR_VALUE green{0, 1, 0};
    GetParameterDatatype<IRGBColor>(kGridColor)->SetValue(&green);
    RegisterDoubleParameter(pin_info(kAxisScale).name("Axis scale").description("Adjust the axis scaling factor"), 3);
    RegisterIntParameter(ComboParameterInfo(kFiltering, "Filter",
                                            "Texture image filter used when the texture is scaled "
                                            "('Point', 'Linear'). Point mode "
                                            "approximantes the pixel color with the color of "
                                            "nearest point, 'Linear' mode does a "
                                            "linear interpolation of neigthbour points color.",
                                            {"Point", "Linear"}),
                         gl3d::kDefaultFilterIndex);
    RegisterIntParameter(
        pin_info(kCanvasWidth)
            .name("Canvas width")
            .description("Adjust the OpenGL canvas width.")
            .run_time(false)
            .bounds(BOUNDED_MEMORY, limits::kMaxImageSide),
        kDefaultWidth);
    RegisterIntParameter(
        pin_info(kCanvasHeight)
            .name("Canvas height")
            .description("Adjust the OpenGL canvas height.")
            .run_time(false)
            .bounds(BOUNDED_MEMORY, limits::kMaxImageSide),
        kDefaultHeight);
    RegisterBoolParameter(
        pin_info(kImageFlip).name("Flip Image").description("Specifies whether to enable canvas flipping "), false);
    RegisterSmoothingParameters();
    RegisterDoubleParameter(pin_info(kClipNear).name("znear clip").description("Near Z clipping plane"),
                            kDefaultClipNear);
    RegisterDoubleParameter(pin_info(kClipFar).name("zfar clip").description("Far Z clipping plane"), kDefaultClipFar);
    for (const auto& [id, group] : kGroups)
        GetParameterSignature(id)->SetGroupIndex(group);
    AddDynamicParameters();
}

void CGlDisplay::CheckSignature()
{
    auto* parameters = Signature().GetParameters();
    if (Signature().GetOutputs()->Contains("OutputImage") || parameters->Contains("DisplaySize") ||
        parameters->Contains("parameter_enable_output_image"))
        throw CLogicExceptionImpl("ILogicException");
    Signature().GetInputs()->GetItem(kInput);
    for (const char* id : {kCameraType, kProjectionType, kGridPlane})
        GetParameterDatatype<IInt>(id);
    GetParameterDatatype<IBool>(kAxisGrid);
    for (const char* id : {kGridDims, kGridScale, kAxisScale, kClipNear, kClipFar})
        GetParameterDatatype<IDouble>(id);
    GetParameterDatatype<IPoint3DDouble>(kCameraPosition);
    GetParameterDatatype<IRGBColor>(kGridColor);
    if (!parameters->Contains(kFiltering))
        RegisterIntParameter(ComboParameterInfo(kFiltering, "Filter",
                                                "Texture image filter used when scale the texture. Point "
                                                "approximante "
                                                "with the nearest point, linear do a linear interpolation of "
                                                "neigthbour points.",
                                                {"Point", "Linear"}),
                             gl3d::kDefaultFilterIndex);
    GetParameterSignature(kFiltering)->SetGroupIndex(2);
    for (const char* id : {kFiltering, kCanvasWidth, kCanvasHeight})
        GetParameterDatatype<IInt>(id);
    for (const char* id : {kImageFlip, kLineSmoothing, kPointSmoothing})
        GetParameterDatatype<IBool>(id);
    CheckDynamicParameters();
}

void CGlDisplay::DoneSignature() { ForgetDynamicValues(); }

bool CGlDisplay::OnChangingParameter(const std::string& id, IDatatype* value)
{
    if (id != kClipLeft && id != kClipRight && id != kClipBottom && id != kClipTop && id != kClipNear && id != kClipFar)
        return true;
    const char* refusal = ClipOrderRefusal(id, interface_cast<IDouble>(value)->GetValue());
    if (refusal)
        NotifyWarning("%s", refusal);
    return !refusal;
}

void CGlDisplay::FireAreaChanged()
{
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireOwnerDrawnAreaChanged(this, TIME_UNKNOWN);
}

void CGlDisplay::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kCameraType || id == kProjectionType) {
            OnCameraOrProjectionChanged();
            m_redraw = true;
            if (IsStarted())
                RequestActivation();
            return;
        }
        for (const char* view : kViewParameters)
            if (id == view) {
                m_redraw = true;
                FireAreaChanged();
                if (IsStarted())
                    RequestActivation();
                return;
            }
        if (id == kAxisGrid) {
            if (IsStarted())
                RequestActivation();
        } else if (id == kFiltering) {
            m_filterIndex = GetParameterDatatype<IInt>(kFiltering)->GetValue();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

void CGlDisplay::OnOwnerDrawnAreaEvent(std::int32_t x, std::int32_t y, std::int32_t flags)
{
    if (flags & kButtonDown) {
        m_pointer = PackPosition(x, y);
        m_dragging = true;
    }
    if (flags & kButtonUp)
        m_dragging = false;
    if (flags & kPointerMoved) {
        m_previousPointer = m_pointer.load();
        m_pointer = PackPosition(x, y);
    }
}

bool CGlDisplay::OnInit()
{
    try {
        m_input = GetInputDatatype<ISpace3D>(kInput);
        m_width = GetParameterDatatype<IInt>(kCanvasWidth)->GetValue();
        m_height = GetParameterDatatype<IInt>(kCanvasHeight)->GetValue();
        if (m_width < 1 || m_height < 1) {
            // No picture to draw, and no proportion for the perspective.
            NotifyError("The canvas of %d x %d pixels has no picture: its sides must be at least 1.\n", m_width,
                        m_height);
            return false;
        }
        m_documentSize = {m_width, m_height};
        counted<ISpace3D> pending = NewDatatype<ISpace3D>(catalog_3d::kCatalogID, catalog_3d::kSpaceClassID);
        counted<ISpace3D> render = NewDatatype<ISpace3D>(catalog_3d::kCatalogID, catalog_3d::kSpaceClassID);
        pending->Init(m_input->GetInitInfo());
        render->Init(m_input->GetInitInfo());
        {
            const std::lock_guard lock(m_sceneLock);
            m_pending = std::move(pending);
            m_render = std::move(render);
            m_frames = 0;
        }
        m_inputSeen = m_input->GetCreationTime();
        m_redraw = true;
        m_filterIndex = GetParameterDatatype<IInt>(kFiltering)->GetValue();
        m_dragging = false;
        m_pointer = 0;
        m_previousPointer = 0;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CGlDisplay::TurnCameraByDrag()
{
    if (!m_dragging || CameraType() == gl3d::kLookAtCamera)
        return;
    auto* rotation = FindParameterDatatype<IPoint3DDouble>(kCameraRotation);
    if (!rotation)
        return;
    const std::uint64_t now = m_pointer.load();
    const std::uint64_t before = m_previousPointer.load();
    const float dx = float(PositionX(now) - PositionX(before));
    const float dy = float(PositionY(now) - PositionY(before));
    rotation->SetValue(rotation->GetX() - dy, rotation->GetY() - dx, rotation->GetZ());
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireParameterValueChanged(this, GetParameterSignature(kCameraRotation), rotation);
    m_previousPointer = now;
    m_redraw = true;
}

bool CGlDisplay::OnExecute()
{
    try {
        TurnCameraByDrag();
        if (m_input && m_input->GetCreationTime() != m_inputSeen) {
            {
                const std::lock_guard lock(m_sceneLock);
                const TIME incoming = m_input->GetCreationTime();
                const TIME older = m_pending->GetCreationTime();
                m_pending->Swap(m_input);
                m_pending->SetCreationTime(incoming);
                m_input->SetCreationTime(older);
                ++m_frames;
            }
            m_inputSeen = m_input->GetCreationTime();
            FireAreaChanged();
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CGlDisplay::OnDone()
{
    const std::lock_guard lock(m_sceneLock);
    m_pending = counted<ISpace3D>();
    m_render = counted<ISpace3D>();
    m_input = nullptr;
    m_redraw = true;
    // The textures belong to the window's context: the next paint, with it
    // current, lets them go.
    m_texturesStale = true;
}

HWND CGlDisplay::CreateCustomWindow(HWND parent)
{
    // As large as the canvas the parameters ask for.
    const auto side = [this](const char* id, std::int32_t fallback) {
        const auto* value = FindParameterDatatype<IInt>(id);
        return std::max(1, value ? value->GetValue() : fallback);
    };
    const tqc::windows::RectI place{0, 0, side(kCanvasWidth, m_width), side(kCanvasHeight, m_height)};
    return static_cast<HWND>(m_reportWindow.Open(parent, place, kReportTitle, [this]() -> std::vector<std::string> {
        // The window's thread draws the textures: their count is read there.
        const std::size_t textures = (m_imageTextures ? m_imageTextures->Count() : 0) +
                                     (m_fileTextures ? m_fileTextures->Count() : 0);
        try {
            const gl3d::COffscreenTarget context(1, 1);
            const gl3d::COffscreenTarget::Current current(context);
            return gl3d::GLReportLines(textures);
        } catch (const gl3d::COffscreenTarget::Error& e) {
            return {e.what()};
        }
    }));
}

void CGlDisplay::DestroyCustomWindow() { m_reportWindow.Close(); }

void CGlDisplay::FreeTextures()
{
    m_imageTextures = std::make_unique<gl3d::CGLTexturesDynamic>();
    m_fileTextures = std::make_unique<gl3d::CGlTextures>();
}

bool CGlDisplay::InitOpenGL()
{
    try {
        m_fileTextures.reset();
        if (!m_imageTextures)
            m_imageTextures = std::make_unique<gl3d::CGLTexturesDynamic>();
        m_fileTextures = std::make_unique<gl3d::CGlTextures>();
        m_renderer = std::make_unique<gl3d::CSpaceRenderer>();
        m_renderer->InitGLState();
        m_redraw = true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
    return true;
}

bool CGlDisplay::DrawOpenGL(const BlockRect&, const BlockRect& destination, std::int32_t)
{
    try {
        {
            const std::lock_guard lock(m_sceneLock);
            if (!m_pending || !m_render) {
                NotifyError("%s", kVoidSpace);
                return true;
            }
            if (m_pending->GetCreationTime() > m_render->GetCreationTime()) {
                const TIME pendingTime = m_pending->GetCreationTime();
                const TIME renderTime = m_render->GetCreationTime();
                m_render->Swap(m_pending.get());
                m_render->SetCreationTime(pendingTime);
                m_pending->SetCreationTime(renderTime);
                --m_frames;
            }
        }
        if (!m_renderer)
            InitOpenGL();
        if (m_texturesStale.exchange(false))
            FreeTextures();
        gl3d::RenderSettings s;
        s.space = m_render.get();
        FillViewSettings(s, m_width, m_height);
        s.viewport[0] = std::int32_t(std::lround(destination.x));
        s.viewport[1] = std::int32_t(std::lround(destination.y));
        s.viewport[2] = std::int32_t(std::lround(destination.width));
        s.viewport[3] = std::int32_t(std::lround(destination.height));
        s.imageTextures = m_imageTextures.get();
        s.fileTextures = m_fileTextures.get();
        // The renderer takes linear for an index outside its table.
        s.filterIndex = m_filterIndex;
        m_renderer->RenderSpace(s);
        for (const std::string& file : m_fileTextures->TakeUnreadable())
            NotifyWarning(gl3d::CGlTextures::kUnreadableFormat, file.c_str());
        m_redraw = false;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
    return true;
}

bool CGlDisplay::DoneOpenGL()
{
    m_imageTextures.reset();
    m_fileTextures.reset();
    m_renderer.reset();
    m_redraw = true;
    return true;
}

}  // namespace Qev
