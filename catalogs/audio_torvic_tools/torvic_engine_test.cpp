// The sinusoidal engine alone: its lobe table, hop lengths and pitch glide;
// the pitch of an autocorrelation (no interior maximum is no pitch); the
// harmonic bands (silent past the spectrum, all at 1.0 Hz for no pitch); the
// partials moved by a pitch factor; a harmonic tone analysed into its
// partials and resynthesised, its spectrum against the tone's (FFTW); the
// store capped at its capacity and played to its last frame only; the
// silence of a store of 0 or 1 frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/audio_torvic_tools/torvic_engine.h"
#include "catalogs/base_audio/testing/fftw_spectra.h"
#include "common/primitives/signal.h"

namespace torvic_engine_test {

using namespace Qev::torvic;
using namespace Qev::testing;

constexpr std::int32_t kRate = 44100;
constexpr std::int32_t kHop = 512;
constexpr std::int32_t kN = 2048;
constexpr double kHopMs = kHop * 1000.0 / kRate;

TEST(BlackmanLobe, PeaksAtTheCentreAndVanishesAtThreeBins)
{
    const BlackmanLobeTable table;
    EXPECT_EQ(BlackmanLobeTable::kSize, 193);
    EXPECT_DOUBLE_EQ(table[96], 0.42);
    EXPECT_NEAR(table[0], 0.0, 1e-16);
    EXPECT_NEAR(table[192], 0.0, 1e-16);
    for (int k = 0; k < BlackmanLobeTable::kSize; ++k)
        EXPECT_NEAR(table[k], table[192 - k], 1e-15) << k;
    // One bin off the centre: 0.42 s(1) + 0.25 (s(0) + s(2)) + ... = 0.25.
    EXPECT_NEAR(table[96 + 32], 0.25, 1e-15);
}

TEST(SwapHalves, ExchangesTheHalves)
{
    std::vector<double> x = {1, 2, 3, 4, 5, 6};
    SwapHalves(x.data(), 6);
    EXPECT_EQ(x, (std::vector<double>{4, 5, 6, 1, 2, 3}));
}

// A buffer's own duration gives its length back at its rate; a file's float
// hop of 512 samples at 44100 Hz gives 512, 256 and 557 samples at 44100,
// 22050 and 48000 Hz.
TEST(HopSamples, GiveABuffersLengthBackAndTruncateOtherwise)
{
    for (const std::int32_t rate : {8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000})
        for (std::int32_t samples = 1; samples <= 20000; ++samples)
            ASSERT_EQ(HopSamples(samples * 1000.0 / rate, rate), samples) << samples << " at " << rate;
    const double stored = static_cast<float>(kHopMs);
    EXPECT_EQ(HopSamples(stored, 44100), 512);
    EXPECT_EQ(HopSamples(stored, 22050), 256);
    EXPECT_EQ(HopSamples(stored, 48000), 557);
    EXPECT_EQ(HopSamples(-1.0, 44100), 0);
    EXPECT_EQ(HopSamples(std::nan(""), 44100), 0);
}

// 1.0 to 2.0 in steps of 0.007: 2.0 from the 143rd hop on.
TEST(GlidePitch, MovesByAtMostSevenThousandthsAHop)
{
    double played = 1.0;
    int hops = 0;
    while (GlidePitch(2.0, played) != 2.0)
        ++hops;
    EXPECT_EQ(hops + 1, 143);
    EXPECT_NEAR(GlidePitch(2.0, played), 2.0, 0.0);
    EXPECT_DOUBLE_EQ(GlidePitch(1.995, played), 1.995);
    EXPECT_DOUBLE_EQ(GlidePitch(0.5, played), 1.988);
}

struct PitchCase {
    const char* name;
    std::vector<double> r;
    double minimum, maximum;
    double pitch;
};
void PrintTo(const PitchCase& c, std::ostream* out) { *out << c.name; }

class Pitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(Pitch, IsTheStrongestInteriorMaximumWithinTheRange)
{
    const PitchCase& c = GetParam();
    EXPECT_DOUBLE_EQ(PitchOfAutocorrelation(c.r.data(), static_cast<std::int32_t>(c.r.size()), 1000, c.minimum,
                                            c.maximum),
                     c.pitch);
}

// At 1000 Hz over 8 lags: the lag N would give 125 Hz, inside the range,
// were a frame of no maximum given a pitch.
INSTANTIATE_TEST_SUITE_P(
    Rows, Pitch,
    ::testing::Values(PitchCase{"NoInteriorMaximumIsNoPitch", {8, 7, 6, 5, 4, 3, 2, 1}, 40, 1000, 1.0},
                      PitchCase{"SilenceIsNoPitch", {0, 0, 0, 0, 0, 0, 0, 0}, 40, 1000, 1.0},
                      PitchCase{"AMaximumAtLag4", {8, 2, 1, 3, 5, 3, 1, 0}, 40, 1000, 250.0},
                      PitchCase{"TheStrongestOfTwo", {8, 1, 3, 1, 5, 1, 0, 0}, 40, 1000, 250.0},
                      PitchCase{"TheSmallestLagOfEqualOnes", {8, 1, 5, 1, 5, 1, 0, 0}, 40, 1000, 500.0},
                      PitchCase{"NotAboveZero", {8, -3, -1, -3, -4, -5, -6, -7}, 40, 1000, 1.0},
                      PitchCase{"RoundingOfTheTransform", {8, 1e-12, 2e-9, 1e-12, 0, 0, 0, 0}, 40, 1000, 1.0},
                      PitchCase{"AtTheMaximumIsNoPitch", {8, 2, 1, 3, 5, 3, 1, 0}, 40, 250, 1.0},
                      PitchCase{"AtTheMinimumIsNoPitch", {8, 2, 1, 3, 5, 3, 1, 0}, 250, 1000, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Autocorrelation, MatchesTheDirectSums)
{
    std::vector<double> frame(256);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = std::sin(0.37 * i) * std::cos(0.011 * i * i) + 0.25;
    std::vector<double> direct(256), fast(256);
    ASSERT_EQ(prim::auto_corr(frame.data(), 256, direct.data(), 256), prim::Status::Ok);
    Autocorrelation(256).Compute(frame.data(), fast.data());
    for (std::size_t k = 0; k < direct.size(); ++k)
        ASSERT_NEAR(fast[k], direct[k], 1e-11 * direct[0]) << k;
}

Partials Sized(std::size_t n)
{
    Partials p;
    p.frequency.assign(n, -1.0);
    p.amplitude.assign(n, -1.0);
    p.phase.assign(n, -1.0);
    return p;
}

TEST(PickHarmonics, NoPitchGivesSilentPartialsAtOneHertz)
{
    const std::vector<prim::c64> spectrum(1025, prim::c64(1.0, 1.0));
    Partials p = Sized(5);
    PickHarmonics(spectrum.data(), 1025, 1.0, kRate, p);
    for (std::size_t j = 0; j < 5; ++j) {
        EXPECT_EQ(p.frequency[j], 1.0);
        EXPECT_EQ(p.amplitude[j], 0.0);
        EXPECT_EQ(p.phase[j], 0.0);
    }
}

// f0 5000 Hz at 44100 Hz over 1025 bins: the band of harmonic 4 ends at
// bin 1044, past the spectrum; harmonics 1 to 3 lie in it.
TEST(PickHarmonics, BandsPastTheSpectrumAreSilent)
{
    std::vector<prim::c64> spectrum(1025);
    for (std::size_t k = 0; k < spectrum.size(); ++k)
        spectrum[k] = prim::c64(1.0 + 0.5 * std::sin(0.9 * k), 0.0);
    Partials p = Sized(6);
    PickHarmonics(spectrum.data(), 1025, 5000.0, kRate, p);
    for (std::size_t j = 0; j < 3; ++j)
        EXPECT_GT(p.amplitude[j], 0.0) << j;
    for (std::size_t j = 3; j < 6; ++j) {
        EXPECT_EQ(p.frequency[j], 5000.0 * (j + 1)) << j;
        EXPECT_EQ(p.amplitude[j], 0.0) << j;
        EXPECT_EQ(p.phase[j], 0.0) << j;
    }
}

// A band of no interior peak takes the bin of the harmonic itself.
TEST(PickHarmonics, ABandWithoutAPeakTakesTheHarmonicsBin)
{
    std::vector<prim::c64> spectrum(1025, prim::c64(2.0, 2.0));
    Partials p = Sized(1);
    PickHarmonics(spectrum.data(), 1025, 441.0, kRate, p);
    EXPECT_EQ(p.frequency[0], 441.0);
    EXPECT_DOUBLE_EQ(p.amplitude[0], 2.0 * std::sqrt(8.0));
    EXPECT_DOUBLE_EQ(p.phase[0], std::atan2(2.0, 2.0));
}

TEST(ShiftPartials, AFactorOfOneLeavesThePartials)
{
    std::vector<double> f = {220, 440, 660, 880}, a = {4, 1, 3, 2};
    std::vector<double> s(4), na(4);
    ShiftPartials(f, a, 1.0, s, na);
    EXPECT_EQ(f, (std::vector<double>{220, 440, 660, 880}));
    EXPECT_EQ(a, (std::vector<double>{4, 1, 3, 2}));
}

TEST(ShiftPartials, AmplitudesFollowTheEnvelopeUpAndDown)
{
    std::vector<double> f = {200, 400, 600, 800}, a = {8, 6, 4, 2};
    std::vector<double> s(4), na(4);
    ShiftPartials(f, a, 1.5, s, na);
    EXPECT_EQ(f, (std::vector<double>{300, 600, 900, 1200}));
    // 300 Hz between 8 and 6; 600 Hz on the third; past the last, the last.
    EXPECT_EQ(a, (std::vector<double>{7, 4, 2, 2}));

    f = {200, 400, 600, 800};
    a = {8, 6, 4, 2};
    ShiftPartials(f, a, 0.5, s, na);
    EXPECT_EQ(f, (std::vector<double>{100, 200, 300, 400}));
    // The first keeps its own; 200 Hz at the first; 300 Hz between the
    // first and second; 400 Hz on the second.
    EXPECT_EQ(a, (std::vector<double>{8, 8, 7, 6}));
    f = {200, 400};
    a = {8, 6};
    s.resize(2);
    na.resize(2);
    ShiftPartials(f, a, 0.25, s, na);
    // Below the first partial: toward 0 at 0 Hz.
    EXPECT_EQ(a, (std::vector<double>{8, 8 * 100.0 / 200}));
}

// A tone of five harmonics of 220 Hz (amplitudes 1/j times 0.3), in hops of
// 512 at 44100 Hz.
std::vector<double> Tone(std::size_t samples, double f0 = 220.0)
{
    std::vector<double> x(samples);
    for (std::size_t i = 0; i < samples; ++i)
        for (int j = 1; j <= 5; ++j)
            x[i] += 0.3 / j * std::sin(2.0 * M_PI * f0 * j * static_cast<double>(i) / kRate);
    return x;
}

std::unique_ptr<TorvicObject> Analyser(std::int32_t partials, std::int32_t capacity)
{
    auto engine = std::make_unique<TorvicObject>();
    engine->InitAnalysis(kRate, kHopMs, kN, partials);
    engine->SetPitchRange(30.0, 5000.0);
    engine->AllocateFrameStore(capacity);
    return engine;
}

TEST(TorvicObject, AnalysesAHarmonicToneIntoItsPartials)
{
    TorvicObject engine;
    engine.InitAnalysis(kRate, kHopMs, kN, 5);
    engine.SetPitchRange(30.0, 5000.0);
    engine.AllocateFrameStore(100);
    EXPECT_EQ(engine.HopSize(), kHop);
    EXPECT_EQ(engine.FftSize(), kN);
    const std::vector<double> x = Tone(40 * kHop);
    for (int hop = 0; hop < 40; ++hop)
        engine.AnalyzeHop(x.data() + hop * kHop);
    EXPECT_EQ(engine.FrameCount(), 40);
    ASSERT_EQ(engine.StoredFrames(), 40);
    // From the frame the tone fills on: 220 j Hz within 1 %, amplitudes of
    // the analysis scale (the window's sum times 30000 times the sample's)
    // within 2 %.
    const double windowSum = 0.42 * (kN - 1);
    for (int i = 4; i < 40; ++i)
        for (int j = 0; j < 5; ++j) {
            EXPECT_NEAR(engine.StoredFrequencies(i)[j], 220.0 * (j + 1), 0.01 * 220.0 * (j + 1)) << i << " " << j;
            const double expected = 0.3 / (j + 1) * kAmplitudeScale * windowSum;
            EXPECT_NEAR(engine.StoredAmplitudes(i)[j], expected, 0.02 * expected) << i << " " << j;
        }
}

// The tone's pitch and partials hold at 1024, 2048 and 4096 points, the
// frame's autocorrelation taken as it runs in time (turned by half it read
// 53 Hz at 1024). At 512 the harmonics lie 2.6 bins apart, inside the
// window's lobe of 6.
TEST(TorvicObject, ThePartialsOfAToneHoldAtTheFrameSizesThatResolveThem)
{
    for (const std::int32_t size : {1024, 2048, 4096}) {
        TorvicObject engine;
        engine.InitAnalysis(kRate, kHopMs, size, 5);
        engine.SetPitchRange(30.0, 5000.0);
        engine.AllocateFrameStore(40);
        const std::vector<double> x = Tone(40 * kHop);
        for (int hop = 0; hop < 40; ++hop)
            engine.AnalyzeHop(x.data() + hop * kHop);
        for (int i = 10; i < 40; ++i)
            for (int j = 0; j < 5; ++j)
                ASSERT_NEAR(engine.StoredFrequencies(i)[j], 220.0 * (j + 1), 0.01 * 220.0 * (j + 1))
                    << size << " " << i << " " << j;
    }
}

// The magnitude spectrum of 16384 samples (Hann) of each.
std::vector<double> Magnitudes(const std::vector<double>& x, std::size_t from)
{
    std::vector<double> frame(x.begin() + static_cast<std::ptrdiff_t>(from),
                              x.begin() + static_cast<std::ptrdiff_t>(from) + 16384);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] *= 0.5 - 0.5 * std::cos(2.0 * M_PI * i / frame.size());
    std::vector<double> m;
    for (const auto& [re, im] : FftwSpectrum(frame))
        m.push_back(std::hypot(re, im));
    return m;
}

// The spectral error of y against x: the energy of the difference of their
// short-time magnitude spectra (Hann frames of the analysis size, hop 512,
// over `samples` from `from`) over the energy of x's.
double SpectralErrorDb(const std::vector<double>& x, const std::vector<double>& y, std::size_t from,
                       std::size_t samples)
{
    double error = 0.0, energy = 0.0;
    const auto frameOf = [](const std::vector<double>& v, std::size_t at) {
        std::vector<double> frame(v.begin() + static_cast<std::ptrdiff_t>(at),
                                  v.begin() + static_cast<std::ptrdiff_t>(at) + kN);
        for (std::size_t i = 0; i < frame.size(); ++i)
            frame[i] *= 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / kN);
        return FftwSpectrum(frame);
    };
    for (std::size_t at = from; at + kN <= from + samples; at += kHop) {
        const Bins bx = frameOf(x, at), by = frameOf(y, at);
        for (std::size_t k = 0; k < bx.size(); ++k) {
            const double mx = std::hypot(bx[k].first, bx[k].second);
            const double my = std::hypot(by[k].first, by[k].second);
            error += (my - mx) * (my - mx);
            energy += mx * mx;
        }
    }
    return 10.0 * std::log10(error / energy);
}

// Resynthesised at stretch 1 and pitch 1 the tone's spectrum comes back
// within -30 dB (the short-time magnitude spectra, once the first frames
// have filled the analysis window).
TEST(TorvicObject, ResynthesisesAHarmonicToneWithinThirtyDecibels)
{
    const int hops = 100;
    const std::unique_ptr<TorvicObject> analyser = Analyser(5, hops);
    TorvicObject& engine = *analyser;
    const std::vector<double> x = Tone(static_cast<std::size_t>(hops) * kHop);
    for (int hop = 0; hop < hops; ++hop)
        engine.AnalyzeHop(x.data() + hop * kHop);
    engine.RewindPlayback();
    std::vector<double> y(x.size());
    for (int hop = 0; hop < hops; ++hop)
        engine.SynthesizeHop(y.data() + hop * kHop, 1.0, 1.0);
    const double db = SpectralErrorDb(x, y, 8 * kHop, 80 * kHop);
    EXPECT_LT(db, -30.0) << db;
    RecordProperty("spectral_error_db", std::to_string(db));
}

// At pitch 2.0 the first partial plays at twice its frequency.
TEST(TorvicObject, APitchFactorOfTwoDoublesThePartials)
{
    const int hops = 60;
    const std::unique_ptr<TorvicObject> analyser = Analyser(5, hops);
    TorvicObject& engine = *analyser;
    const std::vector<double> x = Tone(static_cast<std::size_t>(hops) * kHop);
    for (int hop = 0; hop < hops; ++hop)
        engine.AnalyzeHop(x.data() + hop * kHop);
    std::vector<double> y(x.size());
    double first = 0.0;
    for (int hop = 0; hop < hops; ++hop)
        first = engine.SynthesizeHop(y.data() + hop * kHop, 1.0, 2.0);
    // The last hop is past the last frame: the frequency played before.
    EXPECT_DOUBLE_EQ(first, static_cast<double>(engine.StoredFrequencies(hops - 2)[0]) * 2.0);
    const std::vector<double> my = Magnitudes(y, 8000);
    const std::size_t peak = static_cast<std::size_t>(std::max_element(my.begin(), my.end()) - my.begin());
    EXPECT_NEAR(peak * static_cast<double>(kRate) / 16384, 440.0, 4.0);
}

// Silence has no pitch: every partial at 1.0 Hz, silent; played, it stays
// silent.
TEST(TorvicObject, SilenceIsNoPitchAndPlaysSilent)
{
    const std::unique_ptr<TorvicObject> analyser = Analyser(4, 10);
    TorvicObject& engine = *analyser;
    const std::vector<double> x(kHop, 0.0);
    for (int hop = 0; hop < 10; ++hop)
        EXPECT_EQ(engine.AnalyzeHop(x.data()), 1.0);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(engine.StoredFrequencies(9)[j], 1.0f);
        EXPECT_EQ(engine.StoredAmplitudes(9)[j], 0.0f);
    }
    std::vector<double> y(kHop, 1.0);
    for (int hop = 0; hop < 10; ++hop) {
        engine.SynthesizeHop(y.data(), 1.0, 2.0);
        for (const double v : y)
            ASSERT_EQ(v, 0.0);
    }
}

