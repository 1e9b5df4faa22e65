#pragma once
// The lab library's waveform window: the channels of a time series drawn as
// waveforms, one strip per channel (the last channel on top) or one strip for
// all channels together, each pixel column showing the range of the samples
// that fall into it with blended end pixels, over a background of a dotted
// quarter grid and, when the client is wider than the axis, value labels on a
// left axis and the buffer's duration; the time stamp of the buffer below.
// Works in device bitmap mode; the background is prepared again after a size
// or label change.
//
// Thread-safe: the setters, the background preparation and Draw take the
// window's lock.
#include <mutex>
#include <vector>

#include "catalogs/system/display/kr_window.h"

namespace KRLibs {

class KRAudioWindow : public KRWindow {
public:
    static constexpr double kDefaultRangeMinimum = -1.0;
    static constexpr double kDefaultRangeMaximum = 1.0;
    // The left axis: labels right-aligned before it, the waveform after it.
    static constexpr int kAxisX = 28;
    static constexpr int kLabelFontHeight = 10;
    static constexpr int kPenCount = 7;

    KRAudioWindow();
    ~KRAudioWindow() override;

    // New channel buffers of `samplesPerChannel` samples each, all silent.
    void Configure(int samplesPerChannel, int durationMs, int channelCount, bool merge);
    // Copies samples-per-channel samples into the channel's buffer.
    void SetChannelData(const double* samples, int channel);
    void SetRange(double minimum, double maximum);
    void SetShowLabels(bool show);
    void SetTimeLabel(double milliseconds);
    // Lays out the strips and draws the grid and labels into the background.
    void PrepareBackground();

    void Draw() override;
    void OnSize(int width, int height) override;

    // The layout of the last background preparation.
    int Margin() const { return m_margin; }
    int StripHeight() const { return m_stripHeight; }
    int ColumnCount() const { return m_columnCount; }
    bool LabelsShown() const { return m_labelsShown; }

protected:
    int m_channelCount = 0;
    int m_samplesPerChannel = 0;
    int m_duration = 0;
    bool m_mergeChannels = false;
    double m_timeLabel = 0;
    std::vector<std::vector<double>> m_channels;
    int m_margin = 0;
    int m_stripHeight = 0;
    bool m_layoutDirty = true;
    bool m_labelsRequested = true;
    bool m_labelsShown = false;
    // Per column: the sample range, then the rows and green intensities of its ends.
    std::vector<double> m_columnLowest;
    std::vector<double> m_columnHighest;
    std::vector<int> m_columnBottom;
    std::vector<int> m_columnTop;
    std::vector<int> m_bottomIntensity;
    std::vector<int> m_topIntensity;
    int m_columnCount = 0;
    double m_rangeMinimum = kDefaultRangeMinimum;
    double m_rangeMaximum = kDefaultRangeMaximum;
    std::mutex m_lock;

private:
    void PrepareBackgroundLocked();
    // One strip's columns: their ranges and ends from the channel's samples.
    void MeasureColumns(const std::vector<double>& samples, double base);

    KRImage m_background;
};

}  // namespace KRLibs
