#include "catalogs/system/display/kr_draw_graph_window.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace KRLibs {

using tqc::draw::HAlign;
using tqc::draw::Rgba8;
using tqc::draw::VAlign;

namespace {


}  // namespace

KRDrawGraphXvsTimeWindow::KRDrawGraphXvsTimeWindow() { m_deviceBitmapMode = true; }

KRDrawGraphXvsTimeWindow::~KRDrawGraphXvsTimeWindow()
{
    Close();
    std::lock_guard lock(m_drawingLock);
}

void KRDrawGraphXvsTimeWindow::PushValue(double value, int time, int line)
{
    std::lock_guard lock(m_queueLock);
    m_queues[m_queueIndex].push_back({value, time, line});
}

void KRDrawGraphXvsTimeWindow::SetNumberOfLines(int lines)
{
    std::lock_guard lock(m_drawingLock);
    m_lineCount = std::max(lines, 0);
    m_currentColumn.assign(std::size_t(m_lineCount), 0);
    m_lineColours.assign(std::size_t(m_lineCount), Rgba8{0, 0, 0, 255});
    m_lineVisible.assign(std::size_t(m_lineCount), 1);
}

void KRDrawGraphXvsTimeWindow::SetColor(int line, int red, int green, int blue)
{
    std::lock_guard lock(m_drawingLock);
    if (line < 0 || line >= int(m_lineColours.size())) return;
    m_lineColours[std::size_t(line)] = {std::uint8_t(red & 0xFF), std::uint8_t(green & 0xFF),
                                        std::uint8_t(blue & 0xFF), 255};
}

void KRDrawGraphXvsTimeWindow::SetVisible(int line, bool visible)
{
    std::lock_guard lock(m_drawingLock);
    if (line < 0 || line >= int(m_lineVisible.size())) return;
    m_lineVisible[std::size_t(line)] = visible;
}

void KRDrawGraphXvsTimeWindow::SetRange(double minimum, double maximum)
{
    std::lock_guard lock(m_drawingLock);
    m_rangeMinimum = minimum;
    m_rangeMaximum = maximum;
}

void KRDrawGraphXvsTimeWindow::SetShowLabels(bool show)
{
    std::lock_guard lock(m_drawingLock);
    m_showLabels = show;
    m_layoutDirty = true;
}

void KRDrawGraphXvsTimeWindow::SetVerticalGridLines(int lines)
{
    std::lock_guard lock(m_drawingLock);
    m_verticalGridLines = lines;
    m_layoutDirty = true;
}

void KRDrawGraphXvsTimeWindow::SetHorizontalGridLines(int lines)
{
    std::lock_guard lock(m_drawingLock);
    m_horizontalGridLines = lines;
    m_layoutDirty = true;
}

int KRDrawGraphXvsTimeWindow::ColumnOf(int time) const
{
    if (m_bufferSpan <= 0) return 0;
    return int(std::int64_t(time - m_bufferStart) * m_columnCount / m_bufferSpan);
}

bool KRDrawGraphXvsTimeWindow::HasColumns(int line) const
{
    return line >= 0 && line < int(m_columns.size()) && !m_columns[std::size_t(line)].empty();
}

