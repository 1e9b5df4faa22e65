#include "hosts/editor/views/generator_views.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "hosts/editor/interaction/generator_values.h"
#include "hosts/editor/views/gui_mdi.h"
#include "hosts/editor/views/patch_view.h"
#include "hosts/editor/views/view_look.h"
#include "qev/IScalarDatatypes.h"

namespace qev::editor {

namespace {

constexpr const char* kValueKey = "Settings.value";
constexpr const char* kBangKey = "Settings.bang";

CTQPropertyCategory& BehaviourCategory()
{
    static CTQPropertyCategory category("Behaviour", nullptr, true);
    return category;
}

CTQValue FontValue()
{
    const LOGFONTA font = FrameFont();
    return CTQValue(&font);
}

double Number(const CTQValue& value)
{
    return value.GetType() == CTQValue::vtInt ? static_cast<double>(value.GetInt()) : value.GetDouble();
}

bool IsSetting(const CTQProperty* property, const char* key)
{
    const CTQPropertyCategory* category = property->GetCategory();
    return category != nullptr && std::string_view(category->GetName().GetString()) == "Settings" &&
           std::string_view(property->GetName().GetString()) == key;
}

std::string_view NameOf(const CTQProperty* property) { return property->GetName().GetString(); }

}  // namespace

// ---- Controls -----------------------------------------------------------------------------------

CGeneratorView::CGeneratorView(GeneratorKind kind, double width, double height, double minWidth, double minHeight)
    : m_kind(kind)
{
    SetResizable(true);
    SetKeepSize(true);
    CTQDomainT<double> w, h;
    w.lowerType = h.lowerType = CTQDomainT<double>::bdInclusive;
    w.lower = minWidth;
    h.lower = minHeight;
    SetSize(width, height, this);
    SizeProperty().SetDomains(w, h);
}

CGeneratorView::~CGeneratorView() = default;

std::string CGeneratorView::GetCaption() const
{
    const CTQProperty* caption = FindProperty("Appearance.Caption");
    return caption != nullptr ? caption->GetValue().GetString() : std::string();
}

LOGFONTA CGeneratorView::GetFont() const
{
    const CTQProperty* font = FindProperty("Appearance.Font");
    return font != nullptr && font->GetValue().GetFont() != nullptr ? *font->GetValue().GetFont() : FrameFont();
}

COLORREF CGeneratorView::GetFontColor() const
{
    const CTQProperty* color = FindProperty("Appearance.FontColor");
    return color != nullptr ? color->GetValue().GetColor() : SystemColor(COLOR_WINDOWTEXT);
}

COLORREF CGeneratorView::GetFillColor() const
{
    const CTQProperty* color = FindProperty("Appearance.FillColor");
    return color != nullptr ? color->GetValue().GetColor() : SystemColor(COLOR_BTNFACE);
}

bool CGeneratorView::IsFlat() const
{
    const CTQProperty* flat = FindProperty("Appearance.Flat");
    return flat == nullptr || flat->GetValue().AsBool(false);
}

double CGeneratorView::GetZoom() const { return GetView() != nullptr ? GetView()->GetZoom() : 1.0; }

CTQProperty* CGeneratorView::ValueProperty() const { return ArePinsBuilt() ? FindProperty(kValueKey) : nullptr; }

void CGeneratorView::FireBang()
{
    if (CTQProperty* bang = ArePinsBuilt() ? FindProperty(kBangKey) : nullptr)
        bang->SetValue(CTQValue(), nullptr);
}

void CGeneratorView::SendValue(const CTQValue& value)
{
    if (CTQProperty* property = ValueProperty())
        property->SetValue(value, nullptr);
}

void CGeneratorView::CreateControl()
{
    auto* view = dynamic_cast<CPatchView*>(GetView());
    if (m_control || view == nullptr || view->GetGeneratorControls() == nullptr)
        return;
    const int orientation = GetOrientation();
    m_control = view->GetGeneratorControls()->CreateControl(m_kind, orientation == 2 || orientation == 4, *this);
    if (m_control) {
        SetUpControl();
        PlaceControl();
        UpdateControlEnabled();
    }
}

void CGeneratorView::DestroyControl() { m_control.reset(); }

bool CGeneratorView::ControlShouldBeEnabled() const
{
    const auto* view = dynamic_cast<const CPatchView*>(GetView());
    if (view == nullptr || !view->IsRunning() || !IsActive())
        return false;
    const CTQProperty_Boolean* status = const_cast<CGeneratorView*>(this)->Parameters().GetActiveStatusItem();
    return status != nullptr && !status->GetValue().IsNull() && status->GetValue().AsBool(false);
}

void CGeneratorView::UpdateControlEnabled()
{
    if (m_control)
        m_control->SetEnabled(ControlShouldBeEnabled());
}

void CGeneratorView::OnAttached()
{
    CreateControl();
    CBlockView::OnAttached();
    // The parameters are there now: the control shows the block's value.
    if (m_control)
        SetUpControl();
}

void CGeneratorView::OnDetach()
{
    CBlockView::OnDetach();
    DestroyControl();
}

void CGeneratorView::RecalcBounds()
{
    CBlockView::RecalcBounds();
    PlaceControl();
}

void CGeneratorView::OnScroll()
{
    CBlockView::OnScroll();
    PlaceControl();
}

void CGeneratorView::PlaceControl()
{
    const CTQDrawView* view = GetView();
    if (!m_control || view == nullptr)
        return;
    const CTQRectReal area = GetControlArea();
    const CTQPointReal topLeft = view->CanvasToClient(view->ZoomPoint({area.left, area.top}));
    const CTQPointReal bottomRight = view->CanvasToClient(view->ZoomPoint({area.right, area.bottom}));
    m_control->SetPlacement({static_cast<LONG>(std::lround(topLeft.x)), static_cast<LONG>(std::lround(topLeft.y)),
                             static_cast<LONG>(std::lround(bottomRight.x)),
                             static_cast<LONG>(std::lround(bottomRight.y))});
}

void CGeneratorView::UpdateCommands()
{
    CBlockView::UpdateCommands();
    UpdateControlEnabled();
}

void CGeneratorView::OnEditModeChanged()
{
    CBlockView::OnEditModeChanged();
    UpdateControlEnabled();
}

void CGeneratorView::ReportLoadFailure(const char* key, const std::exception_ptr& failure)
{
    ReportLoadError(key, failure);
}

// ---- Buttons ------------------------------------------------------------------------------------

CButtonGeneratorView::CButtonGeneratorView(GeneratorKind kind, const char* caption, COLORREF fill)
    : CGeneratorView(kind, 80, 50, 20, 20),
      m_caption("Appearance.Caption", "Caption", "", &AppearanceCategory(), CTQValue(caption), nullptr),
      m_font("Appearance.Font", "Font", "", &AppearanceCategory(), FontValue(), nullptr),
      m_fontColor("Appearance.FontColor", "Font Color", "", &AppearanceCategory(),
                  CTQValue(SystemColor(COLOR_WINDOWTEXT)), nullptr),
      m_fillColor("Appearance.FillColor", "Fill Color", "", &AppearanceCategory(), CTQValue(fill), nullptr)
{
    for (CTQProperty* p : std::initializer_list<CTQProperty*>{&m_caption, &m_font, &m_fontColor, &m_fillColor})
        AddProperty(p);
}

CButtonGeneratorView::~CButtonGeneratorView()
{
    for (CTQProperty* p : std::initializer_list<CTQProperty*>{&m_caption, &m_font, &m_fontColor, &m_fillColor})
        RemoveProperty(p);
}

void CButtonGeneratorView::SetUpControl()
{
    GetControl()->SetText(GetCaption());
    GetControl()->RefreshLook();
}

void CButtonGeneratorView::OnChangedProperty(CTQProperty* property, const CTQValue& previous)
{
    if (GetControl() != nullptr) {
        if (property == &m_font || property == &m_fontColor || property == &m_fillColor)
            GetControl()->RefreshLook();
        else if (property == &m_caption)
            GetControl()->SetText(GetCaption());
    }
    CGeneratorView::OnChangedProperty(property, previous);
}

void CButtonGeneratorView::SaveGuiState()
{
    CGeneratorView::SaveGuiState();
    Qev::IPropertyContainer* object = Container();
    SetGuiString(object, "Appearance.Caption", GetCaption());
    const LOGFONTA font = GetFont();
    SetGuiFont(object, "Appearance.Font", &font);
    SetGuiColor(object, "Appearance.FontColor", GetFontColor());
    SetGuiColor(object, "Appearance.FillColor", GetFillColor());
}

void CButtonGeneratorView::LoadGuiState()
{
    CGeneratorView::LoadGuiState();
    Qev::IPropertyContainer* object = Container();
    const auto read = [&](const char* key, auto&& body) {
        try {
            body();
        } catch (...) {
            ReportLoadFailure(key, std::current_exception());
        }
    };
    read("Appearance.Caption",
         [&] { m_caption.SetValue(CTQValue(GetGuiString(object, "Appearance.Caption").c_str()), this); });
    read("Appearance.Font", [&] {
        const LOGFONTA font = GetGuiFont(object, "Appearance.Font");
        m_font.SetValue(CTQValue(&font), this);
    });
    read("Appearance.FontColor",
         [&] { m_fontColor.SetValue(CTQValue(GetGuiColor(object, "Appearance.FontColor")), this); });
    read("Appearance.FillColor",
         [&] { m_fillColor.SetValue(CTQValue(GetGuiColor(object, "Appearance.FillColor")), this); });
    // The view set them as the sender: the control learns of them here.
    if (GetControl() != nullptr)
        SetUpControl();
}

CBangGeneratorView::CBangGeneratorView()
    : CButtonGeneratorView(GeneratorKind::kBang, "Bang Generator", SystemColor(COLOR_BTNFACE)),
      m_flat("Appearance.Flat", "Flat", "", &AppearanceCategory(), CTQValue(false), nullptr)
{
    AddProperty(&m_flat);
}

CBangGeneratorView::~CBangGeneratorView() { RemoveProperty(&m_flat); }

void CBangGeneratorView::OnChangedProperty(CTQProperty* property, const CTQValue& previous)
{
    if (property == &m_flat && GetControl() != nullptr)
        GetControl()->RefreshLook();
    CButtonGeneratorView::OnChangedProperty(property, previous);
}

void CBangGeneratorView::SaveGuiState()
{
    CButtonGeneratorView::SaveGuiState();
    SetGuiInt(Container(), "Appearance.Flat", IsFlat() ? 1 : 0);
}

void CBangGeneratorView::LoadGuiState()
{
    CButtonGeneratorView::LoadGuiState();
    try {
        m_flat.SetValue(CTQValue(GetGuiInt(Container(), "Appearance.Flat") != 0), this);
    } catch (...) {
        ReportLoadFailure("Appearance.Flat", std::current_exception());
    }
    if (GetControl() != nullptr)
        GetControl()->RefreshLook();
}

CBoolGeneratorView::CBoolGeneratorView()
    : CButtonGeneratorView(GeneratorKind::kBool, "Bool Generator", SystemColor(COLOR_WINDOW))
{
}

void CBoolGeneratorView::SetUpControl()
{
    CButtonGeneratorView::SetUpControl();
    if (const CTQProperty* value = FindProperty(kValueKey))
        GetControl()->SetOn(value->GetValue().AsBool(false));
}

void CBoolGeneratorView::OnChangedProperty(CTQProperty* property, const CTQValue& previous)
{
    if (GetControl() != nullptr && IsSetting(property, kValueKey))
        GetControl()->SetOn(property->GetValue().AsBool(false));
    CButtonGeneratorView::OnChangedProperty(property, previous);
}

void CBoolGeneratorView::UpdateParameterProperty(CTQProperty* property, const Qev::IDatatype* value)
{
    CButtonGeneratorView::UpdateParameterProperty(property, value);
    if (ArePinsBuilt() && property != nullptr && IsSetting(property, kValueKey) && GetControl() != nullptr)
        GetControl()->SetOn(property->GetValue().AsBool(false));
}

// ---- Sliders ------------------------------------------------------------------------------------

CSliderGeneratorView::CSliderGeneratorView(GeneratorKind kind, std::unique_ptr<CTQProperty> min,
                                           std::unique_ptr<CTQProperty> max, std::unique_ptr<CTQProperty> step)
    : CGeneratorView(kind, 150, 20, 40, 20),
      m_min(std::move(min)),
      m_max(std::move(max)),
      m_step(std::move(step)),
      m_invert("Behaviour.Invert", "Invert", "", &BehaviourCategory(), CTQValue(false), nullptr)
{
    for (CTQProperty* p : std::initializer_list<CTQProperty*>{m_min.get(), m_max.get(), m_step.get(), &m_invert})
        AddProperty(p);
}

CSliderGeneratorView::~CSliderGeneratorView()
{
    for (CTQProperty* p : std::initializer_list<CTQProperty*>{m_min.get(), m_max.get(), m_step.get(), &m_invert})
        RemoveProperty(p);
}

double CSliderGeneratorView::GetMinimum() const { return Number(m_min->GetValue()); }
double CSliderGeneratorView::GetMaximum() const { return Number(m_max->GetValue()); }
double CSliderGeneratorView::GetStep() const { return Number(m_step->GetValue()); }

void CSliderGeneratorView::ApplyRange()
{
    if (GetControl() != nullptr)
        GetControl()->SetRange(GetMinimum(), GetMaximum(), GetStep(), IsInverted());
}

void CSliderGeneratorView::ShowValue(const CTQValue& value)
{
    if (GetControl() != nullptr && !value.IsNull() && !value.IsEmpty())
        GetControl()->SetPosition(Number(value));
}

void CSliderGeneratorView::SetUpControl()
{
    ApplyRange();
    if (const CTQProperty* value = FindProperty(kValueKey))
        ShowValue(value->GetValue());
}

void CSliderGeneratorView::OnChangedProperty(CTQProperty* property, const CTQValue& previous)
{
    if (property == m_min.get() || property == m_max.get() || property == m_step.get() || property == &m_invert) {
        if (GetControl() != nullptr) {
            ApplyRange();
            if (const CTQProperty* value = ValueProperty())
                ShowValue(value->GetValue());
            UpdateControlEnabled();
        }
        UpdateRangeLimits();
    } else if (IsOrientationProperty(property) && IsOnCanvas() && !previous.IsEmpty() && !previous.IsNull()) {
        const auto vertical = [](int o) { return o == 2 || o == 4; };
        if (vertical(previous.GetInt()) != vertical(property->GetValue().GetInt())) {
            DestroyControl();
            CreateControl();
        }
    } else if (IsSetting(property, kValueKey)) {
        ShowValue(property->GetValue());
        UpdateControlEnabled();
    }
    CGeneratorView::OnChangedProperty(property, previous);
}

void CSliderGeneratorView::UpdateParameterProperty(CTQProperty* property, const Qev::IDatatype* value)
{
    CGeneratorView::UpdateParameterProperty(property, value);
    if (ArePinsBuilt() && property != nullptr && IsSetting(property, kValueKey))
        ShowValue(property->GetValue());
}

void CSliderGeneratorView::UpdateCommands()
{
    CGeneratorView::UpdateCommands();
    if (ArePinsBuilt())
        if (const CTQProperty* value = ValueProperty())
            ShowValue(value->GetValue());
}

void CSliderGeneratorView::SaveGuiState()
{
    CGeneratorView::SaveGuiState();
    Qev::IPropertyContainer* object = Container();
    const bool integral = GetKind() == GeneratorKind::kInt;
    for (CTQProperty* p : {m_min.get(), m_max.get(), m_step.get()}) {
        if (integral)
            SetGuiInt(object, p->GetName().GetString(), p->GetValue().GetInt());
        else
            SetGuiDouble(object, p->GetName().GetString(), p->GetValue().GetDouble());
    }
    SetGuiInt(object, "Behaviour.Invert", IsInverted() ? 1 : 0);
}

void CSliderGeneratorView::LoadGuiState()
{
    CGeneratorView::LoadGuiState();
    Qev::IPropertyContainer* object = Container();
    const bool integral = GetKind() == GeneratorKind::kInt;
    for (CTQProperty* p : {m_min.get(), m_max.get(), m_step.get()}) {
        const char* key = p->GetName().GetString();
        try {
            if (integral)
                p->SetValue(CTQValue(static_cast<long>(GetGuiInt(object, key))), this);
            else
                p->SetValue(CTQValue(GetGuiDouble(object, key)), this);
        } catch (...) {
            ReportLoadFailure(key, std::current_exception());
        }
    }
    try {
        m_invert.SetValue(CTQValue(GetGuiInt(object, "Behaviour.Invert") != 0), this);
    } catch (...) {
        ReportLoadFailure("Behaviour.Invert", std::current_exception());
    }
    if (integral)
        UpdateRangeLimits();
    ApplyRange();
}

CIntGeneratorView::CIntGeneratorView()
    : CSliderGeneratorView(
          GeneratorKind::kInt,
          std::make_unique<CTQProperty_Integer>("Behaviour.RangeMin", "Min.Val.", "", &BehaviourCategory(),
                                                CTQValue(0L), nullptr),
          std::make_unique<CTQProperty_Integer>("Behaviour.RangeMax", "Max.Val.", "", &BehaviourCategory(),
                                                CTQValue(100L), nullptr),
          std::make_unique<CTQProperty_Integer>("Behaviour.Step", "Step", "", &BehaviourCategory(), CTQValue(1L),
                                                nullptr))
{
    UpdateRangeLimits();
}

void CIntGeneratorView::UpdateRangeLimits()
{
    using Domain = CTQDomainT<std::int32_t>;
    const std::int32_t m = m_min->GetValue().GetInt();
    const std::int32_t M = m_max->GetValue().GetInt();
    auto& min = static_cast<CTQProperty_Integer&>(*m_min);
    auto& max = static_cast<CTQProperty_Integer&>(*m_max);
    auto& step = static_cast<CTQProperty_Integer&>(*m_step);
    const bool possible = M > -kLimit && m < kLimit && static_cast<std::int64_t>(M) - m > 0;
    if (M > -kLimit)
        min.SetDomain({Domain::bdInclusive, -kLimit, Domain::bdExclusive, M});
    if (M > -kLimit && m < kLimit)
        max.SetDomain({Domain::bdExclusive, m, Domain::bdInclusive, kLimit});
    if (possible) {
        step.SetDomain({Domain::bdInclusive, 1, Domain::bdInclusive, M - m});
        return;
    }
    // An impossible range starts again from the defaults.
    min.SetDomain({Domain::bdInclusive, -kLimit, Domain::bdExclusive, 100});
    max.SetDomain({Domain::bdExclusive, 0, Domain::bdInclusive, kLimit});
    step.SetDomain({Domain::bdInclusive, 1, Domain::bdInclusive, 100});
    min.SetValue(CTQValue(0L), nullptr);
    max.SetValue(CTQValue(100L), nullptr);
    step.SetValue(CTQValue(1L), nullptr);
}

CDoubleGeneratorView::CDoubleGeneratorView()
    : CSliderGeneratorView(
          GeneratorKind::kDouble,
          std::make_unique<CTQProperty_Real>("Behaviour.RangeMin", "Min.Val.", "", &BehaviourCategory(),
                                             CTQValue(0.0), nullptr),
          std::make_unique<CTQProperty_Real>("Behaviour.RangeMax", "Max.Val.", "", &BehaviourCategory(),
                                             CTQValue(1.0), nullptr),
          std::make_unique<CTQProperty_Real>("Behaviour.Step", "Step", "", &BehaviourCategory(), CTQValue(0.01),
                                             nullptr))
{
    UpdateRangeLimits();
}

void CDoubleGeneratorView::UpdateRangeLimits()
{
    using Domain = CTQDomainT<double>;
    const double m = m_min->GetValue().GetDouble();
    const double M = m_max->GetValue().GetDouble();
    static_cast<CTQProperty_Real&>(*m_min).SetDomain({Domain::bdNone, 0, Domain::bdExclusive, M});
    static_cast<CTQProperty_Real&>(*m_max).SetDomain({Domain::bdExclusive, m, Domain::bdNone, 0});
    const Domain step{Domain::bdExclusive, 0, Domain::bdInclusive, M - m};
    step.Check();  // a range of no width: the step keeps its limits
    static_cast<CTQProperty_Real&>(*m_step).SetDomain(step);
}

// ---- Constants ----------------------------------------------------------------------------------

CConstGeneratorView::CConstGeneratorView(int kind)
    : m_kind(kind),
      m_font("Appearance.Font", "Font", "", &AppearanceCategory(), FontValue(), nullptr),
      m_fontColor("Appearance.FontColor", "Font Color", "", &AppearanceCategory(),
                  CTQValue(SystemColor(COLOR_WINDOWTEXT)), nullptr),
      m_margins("Appearance.Margins", "Margins", "", &AppearanceCategory(), CTQValue(CTQPointReal{5, 5}), nullptr),
      m_hAlign("Appearance.HorzAlign", "Horz.Align.", "", &AppearanceCategory(), CTQValue(2L), nullptr),
      m_vAlign("Appearance.VertAlign", "Vert.Align.", "", &AppearanceCategory(), CTQValue(2L), nullptr)
{
    for (const char* item : {"Left", "Right", "Centered"})
        m_hAlign.AddItem(item);
    for (const char* item : {"Top", "Bottom", "Centered"})
        m_vAlign.AddItem(item);
    for (CTQProperty* p : std::initializer_list<CTQProperty*>{&m_font, &m_fontColor, &m_margins, &m_hAlign, &m_vAlign})
        AddProperty(p);
    SetResizable(true);
    SetOwnerDrawn(true);
    CTQDomainT<double> w, h;
    w.lowerType = h.lowerType = CTQDomainT<double>::bdInclusive;
    w.lower = 40;
    h.lower = 20;
    SetSize(80, 40, this);
    SizeProperty().SetDomains(w, h);
}

CConstGeneratorView::~CConstGeneratorView()
{
    for (CTQProperty* p : std::initializer_list<CTQProperty*>{&m_font, &m_fontColor, &m_margins, &m_hAlign, &m_vAlign})
        RemoveProperty(p);
}

void CConstGeneratorView::UpdateValueText()
{
    std::optional<double> number;
    try {
        const CTQProperty* value = FindProperty(kValueKey);
        if (value != nullptr && !value->GetValue().IsNull() && !value->GetValue().IsEmpty())
            number = Number(value->GetValue());
    } catch (...) {
    }
    m_valueText = ConstantValueText(m_kind, number);
}

void CConstGeneratorView::OnAttached()
{
    CBlockView::OnAttached();
    UpdateValueText();
}

void CConstGeneratorView::OnDetach()
{
    CBlockView::OnDetach();
    m_valueText.clear();
}

void CConstGeneratorView::OnChangedProperty(CTQProperty* property, const CTQValue& previous)
{
    const CTQPropertyCategory* category = property->GetCategory();
    const std::string_view name = category != nullptr ? category->GetName().GetString() : "";
    if (name == "Settings" && NameOf(property) == kValueKey)
        UpdateValueText();
    CBlockView::OnChangedProperty(property, previous);
    if (name == "Appearance" || name == "Settings")
        Invalidate(false);
}

void CConstGeneratorView::UpdateParameterProperty(CTQProperty* property, const Qev::IDatatype* value)
{
    CBlockView::UpdateParameterProperty(property, value);
    const CTQPropertyCategory* category = property != nullptr ? property->GetCategory() : nullptr;
    if (category != nullptr && std::string_view(category->GetName().GetString()) == "Settings")
        UpdateValueText();
    Invalidate(false);
}

void CConstGeneratorView::DrawExtra(IDrawSurface& surface, const CTQRectReal& /*logical*/, const CTQRect& /*device*/)
{
    const CTQDrawView* view = GetView();
    if (view == nullptr)
        return;
    const LOGFONTA* font = m_font.GetValue().GetFont();
    const CTQPointReal margins = m_margins.GetValue().GetPointReal();
    CTQTextInRect text;
    text.text = m_valueText.c_str();
    text.rect = GetBodyRect();
    text.marginX = margins.x;
    text.marginY = margins.y;
    text.orientation = GetOrientation();
    text.hAlign = m_hAlign.GetValue().GetInt();
    text.vAlign = m_vAlign.GetValue().GetInt();
    text.fontFamily = font != nullptr ? font->lfFaceName : "Tahoma";
    text.fontSize = font != nullptr ? FontPixels(*font) : FontPixels(FrameFont());
    text.textColor = tqc::TranslateColor(m_fontColor.GetValue().GetColor(), nullptr, RGB(0, 0, 0));
    text.backColor = RGB(255, 255, 255);
    surface.DrawTextInRect(text, view->GetZoom());
}

void CConstGeneratorView::SaveGuiState()
{
    CBlockView::SaveGuiState();
    Qev::IPropertyContainer* object = Container();
    const CTQPointReal margins = m_margins.GetValue().GetPointReal();
    SetGuiPoint(object, "Appearance.Margins", margins.x, margins.y);
    SetGuiFont(object, "Appearance.Font", m_font.GetValue().GetFont());
    SetGuiColor(object, "Appearance.FontColor", m_fontColor.GetValue().GetColor());
    SetGuiInt(object, "Appearance.HorzAlign", m_hAlign.GetValue().GetInt());
    SetGuiInt(object, "Appearance.VertAlign", m_vAlign.GetValue().GetInt());
}

void CConstGeneratorView::LoadGuiState()
{
    CBlockView::LoadGuiState();
    Qev::IPropertyContainer* object = Container();
    const auto read = [&](const char* key, auto&& body) {
        try {
            body();
        } catch (...) {
            ReportLoadError(key, std::current_exception());
        }
    };
    read("Appearance.Margins", [&] { m_margins.SetValue(CTQValue(GetGuiPoint(object, "Appearance.Margins")), this); });
    read("Appearance.Font", [&] {
        const LOGFONTA font = GetGuiFont(object, "Appearance.Font");
        m_font.SetValue(CTQValue(&font), this);
    });
    read("Appearance.FontColor",
         [&] { m_fontColor.SetValue(CTQValue(GetGuiColor(object, "Appearance.FontColor")), this); });
    read("Appearance.HorzAlign",
         [&] { m_hAlign.SetValue(CTQValue(static_cast<long>(GetGuiInt(object, "Appearance.HorzAlign"))), this); });
    read("Appearance.VertAlign",
         [&] { m_vAlign.SetValue(CTQValue(static_cast<long>(GetGuiInt(object, "Appearance.VertAlign"))), this); });
}

CBlockView* CreateGeneratorView(const char* classId)
{
    const std::string_view id = classId != nullptr ? classId : "";
    if (id == "bang_generator")
        return new CBangGeneratorView();
    if (id == "bool_generator")
        return new CBoolGeneratorView();
    if (id == "int_generator")
        return new CIntGeneratorView();
    if (id == "double_generator")
        return new CDoubleGeneratorView();
    if (id == "int_const_generator")
        return new CConstGeneratorView(0);
    if (id == "double_const_generator")
        return new CConstGeneratorView(1);
    return nullptr;
}

}  // namespace qev::editor
