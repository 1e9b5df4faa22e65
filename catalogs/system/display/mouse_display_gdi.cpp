#include "catalogs/system/display/mouse_display_gdi.h"

#include <exception>

#include "catalogs/system/system_messages.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/IException.h"
#include "qev/IImageInitInfo.h"
#include "qev/IPoint2D.h"
#include "qev/IShapes2D.h"

namespace Qev {

using namespace system;

namespace {

constexpr const char* kInput = "input_image";
constexpr const char* kOutputX = "OutputX";
constexpr const char* kOutputY = "OutputY";
constexpr const char* kOutputPoint = "OutputPoint";
constexpr const char* kOutputRect = "OutputRect";
constexpr const char* kSync = "Sync";
constexpr const char* kType = "Type";
constexpr const char* kMode = "Mode";
constexpr const char* kMirrorX = "MirrorX";
constexpr const char* kMirrorY = "MirrorY";
constexpr const char* kSyncExt = "SyncExt";
constexpr const char* kCoord = "Coord";

bool PointModes(std::int32_t mode)
{
    return mode == CMouseDisplayGDI::kMoveMouse || mode == CMouseDisplayGDI::kClickMouse;
}

}  // namespace

CMouseDisplayGDI::CMouseDisplayGDI(const OBJECT_CREATIONCTX* context) : CBaseWindowOld(context)
{
    ActivateOn({kInput}, true);
}

CMouseDisplayGDI::~CMouseDisplayGDI() = default;

void CMouseDisplayGDI::InitSignature()
{
    RegisterInput(pin_info(kInput)
                      .name(IDS_MOUSE_IMAGE)
                      .description(IDS_MOUSE_IMAGE_DESCRIPTION)
                      .image_type()
                      .required(true)
                      .read_write(true));
    DeclareCoordinates();
    DeclareType();
    pin_info mode(kMode);
    mode.name(IDS_MOUSE_MODE).description(IDS_MOUSE_MODE_DESCRIPTION).run_time(false).combo(4, true, true);
    m_mode = RegisterIntParameter(mode, kMoveMouse);
    SetComboItem(kMode, 0, IDS_MOUSE_MODE_MOVE);
    SetComboItem(kMode, 1, IDS_MOUSE_MODE_CLICK);
    SetComboItem(kMode, 2, IDS_MOUSE_MODE_SELECT);
    SetComboItem(kMode, 3, IDS_MOUSE_MODE_COLOR);
    m_mirrorX = RegisterBoolParameter(
        pin_info(kMirrorX).name(IDS_MOUSE_MIRROR_X).description(IDS_MOUSE_MIRROR_X_DESCRIPTION), false);
    m_mirrorY = RegisterBoolParameter(
        pin_info(kMirrorY).name(IDS_MOUSE_MIRROR_Y).description(IDS_MOUSE_MIRROR_Y_DESCRIPTION), false);
    m_syncExt = RegisterBoolParameter(
        pin_info(kSyncExt).name(IDS_MOUSE_SYNC_EXT).description(IDS_MOUSE_SYNC_EXT_DESCRIPTION).run_time(false),
        false);
    pin_info coord(kCoord);
    coord.name("Type of Coordinate").description("Type of Coordinate").combo({"Image", "Window", ""}, true, true);
    m_coord = RegisterIntParameter(coord, 0);
    CBaseWindowOld::InitSignature();
    m_caption->SetValue(kDefaultCaption);
    m_newSignature = true;
}

void CMouseDisplayGDI::DeclareCoordinates()
{
    if (!Signature().GetOutputs()->Contains(kOutputX))
        RegisterKernelOutput(pin_info(kOutputX).name(IDS_MOUSE_X).description(IDS_MOUSE_X_DESCRIPTION), "int");
    if (!Signature().GetOutputs()->Contains(kOutputY))
        RegisterKernelOutput(pin_info(kOutputY).name(IDS_MOUSE_Y).description(IDS_MOUSE_Y_DESCRIPTION), "int");
}

void CMouseDisplayGDI::DeclarePoint()
{
    if (!Signature().GetOutputs()->Contains(kOutputPoint))
        RegisterOutput(pin_info(kOutputPoint)
                           .name(IDS_MOUSE_POINT_NAME)
                           .description(IDS_MOUSE_POINT_DESCRIPTION)
                           .point_2d_int_type());
}

void CMouseDisplayGDI::DeclareRectangle()
{
    if (!Signature().GetOutputs()->Contains(kOutputRect))
        RegisterOutput(pin_info(kOutputRect)
                           .name(IDS_MOUSE_RECT_NAME)
                           .description(IDS_MOUSE_RECT_DESCRIPTION)
                           .rectangle_2d_int_type());
}

void CMouseDisplayGDI::DeclareType()
{
    if (Signature().GetParameters()->Contains(kType)) {
        m_type = GetParameterDatatype<IInt>(kType);
        return;
    }
    pin_info type(kType);
    type.name(IDS_MOUSE_TYPE).description(IDS_MOUSE_TYPE_DESCRIPTION).run_time(false).combo(2, true, true);
    m_type = RegisterIntParameter(type, kCoordinates);
    SetComboItem(kType, 0, IDS_MOUSE_COORDINATES);
    SetComboItem(kType, 1, IDS_MOUSE_POINT);
}

void CMouseDisplayGDI::RemoveOutputIfPresent(const char* id)
{
    if (Signature().GetOutputs()->Contains(id))
        Signature().RemoveOutput(id);
}

void CMouseDisplayGDI::BindModeParameters()
{
    m_mirrorX = GetParameterDatatype<IBool>(kMirrorX);
    m_mirrorY = GetParameterDatatype<IBool>(kMirrorY);
    m_coord = GetParameterDatatype<IInt>(kCoord);
    m_syncExt = GetParameterDatatype<IBool>(kSyncExt);
}

void CMouseDisplayGDI::CheckSignature()
{
    try {
        m_newSignature = false;
        GetInputSignature(kInput);
        m_mode = GetParameterDatatype<IInt>(kMode);
        const std::int32_t mode = m_mode->GetValue();
        m_type = nullptr;
        if (PointModes(mode)) {
            m_type = GetParameterDatatype<IInt>(kType);
            m_syncExt = GetParameterDatatype<IBool>(kSyncExt);
            if (m_type->GetValue() == kPoint) {
                GetOutputSignature(kOutputPoint);
            } else {
                GetOutputSignature(kOutputX);
                GetOutputSignature(kOutputY);
            }
        } else if (mode == kSelectMouse) {
            GetOutputSignature(kOutputRect);
        }
        BindModeParameters();
        if (m_syncExt->GetValue())
            GetInputSignature(kSync);
        CBaseWindowOld::CheckSignature();
    } catch (const std::exception& e) {
        // A stored signature that its modes do not make (a file edited by
        // hand) has the block declared afresh with the stored values set.
        throw CLogicExceptionImpl("%s\n", e.what());
    }
}

void CMouseDisplayGDI::OnChangedParameter(const std::string& id)
{
    try {
        if (OnParameterChanged(id) || !m_mode)
            return;
        if (id == kSyncExt) {
            if (m_syncExt->GetValue()) {
                if (!Signature().GetInputs()->Contains(kSync))
                    RegisterKernelInput(pin_info(kSync).name(IDS_MOUSE_SYNC).description(IDS_MOUSE_SYNC_DESCRIPTION),
                                        "generic_datatype");
            } else if (Signature().GetInputs()->Contains(kSync)) {
                RemoveInput(kSync);
            }
            FireSignatureChanged();
        } else if (id == kType && m_type) {
            if (m_type->GetValue() == kPoint) {
                DeclarePoint();
                RemoveOutputIfPresent(kOutputX);
                RemoveOutputIfPresent(kOutputY);
            } else {
                DeclareCoordinates();
                RemoveOutputIfPresent(kOutputPoint);
            }
            FireSignatureChanged();
        } else if (id == kMode) {
            const std::int32_t mode = m_mode->GetValue();
            if (PointModes(mode)) {
                DeclareCoordinates();
                RemoveOutputIfPresent(kOutputPoint);
                RemoveOutputIfPresent(kOutputRect);
                DeclareType();
                m_type->SetValue(kCoordinates);
            } else if (mode == kSelectMouse) {
                DeclareRectangle();
                if (Signature().GetParameters()->Contains(kType))
                    RemoveParameter(kType);
                m_type = nullptr;
                RemoveOutputIfPresent(kOutputPoint);
                RemoveOutputIfPresent(kOutputX);
                RemoveOutputIfPresent(kOutputY);
            }
            FireSignatureChanged();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
}

bool CMouseDisplayGDI::OnInit()
{
    try {
        m_input = GetInputDatatype<IImage>(kInput);
        m_syncAtInit = m_syncExt->GetValue();
        m_sync = nullptr;
        if (m_syncAtInit) {
            m_sync = GetInputSignature(kSync)->GetDatatype();
            SetActivatingInput(kSync, true);
        }
        m_runMode = m_mode->GetValue();
        m_runType = m_type ? m_type->GetValue() : kCoordinates;
        m_outputX = m_outputY = nullptr;
        m_outputPoint = nullptr;
        m_outputRect = nullptr;
        if (PointModes(m_runMode) && m_runType == kPoint) {
            m_outputPoint = GetOutputDatatype<IPoint2DInt>(kOutputPoint);
        } else if (PointModes(m_runMode)) {
            m_outputX = GetOutputDatatype<IInt>(kOutputX);
            m_outputY = GetOutputDatatype<IInt>(kOutputY);
        } else if (m_runMode == kSelectMouse) {
            m_outputRect = GetOutputDatatype<IRectangle2D_T<std::int32_t>>(kOutputRect);
        }
        {
            const std::lock_guard lock(m_pointLock);
            m_first[0] = m_first[1] = m_second[0] = m_second[1] = 0;
            m_outputPending = false;
        }
        const std::int32_t width = m_input->GetWidth();
        const std::int32_t height = m_input->GetHeight();
        counted<IImageInitInfo> info = NewInitInfo<IImageInitInfo>("base", "image");
        info->SetWidth(width);
        info->SetHeight(height);
        const std::int32_t model = m_input->GetColorModel();
        m_convert = (model != COLOR_MODEL_BW && model != COLOR_MODEL_BGR) || m_input->GetPixelModel() != PIXEL_MODEL_8U;
        m_converter.reset();
        if (m_convert) {
            info->SetColorModel(COLOR_MODEL_BGRA);
            info->SetPixelModel(PIXEL_MODEL_8U);
            m_converter = NewDatatype<IImage>("base", "image");
            m_converter->Init(info.get());
            m_grey = false;
            m_extraBytePerPixel = 1;
        } else {
            info->SetColorModel(model);
            info->SetPixelModel(m_input->GetPixelModel());
            m_grey = model == COLOR_MODEL_BW;
            m_extraBytePerPixel = 0;
        }
        for (counted<IImage>& frame : m_frames) {
            frame = NewDatatype<IImage>("base", "image");
            frame->Init(info.get());
        }
        if (m_newSignature) {
            m_width = width;
            m_height = height;
            SetClientSize(width, height);
            m_sizeX->SetValue(width);
            m_sizeY->SetValue(height);
        }
        CreateBuffer(width, height, m_convert ? m_converter->GetStep() : m_input->GetStep());
        m_lastSyncTime = TIME_UNKNOWN;
        m_lastFrameTime = TIME_UNKNOWN;
        return CBaseWindowOld::OnInit();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyDebug("%s", e.what());
    }
    return false;
}

void CMouseDisplayGDI::Mirrored(int& x, int& y) const
{
    if (m_mirrorX && m_mirrorX->GetValue())
        x = ClientWidth() - x - 1;
    if (m_mirrorY && m_mirrorY->GetValue())
        y = ClientHeight() - y - 1;
}

void CMouseDisplayGDI::MouseStored()
{
    if (m_syncAtInit)
        return;
    {
        const std::lock_guard lock(m_pointLock);
        m_outputPending = true;
    }
    RequestActivation();
}

void CMouseDisplayGDI::OnMouseMove(int x, int y, bool, bool, bool, bool, bool)
{
    if (m_runMode != kMoveMouse)
        return;
    Mirrored(x, y);
    {
        const std::lock_guard lock(m_pointLock);
        m_first[0] = x;
        m_first[1] = y;
    }
    MouseStored();
}

void CMouseDisplayGDI::OnLButtonDown(int x, int y, bool, bool, bool, bool, bool)
{
    if (m_runMode != kSelectMouse)
        return;
    Mirrored(x, y);
    const std::lock_guard lock(m_pointLock);
    m_first[0] = x;
    m_first[1] = y;
}

void CMouseDisplayGDI::OnLButtonUp(int x, int y, bool, bool, bool, bool, bool)
{
    if (m_runMode != kClickMouse && m_runMode != kSelectMouse)
        return;
    Mirrored(x, y);
    {
        const std::lock_guard lock(m_pointLock);
        std::int32_t* point = m_runMode == kClickMouse ? m_first : m_second;
        point[0] = x;
        point[1] = y;
    }
    MouseStored();
}

bool CMouseDisplayGDI::OnExecute()
{
    if (m_syncAtInit && m_sync) {
        const TIME time = m_sync->GetCreationTime();
        if (time != m_lastSyncTime) {
            m_lastSyncTime = time;
            const std::lock_guard lock(m_pointLock);
            m_outputPending = true;
        }
    }
    {
        const std::lock_guard lock(m_pointLock);
        if (m_outputPending) {
            m_outputPending = false;
            const TIME now = Now();
            if (m_outputPoint) {
                m_outputPoint->SetPoint(m_first[0], m_first[1]);
                m_outputPoint->SetCreationTime(now);
            } else if (m_outputX && m_outputY) {
                m_outputX->SetValue(m_first[0]);
                m_outputY->SetValue(m_first[1]);
                dynamic_cast<IDatatype&>(*m_outputX).SetCreationTime(now);
                dynamic_cast<IDatatype&>(*m_outputY).SetCreationTime(now);
            } else if (m_outputRect) {
                m_outputRect->SetCorners(m_first[0], m_first[1], m_second[0], m_second[1]);
                m_outputRect->SetCreationTime(now);
            }
        }
    }
    const TIME frameTime = m_input->GetCreationTime();
    if (frameTime == m_lastFrameTime)
        return true;
    m_lastFrameTime = frameTime;
    IImage* shown = m_input;
    if (m_convert) {
        m_converter->ConvertFrom(m_input, INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 1);
        shown = m_converter.get();
    }
    const int index = SetFrame(static_cast<std::uint8_t*>(shown->GetBuffer()));
    SwapDatatype(m_frames[index].get(), shown);
    // The input now holds the pixels of a frame shown before, with that
    // frame's time: it keeps the time of the frame just handed over, so that
    // an activation without a new frame (a click, a sync value) does not show
    // the older pixels again.
    if (!m_convert)
        m_input->SetCreationTime(frameTime);
    return true;
}

void CMouseDisplayGDI::OnDone()
{
    Close();
    m_input = nullptr;
    m_sync = nullptr;
}

}  // namespace Qev
