// A stereo buffer of 48000 samples (two sines with a little noise) drawn into
// a 640 x 480 back buffer, labels on (612 columns in two strips), one thread:
//   waveform/window      KRAudioWindow's Draw: the prepared background copied
//                        in, per column the sample range with joined ends, a
//                        2-pixel segment and two blended end pixels
//   waveform/polyline    a plain per-column minimum and maximum of the same
//                        columns, then one canvas polyline per channel through
//                        their ends, on the same kind of buffer
// Before timing, each case checks that it drew green in both strips and skips
// with an error otherwise.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "catalogs/system/display/kr_audio_window.h"
#include "common/drawing/image_canvas.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSamples = 48000;
constexpr int kChannels = 2;
constexpr int kAxis = KRLibs::KRAudioWindow::kAxisX;

std::vector<double> Channel(int channel)
{
    std::vector<double> samples(kSamples);
    std::uint32_t noise = 12345u + std::uint32_t(channel);
    for (int i = 0; i < kSamples; ++i) {
        noise = noise * 1664525u + 1013904223u;
        samples[std::size_t(i)] =
            0.7 * std::sin(0.002 * (channel + 1) * i) + 0.1 * (double(noise >> 8) / double(1u << 24) - 0.5);
    }
    return samples;
}

// Whether column x shows green in the upper and in the lower half.
bool GreenInBothHalves(const tqc::draw::ImageView& view, int x)
{
    bool upper = false, lower = false;
    for (int y = 0; y < view.height; ++y) {
        const std::uint8_t* p = view.pixel(x, y);
        if (p[1] > 100 && p[0] == 0 && p[2] == 0) (y < view.height / 2 ? upper : lower) = true;
    }
    return upper && lower;
}

void DrawWindow(benchmark::State& state)
{
    KRLibs::KRAudioWindow window;
    window.SetClientSize(kWidth, kHeight);
    window.CreateBuffer(kWidth, kHeight, 0);
    window.OnSize(kWidth, kHeight);
    window.Configure(kSamples, 1000, kChannels, false);
    for (int c = 0; c < kChannels; ++c) window.SetChannelData(Channel(c).data(), c);
    window.Draw();
    if (!GreenInBothHalves(window.BufferView(), kWidth / 2)) {
        state.SkipWithError("the window drew no waveform");
        return;
    }
    for (auto _ : state) {
        window.Draw();
        benchmark::DoNotOptimize(window.BufferView().data);
    }
    state.SetItemsProcessed(state.iterations() * kSamples * kChannels);
}

void DrawPolyline(benchmark::State& state)
{
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4, 0);
    const tqc::draw::ImageView view{pixels.data(), kWidth, kHeight, kWidth * 4, tqc::draw::PixelFormat::Bgrx32};
    tqc::draw::CTQImageCanvas canvas(view);
    canvas.setPixelGrid(tqc::draw::PixelGrid::Cells);
    const std::vector<double> channels[kChannels] = {Channel(0), Channel(1)};
    constexpr int kColumns = kWidth - kAxis;
    // The strips of the window's layout: margin 18, 212 rows each.
    constexpr int kMargin = 18, kStrip = 212;
    tqc::draw::Pen pen;
    pen.color = {0, 255, 0, 255};
    pen.width = 2;
    std::vector<tqc::draw::PointD> points(std::size_t(kColumns) * 2);
    auto draw = [&] {
        for (int c = 0; c < kChannels; ++c) {
            const double* s = channels[kChannels - 1 - c].data();
            const double base = kMargin + kStrip + c * (kMargin + kStrip);
            const double ratio = double(kSamples) / kColumns;
            int d = 0;
            for (int i = 0; i < kColumns; ++i) {
                const int e = int(ratio * (i + 1));
                double lowest = s[d], highest = s[d];
                for (int k = d; k < e; ++k) {
                    lowest = std::min(lowest, s[k]);
                    highest = std::max(highest, s[k]);
                }
                d = e;
                points[std::size_t(2 * i)] = {double(kAxis + i), base - (highest + 1) * kStrip / 2};
                points[std::size_t(2 * i + 1)] = {double(kAxis + i), base - (lowest + 1) * kStrip / 2};
            }
            canvas.polyline(points, pen);
        }
        canvas.flush();
    };
    draw();
    if (!GreenInBothHalves(view, kWidth / 2)) {
        state.SkipWithError("the polyline drew no waveform");
        return;
    }
    for (auto _ : state) {
        draw();
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples * kChannels);
}

BENCHMARK(DrawWindow)->Name("waveform/window")->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawPolyline)->Name("waveform/polyline")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
