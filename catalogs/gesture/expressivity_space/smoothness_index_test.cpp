// The smoothness index block made by the kernel and driven through its hooks
// over sliding frames of 1, 2 and 3 coordinates: the filters' derivatives
// against a stored table of least-squares fits, the edge cases of the index,
// the parameters Init refuses or mends, the reallocation of a dynamic series,
// the 3D curvature of points on a sphere, and the stored signature loaded
// back without a rebuild.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ITimeSeries.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/kernel_log.h"

namespace smoothness_index_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::Contains;
using ::testing::Not;

constexpr const char* kCatalog = "QevGP";
constexpr const char* kClass = "smoothnessindex";
constexpr const char* kInput = "input";
constexpr const char* kOutput = "output";
constexpr const char* kFilterMessage = "3: Smoothness Index: error initializing the internal filter.\n";
constexpr const char* kReallocating = "0: SmoothnessIndex: reallocating structures";

using Point = std::array<double, 3>;
using Stream = std::function<Point(int)>;  // the coordinates of sample t

// The frame of `samples` stream samples that ends with sample t, channel
// after channel.
std::vector<double> Frame(const Stream& stream, std::int32_t channels, std::int32_t samples, int t)
{
    std::vector<double> frame(static_cast<std::size_t>(channels * samples));
    for (std::int32_t c = 0; c < channels; ++c)
        for (std::int32_t i = 0; i < samples; ++i)
            frame[static_cast<std::size_t>(c * samples + i)] = stream(t - samples + 1 + i)[static_cast<std::size_t>(c)];
    return frame;
}

double Output(const DrivenBlock& block) { return dynamic_cast<IDouble&>(*block.Output(kOutput)).GetValue(); }

// Starts the block on the frame ending at sample `first` and executes it on
// the frames ending at `first` .. `last`: the output of each execution.
std::vector<double> Drive(DrivenBlock& block, const Stream& stream, std::int32_t channels, std::int32_t samples,
                          int first, int last)
{
    IDatatype* input = block.FeedTemporalData(kInput, Frame(stream, channels, samples, first), channels);
    auto& series = dynamic_cast<IStaticTimeSeries&>(*input);
    std::vector<double> outputs;
    if (!block.Start()) {
        ADD_FAILURE() << ::testing::PrintToString(block.messages);
        return outputs;
    }
    for (int t = first; t <= last; ++t) {
        const std::vector<double> frame = Frame(stream, channels, samples, t);
        for (std::int32_t c = 0; c < channels; ++c)
            std::copy_n(frame.data() + c * samples, samples, series.GetChannelData(c));
        EXPECT_TRUE(block.Execute());
        outputs.push_back(Output(block));
    }
    return outputs;
}

double ReferenceStream(int t)
{
    return 3.0 * std::sin(0.31 * t) + 0.05 * t * t - 0.4 * t;
}

// Centre sample, first and second derivative per sample of the cubic fitted
// over the 7 samples around it (smoothness_reference.py).
struct Derivatives {
    int centre;
    double v;
    double a;
};
constexpr Derivatives kReference[] = {
    {3, 0.45494819033511524, -0.11389863057864692},
    {4, 0.30149692994576016, -0.15236635466230608},
    {5, 0.11930310487454185, -0.16677527233054909},
    {6, -0.064730940395658798, -0.15575174024926428},
    {7, -0.22352742792694122, -0.12034666326158186},
    {8, -0.33241454834584006, -0.063935308623350562},
    {9, -0.37147849499791141, 0.0081044678783988022},
    {10, -0.32746190409413917, 0.088904908299526991},
    {11, -0.19502771712003403, 0.17076307554695977},
    {12, 0.022732022110974061, 0.24587519640393041},
    {13, 0.31459094083822237, 0.30708061755130961},
    {14, 0.66225857957908119, 0.3485444511296234},
    {15, 1.0421240739463276, 0.36631383128780975},
    {16, 1.4275070458826471, 0.35869475219089975},
    {17, 1.7912011204128206, 0.32641356244151021},
    {18, 2.1080675871865617, 0.27254772019003082},
    {19, 2.3574319456386634, 0.20223241024691752},
    {20, 2.5250548642616808, 0.12217099222690431},
    {21, 2.604489656806277, 0.039995950103795863},
    {22, 2.5976968633203703, -0.036458734317409647},
    {23, 2.514857346258772, -0.099904417292962844},
    {24, 2.3734017197457753, -0.14429264039565171},
    {25, 2.1963486392751461, -0.16539174735663176},
    {26, 2.0101103674432848, -0.16119029996104306},
    {27, 1.8419748174108106, -0.13208883420620943},
    {28, 1.7175041180912742, -0.080861676059378773},
    {29, 1.6580977032883273, -0.012392457028075121},
    {30, 1.6789522424639043, 0.066791456399835525},
    {31, 1.7876128987725086, 0.14914123527317624},
    {32, 1.9832540270767915, 0.22680623963276236},
    {33, 2.2567578850600087, 0.29238244247332634},
    {34, 2.5915838536799383, 0.3396182768151581},
    {35, 2.9653453016920883, 0.36401061546515567},
    {36, 3.3519437672371453, 0.36323406701215788},
};

