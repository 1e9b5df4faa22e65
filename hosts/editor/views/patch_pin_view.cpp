#include "hosts/editor/views/patch_pin_view.h"

#include <cstdio>

#include "common/base/exceptions.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/properties/block_parameters.h"
#include "hosts/editor/views/gui_mdi.h"
#include "hosts/editor/views/patch_view.h"
#include "hosts/editor/views/view_look.h"
#include "qev/IException.h"

namespace qev::editor {

namespace {

// The font of a narrow pin: 6 points at 96 dots per inch.
constexpr const char* kSmallFontFamily = "Small";
constexpr double kSmallFontPixels = 8.0;

std::string Text(const char* text) { return text != nullptr ? text : ""; }

std::string Formatted(unsigned id, const std::string& argument)
{
    const char* format = FindEditorString(id);
    if (format == nullptr)
        return {};
    const int length = std::snprintf(nullptr, 0, format, argument.c_str());
    std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
    std::snprintf(text.data(), text.size() + 1, format, argument.c_str());
    return text;
}

}  // namespace

CPatchPinObjectClass::CPatchPinObjectClass() : CGuiObjectClass(kGuiObjectPatchPin, 10709, 10710, 164) {}

CGuiObjectView* CPatchPinObjectClass::CreateView() const { return new CPatchPinView(); }

const CPatchPinObjectClass& PatchPinObjectClass()
{
    static const CPatchPinObjectClass instance;
    return instance;
}

PatchPinLayout LayoutPatchPin(const CTQRectReal& box, int orientation)
{
    const double d = kPatchPinStrip;
    const CTQRectReal left{box.left, box.top, box.left + d, box.bottom};
    const CTQRectReal right{box.right - d, box.top, box.right, box.bottom};
    const CTQRectReal top{box.left, box.top, box.right, box.top + d};
    const CTQRectReal bottom{box.left, box.bottom - d, box.right, box.bottom};
    const CTQRectReal across{box.left + d, box.top, box.right - d, box.bottom};
    const CTQRectReal along{box.left, box.top + d, box.right, box.bottom - d};
    switch (orientation) {
    case 1: return {{left, right}, {3, 1}, across, 4};
    case 2: return {{top, bottom}, {4, 2}, along, 1};
    case 3: return {{right, left}, {1, 3}, across, 2};
    case 4: return {{bottom, top}, {2, 4}, along, 3};
    default: throw CTQLogicException("orientation out of range");
    }
}

bool UsesSmallPatchPinFont(int orientation, CTQSizeReal size)
{
    const bool sideways = orientation == 1 || orientation == 3;
    return (sideways ? size.cx : size.cy) < kPatchPinSmallFontBelow;
}

// ---- The view ---------------------------------------------------------------------------------

CPatchPinView::CPatchPinView()
    : m_name("Signature.Label", "Name", "", &SignatureCategory(), CTQValue(""), nullptr),
      m_fillColor("Appearance.FillColor", "Fill Color", "", &AppearanceCategory(), CTQValue(kPatchPinFillColor),
                  nullptr)
{
    for (int i = 0; i < 2; ++i)
        AddLinkPin(0, true, true, false, {0, 0, 0, 0});
    CTQDomainT<double> atLeast;
    atLeast.lowerType = CTQDomainT<double>::bdInclusive;
    atLeast.lower = kPatchPinMinSize;
    SizeProperty().SetDomains(atLeast, atLeast);
    SetSize(kPatchPinWidth, kPatchPinHeight, this);
    OrientationProperty().SetValue(CTQValue(static_cast<long>(kPatchPinOrientation)), this);
    AddProperty(&m_name);
    AddProperty(&m_fillColor);
    ShowClassName();
    Recompute();
}

CPatchPinView::~CPatchPinView()
{
    RemoveProperty(&m_fillColor);
    RemoveProperty(&m_name);
}

void CPatchPinView::BindLinkPins(Qev::IPatchPin* pin)
{
    for (int i = 0; i < LinkPinCount(); ++i)
        SetPinObject(GetLinkPin(i), pin);
}

void CPatchPinView::CreatePatchPin(Qev::IPatch& patch)
{
    SetPatchPin(patch.AddPatchPin());
}

void CPatchPinView::SetPatchPin(Qev::IPatchPin* pin)
{
    SetKernelObject(pin);
    BindLinkPins(pin);
    m_name.SetValue(CTQValue(Text(pin->GetName()).c_str()), this);
}

Qev::IPatchPin* CPatchPinView::GetPatchPin() const
{
    auto* pin = dynamic_cast<Qev::IPatchPin*>(GetKernelObject());
    if (pin == nullptr)
        throw CTQCastException();
    return pin;
}

std::string CPatchPinView::GetName() const { return Text(m_name.GetValue().GetString()); }

Qev::IObject* CPatchPinView::CreateKernelObject(Qev::IPatch& patch)
{
    Qev::IPatchPin* pin = patch.AddPatchPin();
    BindLinkPins(pin);
    return pin;
}

void CPatchPinView::RemoveKernelObject(Qev::IPatch& patch)
{
    if (auto* pin = dynamic_cast<Qev::IPatchPin*>(GetKernelObject()))
        patch.RemovePatchPin(pin);
}

// ---- Geometry and drawing ---------------------------------------------------------------------

void CPatchPinView::Recompute()
{
    const CTQRectReal box = GetBodyRect();
    const PatchPinLayout layout = LayoutPatchPin(box, GetOrientation());
    // A pin's links follow each change of its geometry (their ends snap to the
    // grid from its anchor): only what changed is set.
    for (int i = 0; i < 2 && i < LinkPinCount(); ++i) {
        CTQLinkPin* pin = GetLinkPin(i);
        if (pin->GetSide() != layout.sides[i])
            pin->SetSide(layout.sides[i]);
        const CTQRectReal& r = pin->GetRect();
        const CTQRectReal& strip = layout.strips[i];
        if (r.left != strip.left || r.top != strip.top || r.right != strip.right || r.bottom != strip.bottom)
            pin->SetRect(strip);
    }
    m_textRect = layout.text;
    m_textDirection = layout.textDirection;
    if (UsesSmallPatchPinFont(GetOrientation(), GetSize())) {
        m_fontFamily = kSmallFontFamily;
        m_fontSize = kSmallFontPixels;
    } else {
        const LOGFONTA font = FrameFont();
        m_fontFamily = font.lfFaceName;
        m_fontSize = FontPixels(font);
    }
}

void CPatchPinView::RecalcBounds()
{
    Recompute();
    Base::RecalcBounds();
    tqc::UnionRect(m_rect, m_rect, GetBodyRect());
}

void CPatchPinView::Draw(IDrawSurface& surface)
{
    const CTQDrawView* view = GetView();
    if (view == nullptr)
        return;
    const COLORREF pen = IsSelected() ? RGB(255, 0, 0) : IsActive() ? RGB(0, 0, 0) : RGB(100, 100, 100);
    const COLORREF fill = tqc::TranslateColor(GetFillColor(), nullptr, kPatchPinFillColor);
    const double zoom = view->GetZoom();
    const int corner = RoundPixel(kPatchPinCorner * zoom);
    // The outline in the pen's colour, the inside in the fill colour.
    const CTQRect r = RoundRectReal(view->ZoomRect(GetBodyRect()));
    surface.RoundRect(r, corner, corner, pen);
    if (r.right - r.left > 2 && r.bottom - r.top > 2)
        surface.RoundRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, std::max(corner - 2, 0),
                          std::max(corner - 2, 0), fill);
    const std::string name = GetName();
    CTQTextInRect text;
    text.text = name.c_str();
    text.rect = m_textRect;
    text.marginX = kPatchPinTextMargin;
    text.marginY = 0;
    text.orientation = m_textDirection;
    text.hAlign = 2;
    text.vAlign = 2;
    text.fontFamily = m_fontFamily.c_str();
    text.fontSize = m_fontSize;
    text.textColor = pen;
    text.backColor = RGB(255, 255, 255);
    text.mirror = false;
    view->DrawTextInRect(surface, text);
    Base::Draw(surface);
}

