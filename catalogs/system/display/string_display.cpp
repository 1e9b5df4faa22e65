#include "catalogs/system/display/string_display.h"

#include <cmath>
#include <cstring>

#include "catalogs/system/system_messages.h"
#include "common/drawing/color.h"
#include "qev/IException.h"
#include "qev/IKernelEventDispatcher.h"
#include "sdk/block_limits.h"

namespace Qev {

using namespace system;

namespace {

constexpr const char* kInput = "string";
constexpr const char* kFont = "font";
constexpr const char* kColor = "color";
constexpr const char* kBackground = "background_color";
constexpr const char* kLines = "number_of_lines";
constexpr const char* kColumns = "number_of_columns";
constexpr const char* kAlignment = "aligment";
constexpr int kTabWidth = 8;

FONT_VALUE DefaultFont()
{
    FONT_VALUE font{};
    font.height = 20.0;
    font.width = 10.0;
    font.weight = 1.0;
    std::strncpy(font.faceName, "Times new Roman", sizeof font.faceName - 1);
    return font;
}

tqc::draw::Rgba8 Colour(const RGB_COLOR_VALUE& value)
{
    return tqc::draw::color::fromUnitTruncated(value.red, value.green, value.blue);
}

}  // namespace

std::vector<std::string> DisplayLines(const std::string& text)
{
    std::vector<std::string> lines(1);
    bool inSeparators = false;
    for (const char c : text) {
        if (c == '\n' || c == '\r') {
            if (!inSeparators)
                lines.emplace_back();
            inSeparators = true;
            continue;
        }
        inSeparators = false;
        if (c == '\t')
            lines.back().append(kTabWidth, ' ');
        else
            lines.back().push_back(c);
    }
    return lines;
}

CStringDisplayImpl::CStringDisplayImpl(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    // Without the flag no display window is made for the block, in the editor
    // or at run time, and its text is never seen.
    m_ownerDrawn = true;
    ActivateOn({kInput});
}

CStringDisplayImpl::~CStringDisplayImpl() = default;

void CStringDisplayImpl::InitSignature()
{
    const FONT_VALUE kDefaultFont = DefaultFont();
    const RGB_COLOR_VALUE kBlack{0, 0, 0};
    const RGB_COLOR_VALUE kWhite{1, 1, 1};
    RegisterKernelParameter<IFont>(
        pin_info(kFont).name(IDS_STRING_DISPLAY_FONT).description(IDS_STRING_DISPLAY_FONT_DESCRIPTION).font_type(),
        "font", &kDefaultFont);
    RegisterKernelParameter<IRGBColor>(pin_info(kColor)
                                           .name(IDS_STRING_DISPLAY_COLOR)
                                           .description(IDS_STRING_DISPLAY_COLOR_DESCRIPTION)
                                           .rgbcolor_type(),
                                       "rgbcolor", &kBlack);
    RegisterKernelParameter<IRGBColor>(pin_info(kBackground)
                                           .name(IDS_STRING_DISPLAY_BACKGROUND)
                                           .description(IDS_STRING_DISPLAY_BACKGROUND_DESCRIPTION)
                                           .rgbcolor_type(),
                                       "rgbcolor", &kWhite);
    pin_info lines(kLines);
    lines.name("Number of lines")
        .description("The number of lines which compose the document on which the text is written");
    // The lines and the columns size the document, each at least a pixel.
    lines.int_domain(true).lower_bound(1, true);
    lines.bounds(BOUNDED_MEMORY, limits::kMaxImageSide);
    RegisterIntParameter(lines, kDefaultLines);
    pin_info columns(kColumns);
    columns.name("Number of columns")
        .description("The number of columns which compose the document on which the text is written");
    columns.int_domain(true).lower_bound(1, true);
    columns.bounds(BOUNDED_MEMORY, limits::kMaxImageSide);
    RegisterIntParameter(columns, kDefaultColumns);
    pin_info alignment(kAlignment);
    alignment.name(IDS_STRING_DISPLAY_ALIGNMENT).combo(3, true, true);
    RegisterIntParameter(alignment, kDefaultAlignment);
    SetComboItem(kAlignment, 0, IDS_STRING_DISPLAY_ALIGN_NEAR);
    SetComboItem(kAlignment, 1, IDS_STRING_DISPLAY_ALIGN_CENTER);
    SetComboItem(kAlignment, 2, IDS_STRING_DISPLAY_ALIGN_FAR);
    RegisterKernelInput(
        pin_info(kInput).name(IDS_STRING_DISPLAY_INPUT).description(IDS_STRING_DISPLAY_INPUT_DESCRIPTION).required(true),
        "string");
    BindParameters();
    CopySettings();
}

void CStringDisplayImpl::BindParameters()
{
    m_font = GetParameterDatatype<IFont>(kFont);
    m_color = GetParameterDatatype<IRGBColor>(kColor);
    m_background = GetParameterDatatype<IRGBColor>(kBackground);
    m_lines = GetParameterDatatype<IInt>(kLines);
    m_columns = GetParameterDatatype<IInt>(kColumns);
    m_alignment = GetParameterDatatype<IInt>(kAlignment);
}

void CStringDisplayImpl::CheckSignature()
{
    BindParameters();
    GetInputSignature(kInput);
    CopySettings();
}

void CStringDisplayImpl::DoneSignature()
{
    m_font = nullptr;
    m_color = m_background = nullptr;
    m_lines = m_columns = m_alignment = nullptr;
}

void CStringDisplayImpl::CopySettings()
{
    const std::lock_guard lock(m_lock);
    m_settings.font = *m_font->GetValue();
    m_settings.color = *m_color->GetValue();
    m_settings.background = *m_background->GetValue();
    m_settings.alignment = m_alignment->GetValue();
    m_settingsChanged = true;
}

void CStringDisplayImpl::SetNonClientColour(const RGB_COLOR_VALUE& colour)
{
    m_ncRed = colour.red;
    m_ncGreen = colour.green;
    m_ncBlue = colour.blue;
}

void CStringDisplayImpl::Repaint()
{
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireOwnerDrawnAreaChanged(this, TIME_UNKNOWN);
}

void CStringDisplayImpl::ResizeDocument()
{
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireDocumentSizeChanged(this);
}

void CStringDisplayImpl::OnChangedParameter(const std::string& id)
{
    if (!m_font)
        return;
    CopySettings();
    if (!IsRunning())
        return;
    if (id == kBackground) {
        SetNonClientColour(*m_background->GetValue());
        Repaint();
    } else if (id == kAlignment || id == kColor) {
        Repaint();
    } else if (id == kFont || id == kLines || id == kColumns) {
        ResizeDocument();
    }
}

bool CStringDisplayImpl::OnInit()
{
    {
        const std::lock_guard lock(m_lock);
        m_text.clear();
    }
    try {
        m_input = GetInputDatatype<IString>(kInput);
        return true;
    } catch (const IException&) {
        // A missing input object fails its cast as much as a lookup does.
        NotifyError("%s", LoadResourceString(IDS_STRING_DISPLAY_INIT_FAILED).c_str());
    }
    return false;
}

bool CStringDisplayImpl::OnExecute()
{
    const char* value = m_input ? m_input->GetValue() : nullptr;
    std::string text = value ? value : "";
    {
        const std::lock_guard lock(m_lock);
        if (text == m_text)
            return true;
        m_text.swap(text);
    }
    Repaint();
    return true;
}

void CStringDisplayImpl::OnDone() { m_input = nullptr; }

SIZE CStringDisplayImpl::GetDocumentSize()
{
    const FONT_VALUE font = m_font ? *m_font->GetValue() : DefaultFont();
    double cellWidth = 0, cellHeight = 0;
    if (font.width != 0)
        cellWidth = std::fabs(font.width);
    else if (font.height == 0)
        cellWidth = kDefaultCellWidth;
    else
        cellWidth = std::fabs(font.height / kCellAspect);
    if (font.height != 0)
        cellHeight = std::fabs(font.height);
    else if (font.width == 0)
        cellHeight = kDefaultCellHeight;
    else
        cellHeight = std::fabs(font.width * kCellAspect);
    const std::int32_t columns = m_columns ? m_columns->GetValue() : kDefaultColumns;
    const std::int32_t lines = m_lines ? m_lines->GetValue() : kDefaultLines;
    m_documentSize = {columns * static_cast<std::int32_t>(cellWidth), lines * static_cast<std::int32_t>(cellHeight)};
    return m_documentSize;
}

bool CStringDisplayImpl::InvalidateDrawingResources(std::int32_t window)
{
    CCatalogBlock::InvalidateDrawingResources(window);
    if (m_zoomedFont.Made())
        return true;
    Settings settings;
    {
        const std::lock_guard lock(m_lock);
        settings = m_settings;
        m_settingsChanged = false;
    }
    m_zoomedFont.Update(settings.font, true, 1.0, 1.0);
    m_backgroundColour = Colour(settings.background);
    m_brush = true;
    SetNonClientColour(settings.background);
    return m_zoomedFont.Made() && m_brush;
}

bool CStringDisplayImpl::ReleaseDrawingResources()
{
    m_zoomedFont.Release();
    m_brush = false;
    return CCatalogBlock::ReleaseDrawingResources();
}

void CStringDisplayImpl::DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& source,
                                            const BlockRect& destination, std::int32_t)
{
    if (!canvas)
        return;
    std::string text;
    Settings settings;
    bool changed = false;
    std::int32_t lineCount = kDefaultLines;
    {
        const std::lock_guard lock(m_lock);
        text = m_text;
        settings = m_settings;
        lineCount = m_lines ? m_lines->GetValue() : kDefaultLines;
        changed = m_settingsChanged;
        m_settingsChanged = false;
    }
    if (source.width == 0 || source.height == 0)
        return;
    const double horizontal = destination.width / source.width;
    const double vertical = destination.height / source.height;
    if (m_zoomedFont.Update(settings.font, changed, horizontal, vertical) || !m_brush) {
        m_backgroundColour = Colour(settings.background);
        m_brush = true;
        SetNonClientColour(settings.background);
        // The margins take the new background too.
        CCatalogBlock::InvalidateDrawingResources(0);
    }
    const tqc::draw::FontSpec& font = m_zoomedFont.Spec();
    const tqc::draw::Rgba8 textColour = Colour(settings.color);

    canvas->save();
    canvas->setTextColor(textColour);
    canvas->setTextBackground(m_backgroundColour);
    DrawNCAreas(canvas, &destination, 1, 0);
    canvas->clipRect(destination);
    const tqc::draw::Matrix origin =
        tqc::draw::Matrix::translation(-static_cast<int>(source.x * horizontal),
                                       -static_cast<int>(source.y * vertical));
    canvas->setTransform(origin.then(canvas->transform()));
    const auto lineHeight = static_cast<int>(std::fabs(settings.font.height) * vertical);
    const std::vector<std::string> lines = DisplayLines(text);
    double y = destination.y;
    for (std::size_t i = 0; i < lines.size() && static_cast<std::int64_t>(i) < lineCount; ++i) {
        const std::string& line = lines[i];
        double x = destination.x;
        if (settings.alignment == 1 || settings.alignment == 2) {
            const double width = canvas->measureText(line, font).width;
            x = settings.alignment == 1 ? destination.x + (destination.width - width) / 2
                                        : destination.x + destination.width - width;
        }
        canvas->drawText(line, font, textColour, {x, y});
        y += lineHeight;
    }
    canvas->restore();
}

}  // namespace Qev