void KRDrawGraphXvsTimeWindow::AddPoint(const Point& point, bool record)
{
    if (m_columns.empty() || point.time < m_bufferStart) return;
    const int t = point.time;
    int c;
    if (t < m_bufferEnd) {
        c = ColumnOf(t);
    } else {
        const int shift = ColumnOf(t) - m_visibleWidth + 1;
        for (int line = 0; line < int(m_columns.size()); ++line) {
            if (!HasColumns(line)) continue;
            std::vector<Column>& columns = m_columns[std::size_t(line)];
            const int k = std::clamp(m_currentColumn[std::size_t(line)], 0, m_columnCount - 1);
            const double v = columns[std::size_t(k)].last;
            // A jump past the visible width, or a line whose last value would
            // slide out of the buffer, starts again from its last value.
            if (t - m_latestTime > m_visibleWidth || k < shift) {
                std::fill(columns.begin(), columns.end(), Column{});
                m_currentColumn[std::size_t(line)] = 0;
                columns[0] = {v, v, v};
            } else {
                std::memmove(columns.data(), columns.data() + shift, std::size_t(k - shift + 1) * sizeof(Column));
                m_currentColumn[std::size_t(line)] = k - shift;
            }
        }
        c = m_visibleWidth - 1;
        m_bufferStart = t - m_timeWindow;
        m_bufferEnd = m_bufferStart + m_bufferSpan;
    }
    if (record) {
        m_ring[std::size_t(m_ringWrite)] = point;
        m_ringWrite = (m_ringWrite + 1) % kRingCapacity;
    }
    m_latestTime = std::max(m_latestTime, t);

    if (!HasColumns(point.line) || c < 0 || c >= m_columnCount) return;
    std::vector<Column>& columns = m_columns[std::size_t(point.line)];
    const int k = std::clamp(m_currentColumn[std::size_t(point.line)], 0, m_columnCount - 1);
    if (c > k) {
        // A flat run at the previous value up to the new column.
        const double previous = columns[std::size_t(k)].last;
        for (int j = k + 1; j <= c; ++j) columns[std::size_t(j)] = {previous, previous, previous};
    }
    Column& column = columns[std::size_t(c)];
    column.last = point.value;
    column.maximum = std::max(column.maximum, point.value);
    column.minimum = std::min(column.minimum, point.value);
    m_currentColumn[std::size_t(point.line)] = c;
}

void KRDrawGraphXvsTimeWindow::SetTimeWindow(int milliseconds)
{
    std::lock_guard lock(m_drawingLock);
    m_timeWindow = milliseconds;
    m_bufferStart = m_latestTime - milliseconds;
    m_bufferSpan = kSpanFactor * milliseconds;
    m_bufferEnd = m_bufferStart + m_bufferSpan;
    std::fill(m_currentColumn.begin(), m_currentColumn.end(), m_visibleWidth);
    m_layoutDirty = true;
    if (!m_historyValid) return;
    // The graph is rebuilt from the ring, oldest point first, on empty columns.
    for (std::vector<Column>& columns : m_columns) std::fill(columns.begin(), columns.end(), Column{});
    for (int i = 0; i < kRingCapacity; ++i) {
        const Point& point = m_ring[std::size_t((m_ringWrite + i) % kRingCapacity)];
        if (point.time >= m_bufferStart) AddPoint(point, false);
    }
}

bool KRDrawGraphXvsTimeWindow::Reset()
{
    std::lock_guard lock(m_drawingLock);
    m_ringWrite = 0;
    std::fill(m_currentColumn.begin(), m_currentColumn.end(), m_visibleWidth);
    m_latestTime = 0;
    m_bufferStart = -m_timeWindow;
    m_bufferEnd = m_bufferStart + m_bufferSpan;
    {
        std::lock_guard queues(m_queueLock);
        m_queues[0].clear();
        m_queues[1].clear();
    }
    m_historyValid = true;
    return true;
}

void KRDrawGraphXvsTimeWindow::ClearData()
{
    std::lock_guard lock(m_drawingLock);
    m_historyValid = false;
    std::fill(m_currentColumn.begin(), m_currentColumn.end(), 0);
    m_ring.fill(Point{});
    for (std::vector<Column>& columns : m_columns) std::fill(columns.begin(), columns.end(), Column{});
}

void KRDrawGraphXvsTimeWindow::OnSize(int width, int height)
{
    std::lock_guard lock(m_drawingLock);
    m_layoutDirty = true;
    m_visibleHeight = height;
    if (width == m_visibleWidth && m_lineCount == m_columnsLines) return;
    m_columnCount = kSpanFactor * std::max(width, 0);
    m_visibleWidth = std::max(width, 0);
    m_columns.assign(std::size_t(m_lineCount), std::vector<Column>(std::size_t(m_columnCount)));
    if (m_columnCount == 0) m_columns.clear();
    m_columnsLines = m_lineCount;
    std::fill(m_currentColumn.begin(), m_currentColumn.end(), m_visibleWidth);
    m_bufferStart = m_latestTime - m_timeWindow;
    m_bufferEnd = m_bufferStart + m_bufferSpan;
}