void CPatchPinView::Refresh()
{
    if (auto* view = dynamic_cast<CPatchView*>(GetView())) {
        std::list<CTQString> names;
        for (const std::string& name : view->GetPatchPinNames())
            names.emplace_back(name.c_str());
        m_name.SetSuggestions(names);
    }
    BeginUpdate(false);
    EndUpdate();
}

// ---- Properties -------------------------------------------------------------------------------

void CPatchPinView::OnChangedProperty(CTQProperty* property, const CTQValue& previous)
{
    auto* view = dynamic_cast<CPatchView*>(GetView());
    if (property == &m_fillColor) {
        if (view != nullptr)
            view->OnPatchPinColourChanged(*this);
        Refresh();
        return;
    }
    if (property == &m_name) {
        try {
            GetPatchPin()->SetName(GetName().c_str());
        } catch (const Qev::IException& e) {
            if (view != nullptr)
                view->GetConsole().ConsoleError(30107, m_name.GetCaption().GetString(),
                                                Text(e.GetDescription()).c_str());
            m_name.SetValue(CTQValue(Text(GetPatchPin()->GetName()).c_str()), this);
            return;
        }
        if (view != nullptr) {
            view->OnPatchPinRenamed(*this);
            view->UpdatePatchPinNames();
        }
        Refresh();
        return;
    }
    // The strips, the text and the font follow the position, size and orientation at once.
    if (property->GetCategory() == &AppearanceCategory()) {
        Recompute();
        Invalidate(true);
    }
    if (property == &OrientationProperty()) {
        BeginUpdate(true);
        EndUpdate();
    }
    Base::OnChangedProperty(property, previous);
}