constexpr std::int32_t kWindow = 7;
constexpr std::int32_t kDelay = kWindow / 2 + 1;
constexpr std::int32_t kFrame = 8;

// Velocity (signed) and curvature of a 1-channel series: the derivatives of
// the sample kDelay before the newest, as the table has them.
TEST(SmoothnessIndexBlock, OneChannelVelocityAndCurvatureFollowTheLeastSquaresTable)
{
    const Stream stream = [](int t) { return Point{ReferenceStream(t), 0, 0}; };
    const int first = kFrame - 1;
    const int last = kReference[std::size(kReference) - 1].centre + kDelay;
    std::vector<std::vector<double>> runs;
    for (std::int32_t type : {1, 2}) {
        DrivenBlock block(kClass, kCatalog);
        ASSERT_TRUE(block.SetInt("filterorder", kWindow));
        ASSERT_TRUE(block.SetInt("outputtype", type));
        runs.push_back(Drive(block, stream, 1, kFrame, first, last));
    }
    int checked = 0;
    for (const Derivatives& d : kReference) {
        const int execution = d.centre + kDelay - first;
        if (execution < 0)
            continue;
        const auto i = static_cast<std::size_t>(execution);
        ASSERT_LT(i, runs[1].size());
        EXPECT_NEAR(runs[1][i], d.v, 1e-9) << "centre " << d.centre;
        EXPECT_NEAR(runs[0][i], std::fabs(d.a) / std::pow(1.0 + d.v * d.v, 1.5), 1e-9) << "centre " << d.centre;
        ++checked;
    }
    EXPECT_GT(checked, 25);
}

// The index over the buffers of the newest values is 1 / (sd_v sd_k) with
// the sample deviations, not clipped by a smaller upper limit.
TEST(SmoothnessIndexBlock, TheIndexIsTheInverseProductOfTheDeviationsAndPassesTheUpperLimit)
{
    const Stream stream = [](int t) { return Point{std::cos(0.2 * t) * 4.0, 3.0 * std::sin(0.2 * t) + 0.5 * t, 0}; };
    constexpr std::int32_t kLength = 6;
    constexpr double kLimit = 1e-6;
    std::vector<std::vector<double>> runs;
    for (std::int32_t type : {0, 1, 2}) {
        DrivenBlock block(kClass, kCatalog);
        ASSERT_TRUE(block.SetInt("filterorder", kWindow));
        ASSERT_TRUE(block.SetInt("stdlength", kLength));
        ASSERT_TRUE(block.SetDouble("upperlimit", kLimit));
        ASSERT_TRUE(block.SetInt("outputtype", type));
        runs.push_back(Drive(block, stream, 2, kFrame, kFrame - 1, 40));
    }
    const auto deviation = [](const std::vector<double>& values, std::size_t end) {
        double mean = 0.0;
        for (std::size_t i = end - kLength; i < end; ++i)
            mean += values[i] / kLength;
        double squares = 0.0;
        for (std::size_t i = end - kLength; i < end; ++i)
            squares += (values[i] - mean) * (values[i] - mean);
        return std::sqrt(squares / (kLength - 1));
    };
    for (std::size_t end = kLength; end <= runs[0].size(); ++end) {
        const double expected = 1.0 / (deviation(runs[1], end) * deviation(runs[2], end));
        EXPECT_GT(expected, kLimit);
        EXPECT_NEAR(runs[0][end - 1], expected, 1e-9 * expected) << "execution " << end - 1;
    }
}