void KRDrawGraphXvsTimeWindow::PrepareBackground()
{
    std::lock_guard lock(m_drawingLock);
    PrepareBackgroundLocked();
}

void KRDrawGraphXvsTimeWindow::PrepareBackgroundLocked()
{
    const int width = m_clientWidth, height = m_clientHeight;
    if (width == 0 || height == 0) return;
    m_background.Create(width, height);
    tqc::draw::CTQImageCanvas* canvas = m_background.Canvas();
    if (!canvas) return;
    const tqc::draw::Pen dotted = DottedPen(kWhite);
    for (int i = 1; i <= m_horizontalGridLines; ++i) {
        const double y = i * height / (m_horizontalGridLines + 1);
        canvas->line({0.0, y}, {double(width), y}, dotted);
    }
    for (int i = 1; i <= m_verticalGridLines; ++i) {
        const double x = i * width / (m_verticalGridLines + 1);
        canvas->line({x, 0.0}, {x, double(height)}, dotted);
    }
    if (m_showLabels) {
        const tqc::draw::FontSpec font = LabelFont();
        const std::string maximum = FormatLabel("%3.2f", m_rangeMaximum);
        const std::string minimum = FormatLabel("%3.2f", m_rangeMinimum);
        const std::string window = FormatLabel("%4.3f s", m_timeWindow / 1000.0);
        canvas->drawText(maximum, font, kWhite, {double(kTextInset), double(kTextInset)});
        const double lowY = height - canvas->measureText(minimum, font).height - kTextInset;
        canvas->drawText(minimum, font, kWhite, {double(kTextInset), lowY});
        const double windowY = height - canvas->measureText(window, font).height - kTextInset;
        canvas->drawText(window, font, kWhite, {double(width - kTextInset), windowY}, HAlign::Far, VAlign::Near);
    }
    canvas->flush();
    m_layoutDirty = false;
}

void KRDrawGraphXvsTimeWindow::Draw()
{
    std::lock_guard lock(m_drawingLock);
    if (m_layoutDirty) PrepareBackgroundLocked();
    tqc::draw::CTQImageCanvas* canvas = BufferCanvas();
    if (canvas) {
        canvas->flush();
        m_background.CopyInto(BufferView());
    }

    int q;
    {
        std::lock_guard queues(m_queueLock);
        q = m_queueIndex;
        m_queueIndex = (q + 1) % 2;
    }
    for (const Point& point : m_queues[q]) AddPoint(point, true);
    m_queues[q].clear();

    if (!canvas || m_rangeMaximum == m_rangeMinimum) return;
    const int height = m_visibleHeight;
    const double range = m_rangeMaximum - m_rangeMinimum;
    const int n = std::min(ColumnOf(m_latestTime), m_columnCount);
    const int first = std::max(n - m_visibleWidth, 0);
    for (int line = 0; line < m_lineCount; ++line) {
        if (!m_lineVisible[std::size_t(line)] || !HasColumns(line)) continue;
        const tqc::draw::Pen pen = SolidPen(m_lineColours[std::size_t(line)], 1);
        const std::vector<Column>& columns = m_columns[std::size_t(line)];
        for (int j = first; j < n; ++j) {
            const Column& column = columns[std::size_t(j)];
            // Both ends clamped to the range: values outside it lie on the edges.
            const double hi = std::clamp(std::max(column.maximum, column.minimum), m_rangeMinimum, m_rangeMaximum);
            const double lo = std::clamp(column.minimum, m_rangeMinimum, m_rangeMaximum);
            const double x = j - first;
            const int yLow = int((height - 1) - (lo - m_rangeMinimum) / range * (height - 2));
            const int yHigh = int((height - 1) - (hi - m_rangeMinimum) / range * (height - 2)) - 1;
            canvas->line({x, double(yLow)}, {x, double(yHigh)}, pen);
        }
    }
    canvas->flush();
}

}  // namespace KRLibs
