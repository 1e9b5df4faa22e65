#pragma once
// The lab library's time graph window: scalar signals plotted against a
// sliding time window that ends at the most recent value, each pixel column
// showing the range of the values that fell into it. Values pushed from any
// thread wait in one of two input queues and are folded into per-line column
// buffers (three time windows wide) when the graph is drawn; a ring of the
// latest 10240 points rebuilds the graph when the time window changes. Works
// in device bitmap mode. Times are milliseconds.
//
// Thread-safe: PushValue takes only the queue lock, so pushing never waits for
// a drawing; everything the drawing reads changes under the drawing lock
// (which may be held while the queue lock is taken, never the other way round).
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "catalogs/system/display/kr_window.h"

namespace KRLibs {

class KRDrawGraphXvsTimeWindow : public KRWindow {
public:
    static constexpr int kRingCapacity = 10240;
    static constexpr int kSpanFactor = 3;
    static constexpr int kDefaultTimeWindow = 1000;
    static constexpr double kDefaultRangeMinimum = -1.0;
    static constexpr double kDefaultRangeMaximum = 1.0;

    struct Point {
        double value = 0;
        std::int32_t time = 0;
        std::int32_t line = 0;
    };
    struct Column {
        double maximum = 0;
        double minimum = 0;
        double last = 0;
    };

    KRDrawGraphXvsTimeWindow();
    ~KRDrawGraphXvsTimeWindow() override;

    void PushValue(double value, int time, int line);
    void SetNumberOfLines(int lines);
    void SetColor(int line, int red, int green, int blue);
    void SetVisible(int line, bool visible);
    void SetRange(double minimum, double maximum);
    void SetShowLabels(bool show);
    void SetVerticalGridLines(int lines);
    void SetHorizontalGridLines(int lines);
    void SetTimeWindow(int milliseconds);
    void PrepareBackground();

    bool Reset() override;
    void ClearData() override;
    void Draw() override;
    void OnSize(int width, int height) override;

    // What the drawing folded in so far (for the owner's checks).
    int BufferStart() const { return m_bufferStart; }
    int BufferEnd() const { return m_bufferEnd; }
    int LatestTime() const { return m_latestTime; }
    int CurrentColumn(int line) const { return m_currentColumn[std::size_t(line)]; }
    const std::vector<Column>& Columns(int line) const { return m_columns[std::size_t(line)]; }
    const std::array<Point, kRingCapacity>& Ring() const { return m_ring; }
    int RingWriteIndex() const { return m_ringWrite; }

protected:
    int m_lineCount = 0;
    std::array<Point, kRingCapacity> m_ring{};
    // Per line: the column buffers (empty until the first non-zero width).
    std::vector<std::vector<Column>> m_columns;
    int m_ringWrite = 0;
    std::vector<int> m_currentColumn;
    int m_bufferStart = -1000;
    int m_bufferEnd = 2000;
    int m_bufferSpan = 3000;
    int m_latestTime = 0;
    int m_timeWindow = kDefaultTimeWindow;
    int m_columnCount = 0;
    bool m_historyValid = false;
    double m_rangeMaximum = kDefaultRangeMaximum;
    double m_rangeMinimum = kDefaultRangeMinimum;
    std::mutex m_drawingLock;
    std::mutex m_queueLock;
    int m_queueIndex = 0;
    std::vector<Point> m_queues[2];
    int m_visibleWidth = 0;
    int m_visibleHeight = 0;
    std::vector<tqc::draw::Rgba8> m_lineColours;
    std::vector<char> m_lineVisible;
    int m_verticalGridLines = 0;
    int m_horizontalGridLines = 0;
    bool m_showLabels = true;
    bool m_layoutDirty = true;

private:
    void PrepareBackgroundLocked();
    int ColumnOf(int time) const;
    // Folds a point into the column buffers, sliding them when it lies past
    // their end; with `record` it goes into the ring too.
    void AddPoint(const Point& point, bool record);
    bool HasColumns(int line) const;

    KRImage m_background;
    // The number of lines the column buffers were made for.
    int m_columnsLines = 0;
};

}  // namespace KRLibs
