#pragma once
// SetMousePosition ("SetMouse"): moves the mouse pointer of the screen to the
// point its two inputs give, and can click a button on the window under that
// point; a new value on either input runs it. The click is sent to that
// window alone: it does not move the pointer, and it is not an input event of
// the whole display. Where there is no X11 display the block says once that
// it is not supported there, and does nothing.
//
// Inputs:     InputX, InputY (int; screen coordinates)
// Parameters: Type (combo Move, Click, Move and Click; default Move)
//             TypeClick (combo Left, Right; default Left)
#include <memory>

#include "catalogs/base/base_block.h"
#include "libs/x_pointer/x_pointer.h"

namespace Qev {

class SetMouse final : public base::CBaseBlock {
public:
    explicit SetMouse(const OBJECT_CREATIONCTX* context);
    ~SetMouse() override;

    enum Action : std::int32_t { kMove = 0, kClick = 1, kMoveAndClick = 2 };
    enum Button : std::int32_t { kLeft = 0, kRight = 1 };

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IInt* m_type = nullptr;
    IInt* m_button = nullptr;
    IInt* m_x = nullptr;
    IInt* m_y = nullptr;
    std::unique_ptr<XPointer> m_pointer;
};

}  // namespace Qev
