// ThresholdCrossingDetector driven through its hooks on buffers built here:
// which sample crosses in each direction and sign mode, its index in the
// stream, and the excerpts cut around it across buffer boundaries (offsets
// before, at and after the crossing), normalised or not, and on streams of
// sine buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/base/audio/audio_test_buffers.h"
#include "catalogs/base_audio/testing/combo_items.h"
#include "qev/IScalarDatatypes.h"

namespace audio_threshold_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kInput = "input_audio_stream";
constexpr const char* kExcerpt = "output_sample";
constexpr const char* kValue = "output_value";
constexpr const char* kIndex = "output_samplendx";
constexpr double kRate = 48000.0;

enum Direction : std::int32_t { kBoth = 0, kUp = 1, kDown = 2 };
enum SignMode : std::int32_t { kAbsolute = 0, kSigned = 1 };

struct Settings {
    double threshold = 0.5;
    std::int32_t direction = kBoth;
    std::int32_t sign = kAbsolute;
    std::int32_t offset = 0;
    std::int32_t length = 1024;
    bool normalize = false;
    std::int32_t channel = 0;
};

// The detector on a mono stream, one buffer per Execute.
class Detector {
public:
    explicit Detector(const Settings& s)
    {
        EXPECT_STREQ(block.Block()->GetClass()->GetName(), "ThresholdCrossingDetector");
        EXPECT_TRUE(block.SetDouble("threshold", s.threshold));
        EXPECT_TRUE(block.SetInt("direction", s.direction));
        EXPECT_TRUE(block.SetInt("signmode", s.sign));
        EXPECT_TRUE(block.SetInt("sample_offset", s.offset));
        EXPECT_TRUE(block.SetInt("sample_length", s.length));
        EXPECT_TRUE(block.SetBool("normalize_sample", s.normalize));
        EXPECT_TRUE(block.SetInt("channel", s.channel));
        input = block.Feed(kInput, "audio_buffer", "base");
    }
    ~Detector() { block.Finish(); }

    // One buffer in; whether the block reported a crossing.
    bool Push(const Channels& buffer)
    {
        Fill(input, kRate, buffer);
        if (!started) {
            EXPECT_TRUE(block.Start());
            started = true;
            for (const char* output : {kValue, kIndex, kExcerpt})
                block.Renewed(output);
        }
        Renew(input);
        EXPECT_TRUE(block.Execute());
        const bool value = block.Renewed(kValue);
        EXPECT_EQ(block.Renewed(kIndex), value);
        return value;
    }
    double Value() const { return dynamic_cast<IDouble&>(*block.Output(kValue)).GetValue(); }
    std::int32_t Index() const { return dynamic_cast<IInt&>(*block.Output(kIndex)).GetValue(); }
    std::vector<double> Excerpt() const { return Read(block.Output(kExcerpt))[0]; }

    DrivenBlock block{"audio_threshold"};
    IDatatype* input = nullptr;
    bool started = false;
};

// ---- Crossings ---------------------------------------------------------------------------

struct Report {
    int buffer;  // the activation that reported it (0 = the first buffer)
    double value;
    std::int32_t index;
};

struct CrossingCase {
    const char* name;
    Settings settings;
    std::vector<std::vector<double>> buffers;
    std::vector<Report> reports;
};

void PrintTo(const CrossingCase& c, std::ostream* out) { *out << c.name; }

class ThresholdCrossings : public ::testing::TestWithParam<CrossingCase> {};

TEST_P(ThresholdCrossings, EachCrossingIsReportedWithItsValueAndStreamIndex)
{
    const CrossingCase& c = GetParam();
    Detector detector(c.settings);
    std::vector<Report> reports;
    for (std::size_t k = 0; k < c.buffers.size(); ++k)
        if (detector.Push({c.buffers[k]}))
            reports.push_back({static_cast<int>(k), detector.Value(), detector.Index()});
    ASSERT_EQ(reports.size(), c.reports.size());
    for (std::size_t r = 0; r < reports.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(reports[r].buffer, c.reports[r].buffer);
        EXPECT_EQ(reports[r].value, c.reports[r].value);
        EXPECT_EQ(reports[r].index, c.reports[r].index);
    }
}

