#include "catalogs/filtering/kde_background/kde_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace Qev::filtering {

namespace {

// A density entry is at most this: only a kernel width far below one grey
// level (under 1e-4) reaches it, and then only at difference 0, where the
// pixel is background by any threshold. Three of them multiply within 2^60.
constexpr double kEntryCeiling = 1 << 20;
constexpr int kTableLength = 256;

std::int32_t Entry(double value) { return static_cast<std::int32_t>(std::min(value, kEntryCeiling)); }

// 255 times a factor, truncated, within [-1, 2^40]; not a number gives -1.
std::int64_t Scaled255(double value)
{
    const double scaled = 255.0 * value;
    if (!(scaled > -1.0))
        return -1;
    return static_cast<std::int64_t>(std::min(scaled, 1099511627776.0));
}

}  // namespace

void KernelDensityModel::Configure(int width, int height, int channels, bool removeShadows, bool masked)
{
    Release();
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    std::vector<PlaneModel> model(static_cast<std::size_t>(channels));
    for (PlaneModel& plane : model) {
        plane.kernel = std::make_unique_for_overwrite<std::int32_t[]>(pixels * kTableLength);
        plane.density = std::make_unique_for_overwrite<std::int32_t[]>(pixels * kTableLength);
        plane.current.assign(pixels, 0);
        plane.candidate.assign(pixels, 0);
    }
    m_model = std::move(model);
    m_background.assign(pixels, 0);
    m_width = width;
    m_height = height;
    m_channels = channels;
    m_planes = removeShadows ? 2 : std::min(channels, 3);
    m_pixels = pixels;
    m_removeShadows = removeShadows;
    m_masked = masked;
}

void KernelDensityModel::Release()
{
    m_model.clear();
    m_background.clear();
    m_slots.clear();
    m_width = m_height = m_channels = m_planes = 0;
    m_pixels = 0;
    m_estimating = m_widthsReady = m_candidatePending = false;
    m_modelSize = 0;
    m_frameCounter = 0;
}

void KernelDensityModel::StartEstimation()
{
    for (PlaneModel& plane : m_model) {
        plane.samples.clear();
        plane.minusTwoSigmaSquared.clear();
        plane.norm.clear();
        plane.histograms.assign(m_pixels * kHistogramLength, 0);
        plane.previous.clear();
        std::fill(plane.current.begin(), plane.current.end(), 0);
        std::fill(plane.candidate.begin(), plane.candidate.end(), 0);
    }
    m_widthsReady = false;
    m_candidatePending = false;
    m_modelSize = 0;
    m_estimating = true;
}

void KernelDensityModel::SplitPlanes(Image input)
{
    const int w = m_width;
    if (m_removeShadows) {
        // The quotients in single precision are exact after truncation: a
        // fraction of a divisor up to 765 lies at least 1/765 from the next
        // integer, far above the rounding of a float below 257.
        for (int y = 0; y < m_height; ++y) {
            const std::uint8_t* __restrict in = input.data + y * input.step;
            std::uint8_t* __restrict p0 = m_model[0].current.data() + Index(0, y);
            std::uint8_t* __restrict p1 = m_model[1].current.data() + Index(0, y);
            std::uint8_t* __restrict p2 = m_model[2].current.data() + Index(0, y);
            for (int x = 0; x < w; ++x) {
                const int b0 = in[3 * x], b1 = in[3 * x + 1], b2 = in[3 * x + 2];
                const int sum = b0 + b1 + b2;
                const float divisor = static_cast<float>(std::max(sum, 1));
                const int intensity = static_cast<int>(static_cast<float>(sum) * (1.0f / 3.0f) + 1e-4f);
                const int first = static_cast<int>(static_cast<float>(256 * b0) / divisor);
                const int second = static_cast<int>(static_cast<float>(256 * b1) / divisor);
                p0[x] = static_cast<std::uint8_t>(intensity);
                p1[x] = static_cast<std::uint8_t>(std::min(first, 255));
                p2[x] = static_cast<std::uint8_t>(std::min(second, 255));
            }
        }
        for (std::size_t c = 3; c < m_model.size(); ++c)
            std::fill(m_model[c].current.begin(), m_model[c].current.end(), 0);
        return;
    }
    const int channels = m_channels;
    for (int c = 0; c < channels; ++c)
        for (int y = 0; y < m_height; ++y) {
            const std::uint8_t* __restrict in = input.data + y * input.step + c;
            std::uint8_t* __restrict out = m_model[static_cast<std::size_t>(c)].current.data() + Index(0, y);
            for (int x = 0; x < w; ++x)
                out[x] = in[x * channels];
        }
}

