#include "catalogs/audio_torvic_tools/torvic_engine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "common/files/files.h"

namespace Qev::torvic {

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717958;
// A maximum of the autocorrelation this far below the frame's energy is the
// rounding of the transforms, no periodicity.
constexpr double kCorrelationFloor = 1e-9;
constexpr std::int32_t kLargestAnalysisFrame = 1 << 26;

void Check(prim::Status status, const char* what)
{
    if (status != prim::Status::Ok)
        throw std::runtime_error(std::string(what) + ": " + prim::status_text(status));
}

std::int32_t OrderOf(std::int32_t n)
{
    std::int32_t order = 0;
    while ((std::int32_t{1} << order) < n)
        ++order;
    return order;
}

bool IsPowerOfTwo(std::int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

// Little-endian fields of the file.
void PutInt32(unsigned char* at, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(bits >> (8 * i));
}
void PutFloat(unsigned char* at, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutInt32(at, static_cast<std::int32_t>(bits));
}
std::uint32_t GetBits(const unsigned char* at)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return bits;
}
std::int32_t GetInt32(const unsigned char* at) { return static_cast<std::int32_t>(GetBits(at)); }
float GetFloat(const unsigned char* at)
{
    const std::uint32_t bits = GetBits(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int Refuse(std::string* reason, std::string text)
{
    if (reason)
        *reason = std::move(text);
    return -1;
}

std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printed(const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

}  // namespace

std::int32_t HopSamples(double hopMs, std::int32_t fs)
{
    const double samples = hopMs / 1000.0 * fs;
    if (!(samples > -1.0 && samples < 2147483648.0))
        return samples > 0.0 ? INT32_MAX : 0;
    const double whole = std::round(samples);
    if (std::fabs(samples - whole) <= 1e-9 * std::max(1.0, whole))
        return static_cast<std::int32_t>(std::min(whole, 2147483647.0));
    return static_cast<std::int32_t>(samples);
}

double GlidePitch(double target, double& played)
{
    double pitch = target;
    if (std::fabs(pitch - played) > kPitchGlide)
        pitch = played + (pitch > played ? kPitchGlide : -kPitchGlide);
    played = pitch;
    return pitch;
}

// ---- lobe table -----------------------------------------------------------------

BlackmanLobeTable::BlackmanLobeTable() : m_table(kSize)
{
    const auto sinc = [](double x) { return x == 0.0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x); };
    for (int k = 0; k < kSize; ++k) {
        const double x = -kHalfWidth + static_cast<double>(k) / kOversampling;
        m_table[static_cast<std::size_t>(k)] =
            0.42 * sinc(x) + 0.25 * (sinc(x - 1) + sinc(x + 1)) + 0.04 * (sinc(x - 2) + sinc(x + 2));
    }
}

void SwapHalves(double* x, std::int32_t n)
{
    const std::int32_t half = n / 2;
    std::swap_ranges(x, x + half, x + half);
}

// ---- pitch ----------------------------------------------------------------------

Autocorrelation::Autocorrelation(std::int32_t n) : m_n(n), m_buffer(2 * static_cast<std::size_t>(n))
{
    Check(prim::RealFft::create(OrderOf(2 * n), prim::FftNorm::DivInvByN, prim::Hint::None, &m_fft),
          "autocorrelation transform");
}

void Autocorrelation::Compute(const double* frame, double* r)
{
    // The frame padded to twice its length: the circular correlation of the
    // transform is then the linear one.
    const std::size_t n = static_cast<std::size_t>(m_n);
    std::copy(frame, frame + n, m_buffer.begin());
    std::fill(m_buffer.begin() + static_cast<std::ptrdiff_t>(n), m_buffer.end(), 0.0);
    Check(m_fft->forward(m_buffer.data(), m_buffer.data()), "autocorrelation transform");
    const std::size_t last = 2 * n - 1;
    m_buffer[0] *= m_buffer[0];
    for (std::size_t i = 1; i < last; i += 2) {
        m_buffer[i] = m_buffer[i] * m_buffer[i] + m_buffer[i + 1] * m_buffer[i + 1];
        m_buffer[i + 1] = 0.0;
    }
    m_buffer[last] *= m_buffer[last];
    Check(m_fft->inverse(m_buffer.data(), m_buffer.data()), "autocorrelation transform");
    std::copy(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(n), r);
}

double PitchOfAutocorrelation(const double* r, std::int32_t n, std::int32_t fs, double minimum, double maximum)
{
    std::int32_t lag = n;
    double best = std::max(0.0, r[0] * kCorrelationFloor);
    for (std::int32_t k = 1; k + 1 < n; ++k)
        if (r[k] > r[k - 1] && r[k] > r[k + 1] && r[k] > best) {
            best = r[k];
            lag = k;
        }
    if (lag == n)
        return 1.0;
    double f0 = fs / static_cast<double>(lag);
    if (!(f0 > minimum))
        f0 = 1.0;
    if (!(maximum > f0))
        f0 = 1.0;
    return f0;
}

// ---- harmonics ------------------------------------------------------------------

void PickHarmonics(const prim::c64* spectrum, std::int32_t bins, double f0, std::int32_t fs, Partials& partials)
{
    const std::size_t n = partials.frequency.size();
    if (f0 == 1.0) {
        std::fill(partials.frequency.begin(), partials.frequency.end(), 1.0);
        std::fill(partials.amplitude.begin(), partials.amplitude.end(), 0.0);
        std::fill(partials.phase.begin(), partials.phase.end(), 0.0);
        return;
    }
    const std::size_t b = static_cast<std::size_t>(bins);
    std::vector<double> magnitude(b), level(b);
    for (std::size_t k = 0; k < b; ++k) {
        magnitude[k] = std::abs(spectrum[k]);
        level[k] = 20.0 * std::log10(magnitude[k]);
    }
    const double m = 2.0 * bins - 2.0;
    const auto angle = [&](std::int32_t k) { return std::arg(spectrum[k]); };
    for (std::size_t p = 0; p < n; ++p) {
        const double j = static_cast<double>(p + 1);
        partials.frequency[p] = j * f0;
        partials.amplitude[p] = 0.0;
        partials.phase[p] = 0.0;
        const double low = (j - 0.5) * f0 * m / fs;
        const double high = (j + 0.5) * f0 * m / fs;
        if (!(high < bins) || !(low >= 0.0))
            continue;
        const auto lo = static_cast<std::int32_t>(low);
        const auto hi = static_cast<std::int32_t>(high);
        if (hi < lo + 2)
            continue;
        std::int32_t peak = -1;
        double best = -1e9;
        for (std::int32_t k = lo + 1; k < hi; ++k)
            if (level[k] > level[k - 1] && level[k] > level[k + 1] && level[k] > best) {
                best = level[k];
                peak = k;
            }
        if (peak < 0) {
            const auto k0 = std::min(static_cast<std::int32_t>(2.0 * (bins - 1) * j * f0 / fs), bins - 1);
            partials.amplitude[p] = 2.0 * magnitude[k0];
            partials.phase[p] = angle(k0);
            continue;
        }
        const double a = level[peak - 1], c = level[peak], g = level[peak + 1];
        double d = 0.5 * (a - g) / (a - 2.0 * c + g);
        // A neighbour of no level (a bin of 0) leaves the peak unrefined.
        if (!std::isfinite(d))
            d = 0.0;
        partials.frequency[p] = (peak + d) * fs / m;
        partials.amplitude[p] = 2.0 * std::pow(10.0, (c - (d == 0.0 ? 0.0 : 0.25 * (a - g) * d)) / 20.0);
        const double theta = angle(peak);
        const double theta2 = angle(d > 0.0 ? peak + 1 : peak - 1);
        const double turned =
            std::fabs(theta - theta2) > 5.5 ? theta - (theta > 0.0 ? 1.0 : -1.0) * 2.0 * kPi : theta;
        partials.phase[p] = d > 0.0 ? (1.0 - d) * turned + d * theta2 : (1.0 + d) * turned - d * theta2;
    }
}

// ---- engine ---------------------------------------------------------------------

TorvicObject::~TorvicObject() { Finish(); }

void TorvicObject::InitAnalysis(std::int32_t fs, double hopMs, std::int32_t fftSize, std::int32_t partials)
{
    const std::int32_t hop = fs > 0 ? HopSamples(hopMs, fs) : 0;
    if (fs <= 0 || partials < 1 || !IsPowerOfTwo(fftSize) || fftSize < 2 || fftSize > kLargestAnalysisFrame ||
        hop < 1 || hop > fftSize)
        throw std::invalid_argument("sinusoidal analysis: the rate, hop, frame size or partial count is refused");
    AbandonFile();
    m_fs = fs;
    m_hopMs = hopMs;
    m_hop = hop;
    m_n = fftSize;
    m_partials = partials;
    m_frames = 0;
    m_capacity = 0;
    m_store = false;
    m_storeF.clear();
    m_storeA.clear();
    m_storeP.clear();
    m_position = 0.0;
    PrepareSynthesis();

    const std::size_t n = static_cast<std::size_t>(m_n);
    m_history.assign(n, 0.0);
    m_work.assign(n, 0.0);
    m_correlation.assign(n, 0.0);
    m_spectrum.assign(n, prim::c64());
    m_autocorrelation = std::make_unique<Autocorrelation>(m_n);
    const std::size_t count = static_cast<std::size_t>(m_partials);
    m_current.frequency.assign(count, 0.0);
    m_current.amplitude.assign(count, 0.0);
    m_current.phase.assign(count, 0.0);
    m_writeF.assign(count, 0.0f);
    m_writeA.assign(count, 0.0f);
    m_writeP.assign(count, 0.0f);
}

void TorvicObject::PrepareSynthesis()
{
    m_bins = m_n / 2 + 1;
    m_order = OrderOf(m_n);
    Check(prim::RealFft::create(m_order, prim::FftNorm::DivInvByN, prim::Hint::None, &m_fft), "transform");
    m_lobes = std::make_unique<BlackmanLobeTable>();
    const std::size_t n = static_cast<std::size_t>(m_n);
    m_window.assign(n, 1.0);
    Check(prim::win_blackman_std(m_window.data(), m_n), "window");
    double sum = 0.0;
    for (const double w : m_window)
        sum += w;
    m_gain = sum / m_hop;
    m_overlap = 0;
    m_half.assign(static_cast<std::size_t>(m_bins), prim::c64());
    m_pack.assign(n, 0.0);
    m_frame.assign(n, 0.0);
    m_accumulator.assign(n, 0.0);
    const std::size_t count = static_cast<std::size_t>(m_partials);
    for (std::vector<double>* v : {&m_playF, &m_playA, &m_shifted, &m_remapped, &m_previousF, &m_previousPhase})
        v->assign(count, 0.0);
}

void TorvicObject::SetPitchRange(double minimum, double maximum)
{
    m_minimumPitch = static_cast<float>(minimum);
    m_maximumPitch = static_cast<float>(maximum);
}

void TorvicObject::AllocateFrameStore(std::int32_t capacity)
{
    const std::size_t values = static_cast<std::size_t>(std::max(capacity, 0)) * static_cast<std::size_t>(m_partials);
    m_storeF.assign(values, 0.0f);
    m_storeA.assign(values, 0.0f);
    m_storeP.assign(values, 0.0f);
    m_capacity = std::max(capacity, 0);
    m_store = true;
}

void TorvicObject::ResetFrameStore()
{
    if (m_store)
        m_frames = 0;
}

std::int32_t TorvicObject::StoredFrames() const { return m_store ? std::min(m_frames, m_capacity) : 0; }

double TorvicObject::AnalyzeHop(const double* input)
{
    const std::size_t n = static_cast<std::size_t>(m_n);
    const std::size_t hop = static_cast<std::size_t>(m_hop);
    std::copy(m_history.begin() + static_cast<std::ptrdiff_t>(hop), m_history.end(), m_history.begin());
    for (std::size_t k = 0; k < hop; ++k)
        m_history[n - hop + k] = input[k] * kAmplitudeScale;
    for (std::size_t k = 0; k < n; ++k)
        m_work[k] = m_history[k] * m_window[k];
    // The pitch of the windowed frame as it runs in time: turned by half, its
    // two ends meet in the middle and the correlation of a lag d shows at
    // N - d (a 220 Hz tone at N 1024 read as 53 Hz).
    m_autocorrelation->Compute(m_work.data(), m_correlation.data());
    const double f0 =
        PitchOfAutocorrelation(m_correlation.data(), m_n, m_fs, static_cast<double>(m_minimumPitch),
                               static_cast<double>(m_maximumPitch));
    SwapHalves(m_work.data(), m_n);
    Check(m_fft->forward(m_work.data(), m_work.data()), "transform");
    Check(prim::conj_pack(m_work.data(), m_spectrum.data(), m_n), "spectrum");
    PickHarmonics(m_spectrum.data(), m_bins, f0, m_fs, m_current);

    const std::size_t count = static_cast<std::size_t>(m_partials);
    for (std::size_t k = 0; k < count; ++k) {
        m_writeF[k] = static_cast<float>(m_current.frequency[k]);
        m_writeA[k] = static_cast<float>(m_current.amplitude[k]);
        m_writeP[k] = static_cast<float>(m_current.phase[k]);
    }
    if (m_file.IsOpen() && !m_file.Failed()) {
        std::vector<unsigned char> bytes(12 * count);
        for (std::size_t k = 0; k < count; ++k) {
            PutFloat(&bytes[4 * k], m_writeF[k]);
            PutFloat(&bytes[4 * (count + k)], m_writeA[k]);
            PutFloat(&bytes[4 * (2 * count + k)], m_writeP[k]);
        }
        if (m_file.Append(bytes.data(), bytes.size()))
            m_file.MarkWhole();
    }
    if (m_store && m_frames < m_capacity) {
        std::copy(m_writeF.begin(), m_writeF.end(), m_storeF.begin() + static_cast<std::ptrdiff_t>(Offset(m_frames)));
        std::copy(m_writeA.begin(), m_writeA.end(), m_storeA.begin() + static_cast<std::ptrdiff_t>(Offset(m_frames)));
        std::copy(m_writeP.begin(), m_writeP.end(), m_storeP.begin() + static_cast<std::ptrdiff_t>(Offset(m_frames)));
    }
    if (m_frames < INT32_MAX)
        ++m_frames;
    if (m_file.CheckpointDue())
        PutFrameCount();
    return m_current.frequency[0];
}

double TorvicObject::SynthesizeHop(double* output, double stretch, double pitch)
{
    const std::size_t hop = static_cast<std::size_t>(m_hop);
    // The store holds frames 0 .. min(K, C) - 1; the position interpolates
    // between frame i and i + 1.
    const double last = StoredFrames() - 1.0;
    if (!(m_position >= 0.0) || !(last > m_position)) {
        std::fill(output, output + hop, 0.0);
        return m_previousF.empty() ? 0.0 : m_previousF[0];
    }
    const auto i = static_cast<std::int32_t>(m_position);
    const double f = m_position - i;
    const std::size_t count = static_cast<std::size_t>(m_partials);
    const float* f0 = StoredFrequencies(i);
    const float* f1 = StoredFrequencies(i + 1);
    const float* a0 = StoredAmplitudes(i);
    const float* a1 = StoredAmplitudes(i + 1);
    for (std::size_t k = 0; k < count; ++k) {
        m_playF[k] = f1[k] * f + f0[k] * (1.0 - f);
        m_playA[k] = a1[k] * f + a0[k] * (1.0 - f);
    }
    std::fill(m_half.begin(), m_half.end(), prim::c64());
    if (m_playF[0] > 1.0)
        ShiftPartials(m_playF, m_playA, pitch, m_shifted, m_remapped);

    // Each phase moves on by the frequency its partial had the hop before
    // (kept within one turn, so that single precision holds it).
    const double step = kTwoPi * m_hop / m_fs;
    for (std::size_t k = 0; k < count; ++k) {
        double phase = std::remainder(m_previousF[k] * step + m_previousPhase[k], kTwoPi);
        if (!std::isfinite(phase))
            phase = 0.0;
        m_previousPhase[k] = phase;
        m_previousF[k] = m_playF[k];
    }
    AddPartialLobes();

    const std::size_t n = static_cast<std::size_t>(m_n);
    const std::size_t half = n / 2;
    m_pack[0] = m_half[0].real();
    for (std::size_t k = 1; k < half; ++k) {
        m_pack[2 * k - 1] = m_half[k].real();
        m_pack[2 * k] = m_half[k].imag();
    }
    if (n > 1)
        m_pack[n - 1] = m_half[half].real();
    Check(m_fft->inverse(m_pack.data(), m_frame.data()), "transform");
    SwapHalves(m_frame.data(), m_n);

    const double scale = 1.0 / (m_gain * kAmplitudeScale);
    const std::size_t at = static_cast<std::size_t>(m_overlap);
    for (std::size_t j = 0; j < hop; ++j) {
        double& sum = m_accumulator[(at + j) % n];
        output[j] = sum * scale;
        sum = 0.0;
    }
    m_overlap = static_cast<std::int32_t>((at + hop) % n);
    const std::size_t from = static_cast<std::size_t>(m_overlap);
    for (std::size_t j = 0; j < n; ++j)
        m_accumulator[(from + j) % n] += m_frame[j];
    m_position += stretch;
    return m_playF[0];
}

void ShiftPartials(std::vector<double>& F, std::vector<double>& A, double pitch, std::vector<double>& S,
                   std::vector<double>& NA)
{
    const std::size_t n = F.size();
    for (std::size_t k = 0; k < n; ++k)
        S[k] = F[k] * pitch;
    // The amplitude at S[k] on the line between the unmoved partials j and
    // j + 1 (A[j] where they share a frequency).
    const auto between = [&](std::size_t j, double s) {
        const double width = F[j + 1] - F[j];
        return width != 0.0 ? A[j] + (A[j + 1] - A[j]) * (s - F[j]) / width : A[j];
    };
    if (S[0] - F[0] < 0.0) {
        NA[0] = A[0];
        for (std::size_t k = 1; k < n; ++k) {
            if (F[0] >= S[k]) {
                NA[k] = A[0] * S[k] / F[0];
                continue;
            }
            std::size_t m = k - 1;
            while (m > 0 && F[m] > S[k])
                --m;
            NA[k] = between(m, S[k]);
        }
    } else {
        for (std::size_t k = 0; k < n; ++k) {
            std::size_t j = k + 1;
            while (j < n && !(S[k] <= F[j]))
                ++j;
            if (j >= n)
                NA[k] = A[n - 1];
            else if (F[j] == F[j - 1])
                NA[k] = A[k];
            else
                NA[k] = between(j - 1, S[k]);
        }
    }
    std::swap(A, NA);
    std::swap(F, S);
}

void TorvicObject::AddPartialLobes()
{
    const BlackmanLobeTable& table = *m_lobes;
    const auto fs = static_cast<float>(m_fs);
    const auto size = static_cast<float>(m_n);
    const std::int32_t bins = m_bins;
    const auto peak = static_cast<float>(BlackmanLobeTable::kPeak);
    const std::size_t count = static_cast<std::size_t>(m_partials);
    for (std::size_t k = 0; k < count; ++k) {
        const auto frequency = static_cast<float>(m_playF[k]);
        // A partial at or above half the rate adds nothing (NaN neither).
        if (!(frequency >= 0.0f && fs * 0.5f > frequency))
            continue;
        const float g = size * frequency / fs - BlackmanLobeTable::kHalfWidth;
        const auto l = static_cast<std::int32_t>(std::ceil(g));
        const auto m = static_cast<std::int32_t>((static_cast<float>(l) - g) * BlackmanLobeTable::kOversampling);
        const float amplitude = static_cast<float>(m_playA[k]) * 0.5f;
        const auto phase = static_cast<float>(m_previousPhase[k]);
        const float c = std::cos(phase), s = std::sin(phase);
        for (std::int32_t t = 0; m + BlackmanLobeTable::kOversampling * t < BlackmanLobeTable::kSize; ++t) {
            const float v = static_cast<float>(table[m + BlackmanLobeTable::kOversampling * t]) * amplitude / peak;
            const std::int32_t bin = ((l + t) % bins + bins) % bins;
            m_half[static_cast<std::size_t>(bin)] += prim::c64(v * c, v * s);
        }
    }
}

// ---- the file written -----------------------------------------------------------

int TorvicObject::CreateAnalysisFile(const char* path, std::string* reason)
{
    Finish();
    if (!path || !*path)
        return Refuse(reason, "no file name is given");
    if (!m_file.Open(path))
        return Refuse(reason, m_file.Reason());
    m_frames = 0;
    WriteHeader(m_frames);
    return 0;
}

void TorvicObject::WriteHeader(std::int32_t frames)
{
    unsigned char header[kHeaderBytes];
    PutInt32(header, frames);
    PutInt32(header + 4, 1);
    PutInt32(header + 8, m_partials);
    PutFloat(header + 12, static_cast<float>(m_hopMs));
    // Frames follow the header; a restart writes them over from the first on.
    if (m_file.Rewind(0) && m_file.Append(header, sizeof header)) {
        m_file.MarkHeader();
        m_file.Flush();
    }
}

void TorvicObject::RestartRecording()
{
    if (!m_file.IsOpen())
        return;
    m_frames = 0;
    WriteHeader(0);
}

// The count of the frames in the file: after a refused write, those that
// reached it.
void TorvicObject::PutFrameCount()
{
    if (!m_file.IsOpen())
        return;
    std::int64_t frames = m_frames;
    if (m_file.Failed() || !m_file.Flush()) {
        const std::uint64_t frameBytes = 12 * static_cast<std::uint64_t>(m_partials);
        const std::uint64_t onDisk = m_file.WholeOnDisk();
        frames = onDisk > kHeaderBytes ? static_cast<std::int64_t>((onDisk - kHeaderBytes) / frameBytes) : 0;
        frames = std::min<std::int64_t>(frames, m_frames);
    }
    unsigned char count[4];
    PutInt32(count, static_cast<std::int32_t>(frames));
    m_file.WriteAt(0, count, sizeof count);
}

void TorvicObject::WriteFrameCount() { PutFrameCount(); }

std::string TorvicObject::TakeWriteFailure() { return m_file.TakeReport().empty() ? std::string() : m_file.Reason(); }

bool TorvicObject::Finish(std::string* reason)
{
    if (!m_file.IsOpen())
        return true;
    PutFrameCount();
    const bool written = m_file.Finish();
    if (!written && reason)
        *reason = m_file.Reason();
    return written;
}

void TorvicObject::AbandonFile() { m_file.Discard(); }

// ---- the file read --------------------------------------------------------------

int TorvicObject::LoadAnalysisFile(const char* path, std::int32_t fs, std::string* reason)
{
    if (!path || !*path)
        return Refuse(reason, "no file name is given");
    errno = 0;
    std::FILE* stream = tqc::OpenRegularFileStream(path);
    if (!stream)
        return Refuse(reason, errno != 0 ? std::strerror(errno) : "it is no regular file");
    const int result = LoadAnalysis(stream, fs, reason);
    std::fclose(stream);
    return result;
}

int TorvicObject::LoadAnalysis(std::FILE* stream, std::int32_t fs, std::string* reason)
{
    if (fs <= 0)
        return Refuse(reason, Printed("the sampling rate %d is not positive", fs));
    if (::fseeko(stream, 0, SEEK_END) != 0)
        return Refuse(reason, std::strerror(errno));
    const off_t size = ::ftello(stream);
    if (size < 0 || ::fseeko(stream, 0, SEEK_SET) != 0)
        return Refuse(reason, std::strerror(errno));
    unsigned char header[kHeaderBytes];
    if (size < kHeaderBytes || std::fread(header, 1, sizeof header, stream) != sizeof header)
        return Refuse(reason, Printed("it holds %lld bytes, fewer than its 16-byte header", static_cast<long long>(size)));
    const std::int32_t frames = GetInt32(header);
    const std::int32_t flag = GetInt32(header + 4);
    const std::int32_t partials = GetInt32(header + 8);
    const double hopMs = GetFloat(header + 12);
    if (flag != 0 && flag != 1)
        return Refuse(reason, Printed("its phase flag %d is neither 0 nor 1", flag));
    if (partials < 1 || partials > kMostPartials)
        return Refuse(reason, Printed("its partial count %d is outside 1 .. %d", partials, kMostPartials));
    if (frames < 0)
        return Refuse(reason, Printed("its frame count %d is negative", frames));
    const std::int64_t values = std::int64_t{partials} * (flag ? 3 : 2);
    const std::int64_t frameBytes = 4 * values;
    const std::int64_t content = static_cast<std::int64_t>(size) - kHeaderBytes;
    if (frames > content / frameBytes)
        return Refuse(reason, Printed("its %d frames of %lld bytes do not fit the %lld bytes after its header", frames,
                                      static_cast<long long>(frameBytes), static_cast<long long>(content)));
    const std::int64_t storeValues = std::int64_t{frames} * partials;
    if (storeValues * 3 * static_cast<std::int64_t>(sizeof(float)) > kLoadBudgetBytes)
        return Refuse(reason, Printed("its %d frames take more than %lld bytes", frames,
                                      static_cast<long long>(kLoadBudgetBytes)));
    const std::int32_t hop = HopSamples(hopMs, fs);
    if (hop < 1 || hop > kLargestFrame / 3)
        return Refuse(reason, Printed("its hop of %g ms is %d samples at %d Hz, outside 1 .. %d", hopMs, hop, fs,
                                      kLargestFrame / 3));

    const std::size_t n = static_cast<std::size_t>(partials);
    std::vector<float> storeF(static_cast<std::size_t>(storeValues));
    std::vector<float> storeA(storeF.size());
    std::vector<float> storeP(storeF.size(), 0.0f);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(frameBytes));
    for (std::size_t i = 0; i < static_cast<std::size_t>(frames); ++i) {
        if (std::fread(bytes.data(), 1, bytes.size(), stream) != bytes.size())
            return Refuse(reason, Printed("it ends within frame %zu", i));
        float* f = storeF.data() + i * n;
        float* a = storeA.data() + i * n;
        float* p = storeP.data() + i * n;
        for (std::size_t k = 0; k < n; ++k) {
            f[k] = GetFloat(&bytes[4 * k]);
            a[k] = GetFloat(&bytes[4 * (n + k)]);
            if (flag)
                p[k] = GetFloat(&bytes[4 * (2 * n + k)]);
            if (!std::isfinite(f[k]) || !std::isfinite(a[k]) || !std::isfinite(p[k]))
                return Refuse(reason, Printed("frame %zu holds a value that is no finite number", i));
        }
        // Without phases, the phase of a partial integrates its frequency
        // over the hop (the trapezoid), from frame 1 on.
        if (!flag && i > 0) {
            const float turn = 3.1415927f * static_cast<float>(hopMs) / 1000.0f;
            for (std::size_t k = 0; k < n; ++k)
                p[k] = (p - n)[k] + ((f - n)[k] + f[k]) * turn;
        }
    }

    AbandonFile();
    m_fs = fs;
    m_hopMs = hopMs;
    m_hop = hop;
    // The smallest power of two not below 3 hops.
    m_n = 2;
    while (m_n < 3 * m_hop)
        m_n *= 2;
    m_partials = partials;
    m_frames = frames;
    m_capacity = frames;
    m_store = true;
    m_storeF = std::move(storeF);
    m_storeA = std::move(storeA);
    m_storeP = std::move(storeP);
    m_position = 0.0;
    m_autocorrelation.reset();
    PrepareSynthesis();
    return 0;
}

}  // namespace Qev::torvic