Settings With(std::int32_t direction, std::int32_t sign, std::int32_t length = 1)
{
    Settings s;
    s.direction = direction;
    s.sign = sign;
    s.length = length;
    return s;
}

std::vector<double> ZerosWithAt(std::size_t size, std::size_t at, double value)
{
    std::vector<double> samples(size, 0.0);
    samples[at] = value;
    return samples;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThresholdCrossings,
    ::testing::Values(
        // The first buffer has nothing before it: its crossing at 1 is not
        // one; the second buffer's first sample is compared with its last.
        CrossingCase{"nothingInTheFirstBuffer", With(kUp, kSigned), {{0.2, 0.9, 0.2}, {0.7, 0.7}}, {{1, 0.7, 3}}},
        CrossingCase{"upReachingTheThreshold", With(kUp, kSigned), {{0.0, 0.0}, {0.2, 0.5}}, {{1, 0.5, 3}}},
        CrossingCase{"upFromTheThresholdIsNone", With(kUp, kSigned), {{0.5, 0.5}, {0.5, 0.7}}, {}},
        CrossingCase{"downReachingTheThreshold", With(kDown, kSigned), {{1.0, 1.0}, {0.6, 0.5}}, {{1, 0.5, 3}}},
        CrossingCase{"downFromTheThresholdIsNone", With(kDown, kSigned), {{0.5, 0.5}, {0.5, 0.4}}, {}},
        CrossingCase{"upOnlyIgnoresDown", With(kUp, kSigned), {{0.0, 0.0}, {0.9, 0.9}, {0.1, 0.1}}, {{1, 0.9, 2}}},
        // Absolute mode compares |x| but reports the sample as received.
        CrossingCase{"absoluteReportsTheSignedSample", With(kUp, kAbsolute), {{0.0, 0.0}, {0.1, -0.8}}, {{1, -0.8, 3}}},
        CrossingCase{"signedIgnoresANegativeSwing", With(kUp, kSigned), {{0.0, 0.0}, {0.1, -0.8}}, {}},
        // Both: the first crossing of the buffer, up here; the later down
        // and up crossings of that buffer are not scanned.
        CrossingCase{"bothReportsTheFirstCrossingOnly",
                     With(kBoth, kSigned),
                     {{0.0, 0.0}, {0.6, 0.2, 0.7}},
                     {{1, 0.6, 2}}},
        CrossingCase{"bothFindsADownCrossing", With(kBoth, kSigned), {{0.9, 0.9}, {0.9, 0.1}}, {{1, 0.1, 3}}},
        // N = 512, index 10 of the third buffer.
        CrossingCase{"theIndexCountsAcrossBuffers",
                     With(kUp, kSigned),
                     {std::vector<double>(512, 0.0), std::vector<double>(512, 0.0), ZerosWithAt(512, 10, 0.9)},
                     {{2, 0.9, 1034}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The channel watched is the parameter's: a stereo stream crossing on the
// right only is seen with channel 1; a channel the stream lacks gives nothing
// and the count still runs.
TEST(ThresholdCrossingDetector, ItWatchesTheChosenChannelOnly)
{
    Settings s = With(kUp, kSigned);
    s.channel = 1;
    Detector right(s);
    EXPECT_FALSE(right.Push({{0.0, 0.0}, {0.0, 0.0}}));
    EXPECT_TRUE(right.Push({{0.0, 0.0}, {0.0, 0.9}}));
    EXPECT_EQ(right.Index(), 3);

    s.channel = 2;
    Detector missing(s);
    EXPECT_FALSE(missing.Push({{0.0, 0.0}, {0.0, 0.0}}));
    EXPECT_FALSE(missing.Push({{0.0, 0.9}, {0.0, 0.9}}));
    // Back to a channel it has: the two buffers count in the index.
    ASSERT_TRUE(missing.block.SetInt("channel", 0));
    EXPECT_FALSE(missing.Push({{0.0, 0.0}, {0.0, 0.0}}));
    EXPECT_TRUE(missing.Push({{0.0, 0.9}, {0.0, 0.0}}));
    EXPECT_EQ(missing.Index(), 7);
}

// The value and index carry the input buffer's creation time.
TEST(ThresholdCrossingDetector, TheReportsCarryTheInputsCreationTime)
{
    Detector detector(With(kUp, kSigned));
    detector.Push({{0.0, 0.0}});
    Fill(detector.input, kRate, {{0.0, 0.9}});
    const TIME t = Renew(detector.input);
    ASSERT_TRUE(detector.block.Execute());
    EXPECT_EQ(detector.block.Output(kValue)->GetCreationTime(), t);
    EXPECT_EQ(detector.block.Output(kIndex)->GetCreationTime(), t);
}

// ---- Excerpts --------------------------------------------------------------------------------

// A stream whose every sample tells its position: 0.1 + n 1e-6 below the
// threshold, 0.6 + n 1e-6 at the crossings.
struct Stream {
    std::vector<std::int64_t> crossings;

    double At(std::int64_t n) const
    {
        if (n < 0)
            return 0.0;  // before the stream: the history's initial silence
        for (const std::int64_t c : crossings)
            if (n == c)
                return 0.6 + static_cast<double>(n) * 1e-6;
        return 0.1 + static_cast<double>(n) * 1e-6;
    }
    std::vector<double> Buffer(int k, int size) const
    {
        std::vector<double> samples(static_cast<std::size_t>(size));
        for (int i = 0; i < size; ++i)
            samples[static_cast<std::size_t>(i)] = At(static_cast<std::int64_t>(k) * size + i);
        return samples;
    }
    std::vector<double> Samples(std::int64_t first, int count) const
    {
        std::vector<double> samples;
        for (int i = 0; i < count; ++i)
            samples.push_back(At(first + i));
        return samples;
    }
};

struct ExcerptCase {
    const char* name;
    std::int32_t offset;
    std::int32_t length;
    int bufferSize;
    std::vector<std::int64_t> crossings;
    // Each excerpt: the activation that emits it and its first sample's
    // position in the stream.
    std::vector<std::pair<int, std::int64_t>> excerpts;
};

void PrintTo(const ExcerptCase& c, std::ostream* out) { *out << c.name; }

class ThresholdExcerpts : public ::testing::TestWithParam<ExcerptCase> {};

// Every excerpt comes out in the activation where its last sample arrives,
// holding the stream's samples from its start on, none missing or repeated.
TEST_P(ThresholdExcerpts, EachExcerptIsTheStreamFromItsStartEmittedWhenComplete)
{
    const ExcerptCase& c = GetParam();
    Settings s = With(kUp, kSigned, c.length);
    s.offset = c.offset;
    Detector detector(s);
    const Stream stream{c.crossings};
    std::vector<std::pair<int, std::vector<double>>> emitted;
    const int last = c.excerpts.back().first;
    for (int k = 0; k <= last + 1; ++k) {
        detector.Push({stream.Buffer(k, c.bufferSize)});
        if (detector.block.Renewed(kExcerpt))
            emitted.emplace_back(k, detector.Excerpt());
    }
    ASSERT_EQ(emitted.size(), c.excerpts.size());
    for (std::size_t e = 0; e < emitted.size(); ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(emitted[e].first, c.excerpts[e].first);
        EXPECT_EQ(emitted[e].second, stream.Samples(c.excerpts[e].second, c.length));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThresholdExcerpts,
    ::testing::Values(
        // N = 512, L = 1024, the crossing at index 100 of the second buffer
        // (612): 412 + 512 + 100 samples, complete in the fourth buffer.
        ExcerptCase{"offsetZero", 0, 1024, 512, {612}, {{3, 612}}},
        ExcerptCase{"offsetMinus100", -100, 1024, 512, {612}, {{3, 512}}},
        ExcerptCase{"offsetPlus100", 100, 1024, 512, {612}, {{3, 712}}},
        // From index 500: 12 + 512 + 512 = 1036 samples by the fourth
        // buffer, enough for offset 0, not for the 1124 of offset +100.
        ExcerptCase{"offsetZeroLateCrossing", 0, 1024, 512, {1012}, {{3, 1012}}},
        ExcerptCase{"offsetPlus100LateCrossing", 100, 1024, 512, {1012}, {{4, 1112}}},
        // A history longer than a buffer: 600 samples over two buffers.
        ExcerptCase{"historyLongerThanABuffer", -600, 1024, 512, {612}, {{3, 12}}},
        // An excerpt that ends in the buffer of its crossing, then a second
        // crossing whose history reaches back into that buffer (100 samples,
        // buffers of 64): the samples after the first excerpt are history
        // once, in order.
        ExcerptCase{"secondExcerptAfterOneInItsOwnBuffer", -100, 50, 64, {200, 300}, {{3, 100}, {5, 200}}},
        // A crossing while an excerpt fills is not one; after it, scanning
        // goes on.
        ExcerptCase{"crossingsWhileFillingAreIgnored", 0, 1024, 512, {612, 900, 2100}, {{3, 612}, {6, 2100}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A stream of sine buffers ------------------------------------------------------------

// A sine such as the audio generator makes, cut into buffers: each excerpt
// starts at the first upward crossing from where scanning goes on (the
// buffer after the one that completed the previous excerpt), compared with
// the true sample before it, in whichever buffer that lies.
struct SineCase {
    const char* name;
    double frequency;
    int bufferSize;
    std::int32_t length;
    int buffers;
};

void PrintTo(const SineCase& c, std::ostream* out) { *out << c.name; }

class ThresholdOnASine : public ::testing::TestWithParam<SineCase> {};

TEST_P(ThresholdOnASine, EveryExcerptStartsAtATrueCrossing)
{
    const SineCase& c = GetParam();
    constexpr double kThreshold = 0.4;
    const auto sample = [&](std::int64_t n) {
        return 0.5 * std::sin(2.0 * std::acos(-1.0) * c.frequency * static_cast<double>(n) / kRate);
    };
    Settings s = With(kUp, kSigned, c.length);
    s.threshold = kThreshold;
    Detector detector(s);
    const std::int64_t size = c.bufferSize;
    // Where the detector scans from (the first buffer after Init has no
    // sample before it), and the buffer that completes the excerpt.
    std::int64_t scanFrom = size;
    std::int64_t completing = -1, start = -1;
    int excerpts = 0, wrong = 0;
    for (int k = 0; k < c.buffers; ++k) {
        std::vector<double> buffer(static_cast<std::size_t>(size));
        for (std::int64_t i = 0; i < size; ++i)
            buffer[static_cast<std::size_t>(i)] = sample(k * size + i);
        if (detector.Push({buffer})) {
            std::int64_t expected = scanFrom;
            while (!(sample(expected - 1) < kThreshold && sample(expected) >= kThreshold))
                ++expected;
            if (detector.Index() != expected && ++wrong <= 3)
                ADD_FAILURE() << "buffer " << k << ": a crossing at " << detector.Index() << " instead of " << expected;
            start = detector.Index();
            completing = (start + c.length - 1) / size;
            scanFrom = (completing + 1) * size;
        }
        EXPECT_EQ(detector.block.Renewed(kExcerpt), k == completing) << "buffer " << k;
        if (k == completing) {
            ++excerpts;
            EXPECT_EQ(detector.Excerpt().front(), sample(start)) << "buffer " << k;
        }
    }
    EXPECT_GT(excerpts, c.buffers / 10);
    EXPECT_EQ(wrong, 0) << "of " << excerpts << " excerpts";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThresholdOnASine,
    ::testing::Values(
        // 100 samples a cycle in buffers of 441: an excerpt of 50 ends in the
        // buffer of its crossing whenever the crossing comes early in it.
        SineCase{"excerptsEndingInTheirBuffer", 441.0, 441, 50, 200},
        // An excerpt longer than a buffer ends in a later one.
        SineCase{"excerptsOverSeveralBuffers", 441.0, 441, 882, 200},
        // A cycle of 48000 / 1000 = 48 samples, buffers of 512, excerpts of 20.
        SineCase{"shortCyclesInLongBuffers", 1000.0, 512, 20, 200},
        // Buffers shorter than a cycle: many buffers hold no crossing.
        SineCase{"longCyclesInShortBuffers", 100.0, 64, 30, 400}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ThresholdCrossingDetector, WhileAnExcerptFillsNoCrossingIsReported)
{
    Detector detector(With(kUp, kSigned, 1024));
    const Stream stream{{612, 900, 2100}};
    std::vector<std::int32_t> indexes;
    for (int k = 0; k < 6; ++k)
        if (detector.Push({stream.Buffer(k, 512)}))
            indexes.push_back(detector.Index());
    EXPECT_EQ(indexes, (std::vector<std::int32_t>{612, 2100}));
}

TEST(ThresholdCrossingDetector, TheExcerptIsMonoOfTheLengthAtTheInputsRate)
{
    Detector detector(With(kUp, kSigned, 300));
    detector.Push({std::vector<double>(512, 0.0), std::vector<double>(512, 0.0)});
    const TIME before = detector.block.Output(kExcerpt)->GetCreationTime();
    detector.Push({ZerosWithAt(512, 5, 0.9), std::vector<double>(512, 0.0)});
    auto& excerpt = dynamic_cast<ITimeSeries&>(*detector.block.Output(kExcerpt));
    EXPECT_EQ(excerpt.GetNumChannels(), 1);
    EXPECT_EQ(excerpt.GetNumSamples(), 300);
    EXPECT_EQ(excerpt.GetSamplingRate(), kRate);
    EXPECT_NE(detector.block.Output(kExcerpt)->GetCreationTime(), before);
    EXPECT_EQ(detector.Excerpt()[0], 0.9);
}

// Normalised: the excerpt divided by its L2 norm, whose norm is then 1; a
// silent excerpt stays silent instead of becoming NaN.
TEST(ThresholdCrossingDetector, ANormalisedExcerptHasNormOneAndASilentOneStaysSilent)
{
    Settings s = With(kUp, kSigned, 4);
    s.normalize = true;
    Detector detector(s);
    detector.Push({{0.0, 0.0, 0.0, 0.0}});
    ASSERT_TRUE(detector.Push({{0.0, 1.0, -1.0, 1.0}}));
    detector.Push({{-1.0, 0.0, 0.0, 0.0}});
    const std::vector<double> excerpt = detector.Excerpt();
    double squares = 0.0;
    for (const double x : excerpt)
        squares += x * x;
    EXPECT_EQ(std::sqrt(squares), 1.0);
    EXPECT_EQ(excerpt, (std::vector<double>{0.5, -0.5, 0.5, -0.5}));

    // Down to 0.0 from above: the excerpt from the crossing is all zeros.
    Settings down = With(kDown, kSigned, 4);
    down.normalize = true;
    Detector silent(down);
    silent.Push({{0.9, 0.9, 0.9, 0.9}});
    silent.block.Renewed(kExcerpt);
    ASSERT_TRUE(silent.Push({{0.0, 0.0, 0.0, 0.0}}));
    EXPECT_TRUE(silent.block.Renewed(kExcerpt));
    EXPECT_EQ(silent.Excerpt(), std::vector<double>(4, 0.0));
}

TEST(ThresholdCrossingDetector, ItsPinsShowTheModulesTexts)
{
    DrivenBlock block("audio_threshold");
    auto& pins = Pins(block.Block());
    EXPECT_STREQ(pins.GetInputs()->GetItem(kInput)->GetName(), "Audio input stream");
    EXPECT_STREQ(pins.GetOutputs()->GetItem(kValue)->GetName(), "Over-threshold value");
    EXPECT_STREQ(pins.GetOutputs()->GetItem(kExcerpt)->GetName(), "Audio output sample");
    EXPECT_STREQ(pins.GetParameters()->GetItem("sample_offset")->GetName(), "Sample delay");
    EXPECT_STREQ(pins.GetParameters()->GetItem("normalize_sample")->GetName(), "Normalize output signal");
    EXPECT_EQ(block.GetInt("sample_length"), 1024);
    EXPECT_EQ(block.GetInt("direction"), kBoth);
    EXPECT_EQ(ComboItems(block, "direction"), (std::vector<std::string>{"Both", "Up", "Down"}));
    EXPECT_EQ(ComboItems(block, "signmode"),
              (std::vector<std::string>{"Absolute value", "Signed value (original value)"}));
    EXPECT_EQ(block.GetInt("signmode"), kAbsolute);
    // The excerpt's length and offset are fixed while the patch runs.
    EXPECT_FALSE(pins.GetParameters()->GetItem("sample_length")->IsRunTime());
    EXPECT_FALSE(pins.GetParameters()->GetItem("sample_offset")->IsRunTime());
    EXPECT_TRUE(pins.GetParameters()->GetItem("threshold")->IsRunTime());
}

}  // namespace audio_threshold_test