void KernelDensityModel::AccumulateFrame(Image input)
{
    SplitPlanes(input);
    std::vector<std::uint8_t> differences(m_pixels);
    for (PlaneModel& plane : m_model) {
        if (plane.previous.empty()) {
            plane.previous = plane.current;
            continue;
        }
        const std::uint8_t* __restrict previous = plane.previous.data();
        const std::uint8_t* __restrict current = plane.current.data();
        std::uint8_t* __restrict d = differences.data();
        for (std::size_t p = 0; p < m_pixels; ++p)
            d[p] = static_cast<std::uint8_t>(std::max(previous[p], current[p]) - std::min(previous[p], current[p]));
        std::int32_t* histograms = plane.histograms.data();
        for (std::size_t p = 0; p < m_pixels; ++p) {
            std::int32_t* histogram = histograms + p * kHistogramLength;
            ++histogram[d[p]];
            ++histogram[256];
        }
        plane.previous.swap(plane.current);
    }
}

void KernelDensityModel::BuildTables(PlaneModel& plane)
{
    // Pixels of the same kernel width share their rows: the widths come from
    // small integer counts, so a frame holds few distinct ones.
    std::unordered_map<std::uint64_t, std::size_t> built;
    for (std::size_t p = 0; p < m_pixels; ++p) {
        const float m2s2 = plane.minusTwoSigmaSquared[p];
        const float norm = plane.norm[p];
        std::uint32_t a = 0, b = 0;
        std::memcpy(&a, &m2s2, sizeof a);
        std::memcpy(&b, &norm, sizeof b);
        const std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | b;
        std::int32_t* kernel = plane.kernel.get() + p * kTableLength;
        std::int32_t* density = plane.density.get() + p * kTableLength;
        const auto [found, fresh] = built.try_emplace(key, p);
        if (!fresh) {
            std::memcpy(kernel, plane.kernel.get() + found->second * kTableLength, kTableLength * sizeof *kernel);
            std::memcpy(density, plane.density.get() + found->second * kTableLength, kTableLength * sizeof *density);
            continue;
        }
        for (int d = 0; d < kTableLength; ++d) {
            const float exponent = static_cast<float>(d * d) / m2s2;
            const double e = std::exp(static_cast<double>(exponent));
            kernel[d] = Entry(std::trunc(255.0 * e));
            density[d] = Entry(std::trunc((e / static_cast<double>(norm)) * 255.0));
        }
    }
}

void KernelDensityModel::FinishEstimation()
{
    for (PlaneModel& plane : m_model) {
        plane.minusTwoSigmaSquared.assign(m_pixels, 0.0f);
        plane.norm.assign(m_pixels, 0.0f);
        for (std::size_t p = 0; p < m_pixels; ++p) {
            const std::int32_t* histogram = plane.histograms.data() + p * kHistogramLength;
            const std::int32_t half = histogram[256] / 2;
            std::int32_t below = 0;
            double median = 0.0;
            for (int d = 0; d < 256; ++d) {
                if (below + histogram[d] >= half) {
                    median = static_cast<double>(half - below) / histogram[d] + d;
                    break;
                }
                below += histogram[d];
            }
            const double s = median / kMadToSigma;
            const double sigma = s > kSigmaFloor ? s : kSigmaFloor;  // 0/0 gives the floor too
            plane.minusTwoSigmaSquared[p] = static_cast<float>(-2.0 * sigma * sigma);
            plane.norm[p] = static_cast<float>(std::sqrt(kTwoPi * sigma * sigma));
        }
    }
    for (PlaneModel& plane : m_model) {
        std::vector<std::int32_t>().swap(plane.histograms);
        Plane().swap(plane.previous);
        BuildTables(plane);
    }
    std::fill(m_background.begin(), m_background.end(), 0);
    m_slots.assign(m_masked ? m_pixels : 0, 0);
    m_modelSize = 0;
    m_estimating = false;
    m_widthsReady = true;
}