// An impulse: its autocorrelation has no interior maximum, so no pitch
// (were the lag N taken, 44100 / 2048 = 21.5 Hz would lie in 20 .. 5000).
TEST(TorvicObject, AFrameOfNoInteriorMaximumHasNoPitch)
{
    TorvicObject engine;
    engine.InitAnalysis(kRate, kHopMs, kN, 3);
    engine.SetPitchRange(20.0, 5000.0);
    std::vector<double> x(kHop, 0.0);
    x[100] = 0.5;
    EXPECT_EQ(engine.AnalyzeHop(x.data()), 1.0);
}

// More hops than the store holds: K counts them all, the store keeps the
// first C, and playback moves through those C only (C - 1 hops of sound).
TEST(TorvicObject, TheStoreKeepsItsFirstFramesAndPlaysNoFurther)
{
    const std::unique_ptr<TorvicObject> analyser = Analyser(5, 6);
    TorvicObject& engine = *analyser;
    const std::vector<double> x = Tone(20 * kHop);
    for (int hop = 0; hop < 20; ++hop)
        engine.AnalyzeHop(x.data() + hop * kHop);
    EXPECT_EQ(engine.FrameCount(), 20);
    EXPECT_EQ(engine.StoredFrames(), 6);
    std::vector<double> y(kHop);
    int played = 0;
    for (int hop = 0; hop < 40; ++hop) {
        const double before = engine.PlayPosition();
        engine.SynthesizeHop(y.data(), 1.0, 1.0);
        played += engine.PlayPosition() != before;
    }
    EXPECT_EQ(played, 5);
    EXPECT_EQ(engine.PlayPosition(), 5.0);
}

