#include "catalogs/system/display/table_display_gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "catalogs/system/system_messages.h"
#include "common/drawing/color.h"
#include "common/drawing/text.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/IKernelEventDispatcher.h"
#include "sdk/typed_access.h"

namespace Qev {

using namespace system;

namespace {

constexpr const char* kInput = "input_table";
constexpr const char* kMinChars = "prm_minchar";
constexpr const char* kMaxChars = "prm_maxchar";
// The longest text of a cell, with its terminating null.
constexpr std::int32_t kCellTextBytes = 512;
constexpr const char* kDigits = "prm_digit";
constexpr const char* kFont = "prm_font";
constexpr tqc::draw::Rgba8 kWhite{255, 255, 255, 255};
constexpr tqc::draw::Rgba8 kBlack{0, 0, 0, 255};

const IMatrix<double>* MatrixOf(const IDatatype* datatype)
{
    return dynamic_cast<const IMatrix<double>*>(datatype);
}

}  // namespace

std::string MatrixNumberFormat(std::int32_t minChars, std::int32_t digits)
{
    std::string format = "%";
    if (minChars >= 1)
        format += "0" + std::to_string(minChars);
    format += "." + std::to_string(digits >= 1 ? digits : 0) + "f";
    return format;
}

CTableDisplayGDI::CTableDisplayGDI(const OBJECT_CREATIONCTX* context) : CBaseGdiDisplay(context)
{
    ActivateOn({kInput});
}

CTableDisplayGDI::~CTableDisplayGDI() = default;

void CTableDisplayGDI::InitSignature()
{
    CBaseGdiDisplay::InitSignature();
    RegisterInput(pin_info(kInput)
                      .name(IDS_MATRIX_DISPLAY_INPUT)
                      .description(IDS_MATRIX_DISPLAY_INPUT_DESCRIPTION)
                      .double_matrix_type()
                      .required(true)
                      .read_write(true));
    pin_info minChars(kMinChars);
    minChars.name(IDS_MATRIX_DISPLAY_MIN_CHAR).description(IDS_MATRIX_DISPLAY_MIN_CHAR_DESCRIPTION);
    minChars.int_domain(true).lower_bound(0, true);
    RegisterIntParameter(minChars, kDefaultMinChars);
    pin_info maxChars(kMaxChars);
    maxChars.name(IDS_MATRIX_DISPLAY_MAX_CHAR).description(IDS_MATRIX_DISPLAY_MAX_CHAR_DESCRIPTION);
    maxChars.int_domain(true).lower_bound(1, true);
    RegisterIntParameter(maxChars, kDefaultMaxChars);
    pin_info digits(kDigits);
    digits.name(IDS_MATRIX_DISPLAY_DIGITS).description(IDS_MATRIX_DISPLAY_DIGITS_DESCRIPTION);
    digits.int_domain(true).lower_bound(0, true).upper_bound(kMaxDigits, true);
    RegisterIntParameter(digits, kDefaultDigits);
    RegisterParameter(
        pin_info(kFont).name(IDS_MATRIX_DISPLAY_FONT).description(IDS_MATRIX_DISPLAY_FONT_DESCRIPTION).font_type());
    Bind();
}

void CTableDisplayGDI::Bind()
{
    m_minChars = GetParameterDatatype<IInt>(kMinChars);
    m_maxChars = GetParameterDatatype<IInt>(kMaxChars);
    m_digits = GetParameterDatatype<IInt>(kDigits);
    m_font = GetParameterDatatype<IFont>(kFont);
    m_minCharsSignature = FindParameterSignature(kMinChars);
    m_maxCharsSignature = FindParameterSignature(kMaxChars);
    m_digitsSignature = FindParameterSignature(kDigits);
    m_fontSignature = FindParameterSignature(kFont);
}

void CTableDisplayGDI::CheckSignature()
{
    CBaseGdiDisplay::CheckSignature();
    GetInputSignature(kInput);
    Bind();
}

void CTableDisplayGDI::DoneSignature()
{
    CBaseGdiDisplay::DoneSignature();
    m_minChars = m_maxChars = m_digits = nullptr;
    m_font = nullptr;
    m_minCharsSignature = m_maxCharsSignature = m_digitsSignature = m_fontSignature = nullptr;
}

void CTableDisplayGDI::ComputeLayout()
{
    m_format = MatrixNumberFormat(m_minChars->GetValue(), m_digits->GetValue());
    // No cell text is longer than the text a cell is formatted into: a cell
    // that room for more would hold is never filled (and a count of 2^31-1
    // measured a string of 2 GB, changed while running on the engine's thread).
    const std::int32_t maxChars = std::clamp<std::int32_t>(m_maxChars->GetValue(), 0, kCellTextBytes - 1);
    const std::string widest(static_cast<std::size_t>(maxChars), '0');
    const tqc::draw::FontSpec font = tqc::draw::fontFromLogFont(LogFontOf(*m_font->GetValue()));
    const tqc::draw::TextExtent extent = tqc::draw::measureText(widest, font);
    m_cellWidth = static_cast<std::int32_t>(extent.width) + kCellExtraWidth;
    m_cellHeight = static_cast<std::int32_t>(extent.height) + kCellExtraHeight;
    const IMatrix<double>* matrix = MatrixOf(m_input);
    const std::int32_t rows = matrix ? matrix->GetRows() : 0;
    const std::int32_t columns = matrix ? matrix->GetCols() : 0;
    m_documentSize = {(columns + 1) * m_cellWidth, (rows + 1) * m_cellHeight};
}

bool CTableDisplayGDI::OnInit()
{
    m_input = GetInputDatatype<IDatatype>(kInput);
    if (!MatrixOf(m_input))
        throw CCastExceptionImpl();
    const std::lock_guard lock(m_lock);
    ComputeLayout();
    m_layoutChanged = true;
    m_copy = CreateDatatypeLike<IDatatype>(GetKernelServices(), m_input);
    if (!m_copy || !MatrixOf(m_copy.get()))
        throw CCastExceptionImpl();
    m_copy->Init(m_input->GetInitInfo());
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireDocumentSizeChanged(this);
    return true;
}

bool CTableDisplayGDI::OnExecute()
{
    {
        const std::lock_guard lock(m_lock);
        SwapDatatype(m_input, m_copy.get());
    }
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireOwnerDrawnAreaChanged(this, TIME_UNKNOWN);
    return true;
}

void CTableDisplayGDI::OnChangedParameter(IParameterPinSignature* parameter)
{
    CBaseGdiDisplay::OnChangedParameter(parameter);
    if (!IsRunning() || !parameter ||
        (parameter != m_minCharsSignature && parameter != m_maxCharsSignature && parameter != m_digitsSignature &&
         parameter != m_fontSignature))
        return;
    {
        const std::lock_guard lock(m_lock);
        ComputeLayout();
        m_layoutChanged = true;
    }
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireDocumentSizeChanged(this);
}

void CTableDisplayGDI::OnDone()
{
    const std::lock_guard lock(m_lock);
    m_input = nullptr;
    m_copy.reset();
    m_documentSize = {0, 0};
    m_cellWidth = m_cellHeight = 0;
    m_format.clear();
    m_layoutChanged = false;
}

bool CTableDisplayGDI::ReleaseDrawingResources()
{
    {
        const std::lock_guard lock(m_lock);
        m_zoomedFont.Release();
    }
    return CBaseGdiDisplay::ReleaseDrawingResources();
}

std::string CTableDisplayGDI::CellText(std::int32_t row, std::int32_t column) const
{
    char text[kCellTextBytes] = "";
    if (row > 0 && column > 0) {
        const IMatrix<double>* matrix = MatrixOf(m_copy.get());
        if (matrix && row - 1 < matrix->GetRows() && column - 1 < matrix->GetCols())
            std::snprintf(text, sizeof text, m_format.c_str(), matrix->GetValue(row - 1, column - 1));
    } else if (row > 0) {
        std::snprintf(text, sizeof text, "%d", row);
    } else if (column > 0) {
        std::snprintf(text, sizeof text, "%d", column);
    }
    const std::int32_t maxChars = m_maxChars ? std::max(m_maxChars->GetValue(), 0) : 0;
    std::string shown = text;
    if (shown.size() > static_cast<std::size_t>(maxChars))
        shown = "#";
    return shown;
}

void CTableDisplayGDI::DrawContent(BlockCanvas* canvas, const BlockRect& source, const BlockRect& destination,
                                   std::int32_t)
{
    if (!canvas)
        return;
    const std::lock_guard lock(m_lock);
    if (source.width <= 0 || source.height <= 0)
        return;
    const double h = destination.width / source.width;
    const double v = destination.height / source.height;
    if (!(h > 0) || !(v > 0) || m_cellWidth <= 0 || m_cellHeight <= 0 || !m_font)
        return;
    m_zoomedFont.Update(*m_font->GetValue(), m_layoutChanged, h, v);
    m_layoutChanged = false;
    const double kw = m_cellWidth * h;
    const double kh = m_cellHeight * v;

    const IMatrix<double>* matrix = MatrixOf(m_copy.get());
    const std::int32_t rows = matrix ? matrix->GetRows() : 0;
    const std::int32_t columns = matrix ? matrix->GetCols() : 0;
    auto visible = [](double from, double size, std::int32_t cell, std::int32_t count) {
        const auto first = std::clamp(static_cast<std::int32_t>(from / cell), 0, count);
        const auto last = std::clamp(static_cast<std::int32_t>((from + size - 1) / cell), 0, count);
        return std::pair{first, last};
    };
    const auto [firstColumn, lastColumn] = visible(source.x, source.width, m_cellWidth, columns);
    const auto [firstRow, lastRow] = visible(source.y, source.height, m_cellHeight, rows);
    // Scrolled to the end, the last cell ends at the destination's edge.
    auto offset = [](bool atEnd, double from, double size, double cell) {
        if (!atEnd || from <= 0)
            return 0.0;
        const double r = std::fmod(size, cell);
        return r > 1 ? r - cell : 0.0;
    };
    const double xOffset = offset(lastColumn == columns, source.x, destination.width, kw);
    const double yOffset = offset(lastRow == rows, source.y, destination.height, kh);

    canvas->save();
    canvas->setPixelGrid(tqc::draw::PixelGrid::Cells);
    canvas->setAntialias(false);
    canvas->setTextColor(kBlack);
    const tqc::draw::FontSpec& font = m_zoomedFont.Spec();
    if (kw > kMinReadableWidth && kh > kMinReadableHeight) {
        double y = destination.y + yOffset;
        for (std::int32_t i = firstRow; i <= lastRow; ++i, y += kh) {
            double x = destination.x + xOffset;
            for (std::int32_t j = firstColumn; j <= lastColumn; ++j, x += kw) {
                const double left = std::trunc(x + 1);
                const double top = std::trunc(y + 1);
                const tqc::draw::RectD cell{left, top, std::ceil(left + kw - 1) - left,
                                            std::ceil(top + kh - 1) - top};
                const tqc::draw::Rgba8 background =
                    i > 0 && j > 0 ? kWhite : tqc::draw::color::fromColorRef(kHeaderColour);
                canvas->save();
                canvas->clipRect(cell);
                canvas->rectangle(cell, nullptr, background);
                canvas->drawText(CellText(i, j), font, kBlack,
                                 {std::trunc(cell.right() - 3 * h), std::trunc(top + v)}, tqc::draw::HAlign::Far);
                canvas->restore();
            }
        }
    } else {
        canvas->rectangle(destination, nullptr, kWhite);
    }
    const tqc::draw::Pen pen{kBlack, 1.0, tqc::draw::PenStyle::Solid};
    const std::int32_t visibleColumns = lastColumn - firstColumn + 1;
    const std::int32_t visibleRows = lastRow - firstRow + 1;
    double x = destination.x + xOffset;
    for (std::int32_t k = 0; k < visibleColumns; ++k, x += kw)
        canvas->line({x, 0}, {x, destination.y + destination.height}, pen);
    double y = destination.y + yOffset;
    for (std::int32_t k = 0; k < visibleRows; ++k, y += kh)
        canvas->line({0, y}, {destination.x + destination.width, y}, pen);
    canvas->restore();

    // The margins beyond the table.
    const double tableRight = destination.x + xOffset + visibleColumns * kw;
    const double tableBottom = destination.y + yOffset + visibleRows * kh;
    BlockRect margins[2];
    std::int32_t count = 0;
    if (tableRight < destination.right())
        margins[count++] = {tableRight, destination.y, destination.right() - tableRight, destination.height};
    if (tableBottom < destination.bottom())
        margins[count++] = {destination.x, tableBottom, std::min(tableRight, destination.right()) - destination.x,
                            destination.bottom() - tableBottom};
    if (count > 0)
        DrawNCAreas(canvas, margins, count, 0);
}

}  // namespace Qev