std::int64_t KernelDensityModel::Threshold(double t, int planes, int samples)
{
    const std::int64_t t255 = std::clamp<std::int64_t>(Scaled255(t), 0, 255);
    std::int64_t threshold = samples;
    for (int i = 0; i < planes; ++i)
        threshold *= t255;
    return threshold;
}

void KernelDensityModel::Classify(const KdeSettings& settings, std::int64_t threshold, int modelSize)
{
    // Pixel by pixel, the samples in order until the sum reaches the
    // threshold: the verdict is that of the whole sum (every term is
    // non-negative), and the tables of a pixel stay in cache meanwhile.
    const int first = m_removeShadows ? 1 : 0;
    const int planes = m_planes;
    const std::int32_t* tables[3] = {};
    const std::uint8_t* current[3] = {};
    std::vector<const std::uint8_t*> samples[3];
    for (int j = 0; j < planes; ++j) {
        PlaneModel& plane = m_model[static_cast<std::size_t>(first + j)];
        tables[j] = settings.normalize ? plane.density.get() : plane.kernel.get();
        current[j] = plane.current.data();
        for (const Plane& sample : plane.samples)
            samples[j].push_back(sample.data());
    }
    std::vector<const std::uint8_t*> intensities;
    std::int64_t a255 = 0, b255 = 0;
    const std::uint8_t* intensity = m_model[0].current.data();
    if (m_removeShadows) {
        for (const Plane& sample : m_model[0].samples)
            intensities.push_back(sample.data());
        a255 = Scaled255(settings.alpha);
        b255 = Scaled255(settings.beta);
    }
    const auto distance = [](int a, int b) { return a > b ? a - b : b - a; };
    // The tables of a pixel are a kilobyte apart from the next pixel's: their
    // first lines (the small differences of background pixels) are fetched
    // ahead of the pixel, the rest of the loop waits on nothing else.
    constexpr std::size_t kAhead = 24;
    for (std::size_t p = 0; p < m_pixels; ++p) {
        if (p + kAhead < m_pixels)
            for (int j = 0; j < planes; ++j)
                __builtin_prefetch(tables[j] + (p + kAhead) * kTableLength);
        std::int64_t sum = 0;
        const std::size_t row = p * kTableLength;
        for (int k = 0; k < modelSize && sum < threshold; ++k) {
            if (m_removeShadows) {
                const std::int64_t v = 256 * static_cast<std::int64_t>(intensity[p]);
                const std::int64_t s = intensities[static_cast<std::size_t>(k)][p];
                if (s * b255 < v || v < s * a255)
                    continue;
            }
            std::int64_t product = 1;
            for (int j = 0; j < planes; ++j)
                product *= tables[j][row + static_cast<std::size_t>(
                                               distance(current[j][p], samples[j][static_cast<std::size_t>(k)][p]))];
            sum += product;
        }
        m_background[p] = sum >= threshold;
    }
}

void KernelDensityModel::UpdateMaskedSamples(int n, bool maskIsNew, const Image* mask, bool whiteForeground)
{
    if (!m_candidatePending)
        return;
    std::size_t count = m_model[0].samples.size();
    const auto limit = static_cast<std::size_t>(n);
    if (count > limit) {
        for (PlaneModel& plane : m_model)
            plane.samples.resize(limit);
        for (std::int32_t& slot : m_slots)
            slot = std::min(slot, n - 1);
        count = limit;
    }
    if (count == limit) {
        if (!maskIsNew || !mask)
            return;
        // One ring position per pixel, shared by the planes: every plane of
        // a sample keeps the pixel of the same frame.
        for (int y = 0; y < m_height; ++y) {
            const std::uint8_t* row = mask->data + y * mask->step;
            for (int x = 0; x < m_width; ++x) {
                const bool background = whiteForeground ? row[x] < 127 : row[x] > 126;
                if (!background)
                    continue;
                const std::size_t p = Index(x, y);
                std::int32_t i = m_slots[p] + 1;
                if (i >= static_cast<std::int32_t>(count))
                    i = 0;
                for (PlaneModel& plane : m_model)
                    plane.samples[static_cast<std::size_t>(i)][p] = plane.candidate[p];
                m_slots[p] = i;
            }
        }
        m_candidatePending = false;
        return;
    }
    for (PlaneModel& plane : m_model) {
        plane.samples.push_back(std::move(plane.candidate));
        plane.candidate.assign(m_pixels, 0);
    }
    m_candidatePending = false;
    std::fill(m_slots.begin(), m_slots.end(), static_cast<std::int32_t>(count));
}

