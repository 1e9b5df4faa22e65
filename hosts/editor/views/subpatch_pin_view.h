#pragma once
// The views of the pin blocks inside an inner patch ("subpatch_input_pin",
// "subpatch_output_pin", "subpatch_parameter_pin"): grey rounded boxes with a
// fixed caption, written along the box by its orientation. The parameter pin
// view is a small box of its own size whose output takes a strip of one side.
#include <optional>
#include <string>

#include "hosts/editor/views/block_view.h"

namespace qev::editor {

inline constexpr COLORREF kSubpatchPinFill = RGB(220, 220, 220);
// Margins of the caption along and across the text.
inline constexpr double kSubpatchCaptionMargin = 4;
// Below this width (orientations 1, 3) or height (2, 4) the caption takes the small font.
inline constexpr double kSmallCaptionBelow = 30;
inline constexpr double kSmallCaptionPixels = 8;  // 6 points
// The input and output pin boxes start long enough for their caption along them.
inline constexpr double kPinBoxWidth = 30;
inline constexpr double kPinBoxHeight = 60;
inline constexpr double kParamPinStrip = 5;
inline constexpr double kParamPinWidth = 40;
inline constexpr double kParamPinHeight = 20;
inline constexpr double kParamPinMinSide = 20;

// The text direction of the caption for a view orientation; CTQLogicException outside 1-4.
int CaptionDirection(int orientation);

class CSubpatchPinView : public CBlockView, public Qev::CMsgSubpatchPinInfoChangedEventSinkImpl {
 public:
    // A box of the size set (which the user may change), 30 x 60 to start.
    CSubpatchPinView();
    ~CSubpatchPinView() override;

    virtual const char* GetCaption() const = 0;
    virtual const char* GetIdText() const { return ""; }

    const CTQRectReal& GetFrameRect() const noexcept { return m_frame; }
    const CTQRectReal& GetCaptionRect() const noexcept { return m_caption; }
    // The caption's font family and size (pixels at zoom 1); empty before the first layout.
    const std::optional<std::pair<std::string, double>>& GetCaptionFont() const noexcept { return m_font; }

    void OnAttached() override;
    void OnDetach() override;
    void RecalcBounds() override;
    void Draw(IDrawSurface& surface) override;
    // The pin blocks have no tip.
    bool GetToolTip(CTQPointReal point, int hitCode, int part, CTQString& text) const override;
    void HandleSubpatchPinInfoChanged(const Qev::IObject* source) override;

 protected:
    // The frame and caption after the block view's layout, then the caption's font.
    void SetFrame(const CTQRectReal& frame, const CTQRectReal& caption);

 private:
    void ChooseFont();
    void UnregisterPinInfo();

    CTQRectReal m_frame{};
    CTQRectReal m_caption{};
    std::optional<std::pair<std::string, double>> m_font;
    Qev::IKernelEventDispatcher* m_pinInfoDispatcher = nullptr;
};

class CSubpatchInputPinView final : public CSubpatchPinView {
 public:
    const char* GetCaption() const override { return "<input>"; }
    const char* GetIdText() const override { return "<id>"; }
};

class CSubpatchOutputPinView final : public CSubpatchPinView {
 public:
    const char* GetCaption() const override { return "<output>"; }
    const char* GetIdText() const override { return "<id>"; }
};

class CSubpatchParamPinView final : public CSubpatchPinView {
 public:
    CSubpatchParamPinView();
    const char* GetCaption() const override { return "<param>"; }
    const char* GetIdText() const override { return "<id>"; }
    // The box is the size set; the output's pin takes a strip of the side the
    // orientation names (1 right, 2 bottom, 3 left, 4 top) from the caption.
    void RecalcBounds() override;
};

}  // namespace qev::editor
