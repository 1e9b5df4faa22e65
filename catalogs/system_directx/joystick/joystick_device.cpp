#include "catalogs/system_directx/joystick/joystick_device.h"

#include "common/text/guid.h"
#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

using directx::AxisRange;
using directx::JoystickAxis;

constexpr const char* kCannotInitialize = "Cannot initialize the joystick device.\n";
constexpr const char* kCannotSetRange = "Cannot set axis range.\n";
constexpr const char* kCannotGetState = "Cannot get the joystick state.\n";
constexpr const char* kWrongAxis = "Wrong axis value.\n";
constexpr const char* kButtonOutOfRange = "The button index is out of range.\n";
constexpr const char* kSliderOutOfRange = "The slider index is out of range.\n";
constexpr const char* kPOVOutOfRange = "The POV index is out of range.\n";

constexpr std::size_t kRecordAxes = static_cast<std::size_t>(JoystickAxis::kCount);

// A braced GUID text, as the enumerator gives.
bool IsGuidText(const std::string& text)
{
    GUID guid{};
    return text.size() == 38 && tqc::StringToGuid(text.c_str(), guid);
}

bool IsAxisIndex(std::int32_t axis) { return axis >= 0 && axis < 3; }

JoystickAxis Axis(std::int32_t axis) { return static_cast<JoystickAxis>(axis); }
JoystickAxis Rotation(std::int32_t axis) { return static_cast<JoystickAxis>(axis + 3); }

}  // namespace

CJoystickDeviceImpl::CJoystickDeviceImpl(const OBJECT_CREATIONCTX* context)
    : CJoystickDeviceImpl(context, directx::OpenEvdevJoystickBus())
{
}

CJoystickDeviceImpl::CJoystickDeviceImpl(const OBJECT_CREATIONCTX* context,
                                         std::shared_ptr<directx::IJoystickBus> bus)
    : CDeviceImpl(context), m_bus(std::move(bus)),
      m_ranges(kRecordAxes, AxisRange{directx::kDefaultAxisMinimum, directx::kDefaultAxisMaximum})
{
}

CJoystickDeviceImpl::~CJoystickDeviceImpl() { Close(); }

void CJoystickDeviceImpl::Open()
{
    if (!IsGuidText(GetDeviceID()))
        throw CLogicExceptionImpl("%s", kCannotInitialize);
    std::unique_ptr<directx::IJoystickNode> node = m_bus ? m_bus->Open(GetDeviceID()) : nullptr;
    if (!node)
        throw CLogicExceptionImpl("%s", kCannotInitialize);
    m_node = std::move(node);
    m_reducer.emplace(m_node->Layout());
    for (std::int32_t a = 0; a < 3; ++a) {
        m_axes[a] = m_reducer->HasAxis(Axis(a));
        m_rotations[a] = m_reducer->HasAxis(Rotation(a));
    }
    m_sliderCount = m_reducer->SliderCount();
    m_povCount = m_reducer->POVCount();
    m_buttonCount = m_reducer->ButtonCount();
    for (std::size_t a = 0; a < kRecordAxes; ++a)
        m_reducer->SetRange(static_cast<JoystickAxis>(a), m_ranges[a]);
    m_state = {};
    m_open = true;
    m_acquired = false;
    m_lossReported = false;
}

void CJoystickDeviceImpl::Close()
{
    m_node.reset();
    m_reducer.reset();
    m_open = false;
    m_acquired = false;
}

bool CJoystickDeviceImpl::HasAxis(std::int32_t axis) { return IsAxisIndex(axis) && m_axes[axis]; }

bool CJoystickDeviceImpl::HasAxisRotation(std::int32_t axis) { return IsAxisIndex(axis) && m_rotations[axis]; }

void CJoystickDeviceImpl::SetAxisRange(std::int32_t axis, std::int32_t minimum, std::int32_t maximum)
{
    if (!IsAxisIndex(axis) || !m_open)
        throw CLogicExceptionImpl("%s", kCannotSetRange);
    m_ranges[std::size_t(axis)] = AxisRange{minimum, maximum};
    m_reducer->SetRange(Axis(axis), m_ranges[std::size_t(axis)]);
}

bool CJoystickDeviceImpl::Reopen()
{
    // Bounded: a controller that stays unplugged must not hold the engine's
    // thread.
    for (int attempt = 0; attempt < kReopenTries; ++attempt) {
        std::unique_ptr<directx::IJoystickNode> node = m_bus->Open(GetDeviceID());
        if (!node)
            continue;
        m_node = std::move(node);
        m_reducer.emplace(m_node->Layout());
        for (std::size_t a = 0; a < kRecordAxes; ++a)
            m_reducer->SetRange(static_cast<JoystickAxis>(a), m_ranges[a]);
        m_acquired = false;
        m_lossReported = false;
        return true;
    }
    return false;
}