struct EdgeCase {
    const char* name;
    std::int32_t channels;
    Stream stream;
    std::int32_t outputType;
    double expected;  // the output of every execution once the buffers are full
};

void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

class SmoothnessEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(SmoothnessEdges, GiveTheirValueOnceTheBuffersAreFull)
{
    const EdgeCase& c = GetParam();
    constexpr std::int32_t kLength = 5;
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("filterorder", kWindow));
    ASSERT_TRUE(block.SetInt("stdlength", kLength));
    ASSERT_TRUE(block.SetInt("outputtype", c.outputType));
    const std::vector<double> outputs = Drive(block, c.stream, c.channels, kFrame, kFrame - 1, kFrame + 20);
    ASSERT_FALSE(outputs.empty());
    for (std::size_t i = kLength; i < outputs.size(); ++i)
        EXPECT_NEAR(outputs[i], c.expected, 1e-9) << "execution " << i;
    for (double value : outputs)
        EXPECT_FALSE(std::isnan(value));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmoothnessEdges,
    ::testing::Values(
        EdgeCase{"StraightLineCurvature", 2, [](int t) { return Point{0.6 * t, 0.8 * t + 2.0, 0}; }, 1, 0.0},
        EdgeCase{"StraightLineVelocity", 2, [](int t) { return Point{0.6 * t, 0.8 * t + 2.0, 0}; }, 2, 1.0},
        EdgeCase{"StraightLineIndexIsTheUpperLimit", 2, [](int t) { return Point{0.6 * t, 0.8 * t + 2.0, 0}; }, 0,
                 100.0},
        EdgeCase{"MovingDownIndexIsZero", 1, [](int t) { return Point{5.0 - 0.3 * t * t, 0, 0}; }, 0, 0.0},
        EdgeCase{"SpeedOneCurvature", 1, [](int t) { return Point{1.0 * t - 4.0, 0, 0}; }, 1, 0.0},
        EdgeCase{"SpeedOneVelocity", 1, [](int t) { return Point{1.0 * t - 4.0, 0, 0}; }, 2, 1.0},
        EdgeCase{"StillPointCurvature", 2, [](int) { return Point{3.0, 4.0, 0}; }, 1, 0.0},
        EdgeCase{"StillPointIndex", 2, [](int) { return Point{3.0, 4.0, 0}; }, 0, 0.0}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

struct OrderCase {
    std::int32_t set;
    std::int32_t stored;
    bool starts;
};

class SmoothnessFilterOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SmoothnessFilterOrder, IsMadeOddAndRefusedBelowFive)
{
    const OrderCase c = GetParam();
    DrivenBlock block(kClass, kCatalog);
    block.FeedTemporalData(kInput, std::vector<double>(20, 1.0), 1);
    ASSERT_TRUE(block.SetInt("filterorder", c.set));
    EXPECT_EQ(block.GetInt("filterorder"), c.stored);
    EXPECT_EQ(block.Start(), c.starts) << ::testing::PrintToString(block.messages);
    if (c.starts) {
        EXPECT_THAT(block.messages, Not(Contains(kFilterMessage)));
        EXPECT_TRUE(block.Execute());
    } else {
        EXPECT_THAT(block.messages, Contains(kFilterMessage));
        EXPECT_THAT(block.messages, Contains("3: ILogicException"));
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, SmoothnessFilterOrder,
                         ::testing::Values(OrderCase{8, 9, true}, OrderCase{15, 15, true}, OrderCase{5, 5, true},
                                           OrderCase{3, 3, false}, OrderCase{0, 1, false}, OrderCase{4, 5, true}));

struct RefusalCase {
    const char* name;
    std::int32_t channels;
    std::int32_t stdLength;
    const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class SmoothnessRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SmoothnessRefusals, InitFailsWithItsMessage)
{
    const RefusalCase& c = GetParam();
    DrivenBlock block(kClass, kCatalog);
    block.FeedTemporalData(kInput, std::vector<double>(static_cast<std::size_t>(20 * c.channels), 1.0), c.channels);
    ASSERT_TRUE(block.SetInt("stdlength", c.stdLength));
    EXPECT_FALSE(block.Start());
    EXPECT_THAT(block.messages, Contains(c.message));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmoothnessRefusals,
    ::testing::Values(
        RefusalCase{"FourChannels", 4, 75, "3: Smoothness Index: the input TimeSeries must consist of 1, 2 or 3 channels.\n"},
        RefusalCase{"BufferOfOne", 1, 1, "3: Smoothness Index: the standard deviation buffer length must be at least 2.\n"},
        RefusalCase{"BufferOfZero", 2, 0, "3: Smoothness Index: the standard deviation buffer length must be at least 2.\n"},
        RefusalCase{"NegativeBuffer", 3, -4,
                    "3: Smoothness Index: the standard deviation buffer length must be at least 2.\n"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(SmoothnessIndexBlock, AnInputThatIsNoTimeSeriesIsRefused)
{
    DrivenBlock block(kClass, kCatalog);
    block.Feed(kInput, "double");
    EXPECT_FALSE(block.Start());
    EXPECT_THAT(block.messages, Contains("0: SmoothnessIndex: the input must be a TimeSeries.\n"));
}

TEST(SmoothnessIndexBlock, NegativeThresholdsAndLimitBecomeZeroAtInit)
{
    DrivenBlock block(kClass, kCatalog);
    block.FeedTemporalData(kInput, std::vector<double>(20, 1.0), 1);
    ASSERT_TRUE(block.SetDouble("velocitythreshold", -1.0));
    ASSERT_TRUE(block.SetDouble("upperlimit", -3.0));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    auto value = [&](const char* id) {
        return dynamic_cast<IDouble&>(*Pins(block.Block()).GetParameters()->GetItem(id)->GetDatatype()).GetValue();
    };
    EXPECT_EQ(value("velocitythreshold"), 0.0);
    EXPECT_EQ(value("upperlimit"), 0.0);
    EXPECT_EQ(value("standard deviation threshold"), 0.0001);
}

// A dynamic series that changes its frame length: one message per change,
// and the block keeps running.
TEST(SmoothnessIndexBlock, ADynamicSeriesReallocatesOncePerShapeChange)
{
    DrivenBlock block(kClass, kCatalog);
    IDatatype* input = block.FeedTemporalData(kInput, std::vector<double>(40, 0.5), 2, 100.0, "dynamic_temporal_data");
    auto& series = dynamic_cast<IDynamicTimeSeries&>(*input);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    const auto count = [&] { return std::count(block.messages.begin(), block.messages.end(), kReallocating); };
    EXPECT_EQ(count(), 1);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(count(), 1);
    series.SetSize(30, 2);
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(count(), 2);
    series.SetSize(30, 1);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(count(), 3);
    EXPECT_FALSE(std::isnan(Output(block)));
}

// Points on a sphere of radius r: a neighbourhood of radius R is a cap whose
// points lie, on average, R^2 / (8 r) from its plane.
TEST(SmoothnessIndexBlock, ThreeChannelCurvatureOfASphereIsTheCapsPlaneResidual)
{
    constexpr std::int32_t kPoints = 3000;
    constexpr double kSphere = 2.0;
    constexpr double kRadius = 0.5;
    std::vector<double> frame(3 * kPoints);
    for (std::int32_t i = 0; i < kPoints; ++i) {
        const double z = 1.0 - (2.0 * i + 1.0) / kPoints;
        const double ring = std::sqrt(1.0 - z * z);
        const double phi = i * std::numbers::pi * (3.0 - std::sqrt(5.0));
        frame[static_cast<std::size_t>(i)] = kSphere * ring * std::cos(phi);
        frame[static_cast<std::size_t>(kPoints + i)] = kSphere * ring * std::sin(phi);
        frame[static_cast<std::size_t>(2 * kPoints + i)] = kSphere * z;
    }
    DrivenBlock block(kClass, kCatalog);
    block.FeedTemporalData(kInput, frame, 3);
    ASSERT_TRUE(block.SetDouble("3dcurvatureradius", kRadius));
    ASSERT_TRUE(block.SetInt("outputtype", 1));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    const double cos = 1.0 - kRadius * kRadius / (2.0 * kSphere * kSphere);
    EXPECT_NEAR(Output(block), kSphere * (1.0 - cos) / 4.0, 0.03 * kSphere * (1.0 - cos) / 4.0);
}

struct PlaneFrameCase {
    const char* name;
    std::vector<double> frame;  // x, then y, then z
    double expected;
};

void PrintTo(const PlaneFrameCase& c, std::ostream* out) { *out << c.name; }

class SmoothnessPlaneFrames : public ::testing::TestWithParam<PlaneFrameCase> {};

TEST_P(SmoothnessPlaneFrames, GiveTheirCurvature)
{
    const PlaneFrameCase& c = GetParam();
    DrivenBlock block(kClass, kCatalog);
    block.FeedTemporalData(kInput, c.frame, 3);
    ASSERT_TRUE(block.SetInt("filterorder", 5));
    ASSERT_TRUE(block.SetDouble("3dcurvatureradius", 1.0));
    ASSERT_TRUE(block.SetInt("outputtype", 1));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Output(block), c.expected);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Frames, SmoothnessPlaneFrames,
    ::testing::Values(
        // Each point alone within the radius: its plane leaves it at distance 0.
        PlaneFrameCase{"PointsApart", {0, 10, 20, 30, 40, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0},
        // A frame of one point: its own neighbourhood, its value 0 and not a
        // number that would make the frame invalid.
        PlaneFrameCase{"OnePoint", {1, 2, 3}, 0.0},
        // Most points without a position: too many neighbourhoods give no plane.
        PlaneFrameCase{"MostlyInvalid", {0, kNaN, kNaN, kNaN, kNaN, 0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 999.0}),
    [](const ::testing::TestParamInfo<PlaneFrameCase>& info) { return std::string(info.param.name); });

// Points farther apart than the radius: VTK's warning of each lone
// neighbourhood's plane reaches the kernel's log with the switch on only.
TEST(SmoothnessIndexBlock, VtksWarningsReachTheKernelsLogWithTheSwitchOnOnly)
{
    const std::vector<double> apart = {0, 10, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const bool on : {true, false}) {
        DrivenBlock block(kClass, kCatalog);
        block.FeedTemporalData(kInput, apart, 3);
        ASSERT_TRUE(block.SetInt("filterorder", 5));
        ASSERT_TRUE(block.SetDouble("3dcurvatureradius", 1.0));
        ASSERT_TRUE(block.SetBool("3dshowvtkwindow", on));
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        const std::size_t before = Occurrences(KernelLog(), "Jacobi");
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(Occurrences(KernelLog(), "Jacobi"), before + (on ? 4 : 0)) << "switch " << on;
    }
}

// A stored block loads back with its own signature, its settings kept; so
// does the older stored form whose input requires a static time series.
class StoredSmoothnessIndex : public ::testing::TestWithParam<bool> {};

TEST_P(StoredSmoothnessIndex, LoadsWithoutARebuild)
{
    const bool older = GetParam();
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add(kCatalog, kClass, "smooth");
    ASSERT_TRUE(SetInt(block, "stdlength", 12));
    ASSERT_TRUE(SetInt(block, "outputtype", 2));
    const std::size_t before = Occurrences(KernelLog(), "InitInstance");
    bool edited = false;
    Held<IPatch> kept = SavedAndLoaded(patch.Patch(), folder / "smoothness.qevx", [&](std::string text) {
        const std::string::size_type at = text.find("\"time_series\"");
        if (older && at != std::string::npos) {
            text.replace(at, 13, "\"static_time_series\"");
            edited = true;
        }
        return text;
    });
    EXPECT_EQ(edited, older);
    IBlock* back = Labelled(*kept.get(), "smooth");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ParameterInt(back, "stdlength"), 12);
    EXPECT_EQ(ParameterInt(back, "outputtype"), 2);
    EXPECT_EQ(Occurrences(KernelLog(), "InitInstance"), before) << KernelLog();
}

INSTANTIATE_TEST_SUITE_P(Forms, StoredSmoothnessIndex, ::testing::Bool());

}  // namespace smoothness_index_test
