#pragma once
// The plot history of one scalar signal for the scalar graph: a scrolling
// time window kept as one record (highest, lowest and last value) per pixel
// column, three visible widths of it, and rendered as green strokes into a
// 4-channel 8-bit image (blue, green, red, alpha) of its own.
//
//   CScalarHistory history;
//   history.SetRange(-1, 1);
//   history.SetSize(320, 120);       // visible columns, rows
//   history.SetDuration(5000);       // visible time, in milliseconds
//   history.Allocate();
//   history.AddSample(0.5, t, false);           // at each sample
//   history.AddSample(history.GetLastValue(), now, true);  // at each frame,
//   const std::uint8_t* pixels = history.Render(now);      // then the picture
//
// Times are milliseconds. Columns that a sample skips take the last value
// before it, so that the strokes join.
#include <cstdint>
#include <vector>

namespace Qev::base {

class CScalarHistory {
public:
    // The drawing range, ordered whatever the order of the two.
    void SetRange(double a, double b);
    void SetSize(std::int32_t width, std::int32_t height);
    void SetDuration(std::int64_t duration);
    // Makes the picture and the (zeroed) records for the size.
    void Allocate();

    void AddSample(double value, std::int64_t time, bool onlyNewer);
    double GetLastValue() const;
    // The picture of the window ending at `time`: the width's columns, the
    // height's rows, Step() bytes a row.
    const std::uint8_t* Render(std::int64_t time);
    std::int32_t Step() const { return m_width * 4; }

    struct Column {
        double highest = 0;
        double lowest = 0;
        double last = 0;
    };
    const std::vector<Column>& Columns() const { return m_columns; }
    std::int32_t Current() const { return m_current; }
    std::int64_t WindowStart() const { return m_windowStart; }

    static constexpr std::int32_t kFactor = 3;

private:
    // The column of a time inside the kept span.
    std::int64_t ColumnOf(std::int64_t time) const;
    void Clear(double value);

    std::vector<std::uint8_t> m_image;
    std::vector<Column> m_columns;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_count = 0;  // columns kept: width x factor
    std::int32_t m_current = 0;
    std::int64_t m_windowStart = -1000;
    std::int64_t m_windowEnd = 2000;
    std::int64_t m_span = 3000;
    std::int64_t m_lastTime = 0;
    std::int64_t m_duration = 1000;
    double m_high = 1.0;
    double m_low = -1.0;
};

}  // namespace Qev::base