void CJoystickDeviceImpl::ReportLoss()
{
    if (m_lossReported)
        return;
    m_lossReported = true;
    throw CLogicExceptionImpl("%s", kCannotGetState);
}

void CJoystickDeviceImpl::Acquire()
{
    directx::JoystickSnapshot snapshot;
    if (!m_node->Snapshot(snapshot))
        throw CLogicExceptionImpl("%s", kCannotGetState);
    m_reducer->Resync(snapshot);
    m_acquired = true;
}

void CJoystickDeviceImpl::Update()
{
    if (!m_open)
        return;
    if (!m_node && !Reopen())
        return ReportLoss();
    if (!m_acquired)
        Acquire();
    m_events.clear();
    const directx::NodeRead read = m_node->Drain(m_events);
    const bool dropped = m_reducer->Apply(m_events);
    if (read == directx::NodeRead::kFailed)
        throw CLogicExceptionImpl("%s", kCannotGetState);
    if (read == directx::NodeRead::kGone) {
        m_node.reset();
        m_state = m_reducer->State();
        if (!Reopen())
            return ReportLoss();
        Acquire();
    } else if (dropped) {
        Acquire();
    }
    m_state = m_reducer->State();
}

std::int32_t CJoystickDeviceImpl::GetAxis(std::int32_t axis)
{
    switch (axis) {
    case 0:
        return m_state.x;
    case 1:
        return m_state.y;
    case 2:
        return m_state.z;
    default:
        throw CLogicExceptionImpl("%s", kWrongAxis);
    }
}

std::int32_t CJoystickDeviceImpl::GetAxisRotation(std::int32_t axis)
{
    switch (axis) {
    case 0:
        return m_state.rx;
    case 1:
        return m_state.ry;
    case 2:
        return m_state.rz;
    default:
        throw CLogicExceptionImpl("%s", kWrongAxis);
    }
}

std::int32_t CJoystickDeviceImpl::GetButton(std::int32_t button)
{
    if (button < 0 || button >= m_buttonCount || button >= directx::kJoystickButtons)
        throw CLogicExceptionImpl("%s", kButtonOutOfRange);
    return (m_state.buttons[std::size_t(button)] & 0x80) ? 1 : 0;
}

std::int32_t CJoystickDeviceImpl::GetSlider(std::int32_t slider)
{
    if (slider < 0 || slider >= m_sliderCount || slider >= directx::kJoystickSliders)
        throw CLogicExceptionImpl("%s", kSliderOutOfRange);
    return m_state.sliders[std::size_t(slider)];
}

std::uint32_t CJoystickDeviceImpl::GetPOV(std::int32_t pov)
{
    if (pov < 0 || pov >= m_povCount || pov >= directx::kJoystickPOVs)
        throw CLogicExceptionImpl("%s", kPOVOutOfRange);
    return m_state.povs[std::size_t(pov)];
}

// ---- Enumerator ------------------------------------------------------------------------

CJoystickDeviceEnumeratorImpl::CJoystickDeviceEnumeratorImpl(const OBJECT_CREATIONCTX* context)
    : CJoystickDeviceEnumeratorImpl(context, directx::OpenEvdevJoystickBus())
{
}

CJoystickDeviceEnumeratorImpl::CJoystickDeviceEnumeratorImpl(const OBJECT_CREATIONCTX* context,
                                                             const std::shared_ptr<directx::IJoystickBus>& bus)
    : CObjectImpl(context)
{
    if (bus)
        m_listed = bus->List();
}

std::int32_t CJoystickDeviceEnumeratorImpl::GetDeviceCount() { return static_cast<std::int32_t>(m_listed.size()); }

const directx::ListedJoystick& CJoystickDeviceEnumeratorImpl::At(std::int32_t index) const
{
    const auto count = static_cast<std::int32_t>(m_listed.size());
    if (index < 0 || index >= count)
        throw CCollectionExceptionImpl(index, 0, count - 1);
    return m_listed[static_cast<std::size_t>(index)];
}

const char* CJoystickDeviceEnumeratorImpl::GetDeviceID(std::int32_t index) { return At(index).id.c_str(); }

const char* CJoystickDeviceEnumeratorImpl::GetDeviceName(std::int32_t index) { return At(index).name.c_str(); }

}  // namespace Qev
