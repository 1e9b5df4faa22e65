#include "catalogs/base/devices/set_mouse.h"

#include <string>

#include "catalogs/base/base_messages.h"

namespace Qev {

using namespace base;

namespace {

constexpr const char* kInputX = "InputX";
constexpr const char* kInputY = "InputY";
constexpr const char* kType = "Type";
constexpr const char* kTypeClick = "TypeClick";

}  // namespace

SetMouse::SetMouse(const OBJECT_CREATIONCTX* context) : CBaseBlock(context) { ActivateOn({kInputX, kInputY}); }

SetMouse::~SetMouse() = default;

void SetMouse::InitSignature()
{
    RegisterKernelInput(pin_info(kInputX).name(IDS_MOUSE_X).description(IDS_MOUSE_X_DESCRIPTION), "int");
    RegisterKernelInput(pin_info(kInputY).name(IDS_MOUSE_Y).description(IDS_MOUSE_Y_DESCRIPTION), "int");
    pin_info type(kType);
    type.name(IDS_MOUSE_ACTION)
        .description(IDS_MOUSE_ACTION_DESCRIPTION)
        .combo(3, true, true)
        .item(kMove, IDS_MOUSE_MOVE)
        .item(kClick, IDS_MOUSE_CLICK)
        .item(kMoveAndClick, IDS_MOUSE_MOVE_AND_CLICK);
    m_type = RegisterIntParameter(type, kMove);
    pin_info button(kTypeClick);
    button.name(IDS_MOUSE_BUTTON)
        .description(IDS_MOUSE_BUTTON_DESCRIPTION)
        .combo(2, true, true)
        .item(kLeft, IDS_MOUSE_LEFT)
        .item(kRight, IDS_MOUSE_RIGHT);
    m_button = RegisterIntParameter(button, kLeft);
}

void SetMouse::CheckSignature()
{
    Checked([&] {
        m_type = nullptr;
        m_button = nullptr;
        m_type = GetParameterDatatype<IInt>(kType);
        m_button = GetParameterDatatype<IInt>(kTypeClick);
    });
}

bool SetMouse::OnInit()
{
    return Guarded(
        [&] {
            m_x = GetInputDatatype<IInt>(kInputX);
            m_y = GetInputDatatype<IInt>(kInputY);
            std::string why;
            m_pointer = XPointer::Open(why);
            if (!m_pointer)
                NotifyWarning("Setting the mouse position is not supported here: %s.\n", why.c_str());
            return true;
        },
        false);
}

bool SetMouse::OnExecute()
{
    return Guarded(
        [&] {
            if (!m_pointer)
                return true;
            const std::int32_t x = m_x->GetValue();
            const std::int32_t y = m_y->GetValue();
            const std::int32_t action = m_type->GetValue();
            if (action % 2 == 0)
                m_pointer->MoveTo(x, y);
            if (action != kMove)
                if (const auto target = m_pointer->WindowAt(x, y))
                    m_pointer->Click(*target, x, y,
                                     m_button->GetValue() != kLeft ? XPointer::kRight : XPointer::kLeft);
            return true;
        },
        true);
}

void SetMouse::OnDone()
{
    m_x = nullptr;
    m_y = nullptr;
    m_pointer.reset();
}

}  // namespace Qev