void CPatchPinView::UpdateCommands()
{
    Base::UpdateCommands();
    if (const auto* view = dynamic_cast<CPatchView*>(GetView()))
        m_name.SetEnabled(!view->IsRunning(), nullptr);
}

void CPatchPinView::OnEditModeChanged()
{
    Base::OnEditModeChanged();
    if (const auto* view = dynamic_cast<CPatchView*>(GetView()))
        m_name.SetEnabled(!view->IsRunning(), nullptr);
}

bool CPatchPinView::GetToolTip(CTQPointReal /*point*/, int /*hitCode*/, int /*part*/, CTQString& text) const
{
    text = Formatted(30121, GetName()).c_str();
    return true;
}

void CPatchPinView::GetDescriptionTexts(std::string& title, std::string& shortText, std::string& detailedText)
{
    const std::string& type = GetGuiClass().GetName();
    title = type;
    shortText = detailedText = type + "\n" + Formatted(30088, GetName());
}

// ---- "gui-mdi" --------------------------------------------------------------------------------

void CPatchPinView::SaveGuiState()
{
    CGuiObjectView::SaveGuiState();
    Qev::IPropertyContainer* object = Container();
    for (const CTQProperty* p : std::initializer_list<const CTQProperty*>{&OrientationProperty(), &SizeProperty(),
                                                                          &m_fillColor})
        SetGuiProperty(object, *p);
}

void CPatchPinView::LoadGuiState()
{
    CGuiObjectView::LoadGuiState();
    LoadKey("Appearance.Orientation",
            [&](auto* object, const char*) { GetGuiProperty(object, OrientationProperty(), nullptr); });
    LoadKey("Appearance.Size", [&](auto*, const char* key) {
        const CTQPointReal size = ReadBoundedSize(key, GetSize());
        SetSize(size.x, size.y);
    });
    LoadKey("Appearance.FillColor", [&](auto* object, const char*) { GetGuiProperty(object, m_fillColor, this); });
    if (auto* pin = dynamic_cast<Qev::IPatchPin*>(GetKernelObject()))
        m_name.SetValue(CTQValue(Text(pin->GetName()).c_str()), this);
    Recompute();
}

}  // namespace qev::editor