void KernelDensityModel::CommitCandidate(int n, bool maskIsNew, const Image* mask, bool whiteForeground)
{
    if (!m_candidatePending)
        return;
    if (m_masked) {
        UpdateMaskedSamples(n, maskIsNew, mask, whiteForeground);
        return;
    }
    const bool grow = m_model[0].samples.size() < static_cast<std::size_t>(n);
    for (PlaneModel& plane : m_model) {
        Plane sample;
        if (!grow) {
            sample = std::move(plane.samples.front());
            plane.samples.pop_front();
        }
        sample = plane.candidate;
        plane.samples.push_back(std::move(sample));
    }
}

bool KernelDensityModel::Subtract(const Image* input, const Image* mask, std::optional<double> hint,
                                  const KdeSettings& settings, std::uint8_t* output, std::ptrdiff_t outputStep)
{
    if (!m_widthsReady)
        return false;
    const int n = std::max(settings.samples, 1);
    const int window = std::max(settings.window, n);
    const std::uint8_t foreground = settings.whiteForeground ? 255 : 0;
    const std::uint8_t background = settings.whiteForeground ? 0 : 255;
    const int modelSize = m_modelSize;
    const std::int64_t threshold = Threshold(settings.threshold, m_planes, modelSize);
    if (input) {
        SplitPlanes(*input);
        Classify(settings, threshold, modelSize);
    }
    if (mask && m_masked) {
        UpdateMaskedSamples(n, true, mask, settings.whiteForeground);
        m_modelSize = static_cast<int>(m_model[0].samples.size());
    }
    if (!input)
        return false;

    double q = 0.0;
    if (hint)
        q = std::isnan(*hint) ? *hint : std::clamp(*hint, 0.0, 1.0);
    else
        q = m_random.next() / static_cast<double>(tqc::random15::max_value);
    if (q > m_bestProbability) {
        m_bestProbability = q;
        for (PlaneModel& plane : m_model)
            plane.current.swap(plane.candidate);
        m_candidatePending = true;
    }
    const int period = window / n;
    const int phase = std::max(period - 1, 0);
    const std::int64_t c = m_frameCounter++;
    if (c % period == phase || m_modelSize < n) {
        m_bestProbability = -1.0;
        CommitCandidate(n, mask != nullptr, mask, settings.whiteForeground);
        m_modelSize = static_cast<int>(m_model[0].samples.size());
    }
    const int width = m_width;
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* __restrict verdict = m_background.data() + Index(0, y);
        std::uint8_t* __restrict out = output + y * outputStep;
        for (int x = 0; x < width; ++x)
            out[x] = verdict[x] ? background : foreground;
    }
    return true;
}

void KernelDensityModel::ClearSamples()
{
    for (PlaneModel& plane : m_model)
        plane.samples.clear();
    m_modelSize = 0;
}

double KernelDensityModel::Sigma(int plane, int x, int y) const
{
    const float m2s2 = m_model[static_cast<std::size_t>(plane)].minusTwoSigmaSquared[Index(x, y)];
    return std::sqrt(-static_cast<double>(m2s2) / 2.0);
}

std::int32_t KernelDensityModel::Kernel(int plane, int x, int y, int d) const
{
    return m_model[static_cast<std::size_t>(plane)].kernel[Index(x, y) * kTableLength + static_cast<std::size_t>(d)];
}

std::int32_t KernelDensityModel::Density(int plane, int x, int y, int d) const
{
    return m_model[static_cast<std::size_t>(plane)].density[Index(x, y) * kTableLength + static_cast<std::size_t>(d)];
}

std::uint8_t KernelDensityModel::SampleValue(int plane, int sample, int x, int y) const
{
    return m_model[static_cast<std::size_t>(plane)].samples[static_cast<std::size_t>(sample)][Index(x, y)];
}

}  // namespace Qev::filtering
