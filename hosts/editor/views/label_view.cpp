#include "hosts/editor/views/label_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/drawing/text.h"
#include "hosts/editor/views/gui_mdi.h"
#include "hosts/editor/views/view_look.h"

namespace qev::editor {

CLabelObjectClass::CLabelObjectClass() : CGuiObjectClass(kGuiObjectLabel, 10700, 10701, 159) {}

CGuiObjectView* CLabelObjectClass::CreateView() const { return new CLabelObjectView(); }

const CLabelObjectClass& LabelObjectClass()
{
    static const CLabelObjectClass instance;
    return instance;
}

namespace {

CTQValue FrameFontValue()
{
    const LOGFONTA font = FrameFont();
    return CTQValue(&font);
}

}  // namespace

CLabelObjectView::CLabelObjectView()
    : m_text("Appearance.Text", "Text", "", &AppearanceCategory(), CTQValue(kLabelDefaultText), nullptr),
      m_fontColor("Appearance.FontColor", "Font Color", "", &AppearanceCategory(),
                  CTQValue(SystemColor(COLOR_WINDOWTEXT)), nullptr),
      m_font("Appearance.Font", "Font", "", &AppearanceCategory(), FrameFontValue(), nullptr),
      m_margins("Appearance.Margins", "Margins", "", &AppearanceCategory(),
                CTQValue(CTQSizeReal{kLabelMargin, kLabelMargin}), nullptr),
      m_hAlign("Appearance.HorzAlign", "Horz.Align.", "", &AppearanceCategory(), CTQValue(0L), nullptr),
      m_vAlign("Appearance.VertAlign", "Vert.Align.", "", &AppearanceCategory(), CTQValue(0L), nullptr)
{
    m_text.SetMultiline(true);
    for (const char* item : {"Left", "Right", "Centered"})
        m_hAlign.AddItem(item);
    for (const char* item : {"Top", "Bottom", "Centered"})
        m_vAlign.AddItem(item);
    for (CTQProperty* p : std::initializer_list<CTQProperty*>{&m_text, &m_fontColor, &m_font, &m_margins, &m_hAlign,
                                                              &m_vAlign})
        AddProperty(p);
    CTQDomainT<double> atLeast;
    atLeast.lowerType = CTQDomainT<double>::bdInclusive;
    atLeast.lower = kLabelMinSize;
    SizeProperty().SetDomains(atLeast, atLeast);
    SetSize(kLabelWidth, kLabelHeight, this);
    SetResizable(true);
    FindProperty("Appearance.BorderSize")->SetValue(CTQValue(0L), this);
    FindProperty("Appearance.Transparent")->SetValue(CTQValue(true), this);
    ShowClassName();
}

CLabelObjectView::~CLabelObjectView()
{
    for (CTQProperty* p : std::initializer_list<CTQProperty*>{&m_text, &m_fontColor, &m_font, &m_margins, &m_hAlign,
                                                              &m_vAlign})
        RemoveProperty(p);
}

std::string CLabelObjectView::GetText() const
{
    const char* text = m_text.GetValue().GetString();
    return text != nullptr ? text : "";
}

void CLabelObjectView::OnChangedProperty(CTQProperty* property, const CTQValue& previous)
{
    if (property->GetCategory() == &AppearanceCategory())
        Invalidate(true);
    if (!m_fitting) {
        if (property == &SizeProperty()) {
            m_givenSize = GetSize();
            FitText();
        } else if (property == &m_text || property == &m_font || property == &m_margins ||
                   property == &OrientationProperty()) {
            FitText();
        }
    }
    Base::OnChangedProperty(property, previous);
}

CTQSizeReal MeasureLabelLines(const std::string& text, const char* family, double size, double maxWidth)
{
    if (const CTQTextMeasurer& measure = GetTextMeasurer())
        return measure(text, family, size, maxWidth);
    tqc::draw::FontSpec font;
    font.family = family;
    font.pixelSize = size;
    tqc::draw::TextExtent extent = tqc::draw::measureText(text, font);
    if (extent.width > maxWidth)
        extent = tqc::draw::measureText(text, font, maxWidth);
    return {std::ceil(std::min(extent.width, maxWidth)), std::ceil(extent.height)};
}

CTQSizeReal CLabelObjectView::TextSize() const
{
    std::string family;
    const CTQTextInRect look = TextLayout(family);
    const double marginX = std::max(0.0, look.marginX), marginY = std::max(0.0, look.marginY);
    CTQSizeReal size{2 * marginX, 2 * marginY};
    if (const std::string content = GetText(); !content.empty()) {
        // The lines break at spaces only where the widest side a canvas object
        // takes cannot hold them.
        const double room = std::max(1.0, kMaxObjectSide - 2 * marginX);
        const CTQSizeReal lines = MeasureLabelLines(content, family.c_str(), look.fontSize, room);
        // Whole pixels of text inside the margins as the drawing rounds them.
        size = {std::ceil(lines.cx + 2 * marginX) + 1, std::ceil(lines.cy + 2 * marginY) + 1};
    }
    if (look.orientation == 2 || look.orientation == 4)
        std::swap(size.cx, size.cy);
    const auto bounded = [](double side) { return std::clamp(side, kLabelMinSize, kMaxObjectSide); };
    return {bounded(size.cx), bounded(size.cy)};
}

void CLabelObjectView::FitText()
{
    const CTQSizeReal text = TextSize();
    const CTQSizeReal fitted{std::max(m_givenSize.cx, text.cx), std::max(m_givenSize.cy, text.cy)};
    const CTQSizeReal now = GetSize();
    if (fitted.cx == now.cx && fitted.cy == now.cy)
        return;
    m_fitting = true;
    try {
        SetSize(fitted.cx, fitted.cy);
    } catch (...) {
        m_fitting = false;
        throw;
    }
    m_fitting = false;
}

CTQTextInRect CLabelObjectView::TextLayout(std::string& fontFamily) const
{
    const LOGFONTA* font = m_font.GetValue().GetFont();
    const LOGFONTA chosen = font != nullptr ? *font : FrameFont();
    fontFamily = chosen.lfFaceName;
    const CTQSizeReal margins = m_margins.GetValue().GetSize();
    CTQTextInRect text;
    text.rect = GetBodyRect();
    text.marginX = margins.cx;
    text.marginY = margins.cy;
    text.orientation = GetOrientation();
    text.hAlign = m_hAlign.GetValue().GetInt();
    text.vAlign = m_vAlign.GetValue().GetInt();
    text.fontFamily = fontFamily.c_str();
    text.fontSize = FontPixels(chosen);
    text.textColor = tqc::TranslateColor(m_fontColor.GetValue().GetColor(), nullptr, RGB(0, 0, 0));
    const COLORREF white = RGB(255, 255, 255);
    text.backColor = IsTransparent() ? white : tqc::TranslateColor(GetFillColor(), nullptr, white);
    text.mirror = true;
    return text;
}

void CLabelObjectView::Draw(IDrawSurface& surface)
{
    Base::Draw(surface);
    const CTQDrawView* view = GetView();
    const std::string content = GetText();
    if (view == nullptr || content.empty())
        return;
    std::string family;
    CTQTextInRect text = TextLayout(family);
    text.text = content.c_str();
    view->DrawTextInRect(surface, text);
}

namespace {

// The label's own keys after the GUI object's, in the order they are written.
constexpr const char* kLabelKeys[] = {
    "Appearance.Orientation", "Appearance.Size",     "Appearance.FillColor", "Appearance.Transparent",
    "Appearance.BorderColor", "Appearance.BorderSize", "Appearance.Text",    "Appearance.Margins",
    "Appearance.Font",        "Appearance.FontColor", "Appearance.HorzAlign", "Appearance.VertAlign"};

}  // namespace

void CLabelObjectView::SaveGuiState()
{
    CGuiObjectView::SaveGuiState();
    Qev::IPropertyContainer* object = Container();
    for (const char* key : kLabelKeys)
        SetGuiProperty(object, *FindProperty(key));
}

void CLabelObjectView::LoadGuiState()
{
    CGuiObjectView::LoadGuiState();
    for (const char* key : kLabelKeys)
        LoadKey(key, [&](auto* object, const char* name) {
            if (CTQProperty* size = FindProperty(name); size == &SizeProperty()) {
                const CTQPointReal stored = ReadBoundedSize(name, GetSize());
                SetSize(stored.x, stored.y);
            } else {
                GetGuiProperty(object, *size, nullptr);
            }
        });
}

}  // namespace qev::editor
