#include "catalogs/system/display/kr_audio_window.h"

#include <algorithm>

namespace KRLibs {

using tqc::draw::HAlign;
using tqc::draw::PointD;
using tqc::draw::Rgba8;
using tqc::draw::VAlign;

namespace {

constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr Rgba8 kGreen{0, 255, 0, 255};
// The waveform pens of merged channels, by strip index modulo 7.
constexpr Rgba8 kChannelColours[KRAudioWindow::kPenCount] = {
    {0, 255, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255},
    {255, 0, 255, 255}, {0, 255, 255, 255}, {255, 255, 255, 255}};
constexpr double kWaveformPenWidth = 2;
// Label layout: the axis's left end, the quarter ticks' start, the small ticks' start.
constexpr int kLineStartX = 20;
constexpr int kQuarterTickX = 23;
constexpr int kSmallTickX = 25;
constexpr int kLabelX = 19;
constexpr int kQuarterLabelX = 22;

}  // namespace

KRAudioWindow::KRAudioWindow() { m_deviceBitmapMode = true; }

KRAudioWindow::~KRAudioWindow()
{
    Close();
    std::lock_guard lock(m_lock);
    m_channels.clear();
}

void KRAudioWindow::Configure(int samplesPerChannel, int durationMs, int channelCount, bool merge)
{
    std::lock_guard lock(m_lock);
    m_samplesPerChannel = std::max(samplesPerChannel, 0);
    m_duration = durationMs;
    m_channelCount = std::max(channelCount, 0);
    m_mergeChannels = merge;
    // Silence until data arrives: a repaint before the first buffer shows flat lines.
    m_channels.assign(std::size_t(m_channelCount), std::vector<double>(std::size_t(m_samplesPerChannel), 0.0));
    m_layoutDirty = true;
}

void KRAudioWindow::SetChannelData(const double* samples, int channel)
{
    std::lock_guard lock(m_lock);
    if (!samples || channel < 0 || channel >= m_channelCount) return;
    std::copy_n(samples, m_samplesPerChannel, m_channels[std::size_t(channel)].begin());
}

void KRAudioWindow::SetRange(double minimum, double maximum)
{
    std::lock_guard lock(m_lock);
    m_rangeMinimum = minimum;
    m_rangeMaximum = maximum;
}

void KRAudioWindow::SetShowLabels(bool show)
{
    std::lock_guard lock(m_lock);
    m_labelsRequested = show;
    m_labelsShown = show;
    m_layoutDirty = true;
    SetDirty();
}

void KRAudioWindow::SetTimeLabel(double milliseconds)
{
    std::lock_guard lock(m_lock);
    m_timeLabel = milliseconds;
}

void KRAudioWindow::OnSize(int, int)
{
    std::lock_guard lock(m_lock);
    m_layoutDirty = true;
}

void KRAudioWindow::PrepareBackground()
{
    std::lock_guard lock(m_lock);
    PrepareBackgroundLocked();
}

void KRAudioWindow::PrepareBackgroundLocked()
{
    const int width = m_clientWidth;
    const int height = m_clientHeight;
    if (width == 0 || height == 0) return;

    m_labelsShown = m_labelsRequested && width > kAxisX;
    m_columnCount = std::max(m_labelsShown ? width - kAxisX : width, 0);
    for (auto* column : {&m_columnLowest, &m_columnHighest}) column->assign(std::size_t(m_columnCount), 0.0);
    for (auto* column : {&m_columnBottom, &m_columnTop, &m_bottomIntensity, &m_topIntensity})
        column->assign(std::size_t(m_columnCount), 0);

    // Strip heights even, then a multiple of 4, the margins giving way.
    const int strips = std::max(m_mergeChannels ? 1 : m_channelCount, 1);
    if (m_labelsShown) {
        m_margin = 20;
        m_stripHeight = (height - 20 * strips - 20) / strips;
        if (m_stripHeight % 2 != 0) {
            m_stripHeight += 1;
            m_margin = 19;
        }
    } else {
        m_margin = 4;
        m_stripHeight = (height - 4 * strips - 4) / strips;
        if (m_stripHeight % 2 != 0) {
            m_stripHeight -= 1;
            m_margin = 5;
        }
    }
    const int remainder = m_stripHeight % 4;
    if (remainder != 0) {
        m_stripHeight += remainder;
        m_margin -= remainder;
    }

    m_background.Create(width, height);
    tqc::draw::CTQImageCanvas* canvas = m_background.Canvas();
    if (!canvas) return;
    const tqc::draw::Pen solid = SolidPen(kWhite, 1);
    const tqc::draw::Pen dotted = DottedPen(kWhite);
    const tqc::draw::FontSpec font = LabelFont();
    const int h = m_stripHeight;
    int top = m_margin;
    for (int channel = 0; channel < m_channelCount; ++channel) {
        const int middle = top + (h >> 1);
        const int upper = top + (h >> 2);
        const int lower = top + (h >> 1) + (h >> 2);
        const int bottom = top + h;
        const int lineX = m_labelsShown ? kLineStartX : 0;
        const int axisX = m_labelsShown ? kAxisX : 0;
        for (int y : {top, middle, bottom}) canvas->line({double(lineX), double(y)}, {double(width), double(y)}, solid);
        canvas->line({double(axisX), double(top)}, {double(axisX), double(bottom)}, solid);
        if (m_labelsShown) {
            for (int y : {upper, lower})
                canvas->line({double(kQuarterTickX), double(y)}, {double(kAxisX), double(y)}, solid);
        }
        for (int i = 1; i < 20; ++i) {
            if (i % 5 == 0) continue;
            const int y = top + int(0.05 * i * h);
            if (m_labelsShown)
                canvas->line({double(kSmallTickX), double(y)}, {double(kAxisX), double(y)}, solid);
            else
                canvas->line({0.0, double(y)}, {3.0, double(y)}, solid);
        }
        for (int y : {upper, lower}) canvas->line({double(axisX), double(y)}, {double(width), double(y)}, dotted);
        if (m_labelsShown) {
            const double maximum = m_rangeMaximum, minimum = m_rangeMinimum;
            const struct {
                double value;
                int x;
                int y;
            } labels[] = {{maximum, kLabelX, top},
                          {maximum - (maximum - minimum) * 0.25, kQuarterLabelX, upper},
                          {(maximum + minimum) * 0.5, kLabelX, middle},
                          {(maximum - minimum) * 0.25 + minimum, kQuarterLabelX, lower},
                          {minimum, kLabelX, bottom}};
            for (const auto& label : labels)
                canvas->drawText(FormatLabel("%.1f", label.value), font, kWhite, {double(label.x), double(label.y)},
                                 HAlign::Far, VAlign::Center);
        }
        if (!m_mergeChannels) top = bottom + m_margin;
    }
    if (m_labelsShown) {
        const std::string text = FormatLabel("Durate %.3f ms", double(m_duration));
        const double textHeight = canvas->measureText(text, font).height;
        canvas->drawText(text, font, kRed, {double(width - kTextInset), height - (m_margin + textHeight) / 2},
                         HAlign::Far, VAlign::Near);
    }
    canvas->flush();
    m_layoutDirty = false;
}

void KRAudioWindow::MeasureColumns(const std::vector<double>& samples, double base)
{
    const int count = m_samplesPerChannel;
    const double ratio = double(count) / m_columnCount;
    const double minimum = m_rangeMinimum, maximum = m_rangeMaximum;
    const double scale = m_stripHeight / (maximum - minimum);
    const double* s = samples.data();
    int d = 0;
    for (int i = 0; i < m_columnCount; ++i) {
        double lowest = maximum, highest = minimum;
        const int e = std::min(int(ratio * (i + 1)), count);
        auto take = [&](double v) {
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        };
        if (d == e) {
            if (d < count) take(s[d]);
        } else {
            for (int k = d; k < e; ++k) take(s[k]);
        }
        // Ends joined to the neighbouring columns at the midpoints.
        if (i > 0 && int(ratio * (i - 1)) != d && d > 0) take((s[d - 1] + s[d]) * 0.5);
        if (d != e && e < count) take((s[e - 1] + s[e]) * 0.5);
        d = e;
        highest = std::min(highest, maximum);
        lowest = std::max(lowest, minimum);

        const double yHigh = base - (highest - minimum) * scale;
        const double yLow = base - (lowest - minimum) * scale;
        const int top = int(yHigh), bottom = int(yLow);
        double wTop = 1 - (yHigh - top), wBottom = yLow - bottom;
        if (yLow - yHigh < 1) {
            const double sum = wTop + wBottom;
            wTop /= sum;
            wBottom /= sum;
        }
        m_columnHighest[std::size_t(i)] = yHigh;
        m_columnLowest[std::size_t(i)] = yLow;
        m_columnTop[std::size_t(i)] = top;
        m_columnBottom[std::size_t(i)] = bottom;
        m_topIntensity[std::size_t(i)] = int(wTop * 255);
        m_bottomIntensity[std::size_t(i)] = int(wBottom * 255);
    }
}

void KRAudioWindow::Draw()
{
    std::lock_guard lock(m_lock);
    if (m_layoutDirty) PrepareBackgroundLocked();
    tqc::draw::CTQImageCanvas* canvas = BufferCanvas();
    if (!canvas) return;
    canvas->flush();
    m_background.CopyInto(BufferView());
    if (m_columnCount > 0 && m_samplesPerChannel > 0 && m_rangeMaximum != m_rangeMinimum) {
        const int x0 = m_labelsShown ? kAxisX : 0;
        double base = m_margin + m_stripHeight;
        for (int a = 0; a < m_channelCount; ++a) {
            const tqc::draw::Pen pen =
                SolidPen(m_mergeChannels ? kChannelColours[a % kPenCount] : kChannelColours[0], kWaveformPenWidth);
            MeasureColumns(m_channels[std::size_t(m_channelCount - 1 - a)], base);
            for (int i = 0; i < m_columnCount; ++i) {
                const int x = x0 + i;
                const int top = m_columnTop[std::size_t(i)], bottom = m_columnBottom[std::size_t(i)];
                if (top == bottom) {
                    canvas->setPixel(x, top, kGreen);
                } else if (top + 1 < bottom) {
                    canvas->line({double(x), double(top)}, {double(x), double(bottom)}, pen);
                    canvas->setPixel(x, top, {0, std::uint8_t(m_topIntensity[std::size_t(i)]), 0, 255});
                    canvas->setPixel(x, bottom, {0, std::uint8_t(m_bottomIntensity[std::size_t(i)]), 0, 255});
                }
            }
            if (!m_mergeChannels) base += m_margin + m_stripHeight;
        }
    }
    if (m_labelsShown) {
        const tqc::draw::FontSpec font = LabelFont();
        const std::string text = FormatLabel("%.3f ms", m_timeLabel);
        const double textHeight = canvas->measureText(text, font).height;
        canvas->drawText(text, font, kRed, {double(kTextInset), m_clientHeight - (m_margin + textHeight) / 2},
                         HAlign::Near, VAlign::Near);
    }
    canvas->flush();
}

}  // namespace KRLibs