struct StoreCase {
    const char* name;
    int frames;
};
void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.name; }
class FewFrames : public ::testing::TestWithParam<StoreCase> {};

TEST_P(FewFrames, PlaySilence)
{
    const std::unique_ptr<TorvicObject> analyser = Analyser(5, 10);
    TorvicObject& engine = *analyser;
    const std::vector<double> x = Tone(static_cast<std::size_t>(GetParam().frames + 1) * kHop);
    for (int hop = 0; hop < GetParam().frames; ++hop)
        engine.AnalyzeHop(x.data() + hop * kHop);
    std::vector<double> y(kHop, 1.0);
    for (int hop = 0; hop < 5; ++hop) {
        engine.RewindPlayback();
        engine.SynthesizeHop(y.data(), 1.0, 1.0);
        for (const double v : y)
            ASSERT_EQ(v, 0.0);
    }
    EXPECT_EQ(engine.PlayPosition(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Rows, FewFrames, ::testing::Values(StoreCase{"NoFrame", 0}, StoreCase{"OneFrame", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a store (the analysis alone) nothing plays.
TEST(TorvicObject, NoStoreNothingPlays)
{
    TorvicObject engine;
    engine.InitAnalysis(kRate, kHopMs, kN, 5);
    const std::vector<double> x = Tone(10 * kHop);
    for (int hop = 0; hop < 10; ++hop)
        engine.AnalyzeHop(x.data() + hop * kHop);
    EXPECT_EQ(engine.StoredFrames(), 0);
    std::vector<double> y(kHop, 1.0);
    engine.SynthesizeHop(y.data(), 1.0, 1.0);
    EXPECT_EQ(*std::max_element(y.begin(), y.end()), 0.0);
}

TEST(TorvicObject, RefusesConfigurationsItCannotRun)
{
    TorvicObject engine;
    EXPECT_THROW(engine.InitAnalysis(kRate, kHopMs, 1000, 5), std::invalid_argument);
    EXPECT_THROW(engine.InitAnalysis(kRate, kHopMs, 256, 5), std::invalid_argument);
    EXPECT_THROW(engine.InitAnalysis(kRate, kHopMs, kN, 0), std::invalid_argument);
    EXPECT_THROW(engine.InitAnalysis(0, kHopMs, kN, 5), std::invalid_argument);
    EXPECT_THROW(engine.InitAnalysis(kRate, 0.0, kN, 5), std::invalid_argument);
    EXPECT_NO_THROW(engine.InitAnalysis(kRate, kHopMs, 512, 5));
}

}  // namespace torvic_engine_test
