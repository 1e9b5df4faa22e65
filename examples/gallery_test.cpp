// The example gallery as its user runs it: each patch that the tree keeps is
// the one its program writes through the kernel, and a copy run by QevConsole
// writes beside itself, or shows on its outputs read through the remote test
// client, what the example's line in examples/README.md says, with no error
// in its kernel log.
#include <gmock/gmock.h>
#include <Eigen/Dense>
#include <FreeImage.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sndfile.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/audio_torvic_tools/torvic_engine.h"
#include "catalogs/base_math/scalar/fir_design.h"
#include "catalogs/base_math/scalar/fir_filter.h"
#include "catalogs/graphs/graph_renderer.h"
#include "catalogs/rgbd_common/sensor/synthetic_person.h"
#include "catalogs/imaging/misc/rainbow_table.h"
#include "catalogs/rgbd_common/sensor/synthetic_person.h"
#include "catalogs/rgbd_common/testing/skeleton_layouts.h"
#include "catalogs/rgbd_openni2/testing/recorded_frames.h"
#include "catalogs/icubex/testing/simulated_microdig.h"
#include "catalogs/leap/extractor/simulated_controller.h"
#include "catalogs/media_management/ffmpeg/media_reader.h"
#include "catalogs/media_management/testing/media_probe.h"
#include "examples/device_map_kernel.h"
#include "common/base/sanitizer.h"
#include "common/files/scoped_env.h"
#include "common/files/test_process.h"
#include "common/system/test_fixtures/serial_port_settings.h"
#include "kernel/remote/wire/testing/free_port.h"
#include "qev/IImage.h"
#include "qev/IMemoryBuffer.h"
#include "qev/IOperators.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/image_info.h"
#include "sdk/testing/sox.h"

namespace gallery_test {

using namespace Qev::testing;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;

// A matrix text file as the matrix file writer leaves it: "RxC" on the first
// line, then the items row by row.
struct MatrixText {
    int rows = 0;
    int columns = 0;
    std::vector<double> items;
};

MatrixText ParsedMatrix(const std::string& text)
{
    MatrixText matrix;
    std::istringstream in(text);
    char times = 0;
    if (!(in >> matrix.rows >> times >> matrix.columns) || times != 'x')
        return {};
    for (double item = 0; in >> item;)
        matrix.items.push_back(item);
    return matrix;
}

// The entries of a kernel log written to a console's standard output that
// report an error, a failure or an exception a block did not handle.
std::vector<std::string> LogErrorsIn(const std::string& out)
{
    static const std::regex stamp(R"(^\d{4}-\w{3}-\d{2} [0-9:.]+: )");
    static const std::regex error("error|fail|unhandled exception", std::regex::icase);
    std::vector<std::string> errors;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, stamp) && std::regex_search(line, error))
            errors.push_back(line);
    return errors;
}

TEST(GalleryLog, ItsErrorsAreTheEntriesOfErrorsFailuresAndUnhandledExceptions)
{
    struct Case {
        const char* line;
        bool error;
    };
    for (const Case& c : {
             Case{"2026-Dec-31 16:27:02.883853: Block base::read_image: unhandled exception of type Qev::IException in "
                  "method InitInstance; exception message is ILogicException",
                  true},
             Case{"2026-Dec-31 16:27:02.883853: Block base::x: error in method Init", true},
             Case{"2026-Dec-31 16:27:02: Open file failed!", true},
             Case{"2026-Dec-31 16:27:02.883853: Patch 1 initialized", false},
             // Not a log entry: the console's own lines.
             Case{"unhandled exception in the console's text", false},
         }) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(LogErrorsIn(c.line).size(), c.error ? 1u : 0u);
    }
}

// The patch run twice by QevConsole with the kernel log on its standard
// output, and the log's errors. A second a run: the run time takes in the
// Init that loads a catalog's implementation part (0.22 s for the MIDI
// example's first block in the sanitizer build on a busy machine).
// With `runErrors`, the run is one whose blocks reported errors (see
// ExpectRunsInConsole).
std::vector<std::string> LogErrorsOfConsoleRun(const std::string& patch, const TestFolder& folder,
                                               double seconds = 1.0, const std::vector<std::string>& runErrors = {})
{
    ExpectRunsInConsole(QEV_CONSOLE, patch, folder, {"--console-log"}, seconds, runErrors);
    return LogErrorsIn(ReadAll(folder / "run.out"));
}

// "math_signal_demo.qevx" is "mathsignaldemo".
std::string TestNameOf(const char* patch)
{
    std::string name = std::filesystem::path(patch).stem().string();
    std::erase(name, '_');
    return name;
}

// Each example and the program that writes it.
struct WrittenExample {
    const char* writer;
    const char* patch;
};

void PrintTo(const WrittenExample& example, std::ostream* out) { *out << example.patch; }

const WrittenExample kWrittenExamples[] = {
    {QEV_MAKE_DEMO, "demo.qevx"},
    {QEV_MAKE_BASE_DEMO, "base_demo.qevx"},
    {QEV_MAKE_MATH_DEMO, "math_demo.qevx"},
    {QEV_MAKE_MATH_SIGNAL_DEMO, "math_signal_demo.qevx"},
    {QEV_MAKE_POINTS_DISTANCE_DEMO, "points_distance_demo.qevx"},
    {QEV_MAKE_RECURRENCE_PLOT_DEMO, "recurrence_plot_demo.qevx"},
    {QEV_MAKE_CPR_DEMO, "cpr_demo.qevx"},
    {QEV_MAKE_ENTROPY_DEMO, "entropy_demo.qevx"},
    {QEV_MAKE_MIDI_DEMO, "midi_demo.qevx"},
    {QEV_MAKE_IMAGE_BLOCKS_DEMO, "image_blocks_demo.qevx"},
    {QEV_MAKE_IMAGE_HISTOGRAM_DEMO, "image_histogram_demo.qevx"},
    {QEV_MAKE_AUDIO_DEMO, "audio_demo.qevx"},
    {QEV_MAKE_PCM_DEMO, "pcm_demo.qevx"},
    {QEV_MAKE_DISPLAY_DEMO, "display_demo.qevx"},
    {QEV_MAKE_IMAGE_DEMO, "image_demo.qevx"},
    {QEV_MAKE_STRINGS_DEMO, "strings_demo.qevx"},
    {QEV_MAKE_SVM_DEMO, "svm_demo.qevx"},
    {QEV_MAKE_SVM_PREDICT_DEMO, "svm_predict_demo.qevx"},
    {QEV_MAKE_BACKGROUND_SUBTRACTION_DEMO, "background_subtraction_demo.qevx"},
    {QEV_MAKE_KDE_BACKGROUND_DEMO, "kde_background_demo.qevx"},
    {QEV_MAKE_MOTION_HISTORY_DEMO, "motion_history_demo.qevx"},
    {QEV_MAKE_KOHONEN_DEMO, "kohonen_demo.qevx"},
    {QEV_MAKE_FORMULA_DEMO, "formula_demo.qevx"},
    {QEV_MAKE_BASE_AUDIO_DEMO, "base_audio_demo.qevx"},
    {QEV_MAKE_BROKER_DEMO, "broker_demo.qevx"},
    {QEV_MAKE_NET_DEMO, "net_demo.qevx"},
    {QEV_MAKE_ICUBEX_DEMO, "icubex_demo.qevx"},
    {QEV_MAKE_SYSTEM_TIMER_DEMO, "system_timer_demo.qevx"},
    {QEV_MAKE_CLASSIFIER_TOOLS_DEMO, "classifier_tools_demo.qevx"},
    {QEV_MAKE_STANDARDIZE_DEMO, "standardize_demo.qevx"},
    {QEV_MAKE_BLOBS_DEMO, "blobs_demo.qevx"},
    {QEV_MAKE_IMAGING_DEMO, "imaging_demo.qevx"},
    {QEV_MAKE_VIDEO_READER_DEMO, "video_reader_demo.qevx"},
    {QEV_MAKE_KALMAN_DEMO, "kalman_demo.qevx"},
    {QEV_MAKE_GESTURE_KINEMATICS_DEMO, "gesture_kinematics_demo.qevx"},
    {QEV_MAKE_AIFF_DEMO, "aiff_demo.qevx"},
    {QEV_MAKE_CHANNELS_DEMO, "channels_demo.qevx"},
    {QEV_MAKE_MEASURE_DEMO, "measure_demo.qevx"},
    {QEV_MAKE_MEDIA_READER_DEMO, "media_reader_demo.qevx"},
    {QEV_MAKE_BLOB_SHAPE_DEMO, "blob_shape_demo.qevx"},
    {QEV_MAKE_HISTOGRAM_BLOCKS_DEMO, "histogram_blocks_demo.qevx"},
    {QEV_MAKE_RAINBOW_DEMO, "rainbow_demo.qevx"},
    {QEV_MAKE_DRAWING_DEMO, "drawing_demo.qevx"},
    {QEV_MAKE_GEOMETRY_DEMO, "geometry_demo.qevx"},
    {QEV_MAKE_COMPOSITION_DEMO, "composition_demo.qevx"},
    {QEV_MAKE_FILTERS_DEMO, "filters_demo.qevx"},
    {QEV_MAKE_SMOOTHNESS_DEMO, "smoothness_demo.qevx"},
    {QEV_MAKE_SILHOUETTE_DEMO, "silhouette_demo.qevx"},
    {QEV_MAKE_CONTOUR_DEMO, "contour_demo.qevx"},
    {QEV_MAKE_UDP_DEMO, "udp_demo.qevx"},
    {QEV_MAKE_HIT_REGIONS_DEMO, "hit_regions_demo.qevx"},
    {QEV_MAKE_REGION_POTENTIALS_DEMO, "region_potentials_demo.qevx"},
    {QEV_MAKE_VIDEO_SERVER_DEMO, "video_server_demo.qevx"},
    {QEV_MAKE_MOTION_DURATION_DEMO, "motion_duration_demo.qevx"},
    {QEV_MAKE_WINDOW_DISPLAYS_DEMO, "window_displays_demo.qevx"},
    {QEV_MAKE_GRAPHS_DEMO, "graphs_demo.qevx"},
    {QEV_MAKE_GESTURE_DEMO, "gesture_demo.qevx"},
    {QEV_MAKE_AUDIO_ANALYSIS_DEMO, "audio_analysis_demo.qevx"},
    {QEV_MAKE_AUDITORY_DEMO, "auditory_demo.qevx"},
    {QEV_MAKE_CONVOLUTION_DEMO, "convolution_demo.qevx"},
    {QEV_MAKE_SINUSOIDAL_DEMO, "sinusoidal_demo.qevx"},
    {QEV_MAKE_OPENCV_DEMO, "opencv_demo.qevx"},
    {QEV_MAKE_FREEFRAME_DEMO, "freeframe_demo.qevx"},
    {QEV_MAKE_GPGPU_DEMO, "gpgpu_demo.qevx"},
    {QEV_MAKE_CUDA_DEMO, "cuda_demo.qevx"},
    {QEV_MAKE_RGBD_COMMON_DEMO, "rgbd_common_demo.qevx"},
    {QEV_MAKE_SKELETON_MANIPULATOR_DEMO, "skeleton_manipulator_demo.qevx"},
    {QEV_MAKE_3D_DEMO, "3d_demo.qevx"},
    {QEV_MAKE_MOCAP_DEMO, "mocap_demo.qevx"},
    {QEV_MAKE_DIRECTX_SOUND_DEMO, "directx_sound_demo.qevx"},
    {QEV_MAKE_DIRECTX_FILE_PLAYER_DEMO, "directx_file_player_demo.qevx"},
    {QEV_MAKE_MEDIA_FILE_READER_DEMO, "media_file_reader_demo.qevx"},
    {QEV_MAKE_STREAM_RECEIVER_DEMO, "stream_receiver_demo.qevx"},
    {QEV_MAKE_MEDIA_WRITER_DEMO, "media_writer_demo.qevx"},
    {QEV_MAKE_WMV_READER_DEMO, "wmv_reader_demo.qevx"},
    {QEV_MAKE_VIDEO_CAPTURE_DEMO, "video_capture_demo.qevx"},
    {QEV_MAKE_IDS_DEMO, "ids_demo.qevx"},
    {QEV_MAKE_EPIX_DEMO, "epix_demo.qevx"},
    {QEV_MAKE_DECKLINK_DEMO, "decklink_demo.qevx"},
    {QEV_MAKE_SI1280_DEMO, "si1280_demo.qevx"},
    {QEV_MAKE_NI_DEMO, "ni_demo.qevx"},
    {QEV_MAKE_LEAP_DEMO, "leap_demo.qevx"},
    {QEV_MAKE_DEPTHSENSE_DEMO, "depthsense_demo.qevx"},
    {QEV_MAKE_KINECT1_DEMO, "kinect1_demo.qevx"},
    {QEV_MAKE_OPENNI1_DEMO, "openni1_demo.qevx"},
    {QEV_MAKE_KINECT2_DEMO, "kinect2_demo.qevx"},
    {QEV_MAKE_OPENNI2_DEMO, "openni2_demo.qevx"},
    {QEV_MAKE_LEGACY_DEMO, "legacy_demo.qevx"},
};

class Gallery : public ::testing::TestWithParam<WrittenExample> {};

// The program writes the example with its editor layout; the file in the tree
// is that one but for the instance ids and comments.
TEST_P(Gallery, ThePatchWrittenThroughTheKernelIsTheExample)
{
    const TestFolder folder;
    const std::string written =
        WrittenLikeExample(GetParam().writer, std::string(QEV_EXAMPLES) + "/" + GetParam().patch, folder);
    EXPECT_THAT(ReadAll(written), ::testing::HasSubstr("<Property name=\"Appearance.Pos\">"));
}

INSTANTIATE_TEST_SUITE_P(Examples, Gallery, ::testing::ValuesIn(kWrittenExamples),
                         [](const auto& info) { return TestNameOf(info.param.patch); });

TEST(GalleryWriter, GivenARelativeNameItWritesThePatchInItsWorkingFolder)
{
    const TestFolder folder;
    tqc::testing::TestProcess make({"/bin/sh", "-c", "cd \"$1\" && exec \"$2\" \"$3\" leap_demo.qevx", "sh",
                                    folder.Path(), QEV_MAKE_LEAP_DEMO, QEV_KERNEL_LIBRARY},
                                   folder / "make.out", folder / "make.err");
    ASSERT_TRUE(make.Started());
    EXPECT_EQ(make.Wait(), 0) << make.Err();
    EXPECT_EQ(WithoutInstanceIds(ReadAll(folder / "leap_demo.qevx")),
              WithoutInstanceIds(ReadAll(std::string(QEV_EXAMPLES) + "/leap_demo.qevx")));
}

struct FileExample {
    const char* patch;
    const char* output;
    int rows;
    int columns;
    std::vector<double> reference;
    double tolerance;
    // How long each of the console's two runs lasts: longer for the examples
    // that count a fast clock to a bound, so that a loaded machine still
    // reaches it. The run lasts the run time from its start pass, and Init
    // and Check together get as long again: a second at least, what the
    // Init of a block that loads a library or plans FFTs takes in the
    // sanitizer build on a machine running several times its cores' work.
    double seconds = 1.0;
};

void PrintTo(const FileExample& example, std::ostream* out) { *out << example.patch; }

// The brightened picture's histogram: column c of the ramp is the grey level
// 255 * c / 14 cut to an integer, doubled by the sum; 8 of the 64 pixels each.
std::vector<double> HistogramOfTheDoubledRamp()
{
    std::vector<double> bins(256, 0.0);
    for (int c = 0; c < 8; ++c)
        bins[static_cast<std::size_t>(2 * (255 * c / 14))] += 1.0 / 8;
    return bins;
}

// The column of the settled filter: the sine sin(2 pi n / 10) from sample 0
// through the FIR block's default low-pass (its taps as the block designs
// them). Every column starts at a sample of phase 0, so item i is
// sum_j h[j] sin(2 pi (i - j) / 10). The generator's table takes pi to ten
// digits, so the items agree within 1e-9, not to the last bit.
std::vector<double> FilteredSineCycle()
{
    using Qev::CFIRFilter;
    constexpr int kPeriod = 10;
    const Qev::math::FirDesign design =
        Qev::math::DesignFir(Qev::math::FirType::LowPass, CFIRFilter::kDefaultCutOff1, CFIRFilter::kDefaultCutOff2,
                             CFIRFilter::kDefaultTaps, Qev::math::FirWindow::Bartlett, true);
    std::vector<double> cycle(kPeriod, 0.0);
    for (int i = 0; i < kPeriod; ++i)
        for (std::size_t j = 0; j < design.taps.size(); ++j)
            cycle[static_cast<std::size_t>(i)] +=
                design.taps[j] * std::sin(2 * std::numbers::pi * (i - static_cast<int>(j)) / kPeriod);
    return cycle;
}

// The sums of the rows of [grid | inverse]: grid item (i, j) is
// sqrt(i*i + j*j), its inverse through the adjugate.
std::vector<double> RowSumsOfTheGridBesideItsInverse()
{
    double g[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            g[i][j] = std::sqrt(double(i * i + j * j));
    const auto cofactor = [&](int r, int c) {
        const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
        return g[r1][c1] * g[r2][c2] - g[r1][c2] * g[r2][c1];
    };
    const double determinant = g[0][0] * cofactor(0, 0) + g[0][1] * cofactor(0, 1) + g[0][2] * cofactor(0, 2);
    std::vector<double> sums(3, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            sums[static_cast<std::size_t>(i)] += g[i][j] + cofactor(j, i) / determinant;
    return sums;
}

// The recurrence rule on one cycle of the sine of 16 samples: item (i, j) is
// 1 where the two samples differ by less than 0.5 (no two of them differ by
// less than 0.04 from it).
std::vector<double> RecurrenceOfTheSineCycle()
{
    constexpr int kSamples = 16;
    std::vector<double> matrix;
    for (int i = 0; i < kSamples; ++i)
        for (int j = 0; j < kSamples; ++j)
            matrix.push_back(std::abs(std::sin(2 * std::numbers::pi * i / kSamples) -
                                      std::sin(2 * std::numbers::pi * j / kSamples)) < 0.5
                                 ? 1.0
                                 : 0.0);
    return matrix;
}

// The CPR matrix of the RR(0.5, tau) curves, tau 1 to 10, of two sines of 16
// samples a cycle a quarter cycle apart, over 64 samples: a pair of samples
// tau apart counts when they differ by at most 0.5 (none differs by less
// than 0.04 from it); the curves' Pearson correlation, clipped at 0.
std::vector<double> CprOfTheSineAndTheCosine()
{
    constexpr int kSamples = 64;
    std::vector<double> curves[2];
    for (int k = 0; k < 2; ++k) {
        const double phase = k * 0.25;
        const auto sample = [&](int n) { return std::sin(2 * std::numbers::pi * (n / 16.0 + phase)); };
        for (int tau = 1; tau <= 10; ++tau) {
            int near = 0;
            for (int n = 0; n + tau < kSamples; ++n)
                near += std::abs(sample(n) - sample(n + tau)) <= 0.5;
            curves[k].push_back(static_cast<double>(near) / (kSamples - tau));
        }
    }
    double mean[2] = {0, 0};
    for (int k = 0; k < 2; ++k)
        for (double v : curves[k])
            mean[k] += v / 10;
    double covariance = 0, variance[2] = {0, 0};
    for (int i = 0; i < 10; ++i) {
        const double a = curves[0][i] - mean[0], b = curves[1][i] - mean[1];
        covariance += a * b;
        variance[0] += a * a;
        variance[1] += b * b;
    }
    const double cpr = std::max(0.0, covariance / std::sqrt(variance[0] * variance[1]));
    return {1, cpr, cpr, 1};
}

// The foreground mask of the square where it stops, a 4 x 4 square at rows 4
// to 7 and columns 10 to 13 of the 12 x 16 frame: 255 there, the learned
// background and its grain 0.
std::vector<double> MaskOfTheSquareWhereItStops()
{
    std::vector<double> mask;
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 16; ++c)
            mask.push_back(r >= 4 && r < 8 && c >= 10 && c < 14 ? 255.0 : 0.0);
    return mask;
}

// The sample entropy at template length 1, r = 0.2, of the means of the
// sample pairs of a sine of 16 samples a cycle over 64 samples, normalised
// (zero mean, unit population deviation): among the templates starting at
// 0 .. N - 2, the pairs matching at one sample and those matching at two.
std::vector<double> EntropyOfTheCoarseGrainedSine()
{
    constexpr int kSamples = 32;
    std::vector<double> x;
    for (int n = 0; n < kSamples; ++n)
        x.push_back((std::sin(2 * std::numbers::pi * (2 * n) / 16.0) +
                     std::sin(2 * std::numbers::pi * (2 * n + 1) / 16.0)) / 2);
    double mean = 0;
    for (double v : x)
        mean += v / kSamples;
    double squares = 0;
    for (double& v : x) {
        v -= mean;
        squares += v * v;
    }
    for (double& v : x)
        v /= std::sqrt(squares / kSamples);
    double single = 0, both = 0;
    for (int i = 0; i < kSamples - 1; ++i)
        for (int j = i + 1; j < kSamples - 1; ++j)
            if (std::abs(x[i] - x[j]) < 0.2) {
                single += 1;
                both += std::abs(x[i + 1] - x[j + 1]) < 0.2;
            }
    return {-std::log(both / single)};
}

// The 48 samples of the classifier tools example: three cycles of
// sin(2 pi n / 16).
double SineSample(int n) { return std::sin(2 * std::numbers::pi * n / 16); }

// Their histogram of 5 bins 0.4 wide over [-1, 1] (no sample near an edge;
// -1 and 1 in the end bins), normalised to unit area.
std::vector<double> HistogramOfThreeSineCycles()
{
    std::vector<double> bins(5, 0.0);
    for (int n = 0; n < 48; ++n)
        bins[static_cast<std::size_t>(std::clamp(static_cast<int>(std::floor((SineSample(n) + 1) / 0.4)), 0, 4))] +=
            1.0 / (48 * 0.4);
    return bins;
}

// The largest and smallest of the six means of eight samples, which are the
// means of the sine's half cycles, alternately positive and negative.
std::vector<double> HalfCycleMeansOfTheSine()
{
    double half = 0;
    for (int n = 0; n < 8; ++n)
        half += SineSample(n) / 8;
    return {half, -half};
}

// The last row of the Kalman example, its count 40: the count, the noisy
// sine (the generator's table takes pi to ten digits), the constant-velocity
// filter's position and velocity after the 40 measures, worked out with
// Eigen from the textbook predict and update, and the ball, which follows
// the measure: the measure and its difference to the one before over 40 ms.
std::vector<double> LastRowOfTheKalmanExample()
{
    constexpr int kSteps = 40;
    const auto measure = [](int k) {
        return 2.0 + std::sin(2 * 3.1415926535 * (k - 1) / 40.0) + (k % 2 ? 0.1 : -0.1);
    };
    Eigen::Matrix2d A;
    A << 1, 0.04, 0, 1;
    const Eigen::RowVector2d H(1, 0);
    const Eigen::Matrix2d Q = Eigen::Vector2d(1e-4, 1e-2).asDiagonal();
    const double R = 0.01;
    Eigen::Vector2d x(2, 0);
    Eigen::Matrix2d P = Eigen::Matrix2d::Identity();
    for (int k = 1; k <= kSteps; ++k) {
        const Eigen::Vector2d xp = A * x;
        const Eigen::Matrix2d Pp = A * P * A.transpose() + Q;
        const double S = H * Pp * H.transpose() + R;
        const Eigen::Vector2d K = Pp * H.transpose() / S;
        x = xp + K * (measure(k) - H * xp);
        P = (Eigen::Matrix2d::Identity() - K * H) * Pp;
    }
    return {kSteps, measure(kSteps), x(0), x(1), measure(kSteps), (measure(kSteps) - measure(kSteps - 1)) / 0.04};
}

// The row of the smoothness example: the index at its upper limit 100 over
// buffers that all hold the same sine cycle of 64 samples, and the curvature
// and velocity of the cubic fitted by least squares (Eigen) over the samples
// 48 .. 62 of the cycle, at sample 55.
std::vector<double> SmoothnessOfTheSineCycle()
{
    constexpr int kHalf = 7;
    constexpr int kCentre = 55;
    Eigen::MatrixXd powers(2 * kHalf + 1, 4);
    Eigen::VectorXd y(2 * kHalf + 1);
    for (int t = -kHalf; t <= kHalf; ++t) {
        for (int j = 0; j < 4; ++j)
            powers(t + kHalf, j) = std::pow(t, j);
        y(t + kHalf) = std::sin(2 * std::numbers::pi * (kCentre + t) / 64.0);
    }
    const Eigen::VectorXd cubic = powers.colPivHouseholderQr().solve(y);
    const double v = cubic(1);
    const double a = 2 * cubic(2);
    return {100.0, std::fabs(a) / std::pow(1 + v * v, 1.5), v};
}

// The OpenCV example's picture: the 10 x 10 white square at rows and columns
// 5 to 14 of 20, eroded by a 3 x 3 rectangle, 255 on rows and columns 6 to 13.
std::vector<double> ErodedSquare()
{
    std::vector<double> samples;
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c)
            samples.push_back(r >= 6 && r <= 13 && c >= 6 && c <= 13 ? 255 : 0);
    return samples;
}

// The FreeFrame example's picture: the 4 x 4 ramp of grey levels 17 (4 r + c)
// made BGR and inverted by the plug-in, three samples a pixel.
std::vector<double> InvertedRampInBgr()
{
    std::vector<double> samples;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            samples.insert(samples.end(), 3, 255 - 17 * (4 * r + c));
    return samples;
}

// The GPGPU example's 64 x 48 ramp 4 x, in the first byte of each pixel of
// the picture taken to video memory and back, moved to the third by the
// performance-test block's default program; the picture, made BGRA from a
// picture without alpha, is opaque.
std::vector<double> RampWithItsFirstAndThirdChannelsExchanged()
{
    std::vector<double> samples;
    for (int r = 0; r < 48; ++r)
        for (int c = 0; c < 64; ++c)
            samples.insert(samples.end(), {0, 0, 4.0 * c, 255});
    return samples;
}

const FileExample kFileExamples[] = {
    {"math_demo.qevx", "math_demo.txt", 3, 1, RowSumsOfTheGridBesideItsInverse(), 1e-12},
    {"math_signal_demo.qevx", "math_signal_demo.txt", 10, 1, FilteredSineCycle(), 1e-9},
    // Status 0x92 (note on, channel 3), key 60, velocity 100, channel 3, type 1.
    {"midi_demo.qevx", "midi_demo.txt", 1, 5, {146, 60, 100, 3, 1}, 0.0},
    {"image_histogram_demo.qevx", "image_histogram_demo.txt", 1, 256,
     HistogramOfTheDoubledRamp(), 1e-12},
    // Item (j, i): the distance of point i, (0.5, 0.5), (3, 4) or (1, 1), to
    // the unit square's corner j, (0, 0), (1, 0), (0, 1) or (1, 1).
    {"points_distance_demo.qevx", "points_distance_demo.txt", 4, 3,
     {std::sqrt(0.5), 5, std::sqrt(2.0),  //
      std::sqrt(0.5), std::sqrt(20.0), 1,  //
      std::sqrt(0.5), std::sqrt(18.0), 1,  //
      std::sqrt(0.5), std::sqrt(13.0), 0},
     1e-12},
    {"recurrence_plot_demo.qevx", "recurrence_plot_demo.txt", 16, 16, RecurrenceOfTheSineCycle(), 0.0},
    {"cpr_demo.qevx", "cpr_demo.txt", 2, 2, CprOfTheSineAndTheCosine(), 1e-12},
    // The square reaches its last place at the 7th tick of 10 ms in the first,
    // at the 11th in the second.
    {"background_subtraction_demo.qevx", "background_subtraction_demo.txt", 12, 16, MaskOfTheSquareWhereItStops(),
     0.0, 1.0},
    // A 2 x 2 square stepping round a ring of twelve columns, its history
    // of four frames: four columns of two pixels moved recently beside the
    // square's four pixels, a quantity of motion of 2 at every frame once
    // the history is full, gathered four at a time.
    {"motion_history_demo.qevx", "motion_history_demo.txt", 4, 1, {2, 2, 2, 2}, 1e-12},
    {"entropy_demo.qevx", "entropy_demo.txt", 1, 1, EntropyOfTheCoarseGrainedSine(), 1e-12},
    // Levels 0.1, 0.2 and 0.9 in bins of widths 0.3, 0.3 and 0.4 rated against
    // each other: the two that share the first bin ln 2.25, the one alone in
    // the last ln 9.
    {"entropy_demo.qevx", "entropy_demo_rarity.txt", 1, 3, {std::log(2.25), std::log(2.25), std::log(9.0)}, 1e-12},
    // sqrt(4)/(4^2) once the count reaches 4, and 2*pi from patch start.
    {"formula_demo.qevx", "formula_demo.txt", 1, 2, {0.125, 6.283185307179586}, 1e-15},
    // The cube t^3 sampled at t = 1 .. 30 through the polynomial filters
    // (order 15 over the latest 20 values): the velocity 3 t^2 and the jerk 6
    // of the sample 8 before the newest, t = 22.
    {"gesture_kinematics_demo.qevx", "gesture_kinematics_demo.txt", 1, 2, {3.0 * 22 * 22, 6.0}, 1e-6, 1.0},
    // One count per 10 ms tick over a run of 1 s: 100, within wide bounds
    // (5 to 195) for a shared machine, where the timer's thread may start
    // late (2 ticks in 0.2 s were seen under a sanitizer build beside seven
    // builds) and a late stop lets more ticks in.
    {"system_timer_demo.qevx", "system_timer_demo.txt", 1, 1, {100}, 95, 1.0},
    // The generator's table takes pi to ten digits: the means agree within
    // 1e-9. Its gate closes at the 52nd tick of 1 ms.
    {"classifier_tools_demo.qevx", "classifier_tools_demo_histogram.txt", 1, 5, HistogramOfThreeSineCycles(), 1e-12,
     1.0},
    {"classifier_tools_demo.qevx", "classifier_tools_demo_subsampled.txt", 1, 2, HalfCycleMeansOfTheSine(), 1e-9, 1.0},
    // 0, 5, 10 and 20 of [0, 10] onto [-1, 1], 20 beyond it on the same line.
    {"classifier_tools_demo.qevx", "classifier_tools_demo_rescaled.txt", 1, 4, {-1, 0, 1, 3}, 1e-15, 1.0},
    {"kalman_demo.qevx", "kalman_demo.txt", 1, 6, LastRowOfTheKalmanExample(), 1e-9, 1.0},
    // The ramp 4 x over 64 columns and 16 rows, as fractions of 255: its
    // minimum, maximum, mean, deviation and sum, and the barycentre's area
    // (the mean over the full scale).
    {"measure_demo.qevx", "measure_demo.txt", 1, 6,
     {0, 252 / 255.0, 126 / 255.0, 4 * std::sqrt(4095 / 12.0) / 255, 16 * 4 * 2016 / 255.0, 126 / 255.0}, 1e-9},
    // The ramp x over 256 columns and 4 rows in 16 bins of 16 levels: 16
    // columns of 4 pixels in each.
    {"histogram_blocks_demo.qevx", "histogram_blocks_demo.txt", 1, 16, std::vector<double>(16, 64.0), 0.0},
    // The generator's table takes pi to ten digits: within 1e-8.
    {"smoothness_demo.qevx", "smoothness_demo.txt", 1, 3, SmoothnessOfTheSineCycle(), 1e-8},
    // A 4 x 4 square stepping back and forth by one column: its leading
    // column, four of its sixteen pixels, moved into it at every frame, and
    // it fills its rectangle.
    {"silhouette_demo.qevx", "silhouette_demo.txt", 1, 2, {0.25, 1.0}, 1e-12},
    // The ramp 4 x over 64 columns served as JPEG on a loopback port and
    // fetched back: its mean, 126 / 255, within the JPEG's error.
    {"video_server_demo.qevx", "video_server_demo.txt", 1, 1, {126 / 255.0}, 0.01, 1.0},
    // A square wave of 10 samples a cycle cut into 0/1: motion and pause
    // phases of half the period each, 5 frames.
    {"motion_duration_demo.qevx", "motion_duration_demo.txt", 1, 2, {5.0, 5.0}, 0.0},
    {"opencv_demo.qevx", "opencv_demo.txt", 20, 20, ErodedSquare(), 0.0},
    // Its Init loads the plug-in.
    {"freeframe_demo.qevx", "freeframe_demo.txt", 4, 12, InvertedRampInBgr(), 0.0, 1.0},
    {"gpgpu_demo.qevx", "gpgpu_demo.txt", 48, 256, RampWithItsFirstAndThirdChannelsExchanged(), 0.0, 1.0},
    {"gpgpu_demo.qevx", "gpgpu_demo_rgb.txt", 1, 3, {0.25, 0.5, 0.75}, 1e-12, 1.0},
};

class FileGallery : public ::testing::TestWithParam<FileExample> {};

TEST_P(FileGallery, RunInQevConsoleItWritesItsReferenceBesideThePatch)
{
    const FileExample& example = GetParam();
    const TestFolder folder;
    const std::string patch = folder / example.patch;
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/" + example.patch, patch);
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, example.seconds), ::testing::IsEmpty());
    const std::string text = ReadAll(folder / example.output);
    const MatrixText matrix = ParsedMatrix(text);
    ASSERT_EQ(matrix.rows, example.rows) << text;
    ASSERT_EQ(matrix.columns, example.columns) << text;
    ASSERT_EQ(matrix.items.size(), example.reference.size()) << text;
    for (std::size_t k = 0; k < matrix.items.size(); ++k)
        EXPECT_NEAR(matrix.items[k], example.reference[k], example.tolerance) << text << " item " << k;
}

// The 3D example: its 64 x 48 picture of the space's background with the
// axes, drawn off screen, as 48 rows of 64 RGBA pixels. The background is lit
// by the light that SpaceAddLight puts in front of its middle and keeps its
// blue-grey hue: a probe near the middle is brighter than one in a corner
// (the light falls on it straight); the red X axis, drawn unlit, runs along the middle rows to the
// right of the centre. The object generator's orange rectangle (1, 0.5, 0),
// lit straight on, covers the centre; the labelled set's 26 red points make
// a row near the top.
TEST(ThreeDGallery, RunInQevConsoleThePictureHasTheLitBackgroundTheXAxisTheRectangleAndThePoints)
{
    const TestFolder folder;
    const std::string patch = folder / "3d_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/3d_demo.qevx", patch);
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, 1.0), ::testing::IsEmpty());
    const std::string text = ReadAll(folder / "3d_demo.txt");
    const MatrixText matrix = ParsedMatrix(text);
    ASSERT_EQ(matrix.rows, 48) << text;
    ASSERT_EQ(matrix.columns, 64 * 4) << text;
    const auto pixel = [&](int x, int y) {
        const std::size_t at = (std::size_t(y) * 64 + std::size_t(x)) * 4;
        return std::vector<double>(matrix.items.begin() + at, matrix.items.begin() + at + 4);
    };
    const std::vector<double> corner = pixel(0, 0);
    for (const auto& [x, y] : {std::pair{63, 0}, std::pair{0, 47}, std::pair{63, 47}})
        EXPECT_EQ(pixel(x, y), corner) << x << ", " << y;
    const std::vector<double> lit = pixel(28, 20);
    // Lit, the background keeps the hue it asks for, (0.2, 0.4, 0.6).
    for (const std::vector<double>& p : {corner, lit}) {
        EXPECT_GT(p[2], p[1]) << p[0] << " " << p[1] << " " << p[2];
        EXPECT_GT(p[1], p[0]) << p[0] << " " << p[1] << " " << p[2];
    }
    // The light falls on the middle straight: brighter there in each colour,
    // by more than half again.
    for (int c = 0; c < 3; ++c)
        EXPECT_GT(lit[std::size_t(c)], 1.5 * corner[std::size_t(c)]) << c << ": " << lit[std::size_t(c)] << " against "
                                                                      << corner[std::size_t(c)];
    EXPECT_EQ(lit[3], 255);
    // The axis is about two pixels wide across rows 23 and 24.
    for (int x : {40, 48}) {
        const double red = std::max(pixel(x, 23)[0], pixel(x, 24)[0]);
        EXPECT_GT(red, 200) << x;
        EXPECT_LT(std::min(pixel(x, 23)[1], pixel(x, 24)[1]), 60) << x;
    }
    for (const auto& [x, y] : {std::pair{31, 23}, std::pair{32, 24}}) {
        const std::vector<double> rectangle = pixel(x, y);
        EXPECT_GT(rectangle[0], 200) << x << ", " << y;
        EXPECT_GT(rectangle[1], 90) << x << ", " << y;
        EXPECT_LT(rectangle[1], 200) << x << ", " << y;
        EXPECT_LT(rectangle[2], 40) << x << ", " << y;
        EXPECT_EQ(rectangle[3], 255) << x << ", " << y;
    }
    int points = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x)
            points += pixel(x, y)[0] > 150 && pixel(x, y)[1] < 60;
    EXPECT_GE(points, 26);
}

// The kernel density example on its noisy scene: the foreground mask of the
// last frame against the square where it stops, as precision and recall of
// the foreground pixels (F-measure, 1 for the square alone). The settings of
// the example make it 1 on this noise; a model of two samples, or the
// threshold 0.5, gave about 0.3 and 0.46 (a loaded machine, late for a
// frame, may cost a pixel or two: at least 0.9). The frames stop with the
// count, and the mask with them: each run lasts long enough for the 19
// frames on a loaded machine, and a longer one gives the same mask.
TEST(KdeBackgroundGallery, RunInQevConsoleTheMaskOfTheNoisySceneIsTheSquareWhereItStops)
{
    constexpr double kRunSeconds = 3.0;
    const TestFolder folder;
    const std::string patch = folder / "kde_background_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/kde_background_demo.qevx", patch);
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, kRunSeconds), ::testing::IsEmpty());
    const std::string text = ReadAll(folder / "kde_background_demo.txt");
    const MatrixText matrix = ParsedMatrix(text);
    ASSERT_EQ(matrix.rows, 12) << text;
    ASSERT_EQ(matrix.columns, 16) << text;
    const std::vector<double> square = MaskOfTheSquareWhereItStops();
    ASSERT_EQ(matrix.items.size(), square.size()) << text;
    int found = 0, wrong = 0, missed = 0;
    for (std::size_t k = 0; k < square.size(); ++k) {
        const bool foreground = matrix.items[k] > 127;
        const bool inSquare = square[k] > 127;
        found += foreground && inSquare;
        wrong += foreground && !inSquare;
        missed += !foreground && inSquare;
    }
    const double fMeasure = 2.0 * found / (2.0 * found + wrong + missed);
    EXPECT_GE(fMeasure, 0.9) << text;
    EXPECT_TRUE(std::all_of(matrix.items.begin(), matrix.items.end(), [](double v) { return v == 0 || v == 255; }))
        << text;
}

// The training points of svm_demo.qevx as its SVM Train block trains on them:
// each feature brought into [-1, 1] by its range over the twenty points.
std::string ScaledSvmDemoPoints()
{
    constexpr int kPoints = 20;
    double items[kPoints][3];
    for (int r = 0; r < kPoints; ++r) {
        const bool first = r < kPoints / 2;
        const double angle = 0.6 * (r % (kPoints / 2));
        items[r][0] = first ? 1 : 2;
        items[r][1] = (first ? -2 : 2) + 0.5 * std::cos(angle);
        items[r][2] = (first ? -1 : 1) + 0.5 * std::sin(angle);
    }
    std::string text;
    for (const auto& row : items) {
        text += row[0] == 1 ? "1" : "2";
        for (int j = 1; j < 3; ++j) {
            double minimum = items[0][j], maximum = items[0][j];
            for (const auto& other : items) {
                minimum = std::min(minimum, other[j]);
                maximum = std::max(maximum, other[j]);
            }
            char item[48];
            std::snprintf(item, sizeof item, " %d:%.17g", j, -1 + 2 * (row[j] - minimum) / (maximum - minimum));
            text += item;
        }
        text += "\n";
    }
    return text;
}

// The blobs of a 0/1 mask file (a size line, then rows of numbers; comments
// start with "//"), 8-connected, by a plain flood fill: their pixel counts
// ordered by their top row, the lowest blob first, as the blobs example's
// blob image numbers them (its blobs lie one below the other).
std::vector<int> BlobCountsFromTheBottom(const std::string& maskText, int& background)
{
    std::istringstream in(maskText);
    std::string line;
    std::vector<std::vector<int>> mask;
    bool sized = false;
    while (std::getline(in, line)) {
        if (line.rfind("//", 0) == 0 || line.empty())
            continue;
        if (!sized) {
            sized = true;
            continue;
        }
        std::istringstream row(line);
        mask.emplace_back();
        for (int v; row >> v;)
            mask.back().push_back(v);
    }
    const int rows = static_cast<int>(mask.size()), columns = rows ? static_cast<int>(mask[0].size()) : 0;
    std::vector<std::pair<int, int>> blobs;  // (top, count)
    std::vector<std::vector<int>> seen(rows, std::vector<int>(columns, 0));
    background = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            background += mask[y][x] == 0;
            if (!mask[y][x] || seen[y][x])
                continue;
            int count = 0;
            std::vector<std::pair<int, int>> stack{{x, y}};
            seen[y][x] = 1;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                ++count;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx >= 0 && ny >= 0 && nx < columns && ny < rows && mask[ny][nx] && !seen[ny][nx]) {
                            seen[ny][nx] = 1;
                            stack.push_back({nx, ny});
                        }
                    }
            }
            blobs.push_back({y, count});
        }
    std::sort(blobs.begin(), blobs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int> counts;
    for (const auto& blob : blobs)
        counts.push_back(blob.second);
    return counts;
}

// The blobs example writes its mask beside the patch; run in QevConsole, bin k
// of the histogram of its blob image holds the pixel count of blob k of the
// list, bin 0 the background.
TEST(BlobsGallery, RunInQevConsoleBinKOfTheBlobImageHoldsBlobKsPixelCount)
{
    const TestFolder written;
    WrittenLikeExample(QEV_MAKE_BLOBS_DEMO, std::string(QEV_EXAMPLES) + "/blobs_demo.qevx", written);
    const std::string shipped = std::string(QEV_EXAMPLES) + "/blobs_demo.mask";
    EXPECT_EQ(ReadAll(written / "blobs_demo.mask"), ReadAll(shipped));

    const TestFolder folder;
    const std::string patch = folder / "blobs_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/blobs_demo.qevx", patch);
    std::filesystem::copy_file(shipped, folder / "blobs_demo.mask");
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder), ::testing::IsEmpty());
    const std::string text = ReadAll(folder / "blobs_demo.txt");
    const MatrixText histogram = ParsedMatrix(text);
    ASSERT_EQ(histogram.rows, 1) << text;
    ASSERT_EQ(histogram.columns, 256) << text;
    int background = 0;
    const std::vector<int> counts = BlobCountsFromTheBottom(ReadAll(shipped), background);
    ASSERT_EQ(counts, (std::vector<int>{1, 7, 5, 6}));
    std::vector<double> expected(256, 0.0);
    expected[0] = background;
    for (std::size_t k = 0; k < counts.size(); ++k)
        expected[k + 1] = counts[k];
    EXPECT_EQ(histogram.items, expected) << text;
}

// The blob shape example writes its mask beside the patch; run in QevConsole,
// the file holds the symmetry index of the one blob of its bright pixels.
TEST(BlobShapeGallery, RunInQevConsoleTheFileHoldsTheBlobsSymmetryIndex)
{
    const TestFolder written;
    WrittenLikeExample(QEV_MAKE_BLOB_SHAPE_DEMO, std::string(QEV_EXAMPLES) + "/blob_shape_demo.qevx", written);
    const std::string shipped = std::string(QEV_EXAMPLES) + "/blob_shape_demo.mask";
    EXPECT_EQ(ReadAll(written / "blob_shape_demo.mask"), ReadAll(shipped));

    const TestFolder folder;
    const std::string patch = folder / "blob_shape_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/blob_shape_demo.qevx", patch);
    std::filesystem::copy_file(shipped, folder / "blob_shape_demo.mask");
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder), ::testing::IsEmpty());
    const std::string text = ReadAll(folder / "blob_shape_demo.txt");
    const MatrixText index = ParsedMatrix(text);
    ASSERT_EQ(index.rows, 1) << text;
    ASSERT_EQ(index.columns, 1) << text;
    // The mask is 10 x 7 at (1, 1) of its frame, its mirror line the mask's
    // own column 4 (mean column 111 / 24): per row the pairs (3, 5), (2, 6),
    // (1, 7) and (0, 8), 15 of the 7 x 5 places equal.
    ASSERT_EQ(index.items.size(), 1u) << text;
    EXPECT_NEAR(index.items[0], 15.0 / 35.0, 1e-6) << text;
}

// The AIFF example writes its sound file beside the patch; run in QevConsole,
// the wave file holds whole buffers of 1000 frames, each one of the four
// buffers of the sound file (read by libsndfile) in turn, the file round from
// its start after the last.
TEST(AiffGallery, RunInQevConsoleTheWaveFileHoldsTheSoundFilesBuffersInTurn)
{
    const TestFolder written;
    WrittenLikeExample(QEV_MAKE_AIFF_DEMO, std::string(QEV_EXAMPLES) + "/aiff_demo.qevx", written);
    const std::string shipped = std::string(QEV_EXAMPLES) + "/aiff_demo.aiff";
    EXPECT_EQ(ReadAll(written / "aiff_demo.aiff"), ReadAll(shipped));

    SF_INFO format{};
    SNDFILE* sound = sf_open(shipped.c_str(), SFM_READ, &format);
    ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(format.samplerate, 8000);
    ASSERT_EQ(format.channels, 1);
    ASSERT_EQ(format.frames, 4000);
    std::vector<short> source(4000);
    ASSERT_EQ(sf_readf_short(sound, source.data(), 4000), 4000);
    sf_close(sound);

    const TestFolder folder;
    const std::string patch = folder / "aiff_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/aiff_demo.qevx", patch);
    std::filesystem::copy_file(shipped, folder / "aiff_demo.aiff");
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder), ::testing::IsEmpty());
    const std::string wave = folder / "aiff_demo.wav";
    SF_INFO recorded{};
    SNDFILE* file = sf_open(wave.c_str(), SFM_READ, &recorded);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(recorded.samplerate, 8000);
    ASSERT_EQ(recorded.channels, 1);
    ASSERT_GE(recorded.frames, 2000);
    ASSERT_EQ(recorded.frames % 1000, 0);
    std::vector<short> samples(static_cast<std::size_t>(recorded.frames));
    ASSERT_EQ(sf_readf_short(file, samples.data(), recorded.frames), recorded.frames);
    sf_close(file);
    // The buffer the first one is, then the next ones in turn.
    const auto buffer = [&](std::size_t k) { return std::vector<short>(samples.begin() + 1000 * k, samples.begin() + 1000 * (k + 1)); };
    const auto sourceBuffer = [&](std::size_t i) { return std::vector<short>(source.begin() + 1000 * i, source.begin() + 1000 * (i + 1)); };
    std::size_t first = 4;
    for (std::size_t i = 0; i < 4 && first == 4; ++i)
        if (buffer(0) == sourceBuffer(i))
            first = i;
    ASSERT_LT(first, 4u) << "the first buffer is none of the file's";
    for (std::size_t k = 0; k < samples.size() / 1000; ++k)
        ASSERT_EQ(buffer(k), sourceBuffer((first + k) % 4)) << "buffer " << k;
}

// The video capture example on the simulated camera (QEV_V4L2_SIMULATED=1):
// run in QevConsole, its file holds the histogram of a frame whose byte i is
// (i + k) mod 256, whatever frame k came last: the luma row holds 792 in
// every other bin, the chroma row 792 in the bins between.
TEST(VideoCaptureGallery, RunInQevConsoleOnTheSimulatedCameraTheHistogramIsTheRampsOwn)
{
    const TestFolder folder;
    const std::string patch = folder / "video_capture_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/video_capture_demo.qevx", patch);
    tqc::testing::ScopedEnv simulated("QEV_V4L2_SIMULATED", "1");
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, 1.0), ::testing::IsEmpty());
    const std::string text = ReadAll(folder / "video_capture_demo.txt");
    const MatrixText histogram = ParsedMatrix(text);
    ASSERT_EQ(histogram.rows, 2) << text;
    ASSERT_EQ(histogram.columns, 256) << text;
    ASSERT_EQ(histogram.items.size(), 512u) << text;
    constexpr double kEach = 352.0 * 288.0 / 128.0;
    const int lumaParity = histogram.items[0] != 0 ? 0 : 1;
    for (int bin = 0; bin < 256; ++bin) {
        const bool luma = bin % 2 == lumaParity;
        EXPECT_EQ(histogram.items[static_cast<std::size_t>(bin)], luma ? kEach : 0.0) << "luma bin " << bin;
        EXPECT_EQ(histogram.items[static_cast<std::size_t>(256 + bin)], luma ? 0.0 : kEach) << "chroma bin " << bin;
    }
}

// The motion-capture example writes its C3D file beside the patch; run in
// QevConsole past the file's end, its TSV file holds a header, the titles
// and one line for each of the file's 100 frames, in order from frame 1, each marker on its
// circle (radius 100 (i + 1), angle 2 pi k / 100 + i pi / 3, height 50 i for
// frame k), and NO_OF_FRAMES counts the lines.
TEST(MocapGallery, RunInQevConsoleTheTsvFileHoldsEveryMarkerOnItsCircle)
{
    const TestFolder written;
    WrittenLikeExample(QEV_MAKE_MOCAP_DEMO, std::string(QEV_EXAMPLES) + "/mocap_demo.qevx", written);
    const std::string shipped = std::string(QEV_EXAMPLES) + "/mocap_demo.c3d";
    EXPECT_EQ(ReadAll(written / "mocap_demo.c3d"), ReadAll(shipped));

    const TestFolder folder;
    const std::string patch = folder / "mocap_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/mocap_demo.qevx", patch);
    std::filesystem::copy_file(shipped, folder / "mocap_demo.c3d");
    // Run past the file's end (100 frames at 10 ms, then nothing): every
    // frame once.
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, 2.5), ::testing::IsEmpty());
    std::istringstream text(ReadAll(folder / "mocap_demo.tsv"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 111u) << "a header, the titles and the file's 100 frames";
    EXPECT_EQ(lines[9], "MARKER_NAMES\tM1\tM2\tM3");
    EXPECT_EQ(lines[10], "Frame\tM1 X\tM1 Y\tM1 Z\tM2 X\tM2 Y\tM2 Z\tM3 X\tM3 Y\tM3 Z\t");
    const std::size_t frames = lines.size() - 11;
    const std::string count = std::to_string(frames);
    EXPECT_EQ(lines[0], "NO_OF_FRAMES\t" + count + std::string(10 - count.size(), ' '));
    for (std::size_t f = 0; f < frames; ++f) {
        std::istringstream fields(lines[11 + f]);
        int frame = 0;
        ASSERT_TRUE(fields >> frame) << lines[11 + f];
        EXPECT_EQ(frame, static_cast<int>(f) + 1);
        for (int i = 0; i < 3; ++i) {
            const double angle = 2.0 * std::numbers::pi * static_cast<double>(f) / 100.0 + i * std::numbers::pi / 3.0;
            const double expected[] = {100.0 * (i + 1) * std::cos(angle), 100.0 * (i + 1) * std::sin(angle), 50.0 * i};
            for (const double value : expected) {
                double read = 0;
                ASSERT_TRUE(fields >> read) << lines[11 + f];
                EXPECT_NEAR(read, value, 1e-4) << "frame " << frame << ", marker M" << i + 1;
            }
        }
    }
}

// The model that the example's trainings write beside the patch classifies
// its twenty points in LIBSVM's own svm-predict; the log holds each
// training's start and LIBSVM's account of it.
TEST(SvmGallery, RunInQevConsoleItsModelClassifiesItsTrainingPointsInSvmPredict)
{
    const TestFolder folder;
    const std::string patch = folder / "svm_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/svm_demo.qevx", patch);
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder), ::testing::IsEmpty());
    const std::string model = folder / "svm_demo_model.txt";
    ASSERT_TRUE(std::filesystem::exists(model));
    EXPECT_THAT(ReadAll(model), ::testing::HasSubstr("svm_type c_svc\nkernel_type rbf\ngamma 0.5\n"));
    std::ofstream(folder / "points.txt") << ScaledSvmDemoPoints();
    tqc::testing::TestProcess predict({QEV_SVM_PREDICT, folder / "points.txt", model, folder / "predicted.txt"},
                                      folder / "predict.out", folder / "predict.err");
    ASSERT_EQ(predict.Wait(), 0) << ReadAll(folder / "predict.err");
    EXPECT_THAT(ReadAll(folder / "predict.out"), ::testing::HasSubstr("Accuracy = 100% (20/20) (classification)"));
    const std::string log = ReadAll(folder / "svm_demo_log.txt");
    EXPECT_THAT(log, ::testing::StartsWith("Training started on "));
    EXPECT_THAT(log, ::testing::HasSubstr("Total nSV = "));
}

// The prediction example with the model it ships: the model is the one its
// writer has svm-train make; run in QevConsole, its data file holds the
// eight labelled points in LIBSVM's format and its labels file the class of
// each point.
TEST(SvmGallery, RunInQevConsoleItWritesItsPointsAsLibsvmDataAndTheirPredictedClasses)
{
    const TestFolder written;
    WrittenLikeExample(QEV_MAKE_SVM_PREDICT_DEMO, std::string(QEV_EXAMPLES) + "/svm_predict_demo.qevx", written);
    const std::string shipped = std::string(QEV_EXAMPLES) + "/svm_predict_demo.model";
    EXPECT_EQ(ReadAll(written / "svm_predict_demo.model"), ReadAll(shipped));

    const TestFolder folder;
    const std::string patch = folder / "svm_predict_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/svm_predict_demo.qevx", patch);
    std::filesystem::copy_file(shipped, folder / "svm_predict_demo.model");
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder), ::testing::IsEmpty());
    EXPECT_EQ(ReadAll(folder / "svm_predict_demo_data.txt"),
              "1 1:-2 2:-1 \n2 1:2 2:1 \n1 1:-1.5 2:-0.5 \n2 1:2.5 2:1.5 \n1 1:-2.5 \n2 1:1.5 2:0.5 \n"
              "1 1:-1 2:-1 \n2 1:1 2:1 \n");
    const MatrixText labels = ParsedMatrix(ReadAll(folder / "svm_predict_demo_labels.txt"));
    ASSERT_EQ(labels.rows, 8);
    ASSERT_EQ(labels.columns, 1);
    EXPECT_EQ(labels.items, (std::vector<double>{1, 2, 1, 2, 1, 2, 1, 2}));
    // LIBSVM's own svm-predict says the same of the data file.
    tqc::testing::TestProcess predict({QEV_SVM_PREDICT, folder / "svm_predict_demo_data.txt",
                                       folder / "svm_predict_demo.model", folder / "predicted.txt"},
                                      folder / "predict.out", folder / "predict.err");
    ASSERT_EQ(predict.Wait(), 0) << ReadAll(folder / "predict.err");
    EXPECT_EQ(ReadAll(folder / "predicted.txt"), "1\n2\n1\n2\n1\n2\n1\n2\n");
}

// The standardiser example with the training set it ships (the one its
// writer writes): each attribute of [4 12 -1] in sample deviations from the
// mean of its column of the five instances and the vector together.
TEST(MachineLearningGallery, RunInQevConsoleItStandardisesTheVectorAgainstTheTrainingSetItShips)
{
    const TestFolder written;
    WrittenLikeExample(QEV_MAKE_STANDARDIZE_DEMO, std::string(QEV_EXAMPLES) + "/standardize_demo.qevx", written);
    const std::string shipped = std::string(QEV_EXAMPLES) + "/standardize_demo_training.txt";
    EXPECT_EQ(ReadAll(written / "standardize_demo_training.txt"), ReadAll(shipped));

    const TestFolder folder;
    const std::string patch = folder / "standardize_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/standardize_demo.qevx", patch);
    std::filesystem::copy_file(shipped, folder / "standardize_demo_training.txt");
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder), ::testing::IsEmpty());
    const std::string text = ReadAll(folder / "standardize_demo.txt");
    const MatrixText result = ParsedMatrix(text);
    ASSERT_EQ(result.rows, 1) << text;
    ASSERT_EQ(result.columns, 3) << text;
    const std::vector<std::vector<double>> columns = {{1, 2, 3, 4, 5}, {10, 14, 9, 13, 11.5}, {-2, 0.5, 0, 0, 0}};
    const double x[] = {4, 12, -1};
    for (std::size_t j = 0; j < columns.size(); ++j) {
        std::vector<double> values = columns[j];
        values.push_back(x[j]);
        double mean = 0;
        for (const double v : values)
            mean += v / static_cast<double>(values.size());
        double squares = 0;
        for (const double v : values)
            squares += (v - mean) * (v - mean);
        EXPECT_NEAR(result.items[j], (x[j] - mean) / std::sqrt(squares / static_cast<double>(values.size() - 1)),
                    1e-12)
            << text << " attribute " << j;
    }
}

// The background subtraction example saves the background it learned once the
// square reaches its last place: the archive of the 16 x 12 frames and the
// five float images of that size beside the patch.
TEST(FilteringGallery, RunInQevConsoleItSavesTheLearnedBackgroundBesideThePatch)
{
    const TestFolder folder;
    const std::string patch = folder / "background_subtraction_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/background_subtraction_demo.qevx", patch);
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder), ::testing::IsEmpty());
    EXPECT_THAT(ReadAll(folder / "statistics.xml"),
                ::testing::HasSubstr("<statistics class_id=\"0\" tracking_level=\"0\" version=\"0\">\n"
                                     "\t<width>16</width>\n\t<height>12</height>\n"));
    const struct {
        const char* name;
        std::uint32_t channels;
    } images[] = {{"mean.qevimg", 3}, {"standard_deviation.qevimg", 3}, {"variance.qevimg", 3},
                  {"brightness_rms.qevimg", 1}, {"chromaticity_rms.qevimg", 1}};
    for (const auto& image : images) {
        SCOPED_TRACE(image.name);
        const std::string bytes = ReadAll(folder / image.name);
        ASSERT_GE(bytes.size(), 36u);
        const auto word = [&](std::size_t at) {
            std::uint32_t v = 0;
            for (int k = 3; k >= 0; --k)
                v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
            return v;
        };
        // The record's length, width, height and float pixel model; the step
        // holds a row of float samples; the pixel block and the attribute word
        // end the file.
        EXPECT_EQ(word(0), 28u);
        EXPECT_EQ(word(8), 16u);
        EXPECT_EQ(word(12), 12u);
        EXPECT_EQ(word(16), 3u);
        EXPECT_GE(word(20), 16u * 4 * image.channels);
        EXPECT_EQ(word(32), word(20) * 12 + 4);
        EXPECT_EQ(bytes.size(), 36u + word(32));
    }
}

// The Kohonen map example: the 4 x 4 map it writes once trained on its thirty
// points about three centres (weight i of node (r, c) at row i * 4 + r,
// column c) leaves each point within about the points' own spread of its
// best-matching node, where an untrained map of weights in [0, 1) leaves
// them about 0.1 or more away, and gives each centre a node of its own.
// The map keeps its training from the first repetition to the second, and a
// late tick is skipped, not made up: each run is long enough for the 150
// patterns on a busy machine (300 ms on an idle one), so that the first
// trains the map whole and the second only runs it.
TEST(MachineLearningGallery, RunInQevConsoleItsTrainedMapFitsItsPointsAndKeepsTheCentresApart)
{
    constexpr double kRunSeconds = 1.0;
    const TestFolder folder;
    const std::string patch = folder / "kohonen_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/kohonen_demo.qevx", patch);
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, kRunSeconds), ::testing::IsEmpty());
    const std::string text = ReadAll(folder / "kohonen_demo.txt");
    const MatrixText map = ParsedMatrix(text);
    constexpr int kSide = 4;
    ASSERT_EQ(map.rows, 2 * kSide) << text;
    ASSERT_EQ(map.columns, kSide) << text;
    const auto weight = [&](int i, int node) { return map.items[(i * kSide + node / kSide) * kSide + node % kSide]; };
    const auto bestNode = [&](double x, double y, double* distance) {
        int best = 0;
        double nearest = INFINITY;
        for (int node = 0; node < kSide * kSide; ++node) {
            const double d = std::hypot(weight(0, node) - x, weight(1, node) - y);
            if (d < nearest) {
                nearest = d;
                best = node;
            }
        }
        if (distance)
            *distance = nearest;
        return best;
    };

    constexpr double kCentre[3][2] = {{0.15, 0.15}, {0.85, 0.15}, {0.5, 0.85}};
    constexpr double kSpread = 0.05;
    double error = 0;
    for (int r = 0; r < 30; ++r) {
        const double angle = 0.7 * (r / 3);
        double distance = 0;
        bestNode(kCentre[r % 3][0] + kSpread * std::cos(angle), kCentre[r % 3][1] + kSpread * std::sin(angle),
                 &distance);
        error += distance / 30;
    }
    EXPECT_LT(error, 0.06) << text;
    const int first = bestNode(kCentre[0][0], kCentre[0][1], nullptr);
    const int second = bestNode(kCentre[1][0], kCentre[1][1], nullptr);
    const int third = bestNode(kCentre[2][0], kCentre[2][1], nullptr);
    EXPECT_NE(first, second) << text;
    EXPECT_NE(first, third) << text;
    EXPECT_NE(second, third) << text;
}

// The tone through 16-bit and float PCM and back: the wave file holds the
// generator's 440 Hz sine, 0.5 full scale, within one 16-bit step of the PCM
// buffers and one of the wave writer's own rounding.
TEST(PCMGallery, RunInQevConsoleTheToneThroughPCMKeepsItsFrequencyAndAmplitude)
{
    const TestFolder folder;
    const std::string patch = folder / "pcm_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/pcm_demo.qevx", patch);
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder), ::testing::IsEmpty());

    SF_INFO info{};
    SNDFILE* file = sf_open((folder / "pcm_demo.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.samplerate, 48000);
    // Whole 100 ms buffers.
    EXPECT_EQ(info.frames % 4800, 0);
    ASSERT_GE(info.frames, 4800);
    std::vector<short> samples(static_cast<std::size_t>(info.frames));
    ASSERT_EQ(sf_readf_short(file, samples.data(), info.frames), info.frames);
    sf_close(file);

    constexpr double kStep = 1.0;  // one 16-bit step
    double peak = 0.0;
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const double generated = 0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(n) / 48000.0);
        ASSERT_NEAR(samples[n], generated * 32768.0, 2 * kStep) << n;
        peak = std::max(peak, std::abs(static_cast<double>(samples[n])));
    }
    EXPECT_NEAR(peak, 0.5 * 32768.0, kStep);
    // The frequency from the upward zero crossings, interpolated.
    std::vector<double> crossings;
    for (std::size_t n = 1; n < samples.size(); ++n)
        if (samples[n - 1] < 0 && samples[n] >= 0)
            crossings.push_back(static_cast<double>(n - 1) + samples[n - 1] / double(samples[n - 1] - samples[n]));
    ASSERT_GE(crossings.size(), 2u);
    const double frequency = 48000.0 * static_cast<double>(crossings.size() - 1) / (crossings.back() - crossings.front());
    EXPECT_NEAR(frequency, 440.0, 0.01);
}

// The magnitude of the spectrum of the samples, Hann-windowed, at the
// frequency (Goertzel).
double MagnitudeAt(const std::vector<short>& samples, double frequency, double rate)
{
    const double w = 2.0 * std::numbers::pi * frequency / rate;
    const double last = static_cast<double>(samples.size() - 1);
    double s1 = 0.0;
    double s2 = 0.0;
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(n) / last);
        const double s0 = samples[n] * hann + 2.0 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2);
}

// The stereo tone (440 Hz left, 660 Hz right, 1764-sample buffers) cut into
// 1024-sample buffers and mixed to their average: a mono 44100 Hz wave file
// of whole 1024-sample buffers, every sample the generators' average (no
// buffer lost where one input completes two outputs), its peak and its two
// tones where the generators put them.
TEST(BaseAudioGallery, RunInQevConsoleTheRebufferedMixKeepsBothTonesSampleBySample)
{
    const TestFolder folder;
    const std::string patch = folder / "base_audio_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/base_audio_demo.qevx", patch);
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder), ::testing::IsEmpty());
    const std::string wave = folder / "base_audio_demo.wav";

    const std::string info = SoxSays(QEV_SOX, {"--i", wave}, folder);
    EXPECT_EQ(SoxValue(info, "Channels"), 1.0) << info;
    EXPECT_EQ(SoxValue(info, "Sample Rate"), 44100.0) << info;
    std::smatch length;
    ASSERT_TRUE(std::regex_search(info, length, std::regex(R"(= (\d+) samples)"))) << info;
    const long frames = std::stol(length[1].str());
    EXPECT_EQ(frames % 1024, 0);
    ASSERT_GE(frames, 1024);

    auto generated = [](std::size_t n) {
        const double t = static_cast<double>(n) / 44100.0;
        return 0.5 * (0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * t) +
                      0.5 * std::sin(2.0 * std::numbers::pi * 660.0 * t));
    };
    SF_INFO format{};
    SNDFILE* file = sf_open(wave.c_str(), SFM_READ, &format);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    ASSERT_EQ(format.frames, frames);
    std::vector<short> samples(static_cast<std::size_t>(frames));
    ASSERT_EQ(sf_readf_short(file, samples.data(), frames), frames);
    sf_close(file);
    double peak = 0.0;
    for (std::size_t n = 0; n < samples.size(); ++n) {
        // The wave writer's 16-bit rounding: one step.
        ASSERT_NEAR(samples[n], generated(n) * 32767.0, 1.0) << n;
        peak = std::max(peak, std::abs(generated(n)));
    }

    const std::string stat = SoxSays(QEV_SOX, {wave, "-n", "stat"}, folder);
    EXPECT_NEAR(SoxValue(stat, "Maximum amplitude"), peak, 2.0 / 32768.0) << stat;
    EXPECT_NEAR(SoxValue(stat, "Minimum amplitude"), -peak, 2.0 / 32768.0) << stat;

    // The two strongest of the frequencies 200 to 1000 Hz, every 10 Hz, and
    // both ten times stronger than any frequency 50 Hz or more from both.
    std::vector<std::pair<double, double>> spectrum;
    for (double f = 200.0; f <= 1000.0; f += 10.0)
        spectrum.emplace_back(MagnitudeAt(samples, f, 44100.0), f);
    std::sort(spectrum.rbegin(), spectrum.rend());
    EXPECT_EQ(std::min(spectrum[0].second, spectrum[1].second), 440.0);
    EXPECT_EQ(std::max(spectrum[0].second, spectrum[1].second), 660.0);
    for (const auto& [magnitude, f] : spectrum) {
        if (std::abs(f - 440.0) >= 50.0 && std::abs(f - 660.0) >= 50.0) {
            EXPECT_GT(spectrum[1].first, 10.0 * magnitude) << f;
        }
    }
}

// The audio analysis example run twice by QevConsole with its windows, on
// Qt's off-screen platform (the FFT display drawn in the console's block
// window): the pitch of the 441 Hz sine written as 441, and the wave file
// the tone one 1024-sample buffer late (the first buffer silent) within the
// wave writer's 16-bit step; the kernel log without an error.
//
// The run time bounds each repetition's Init as well, and the first Init
// plans the FFTs by measuring them: 0.5 to 0.85 s where eight copies share
// eight busy cores, more under the sanitizers.
constexpr const char* kAudioAnalysisRunSeconds = QEV_ADDRESS_SANITIZER ? "6" : "2.5";

TEST(AudioAnalysisGallery, RunInQevConsoleWithItsWindowsThePitchIs441AndTheToneComesBackOneBufferLate)
{
    const TestFolder folder;
    const std::string patch = folder / "audio_analysis_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/audio_analysis_demo.qevx", patch);
    const std::string runtime = folder.MakeFolder("runtime");
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    // The off-screen platform's warnings about its own limits (no size
    // hints) are no fault of the patch.
    tqc::testing::TestProcess run({QEV_CONSOLE, patch, "--num-repetitions", "2", "--max-execution-time",
                                   kAudioAnalysisRunSeconds, "--console-log"},
                                  folder / "run.out", folder / "run.err",
                                  {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime,
                                   "QT_LOGGING_RULES=default.warning=false"});
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    EXPECT_EQ(run.Err(), "");
    const std::string out = ReadAll(folder / "run.out");
    EXPECT_THAT(LogErrorsIn(out), ::testing::IsEmpty());
    EXPECT_THAT(out, ::testing::HasSubstr("FFT Size=1024"));

    const std::string text = ReadAll(folder / "audio_analysis_demo.txt");
    const MatrixText pitch = ParsedMatrix(text);
    ASSERT_EQ(pitch.rows, 1) << text;
    ASSERT_EQ(pitch.columns, 1) << text;
    ASSERT_EQ(pitch.items.size(), 1u) << text;
    EXPECT_EQ(pitch.items[0], 441.0) << text;

    SF_INFO format{};
    SNDFILE* file = sf_open((folder / "audio_analysis_demo.wav").c_str(), SFM_READ, &format);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.samplerate, 44100);
    ASSERT_GE(format.frames, 4 * 1024);
    EXPECT_EQ(format.frames % 1024, 0);
    std::vector<short> samples(static_cast<std::size_t>(format.frames));
    ASSERT_EQ(sf_readf_short(file, samples.data(), format.frames), format.frames);
    sf_close(file);
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const double tone =
            n < 1024 ? 0.0 : 0.5 * std::sin(2.0 * std::numbers::pi * 441.0 * static_cast<double>(n - 1024) / 44100.0);
        ASSERT_NEAR(samples[n], tone * 32767.0, 1.0) << n;
    }
}

// The auditory example run in QevConsole: the cochleogram of the 1 kHz tone
// written as 64 rows of 512 samples, and the row of the most energy the band
// whose centre frequency lies nearest 1 kHz (the bank's design: 64 bands of
// 100 Hz to 11025 Hz at 22050 Hz, highest first).
TEST(AuditoryGallery, RunInQevConsoleTheBandNearest1kHzCarriesTheMostEnergy)
{
    const TestFolder folder;
    const std::string patch = folder / "auditory_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/auditory_demo.qevx", patch);
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder), ::testing::IsEmpty());
    const MatrixText matrix = ParsedMatrix(ReadAll(folder / "auditory_demo.txt"));
    ASSERT_EQ(matrix.rows, 64);
    ASSERT_EQ(matrix.columns, 512);
    ASSERT_EQ(matrix.items.size(), 64u * 512u);
    const double q = 9.26449 * 24.7;
    int strongest = 0, nearest = 0;
    double most = -1.0;
    for (int band = 0; band < 64; ++band) {
        double energy = 0.0;
        for (int i = 0; i < 512; ++i)
            energy += std::pow(matrix.items[static_cast<std::size_t>(band * 512 + i)], 2);
        if (energy > most) {
            most = energy;
            strongest = band;
        }
        const auto centre = [&](int b) {
            return -q + std::exp((b + 1) * (std::log(100.0 + q) - std::log(11025.0 + q)) / 64.0) * (11025.0 + q);
        };
        if (std::fabs(centre(band) - 1000.0) < std::fabs(centre(nearest) - 1000.0))
            nearest = band;
    }
    EXPECT_EQ(strongest, nearest);
    EXPECT_GT(most, 0.0);
}

// The convolution example writes its three-tap response beside the patch;
// run in QevConsole, its wave file is the 1 kHz tone convolved with the taps
// (times 0.1 / 36000, the block's scales) within the wave writer's 16-bit
// step, in whole 512-sample buffers.
TEST(ConvolutionGallery, RunInQevConsoleTheToneComesOutConvolvedWithTheTaps)
{
    const TestFolder written;
    WrittenLikeExample(QEV_MAKE_CONVOLUTION_DEMO, std::string(QEV_EXAMPLES) + "/convolution_demo.qevx", written);
    const std::string shipped = std::string(QEV_EXAMPLES) + "/convolution_demo_ir.wav";
    EXPECT_EQ(ReadAll(written / "convolution_demo_ir.wav"), ReadAll(shipped));

    const TestFolder folder;
    const std::string patch = folder / "convolution_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/convolution_demo.qevx", patch);
    std::filesystem::copy_file(shipped, folder / "convolution_demo_ir.wav");
    // Its Init reads and transforms the impulse response: a run time that
    // leaves it room.
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, 1.0), ::testing::IsEmpty());

    SF_INFO format{};
    SNDFILE* file = sf_open((folder / "convolution_demo.wav").c_str(), SFM_READ, &format);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.samplerate, 16000);
    ASSERT_GE(format.frames, 2 * 512);
    EXPECT_EQ(format.frames % 512, 0);
    std::vector<short> samples(static_cast<std::size_t>(format.frames));
    ASSERT_EQ(sf_readf_short(file, samples.data(), format.frames), format.frames);
    sf_close(file);
    const double taps[] = {30000.0, -15000.0, 7500.0};
    for (std::size_t n = 0; n < samples.size(); ++n) {
        double y = 0.0;
        for (std::size_t k = 0; k < 3 && k <= n; ++k)
            y += taps[k] * 0.9 * std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(n - k) / 16000.0);
        ASSERT_NEAR(samples[n], y * 0.1 / 36000.0 * 32767.0, 1.0) << n;
    }
}

// The frequency between 100 and 1000 Hz (1 Hz steps) where a stretch of
// samples at 44100 Hz has the most power (Goertzel's recurrence).
double StrongestFrequency(const std::vector<short>& samples, std::size_t from, std::size_t to)
{
    double best = 0.0, strongest = 0.0;
    for (int hz = 100; hz <= 1000; ++hz) {
        const double c = 2.0 * std::cos(2.0 * std::numbers::pi * hz / 44100.0);
        double s1 = 0.0, s2 = 0.0;
        for (std::size_t n = from; n < to; ++n) {
            const double s0 = samples[n] + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
        if (power > best) {
            best = power;
            strongest = hz;
        }
    }
    return strongest;
}

// The sinusoidal example run in QevConsole for 3.6 s: RTAnSyn records the
// 220 Hz tone from the start and plays it from 1 s on an octave up, so the
// second half of the wave is at 440 Hz (its first quarter the tone as it
// came); the analysis file, read as the synthesis block reads it, holds the
// frames of the recording, their partial at 220 Hz.
TEST(SinusoidalGallery, RunInQevConsoleTheSecondHalfIsAnOctaveUp)
{
    const TestFolder folder;
    const std::string patch = folder / "sinusoidal_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/sinusoidal_demo.qevx", patch);
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, 3.6), ::testing::IsEmpty());

    SF_INFO format{};
    SNDFILE* file = sf_open((folder / "sinusoidal_demo.wav").c_str(), SFM_READ, &format);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.samplerate, 44100);
    ASSERT_GE(format.frames, 256 * 400);
    std::vector<short> samples(static_cast<std::size_t>(format.frames));
    ASSERT_EQ(sf_readf_short(file, samples.data(), format.frames), format.frames);
    sf_close(file);
    const std::size_t n = samples.size();
    EXPECT_EQ(StrongestFrequency(samples, 0, n / 4), 220.0);
    EXPECT_EQ(StrongestFrequency(samples, n / 2, n), 440.0);

    Qev::torvic::TorvicObject analysis;
    std::string reason;
    ASSERT_EQ(analysis.LoadAnalysisFile((folder / "sinusoidal_demo.san2").c_str(), 44100, &reason), 0) << reason;
    EXPECT_EQ(analysis.HopSize(), 256);
    EXPECT_EQ(analysis.PartialCount(), 1);
    ASSERT_GT(analysis.FrameCount(), 20);
    // From the first frame that the tone fills (2048 samples, 8 hops) on.
    for (std::int32_t i = 8; i < analysis.FrameCount(); ++i)
        ASSERT_NEAR(analysis.StoredFrequencies(i)[0], 220.0, 2.2) << i;
}

// A copy of the example with the port in place of the stored one in its two
// blocks, run in QevConsole: the count's last value, 4, is written to the
// file beside it.
void ExpectTheCountOfACopyOnPort(const std::string& example, const std::string& storedPort, const std::string& port)
{
    const TestFolder folder;
    const std::string patch = folder / (example + ".qevx");
    std::string text = ReadAll(std::string(QEV_EXAMPLES) + "/" + example + ".qevx");
    const std::string stored = "<Value>" + storedPort + "</Value>";
    int replaced = 0;
    for (auto at = text.find(stored); at != std::string::npos; at = text.find(stored), ++replaced)
        text.replace(at, stored.size(), "<Value>" + port + "</Value>");
    ASSERT_EQ(replaced, 2);
    std::ofstream(patch, std::ios::binary) << text;
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder), ::testing::IsEmpty());
    const std::string written = ReadAll(folder / (example + ".txt"));
    const MatrixText matrix = ParsedMatrix(written);
    ASSERT_EQ(matrix.rows, 1) << written;
    ASSERT_EQ(matrix.columns, 1) << written;
    ASSERT_EQ(matrix.items.size(), 1u) << written;
    EXPECT_EQ(matrix.items[0], 4.0) << written;
}

// The broker example on the broker of the run (QEV_BROKER_URI), that
// broker's STOMP port in a copy: the count went through the broker.
TEST(BrokerGallery, RunInQevConsoleTheCountGoesThroughTheBrokerIntoItsFile)
{
    const char* uri = std::getenv("QEV_BROKER_URI");
    if (uri == nullptr || *uri == '\0') {
        if (std::getenv("QEV_SERVICES_REQUIRED") != nullptr) FAIL() << "QEV_BROKER_URI is not set: the broker did not start";
        GTEST_SKIP() << "no broker: QEV_BROKER_URI is not set (eval \"$(scripts/broker.sh start)\", or scripts/test.sh)";
    }
    ExpectTheCountOfACopyOnPort("broker_demo", "61613", std::string(uri).substr(std::string(uri).rfind(':') + 1));
}

// The broker example on a port that takes connections and never answers
// (a broker that hangs): the blocks' connect gives up at the stop, so that a
// run of 2 s ends after 2 s, its patch deinitialised, where the connect held
// it for its whole time.
TEST(BrokerGallery, RunInQevConsoleABrokerThatNeverAnswersHoldsARunNoLongerThanItsTime)
{
    const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listening, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listening, 16), 0);  // connections wait in the backlog, never answered
    ASSERT_EQ(::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const TestFolder folder;
    const std::string patch = folder / "broker_demo.qevx";
    std::string text = ReadAll(std::string(QEV_EXAMPLES) + "/broker_demo.qevx");
    for (auto at = text.find("<Value>61613</Value>"); at != std::string::npos; at = text.find("<Value>61613</Value>"))
        text.replace(at, 20, "<Value>" + std::to_string(ntohs(address.sin_port)) + "</Value>");
    std::ofstream(patch, std::ios::binary) << text;
    const auto began = std::chrono::steady_clock::now();
    tqc::testing::TestProcess run({QEV_CONSOLE, patch, "--nowindow", "--max-execution-time", "2", "--console-log"},
                                  folder / "out", folder / "err");
    ASSERT_TRUE(run.Started());
    run.Wait();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ::close(listening);
    // About 2 s, with the console's start and a loaded machine's margin.
    EXPECT_LT(seconds, 4.0) << run.Out();
    EXPECT_THAT(run.Out(), ::testing::HasSubstr("Deinitializing patch"));
    EXPECT_THAT(run.Out(), ::testing::HasSubstr("The connect to the broker was given up: the patch is stopping."));
}

// The I-CubeX example on a simulated microDig whose pseudo-terminal the
// serial port table of the run's settings places as COM3: the device hears
// CONNECT and then START with channel 0 alone every millisecond (in each of
// the console's two runs), and the file beside the patch holds 16 successive
// values of the device's ramp.
TEST(ICubeXGallery, RunInQevConsoleChannelZeroIsTheSimulatedDevicesRamp)
{
    const TestFolder folder;
    Qev::icubex::testing::SimulatedMicroDig device;
    ASSERT_TRUE(device.IsOpen());
    const std::string settings = folder / "settings";
    tqc::testing::ScopedEnv config("XDG_CONFIG_HOME", settings.c_str());
    Qev::system::testing::PlacePorts({{3, device.Path()}});
    const std::string patch = folder / "icubex_demo.qevx";
    std::ofstream(patch, std::ios::binary) << ReadAll(std::string(QEV_EXAMPLES) + "/icubex_demo.qevx");
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, 4.0), ::testing::IsEmpty());

    const std::string written = ReadAll(folder / "icubex_demo.txt");
    const MatrixText matrix = ParsedMatrix(written);
    ASSERT_EQ(matrix.rows, 16) << written;
    ASSERT_EQ(matrix.columns, 1) << written;
    ASSERT_EQ(matrix.items.size(), 16u) << written;
    for (std::size_t r = 0; r < 16; ++r)
        EXPECT_EQ(matrix.items[r], std::fmod(matrix.items[0] + static_cast<double>(r), 1024.0)) << written;

    // CONNECT (set-up, reset) and START (set-up, reset, interval 1, channel 0
    // on, the others off, all at high resolution).
    std::string start = "F0 7D 00 5A 00 F7 FF F0 7D 00 5A 00 F7 FF F0 7D 00 03 00 01 F7";
    for (int c = 0; c < 8; ++c) {
        char stream[64];
        std::snprintf(stream, sizeof stream, " F0 7D 00 01 %02X F7 F0 7D 00 02 %02X F7", c == 0 ? 0x40 : c, 0x40 + c);
        start += stream;
    }
    const std::vector<std::uint8_t> heard = device.Received();
    std::string text;
    for (std::uint8_t byte : heard) {
        char item[4];
        std::snprintf(item, sizeof item, text.empty() ? "%02X" : " %02X", byte);
        text += item;
    }
    EXPECT_EQ(text.substr(0, start.size()), start) << text;
}

// The IDS example on the simulated camera (QEV_IDS_SIMULATED=1, mapped as
// "camera" in the kernel folder's device map): the file
// holds row 0 of the 320 x 240 region at the corner of the VGA frame and
// then its column 100, both of one frame f of the camera's ramp, rows
// mirrored. Pixel (r, c) of the region is the sensor's pixel at
// (319 - c, r), (319 - c + 3 r + f) mod 256, but for memory bytes 0 to 3,
// the frame number, which the mirror puts at columns 319 to 316 of row 0.
TEST(IDSGallery, RunInQevConsoleTheFileHoldsTheMirroredRampOfTheSimulatedCameraInTheRegion)
{
    constexpr int kWidth = 320, kHeight = 240, kProbe = 100;
    const TestFolder folder;
    tqc::testing::ScopedEnv simulated("QEV_IDS_SIMULATED", "1");
    const std::string patch = folder / "ids_demo.qevx";
    std::ofstream(patch, std::ios::binary) << ReadAll(std::string(QEV_EXAMPLES) + "/ids_demo.qevx");
    const std::string kernel =
        examples::KernelWithDeviceMap(folder / "kernel", QEV_KERNEL_LIBRARY, {{"IDS", "ids_grabber", "1", "camera"}});
    ExpectRunsInConsole(QEV_CONSOLE, patch, folder, {"--console-log", "--kernel=" + kernel}, 1.0);
    EXPECT_THAT(LogErrorsIn(ReadAll(folder / "run.out")), ::testing::IsEmpty());

    const std::string written = ReadAll(folder / "ids_demo.txt");
    const MatrixText matrix = ParsedMatrix(written);
    ASSERT_EQ(matrix.rows, 1) << written;
    ASSERT_EQ(matrix.columns, kWidth + kHeight) << written;
    ASSERT_EQ(matrix.items.size(), static_cast<std::size_t>(kWidth + kHeight)) << written;
    std::uint32_t frame = 0;
    for (int b = 0; b < 4; ++b)
        frame |= static_cast<std::uint32_t>(matrix.items[static_cast<std::size_t>(kWidth - 1 - b)]) << (8 * b);
    EXPECT_GE(frame, 1u) << written;
    const auto ramp = [&](int r, int c) { return static_cast<double>((kWidth - 1 - c + 3 * r + frame) % 256); };
    for (int c = 0; c < kWidth - 4; ++c)
        EXPECT_EQ(matrix.items[static_cast<std::size_t>(c)], ramp(0, c)) << "row 0, column " << c;
    for (int r = 0; r < kHeight; ++r)
        EXPECT_EQ(matrix.items[static_cast<std::size_t>(kWidth + r)], ramp(r, kProbe)) << "row " << r;
}

// The legacy example on the simulated legacy components
// (QEV_LEGACY_SIMULATED=1): each value of the ramp went through the
// converters into the threshold component and back, 1 where it lies above
// the threshold 0.5, else 0. Without the switch no legacy class is there,
// and the console refuses the patch with a clear error.
TEST(LegacyGallery, RunInQevConsoleEachValueOfTheRampIsThresholdedByTheLegacyComponent)
{
    constexpr double kRamp[] = {0.1, 0.3, 0.5, 0.7, 0.9};
    constexpr double kThreshold = 0.5;
    const TestFolder folder;
    const std::string patch = folder / "legacy_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/legacy_demo.qevx", patch);
    {
        tqc::testing::ScopedEnv simulated("QEV_LEGACY_SIMULATED", "1");
        EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder), ::testing::IsEmpty());
    }
    const std::string written = ReadAll(folder / "legacy_demo.txt");
    const MatrixText matrix = ParsedMatrix(written);
    ASSERT_EQ(matrix.rows, 1) << written;
    ASSERT_EQ(matrix.columns, static_cast<int>(std::size(kRamp))) << written;
    ASSERT_EQ(matrix.items.size(), std::size(kRamp)) << written;
    for (std::size_t k = 0; k < std::size(kRamp); ++k)
        EXPECT_EQ(matrix.items[k], kRamp[k] > kThreshold ? 1.0 : 0.0) << "value " << kRamp[k];

    tqc::testing::TestProcess refused({QEV_CONSOLE, patch, "--nowindow", "--max-execution-time", "0.2"},
                                      folder / "refused.out", folder / "refused.err");
    ASSERT_TRUE(refused.Started());
    EXPECT_NE(refused.Wait(), 0);
    EXPECT_THAT(refused.Err(), ::testing::HasSubstr("Cannot load the patch"));
}

// The OpenNI 1 example replays its Dummy recording, written beside the patch
// by the program that writes the patch (five frames); the file holds the
// 16 x 16 corner of a depth frame x 4: row 0 at 2000 mm, below it the Dummy
// device's spot of 1000 + 3 (x - y) mm where it covers the corner, 0
// elsewhere. The recording has no colour and no infrared stream: the
// player's two warnings about them are the only entries that read as errors.
TEST(OpenNI1Gallery, RunInQevConsoleTheFileHoldsTheDummyDevicesDepthPatternTimesFour)
{
    constexpr int kCorner = 16;
    const TestFolder written;
    WrittenLikeExample(QEV_MAKE_OPENNI1_DEMO, std::string(QEV_EXAMPLES) + "/openni1_demo.qevx", written);
    ASSERT_TRUE(std::filesystem::is_regular_file(written / "openni1_demo.oni"));

    const TestFolder folder;
    const std::string patch = folder / "openni1_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/openni1_demo.qevx", patch);
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/openni1_demo.oni", folder / "openni1_demo.oni");
#if defined(__SANITIZE_ADDRESS__)
    // Releasing the OpenNI 1 run time's player node frees one of its events
    // with a size that does not match its allocation, inside the run time:
    // the console is told not to stop on that one check.
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string lenient = std::string(options ? options : "") + ":new_delete_type_mismatch=0";
    tqc::testing::ScopedEnv runTime("ASAN_OPTIONS", lenient.c_str());
#endif
    std::vector<std::string> errors = LogErrorsOfConsoleRun(patch, folder);
    std::erase_if(errors, [](const std::string& line) {
        return line.find("Error: Connecting image generator failed: ") != std::string::npos ||
               line.find("Error: Connecting ir generator failed: ") != std::string::npos;
    });
    EXPECT_THAT(errors, ::testing::IsEmpty());

    const std::string text = ReadAll(folder / "openni1_demo.txt");
    const MatrixText corner = ParsedMatrix(text);
    ASSERT_EQ(corner.rows, kCorner) << text;
    ASSERT_EQ(corner.columns, kCorner) << text;
    ASSERT_EQ(corner.items.size(), static_cast<std::size_t>(kCorner * kCorner)) << text;
    int spot = 0;
    for (int y = 0; y < kCorner; ++y)
        for (int x = 0; x < kCorner; ++x) {
            const double value = corner.items[static_cast<std::size_t>(y * kCorner + x)];
            if (y == 0) {
                EXPECT_EQ(value, 2000 * 4) << "row 0, column " << x;
            } else if (value != 0.0) {
                EXPECT_EQ(value, (1000 + 3 * (x - y)) * 4) << "row " << y << ", column " << x;
                ++spot;
            }
        }
    EXPECT_GT(spot, 0) << text;
}

// The EPIX example on the simulated boards (QEV_EPIX_SIMULATED=1, unit 0
// mapped as "board" in the kernel folder's device map): the file
// holds the 2 x 8 corner of the last grey frame f written, (x + y + f) mod 256
// at column x, row y, its first item the frame's counter, which has moved on
// from the first frame.
TEST(EpixGallery, RunInQevConsoleTheFileHoldsTheCornerOfACountedFrameOfTheSimulatedBoard)
{
    const TestFolder folder;
    tqc::testing::ScopedEnv simulated("QEV_EPIX_SIMULATED", "1");
    const std::string patch = folder / "epix_demo.qevx";
    std::ofstream(patch, std::ios::binary) << ReadAll(std::string(QEV_EXAMPLES) + "/epix_demo.qevx");
    const std::string kernel = examples::KernelWithDeviceMap(folder / "kernel", QEV_KERNEL_LIBRARY,
                                                             {{"epix", "Epix_board_device", "0", "board"}});
    ExpectRunsInConsole(QEV_CONSOLE, patch, folder, {"--console-log", "--kernel=" + kernel}, 1.0);
    EXPECT_THAT(LogErrorsIn(ReadAll(folder / "run.out")), ::testing::IsEmpty());

    const std::string written = ReadAll(folder / "epix_demo.txt");
    const MatrixText matrix = ParsedMatrix(written);
    ASSERT_EQ(matrix.rows, 2) << written;
    ASSERT_EQ(matrix.columns, 8) << written;
    ASSERT_EQ(matrix.items.size(), 16u) << written;
    const int frame = static_cast<int>(matrix.items[0]);
    EXPECT_GE(frame, 1) << written;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(matrix.items[static_cast<std::size_t>(8 * y + x)], static_cast<double>((x + y + frame) % 256))
                << "row " << y << ", column " << x;
}

// The DeckLink example on the simulated card (QEV_DECKLINK_SIMULATED=1): the
// peak of the last audio buffer is the tone's half full scale on both
// channels, and the first sample of the last frame is the low byte of a
// frame number past the first frame.
TEST(DeckLinkGallery, RunInQevConsoleTheFilesHoldTheTonesPeakAndACountedFrame)
{
    const TestFolder folder;
    tqc::testing::ScopedEnv simulated("QEV_DECKLINK_SIMULATED", "1");
    const std::string patch = folder / "decklink_demo.qevx";
    std::ofstream(patch, std::ios::binary) << ReadAll(std::string(QEV_EXAMPLES) + "/decklink_demo.qevx");
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, 1.0), ::testing::IsEmpty());

    const std::string peak = ReadAll(folder / "decklink_demo.txt");
    const MatrixText peaks = ParsedMatrix(peak);
    ASSERT_EQ(peaks.rows, 1) << peak;
    ASSERT_EQ(peaks.columns, 2) << peak;
    ASSERT_EQ(peaks.items.size(), 2u) << peak;
    for (double item : peaks.items) EXPECT_NEAR(item, 0.5, 1e-4) << peak;
    const std::string frame = ReadAll(folder / "decklink_demo_frame.txt");
    const MatrixText frames = ParsedMatrix(frame);
    ASSERT_EQ(frames.items.size(), 1u) << frame;
    EXPECT_GE(frames.items[0], 1.0) << frame;
}

// The SI-1280 example on the simulated camera (QEV_SI1280_SIMULATED=1): the
// file holds row 0 of the last 64 x 48 frame taken, its 12-bit samples
// (n + c) modulo 4096 for the frame's counter n in column 0.
TEST(SI1280Gallery, RunInQevConsoleTheFileHoldsTheCounterRowOfTheSimulatedCamerasLastFrame)
{
    constexpr int kWidth = 64;
    const TestFolder folder;
    tqc::testing::ScopedEnv simulated("QEV_SI1280_SIMULATED", "1");
    const std::string patch = folder / "si1280_demo.qevx";
    std::ofstream(patch, std::ios::binary) << ReadAll(std::string(QEV_EXAMPLES) + "/si1280_demo.qevx");
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, 1.0), ::testing::IsEmpty());

    const std::string written = ReadAll(folder / "si1280_demo.txt");
    const MatrixText matrix = ParsedMatrix(written);
    ASSERT_EQ(matrix.rows, 1) << written;
    ASSERT_EQ(matrix.columns, kWidth) << written;
    ASSERT_EQ(matrix.items.size(), static_cast<std::size_t>(kWidth)) << written;
    const double counter = matrix.items[0];
    EXPECT_GE(counter, 1.0) << written;
    for (int c = 0; c < kWidth; ++c)
        EXPECT_EQ(matrix.items[static_cast<std::size_t>(c)], std::fmod(counter + c, 4096.0)) << "column " << c;
}

// The National Instruments example on the simulated device
// (QEV_NIDAQ_SIMULATED=1): the file holds the means of the two channels of a
// buffer of 1000 samples, those of the simulated waveform on AI-0 and AI-1,
// 0.1 (p + 1) + 0.01 (k mod 10) volts.
TEST(NIGallery, RunInQevConsoleTheFileHoldsTheMeansOfTheSimulatedWaveform)
{
    const TestFolder folder;
    tqc::testing::ScopedEnv simulated("QEV_NIDAQ_SIMULATED", "1");
    const std::string patch = folder / "ni_demo.qevx";
    std::ofstream(patch, std::ios::binary) << ReadAll(std::string(QEV_EXAMPLES) + "/ni_demo.qevx");
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, 1.0), ::testing::IsEmpty());

    const std::string written = ReadAll(folder / "ni_demo.txt");
    const MatrixText matrix = ParsedMatrix(written);
    ASSERT_EQ(matrix.rows, 1) << written;
    ASSERT_EQ(matrix.columns, 2) << written;
    ASSERT_EQ(matrix.items.size(), 2u) << written;
    for (int p = 0; p < 2; ++p) {
        double sum = 0.0;
        for (int k = 0; k < 1000; ++k)
            sum += 0.1 * (p + 1) + 0.01 * (k % 10);
        EXPECT_NEAR(matrix.items[static_cast<std::size_t>(p)], sum / 1000.0, 1e-9) << "channel " << p;
    }
}

// The Leap Motion example over the simulated controller: the file beside the
// patch holds the palm of the last frame taken on the simulated hand's circle
// (within the extractor's hundredths) and its smoothed speed, the circle's
// length a turn, within the whole millimetres per second of each velocity
// component.
TEST(LeapGallery, RunInQevConsoleThePalmGoesRoundTheSimulatedCircle)
{
    const TestFolder folder;
    tqc::testing::ScopedEnv simulated("QEV_LEAP_SIMULATED", "1");
    const std::string patch = folder / "leap_demo.qevx";
    std::ofstream(patch, std::ios::binary) << ReadAll(std::string(QEV_EXAMPLES) + "/leap_demo.qevx");
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, 0.5), ::testing::IsEmpty());

    const std::string written = ReadAll(folder / "leap_demo.txt");
    const MatrixText matrix = ParsedMatrix(written);
    ASSERT_EQ(matrix.rows, 1) << written;
    ASSERT_EQ(matrix.columns, 3) << written;
    ASSERT_EQ(matrix.items.size(), 3u) << written;
    const double x = matrix.items[0], z = matrix.items[1], speed = matrix.items[2];
    EXPECT_NEAR(std::hypot(x, z), Qev::leap::kSimulatedRadius, 0.01) << written;
    const double turn = static_cast<double>(Qev::leap::kSimulatedFramesPerTurn) / Qev::leap::kSimulatedFramesPerSecond;
    EXPECT_NEAR(speed, 2 * std::numbers::pi * Qev::leap::kSimulatedRadius / turn, 1.0) << written;
}

// The same chain as the CUDA example's on the host image: the 64 x 48 BGR
// ramp (4 x in each channel) added to itself by the host image's own sum,
// as 48 rows of 64 x 3 samples.
std::vector<double> HostRampAddedToItself()
{
    constexpr int kWidth = 64, kHeight = 48;
    Qev::testing::Held<Qev::IDatatype> image(Qev::testing::Services().CreateDatatype("base", "image"));
    image->Init(Qev::testing::ImageInfo(Qev::COLOR_MODEL_BGR, Qev::PIXEL_MODEL_8U, kWidth, kHeight).get());
    Qev::IImage& host = Qev::testing::Image(image.get());
    auto* rows = static_cast<std::uint8_t*>(dynamic_cast<Qev::IMemoryBuffer&>(host).GetBuffer());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth * 3; ++x)
            rows[std::ptrdiff_t(y) * host.GetStep() + x] = static_cast<std::uint8_t>(4 * (x / 3));
    dynamic_cast<Qev::IArithOp&>(host).Add(image.get());
    std::vector<double> samples;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth * 3; ++x)
            samples.push_back(rows[std::ptrdiff_t(y) * host.GetStep() + x]);
    return samples;
}

// The CUDA example on the simulated device (QEV_CUDA_SIMULATED=1): the file
// holds the ramp uploaded, added to itself on the device and downloaded,
// sample for sample what the host image gives, saturated from column 32 on.
TEST(CudaGallery, RunInQevConsoleTheDevicesSumIsTheHostImages)
{
    const TestFolder folder;
    tqc::testing::ScopedEnv simulated("QEV_CUDA_SIMULATED", "1");
    const std::string patch = folder / "cuda_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/cuda_demo.qevx", patch);
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, 1.0), ::testing::IsEmpty());
    const std::string text = ReadAll(folder / "cuda_demo.txt");
    const MatrixText matrix = ParsedMatrix(text);
    ASSERT_EQ(matrix.rows, 48) << text;
    ASSERT_EQ(matrix.columns, 64 * 3) << text;
    const std::vector<double> host = HostRampAddedToItself();
    ASSERT_EQ(matrix.items.size(), host.size()) << text;
    EXPECT_EQ(matrix.items, host) << text;
    // Column 10 doubled, column 40 saturated.
    EXPECT_EQ(host[10 * 3], 80.0);
    EXPECT_EQ(host[40 * 3], 255.0);
}

// The DepthSense example on the simulated camera and iisu source
// (QEV_RGBD_SIMULATED=1): the file holds the depth map's centre, the
// synthetic scene's person 2500 mm away, and the users file that the one
// person is tracked: the first user output found a user, the second none.
TEST(DepthSenseGallery, RunInQevConsoleTheFilesHoldTheDepthAndTheUserOfTheSimulatedPerson)
{
    const TestFolder folder;
    tqc::testing::ScopedEnv simulated("QEV_RGBD_SIMULATED", "1");
    const std::string patch = folder / "depthsense_demo.qevx";
    std::ofstream(patch, std::ios::binary) << ReadAll(std::string(QEV_EXAMPLES) + "/depthsense_demo.qevx");
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, 1.0), ::testing::IsEmpty());

    const std::string written = ReadAll(folder / "depthsense_demo.txt");
    const MatrixText matrix = ParsedMatrix(written);
    ASSERT_EQ(matrix.rows, 1) << written;
    ASSERT_EQ(matrix.columns, 1) << written;
    ASSERT_EQ(matrix.items.size(), 1u) << written;
    EXPECT_EQ(matrix.items[0], static_cast<double>(Qev::rgbd::kScenePersonDepthMm)) << written;

    const std::string users = ReadAll(folder / "depthsense_demo_users.txt");
    const MatrixText found = ParsedMatrix(users);
    ASSERT_EQ(found.rows, 1) << users;
    ASSERT_EQ(found.columns, 2) << users;
    ASSERT_EQ(found.items.size(), 2u) << users;
    EXPECT_EQ(found.items[0] + found.items[1], 1.0) << users;
    EXPECT_EQ(found.items[0], 1.0) << users;
}

// The depth frames of a recording as OpenNI 2 reads them back, in a child
// process (the library's drivers keep threads past their use); -1 when it
// cannot.
int DepthFramesReadApart(const std::string& path)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const int frames = Qev::openni2::testing::RecordedDepthFrames(path);
        const bool written = ::write(channel[1], &frames, sizeof frames) == sizeof frames;
        std::_Exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    int frames = -1;
    if (child < 0 || ::read(channel[0], &frames, sizeof frames) != sizeof frames)
        frames = -1;
    ::close(channel[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    return frames;
}

// The OpenNI 2 example on the system's OpenNI with its Dummy device and the
// simulated tracker: the file holds the Dummy device's depth centre (its
// frames are 0 there), and the TSV file the synthetic person's head once
// tracked: 1500 mm away, as high as the scene's head row over the simulated
// tracker's focal length (525 pixels at 640 columns), on a column of the
// image; frames before the tracking have no head.
// The sensor's streams are recorded beside the patch while it runs (a
// second, twice: the file is the second run's, made after the first run's
// recorder ended): the library reads back at least one depth frame, and no
// more than 150 (the Dummy driver may make frames twice as fast once its
// streams start again: 31 or 62 seen).
TEST(OpenNI2Gallery, RunInQevConsoleTheFilesHoldTheDummyDepthAndTheSimulatedHead)
{
    const TestFolder folder;
    tqc::testing::ScopedEnv simulated("QEV_RGBD_SIMULATED", "1");
    tqc::testing::ScopedEnv dummy("QEV_OPENNI2_EXTRA_URIS", "Dummy");
    const std::string patch = folder / "openni2_demo.qevx";
    std::ofstream(patch, std::ios::binary) << ReadAll(std::string(QEV_EXAMPLES) + "/openni2_demo.qevx");
    // The Dummy device cannot mirror: the block's warnings say so, and are
    // the log's only lines that name an error.
    std::vector<std::string> errors = LogErrorsOfConsoleRun(patch, folder, 1.0);
    std::erase_if(errors, [](const std::string& line) {
        return std::regex_search(line, std::regex("Device 1 Error: setting mirroring parameter for (depth|video) "
                                                  "stream failed: Not Implemented$"));
    });
    EXPECT_THAT(errors, ::testing::IsEmpty());

    const std::string written = ReadAll(folder / "openni2_demo.txt");
    const MatrixText matrix = ParsedMatrix(written);
    ASSERT_EQ(matrix.rows, 1) << written;
    ASSERT_EQ(matrix.columns, 1) << written;
    ASSERT_EQ(matrix.items.size(), 1u) << written;
    EXPECT_EQ(matrix.items[0], 0.0) << written;

    // The synthetic scene's person's head, in millimetres.
    const Qev::rgbd::ScenePoint head = Qev::rgbd::ScenePersonPoint(Qev::rgbd::kSceneHead);
    std::istringstream text(ReadAll(folder / "openni2_demo_head.tsv"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 12u) << "a header, the titles and a frame at least";
    EXPECT_EQ(lines[9], "MARKER_NAMES\thead");
    EXPECT_EQ(lines[10], "Frame\thead X\thead Y\thead Z\t");
    int heads = 0;
    for (std::size_t k = 11; k < lines.size(); ++k) {
        if (lines[k].find("\t\t\t") != std::string::npos)
            continue;  // not tracked yet
        std::istringstream fields(lines[k]);
        double frame = 0, x = 0, y = 0, z = 0;
        ASSERT_TRUE(fields >> frame >> x >> y >> z) << lines[k];
        EXPECT_NEAR(x, head.x * 1000.0, 1e-3) << lines[k];
        EXPECT_NEAR(y, head.y * 1000.0, 1e-3) << lines[k];
        EXPECT_NEAR(z, head.z * 1000.0, 1e-3) << lines[k];
        ++heads;
    }
    EXPECT_GT(heads, 0) << ReadAll(folder / "openni2_demo_head.tsv");

    const int recorded = DepthFramesReadApart(folder / "openni2_demo.oni");
    std::printf("openni2_demo.oni: %d depth frames recorded\n", recorded);
    EXPECT_GE(recorded, 1);
    EXPECT_LE(recorded, 30 * 5);
}

// The two Kinect examples on the simulated sensors (QEV_RGBD_SIMULATED=1):
// each records its sensor's audio into a wave file beside the patch, 16 kHz
// mono, whose RMS is the simulated 440 Hz tone's of amplitude 0.5 (0.5 /
// sqrt 2, within a 16-bit step and the partial cycles at the ends).
class KinectAudioGallery : public ::testing::TestWithParam<const char*> {};

TEST_P(KinectAudioGallery, RunInQevConsoleTheWaveFileHoldsTheArraysTone)
{
    const std::string name = GetParam();
    const TestFolder folder;
    tqc::testing::ScopedEnv simulated("QEV_RGBD_SIMULATED", "1");
    const std::string patch = folder / (name + ".qevx");
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/" + name + ".qevx", patch);
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, 1.0), ::testing::IsEmpty());
    SF_INFO info{};
    SNDFILE* file = sf_open((folder / (name + ".wav")).c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.samplerate, 16000);
    ASSERT_GE(info.frames, 1024) << "a block at least";
    std::vector<double> samples(static_cast<std::size_t>(info.frames));
    ASSERT_EQ(sf_readf_double(file, samples.data(), info.frames), info.frames);
    sf_close(file);
    double squares = 0;
    for (const double sample : samples)
        squares += sample * sample;
    EXPECT_NEAR(std::sqrt(squares / static_cast<double>(samples.size())), 0.5 / std::sqrt(2.0), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Examples, KinectAudioGallery, ::testing::Values("kinect1_demo", "kinect2_demo"),
                         [](const auto& info) { return TestNameOf(info.param); });

// The media reader example plays what the audio example recorded: the
// audio example runs first in the same folder, then the reader's recording
// is the source's 440 Hz sine, sample for sample within the wave writer's
// 16-bit step, in whole 4800-sample buffers, with silence after the end.
TEST(MediaReaderGallery, RunInQevConsoleTheAudioExamplesRecordingIsPlayedBack)
{
    const TestFolder folder;
    for (const char* example : {"audio_demo.qevx", "media_reader_demo.qevx"})
        std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/" + example, folder / example);
    EXPECT_THAT(LogErrorsOfConsoleRun(folder / "audio_demo.qevx", folder), ::testing::IsEmpty());
    const std::string source = folder / "audio_demo.wav";
    ASSERT_TRUE(std::filesystem::exists(source));
    EXPECT_THAT(LogErrorsOfConsoleRun(folder / "media_reader_demo.qevx", folder), ::testing::IsEmpty());
    const std::string wave = folder / "media_reader_demo.wav";

    auto read = [](const std::string& path, SF_INFO* format) {
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, format);
        EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
        std::vector<short> samples(file ? static_cast<std::size_t>(format->frames * format->channels) : 0);
        if (file) {
            EXPECT_EQ(sf_readf_short(file, samples.data(), format->frames), format->frames);
            sf_close(file);
        }
        return samples;
    };
    SF_INFO sourceFormat{};
    const std::vector<short> original = read(source, &sourceFormat);
    SF_INFO format{};
    const std::vector<short> played = read(wave, &format);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.samplerate, 48000);
    ASSERT_GE(played.size(), 4800u);
    EXPECT_EQ(played.size() % 4800, 0u);
    ASSERT_GE(original.size(), 4800u);
    const std::size_t shared = std::min(original.size(), played.size());
    for (std::size_t n = 0; n < shared; ++n)
        ASSERT_NEAR(played[n], original[n], 1.0) << n;
    for (std::size_t n = shared; n < played.size(); ++n)
        ASSERT_EQ(played[n], 0) << n;

    const std::string stat = SoxSays(QEV_SOX, {wave, "-n", "trim", "0", "0.1", "stat"}, folder);
    EXPECT_NEAR(SoxValue(stat, "Rough   frequency"), 440.0, 10.0) << stat;
    EXPECT_NEAR(SoxValue(stat, "Maximum amplitude"), 0.5, 0.01) << stat;
    EXPECT_NEAR(SoxValue(stat, R"(Length \(seconds\))"), 0.1, 0.001) << stat;
}

// The patch-to-patch network example on a free loopback port: the count went
// from the sender to the receiver over TCP.
TEST(NetGallery, RunInQevConsoleTheCountGoesFromSenderToReceiverIntoItsFile)
{
    ExpectTheCountOfACopyOnPort("net_demo", "41133", std::to_string(Qev::remote::testing::FreeTcpPort()));
}

// The media file reader example written with its movie and run by
// QevConsole for three times the movie's length: the counter has seen its 50 frames,
// once each, and the wave file holds the movie's 2 s of 440 Hz sound at
// 48000 Hz (through AAC: the frequency within 1 %, the level of the source's
// 1/8 of full scale within 10 %).
TEST(MediaFileReaderGallery, RunInQevConsoleTheMoviesFiftyFramesAreCountedAndItsToneRecorded)
{
    const TestFolder folder;
    const std::string patch = WrittenLikeExample(
        QEV_MAKE_MEDIA_FILE_READER_DEMO, std::string(QEV_EXAMPLES) + "/media_file_reader_demo.qevx", folder);
    ASSERT_TRUE(std::filesystem::exists(folder / "media_file_reader_demo.mp4"));
    // The reader decodes a frame and its sound at each of its executions:
    // the sanitizer build on a busy machine takes more than the movie's 2 s
    // for its 50.
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, 6.0), ::testing::IsEmpty());
    EXPECT_EQ(ParsedMatrix(ReadAll(folder / "media_file_reader_demo.txt")).items, std::vector<double>{50.0});

    SF_INFO info{};
    SNDFILE* file = sf_open((folder / "media_file_reader_demo.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.frames, 50 * 1920);
    std::vector<short> samples(static_cast<std::size_t>(info.frames));
    ASSERT_EQ(sf_readf_short(file, samples.data(), info.frames), info.frames);
    sf_close(file);
    // Past the encoder's first frames.
    std::vector<double> crossings;
    double peak = 0.0;
    for (std::size_t n = 4800; n < samples.size() - 4800; ++n) {
        peak = std::max(peak, std::abs(double(samples[n])));
        if (samples[n - 1] < 0 && samples[n] >= 0)
            crossings.push_back(static_cast<double>(n - 1) + samples[n - 1] / double(samples[n - 1] - samples[n]));
    }
    ASSERT_GE(crossings.size(), 2u);
    const double frequency = 48000.0 * static_cast<double>(crossings.size() - 1) / (crossings.back() - crossings.front());
    EXPECT_NEAR(frequency, 440.0, 4.4);
    EXPECT_NEAR(peak, 32768.0 / 8, 32768.0 / 80);
}

// The Windows Media reader example written with its file and run by
// QevConsole for longer than its playback (2 s, each sample at its own
// time): the wave file holds the file's 2 s of the 440 Hz
// tone in stereo at 44100 Hz, within one buffer of 1764 samples.
TEST(WmvReaderGallery, RunInQevConsoleTheFilesToneIsRecorded)
{
    const TestFolder folder;
    const std::string patch = WrittenLikeExample(
        QEV_MAKE_WMV_READER_DEMO, std::string(QEV_EXAMPLES) + "/wmv_reader_demo.qevx", folder);
    ASSERT_TRUE(std::filesystem::exists(folder / "wmv_reader_demo.wmv"));
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, 6.0), ::testing::IsEmpty());

    SF_INFO info{};
    SNDFILE* file = sf_open((folder / "wmv_reader_demo.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_NEAR(static_cast<double>(info.frames), 88200.0, 1764.0);
    std::vector<short> samples(static_cast<std::size_t>(info.frames) * 2);
    ASSERT_EQ(sf_readf_short(file, samples.data(), info.frames), info.frames);
    sf_close(file);
    // The left channel, past the encoder's first frames and before its last.
    std::vector<double> crossings;
    for (std::size_t n = 4096; n + 4096 < static_cast<std::size_t>(info.frames); ++n) {
        const short before = samples[2 * (n - 1)];
        const short at = samples[2 * n];
        if (before < 0 && at >= 0)
            crossings.push_back(static_cast<double>(n - 1) + before / double(before - at));
    }
    ASSERT_GE(crossings.size(), 2u);
    const double frequency = 44100.0 * static_cast<double>(crossings.size() - 1) / (crossings.back() - crossings.front());
    EXPECT_NEAR(frequency, 440.0, 4.4);
}

// A loopback port below the ephemeral range that is free for TCP and UDP.
std::string FreeUdpPort()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::uint16_t port = Qev::remote::testing::FreeTcpPort();
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (bound)
            return std::to_string(port);
    }
    ADD_FAILURE() << "no free UDP port";
    return "0";
}

// The stream receiver example in a copy on a free UDP port, with the ffmpeg
// command streaming the test pattern to it live (every frame a key frame,
// so that no frame waits for one): the last of the console's two 3 s runs
// counted at least 50 frames, and the middle row of its last frame crosses
// the pattern's colour bars (cyan, magenta, blue, yellow, green) at their
// colours within 10 levels.
TEST(StreamReceiverGallery, RunInQevConsoleTheLivePatternsFramesAndBarsArrive)
{
    const TestFolder folder;
    const std::string url = "udp://127.0.0.1:" + FreeUdpPort();
    std::string text = ReadAll(std::string(QEV_EXAMPLES) + "/stream_receiver_demo.qevx");
    const std::string stored = "udp://127.0.0.1:41250";
    const auto at = text.find(stored);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, stored.size(), url);
    const std::string patch = folder / "stream_receiver_demo.qevx";
    std::ofstream(patch, std::ios::binary) << text;

    tqc::testing::TestProcess sender({QEV_FFMPEG, "-hide_banner", "-loglevel", "error", "-nostdin", "-re", "-f",
                                      "lavfi", "-i", "testsrc=size=320x240:rate=25", "-c:v", "mpeg2video", "-q:v",
                                      "3", "-g", "1", "-f", "mpegts", url},
                                     folder / "sender.out", folder / "sender.err");
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, 3.0), ::testing::IsEmpty());
    sender.Signal(SIGTERM);
    sender.Wait();

    const std::string counted = ReadAll(folder / "stream_receiver_demo.txt");
    const MatrixText count = ParsedMatrix(counted);
    ASSERT_EQ(count.items.size(), 1u) << counted;
    EXPECT_GE(count.items[0], 50.0) << counted;
    const std::string written = ReadAll(folder / "stream_receiver_demo_row.txt");
    const MatrixText row = ParsedMatrix(written);
    ASSERT_EQ(row.rows, 1) << written;
    ASSERT_EQ(row.columns, 960) << written;
    ASSERT_EQ(row.items.size(), 960u);
    constexpr std::array<std::array<double, 3>, 5> kBars{{
        {255, 255, 0}, {255, 0, 255}, {255, 0, 0}, {0, 255, 255}, {0, 255, 0}}};
    for (std::size_t bar = 0; bar < kBars.size(); ++bar) {
        const std::size_t centre = 40 * (bar + 1) + 20;
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(row.items[centre * 3 + c], kBars[bar][c], 10.0) << "bar " << bar + 1 << ", channel " << c;
    }
}

// The media file writer example run by QevConsole for 2 s: its movie has a
// picture and a sound stream of about 2 s with the tags it set, and the
// sound read back by the reading layer is the 440 Hz tone.
TEST(MediaWriterGallery, RunInQevConsoleTheMovieHoldsBothStreamsItsTagsAndTheTone)
{
    const TestFolder folder;
    const std::string patch = WrittenLikeExample(
        QEV_MAKE_MEDIA_WRITER_DEMO, std::string(QEV_EXAMPLES) + "/media_writer_demo.qevx", folder);
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, 2.0), ::testing::IsEmpty());
    const std::string movie = folder / "media_writer_demo.mp4";
    ASSERT_TRUE(std::filesystem::exists(movie));
    const auto probe = Qev::testing::Probe(folder, movie);
    const auto streams = Qev::testing::Streams(probe);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].get<std::string>("codec_name"), "mpeg4");
    EXPECT_EQ(streams[1].get<std::string>("codec_name"), "aac");
    // A late clock may cut a run short; the clock runs 2 s at the most.
    EXPECT_NEAR(probe.get<double>("format.duration"), 2.0, 0.4);
    const auto tags = Qev::testing::Tags(probe);
    EXPECT_EQ(tags.at("title"), "Media writer demo");
    EXPECT_EQ(tags.at("artist"), "Qevra");

    Qev::ffmpeg::media_reader reader;
    const std::int64_t request = 0;
    ASSERT_TRUE(reader.open(movie, Qev::ffmpeg::kAudioStream, &request, ""));
    auto audio = reader.first_audio_track();
    audio->set_output_format(AV_SAMPLE_FMT_S16, 1, 48000);
    std::vector<std::int16_t> samples(48000);
    audio->read_samples(samples.data(), static_cast<int>(samples.size() * sizeof(std::int16_t)));
    // Past the encoder's first frames.
    std::vector<double> crossings;
    for (std::size_t n = 4800; n < samples.size(); ++n)
        if (samples[n - 1] < 0 && samples[n] >= 0)
            crossings.push_back(static_cast<double>(n - 1) + samples[n - 1] / double(samples[n - 1] - samples[n]));
    ASSERT_GE(crossings.size(), 2u);
    const double frequency = 48000.0 * static_cast<double>(crossings.size() - 1) / (crossings.back() - crossings.front());
    EXPECT_NEAR(frequency, 440.0, 4.4);
}

// The video reader example writes its movie beside the patch; run in
// QevConsole for longer than the movie, the matrix file it rewrites at every
// frame is read while it runs: each content is one frame, 6 x 8 samples of
// one level 4n, the frames come in their order, and once the movie has ended
// paused on it the last one (49, level 196) stays.
TEST(VideoReaderGallery, RunInQevConsoleTheMoviesFramesAreWrittenOneAfterTheOther)
{
    const TestFolder folder;
    const std::string patch =
        WrittenLikeExample(QEV_MAKE_VIDEO_READER_DEMO, std::string(QEV_EXAMPLES) + "/video_reader_demo.qevx", folder);
    ASSERT_TRUE(std::filesystem::exists(folder / "video_reader_demo.mkv"));
    const std::string text = folder / "video_reader_demo.txt";
    tqc::testing::TestProcess run({QEV_CONSOLE, patch, "--nowindow", "--num-repetitions", "1", "--max-execution-time", "5",
                     "--console-log"},
                    folder / "run.out", folder / "run.err");
    ASSERT_TRUE(run.Started());
    std::vector<int> frames;
    std::vector<std::string> odd;
    // The run lasts well past the movie's 2 s: the movie opens on the
    // reader's worker thread, late on a loaded machine.
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
         std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(2))) {
        // A file being rewritten may be read short: only whole matrices count.
        const MatrixText matrix = ParsedMatrix(ReadAll(text));
        if (matrix.rows != 6 || matrix.columns != 8 || matrix.items.size() != 48u)
            continue;
        const double level = matrix.items[0];
        const bool uniform = std::all_of(matrix.items.begin(), matrix.items.end(),
                                         [&](double item) { return item == level; });
        const int frame = static_cast<int>(level) / 4;
        if (!uniform || level != 4.0 * frame || frame < 0 || frame > 49) {
            odd.push_back(ReadAll(text));
            continue;
        }
        if (frames.empty() || frames.back() != frame)
            frames.push_back(frame);
    }
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    EXPECT_EQ(run.Err(), "");
    EXPECT_THAT(LogErrorsIn(ReadAll(folder / "run.out")), ::testing::IsEmpty());
    EXPECT_THAT(odd, ::testing::IsEmpty());
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end())) << ::testing::PrintToString(frames);
    EXPECT_TRUE(std::adjacent_find(frames.begin(), frames.end()) == frames.end());
    // Read every 2 ms, frames of 40 ms: most of them are seen.
    EXPECT_GE(frames.size(), 25u) << ::testing::PrintToString(frames);
    EXPECT_EQ(frames.back(), 49);
    EXPECT_EQ(ParsedMatrix(ReadAll(text)).items, std::vector<double>(48, 196.0));
}

// The gesture example written with its movie and run by QevConsole: the
// dot's path through the trajectory blocks. Ten points span nine frames of 2
// pixels along x of a 64-pixel frame: 18/64 along x, 0 along y, a length of
// 18/64 and a directness of 1, once the window has filled (the movie opens
// on the reader's worker thread, late on a loaded machine).
TEST(GalleryGesture, TheTrajectoryBlocksFollowTheDotOfTheMovie)
{
    const TestFolder folder;
    const std::string patch =
        WrittenLikeExample(QEV_MAKE_GESTURE_DEMO, std::string(QEV_EXAMPLES) + "/gesture_demo.qevx", folder);
    ASSERT_TRUE(std::filesystem::exists(folder / "gesture_demo.mkv"));
    tqc::testing::TestProcess run({QEV_CONSOLE, patch, "--nowindow", "--num-repetitions", "1", "--max-execution-time",
                                   "3", "--console-log"},
                                  folder / "run.out", folder / "run.err");
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    EXPECT_EQ(run.Err(), "");
    EXPECT_THAT(LogErrorsIn(ReadAll(folder / "run.out")), ::testing::IsEmpty());
    const MatrixText row = ParsedMatrix(ReadAll(folder / "gesture_demo.txt"));
    ASSERT_EQ(row.rows, 1);
    ASSERT_EQ(row.columns, 4);
    const std::vector<double> expected = {18.0 / 64, 0.0, 18.0 / 64, 1.0};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(row.items[i], expected[i], 1e-12) << i;
}

// The gesture example's patch on a movie of 40 frames (ffprobe counts 40): a
// dot moving one pixel a frame from x = 8, as FFV1 in Matroska and as MPEG-4
// in MP4, played twice as fast as recorded. Its trajectory window is given
// once it holds the frames of one round (40 points: Stop, Pause) or of two
// (80: Loop), so the row written says whether every frame reached the
// patch: the way from the oldest point to the latest is 39 pixels of 64
// with every frame there, the length that way plus, in two rounds, the jump
// back and the second round.
struct LastFrameRun {
    const char* movie;
    const char* codec;
    std::int32_t eof;
    double tolerance;
};
void PrintTo(const LastFrameRun& c, std::ostream* out) { *out << c.movie << " eof " << c.eof; }

class GalleryLastFrame : public ::testing::TestWithParam<LastFrameRun> {};

// The text with the value of the parameter `id` (its first occurrence after
// `after`, when given) replaced.
std::string WithParameter(std::string text, const std::string& id, const std::string& value,
                          const std::string& after = "")
{
    const std::size_t from = after.empty() ? 0 : text.find(after);
    const std::size_t at = text.find("id=\"" + id + "\"", from == std::string::npos ? 0 : from);
    const std::size_t open = text.find("<Value>", at);
    const std::size_t close = text.find("</Value>", open);
    EXPECT_NE(at, std::string::npos) << id;
    if (at == std::string::npos || open == std::string::npos || close == std::string::npos)
        return text;
    return text.replace(open + 7, close - open - 7, value);
}

TEST_P(GalleryLastFrame, EveryFrameOfTheMovieReachesTheTrajectory)
{
    const LastFrameRun& c = GetParam();
    const TestFolder folder;
    const std::string movie = folder / c.movie;
    tqc::testing::TestProcess make(
        {QEV_FFMPEG, "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
         "color=c=black:s=64x48:r=25:d=1.6,format=gray,geq=lum='255*lt(hypot(X-8-N,Y-24),2.5)'", "-c:v", c.codec,
         "-q:v", "2", "-pix_fmt", std::string(c.codec) == "ffv1" ? "gray" : "yuv420p", movie},
        folder / "make.out", folder / "make.err");
    ASSERT_TRUE(make.Started());
    ASSERT_EQ(make.Wait(), 0) << make.Err();
    const auto probed = Qev::testing::Streams(Qev::testing::Probe(folder, movie));
    ASSERT_EQ(probed.size(), 1u);
    ASSERT_EQ(probed[0].get<int>("nb_read_packets"), 40);
    const bool loop = c.eof == 2;
    std::string patch = ReadAll(std::string(QEV_EXAMPLES) + "/gesture_demo.qevx");
    patch = WithParameter(patch, "filename", c.movie);
    patch = WithParameter(patch, "eof", std::to_string(c.eof));
    patch = WithParameter(patch, "playback_rate", "2");
    patch = WithParameter(patch, "MaxSize", loop ? "80" : "40");
    patch = WithParameter(patch, "Step", loop ? "80" : "40");
    folder.Write("last_frame.qevx", patch);
    tqc::testing::TestProcess run({QEV_CONSOLE, folder / "last_frame.qevx", "--nowindow", "--num-repetitions", "1",
                                   "--max-execution-time", loop ? "3.5" : "2.5", "--console-log"},
                                  folder / "run.out", folder / "run.err");
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    EXPECT_THAT(LogErrorsIn(ReadAll(folder / "run.out")), ::testing::IsEmpty());
    ASSERT_TRUE(std::filesystem::exists(folder / "gesture_demo.txt")) << "no window of " << (loop ? 80 : 40)
                                                                       << " points was given";
    const MatrixText row = ParsedMatrix(ReadAll(folder / "gesture_demo.txt"));
    ASSERT_EQ(row.rows, 1);
    ASSERT_EQ(row.columns, 4);
    const double length = loop ? 117.0 / 64 : 39.0 / 64;
    const std::vector<double> expected = {39.0 / 64, 0.0, length, 39.0 / 64 / length};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(row.items[i], expected[i], c.tolerance) << i;
}

INSTANTIATE_TEST_SUITE_P(Movies, GalleryLastFrame,
                         ::testing::Values(LastFrameRun{"dot.mkv", "ffv1", 0, 1e-9},
                                           LastFrameRun{"dot.mkv", "ffv1", 1, 1e-9},
                                           LastFrameRun{"dot.mkv", "ffv1", 2, 1e-9},
                                           LastFrameRun{"dot.mp4", "mpeg4", 0, 2e-3},
                                           LastFrameRun{"dot.mp4", "mpeg4", 1, 2e-3},
                                           LastFrameRun{"dot.mp4", "mpeg4", 2, 2e-3}),
                         [](const auto& info) {
                             return std::string(info.param.codec) + "_eof" + std::to_string(info.param.eof);
                         });

// A movie of 4 s at 10 frames a second, played by the gesture example's
// reader with its end-of-file action Stop: the run ends with the movie, 4 s
// after the patch started, without a run time of its own (the console's is
// 20 s).
TEST(GalleryEndOfFile, StopAtTheEndOfTheMovieEndsTheRun)
{
    const TestFolder folder;
    const std::string movie = folder / "slow.mkv";
    tqc::testing::TestProcess make({QEV_FFMPEG, "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi",
                                    "-i", "color=c=black:s=64x48:r=10:d=4,format=gray,geq=lum='255*lt(hypot(X-8-N,Y-24),2.5)'",
                                    "-c:v", "ffv1", movie},
                                   folder / "make.out", folder / "make.err");
    ASSERT_TRUE(make.Started());
    ASSERT_EQ(make.Wait(), 0) << make.Err();
    std::string patch = ReadAll(std::string(QEV_EXAMPLES) + "/gesture_demo.qevx");
    patch = WithParameter(patch, "filename", "slow.mkv");
    patch = WithParameter(patch, "eof", "0");
    folder.Write("end_of_file.qevx", patch);
    tqc::testing::TestProcess run({QEV_CONSOLE, folder / "end_of_file.qevx", "--nowindow", "--num-repetitions", "1",
                                   "--max-execution-time", "20", "--console-log"},
                                  folder / "run.out", folder / "run.err");
    ASSERT_TRUE(run.Started());
    // From the patch's start, told by the console, to the end of the run.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ReadAll(folder / "run.out").find("initialized") == std::string::npos &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_GE(seconds, 3.5);
    // 4 s and the engine's stop, with a margin for a loaded machine.
    EXPECT_LE(seconds, 5.5);
    RecordProperty("run_seconds", std::to_string(seconds));
    EXPECT_THAT(LogErrorsIn(ReadAll(folder / "run.out")), ::testing::IsEmpty());
}

// Red, green, blue of the generator's colour bars from the left: white,
// yellow, cyan, green, magenta, red, blue, black.
constexpr int kColourBars[8][3] = {{1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0}, {1, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}};

// The example run in QevConsole, its PNG decoded by the image file library:
// the number of pixels whose blue, green and red bytes are not the expected
// ones of their place (a test failure when the file is no PNG of the size).
int PixelsUnlike(const char* example, const char* file, int width, int height,
                 const std::function<std::array<int, 3>(int x, int y)>& blueGreenRed)
{
    const TestFolder folder;
    const std::string patch = folder / example;
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/" + example, patch);
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder), ::testing::IsEmpty());
    const std::string png = folder / file;
    EXPECT_EQ(FreeImage_GetFileType(png.c_str(), 0), FIF_PNG);
    FIBITMAP* loaded = FreeImage_Load(FIF_PNG, png.c_str(), 0);
    if (!loaded) {
        ADD_FAILURE() << "no PNG: " << png;
        return -1;
    }
    FIBITMAP* bitmap = FreeImage_ConvertTo24Bits(loaded);
    FreeImage_Unload(loaded);
    EXPECT_EQ(static_cast<int>(FreeImage_GetWidth(bitmap)), width);
    EXPECT_EQ(static_cast<int>(FreeImage_GetHeight(bitmap)), height);
    int differing = 0;
    if (static_cast<int>(FreeImage_GetWidth(bitmap)) == width && static_cast<int>(FreeImage_GetHeight(bitmap)) == height)
        for (int y = 0; y < height; ++y) {
            // The library keeps the rows bottom-up, each pixel blue, green, red.
            const BYTE* row = FreeImage_GetScanLine(bitmap, height - 1 - y);
            for (int x = 0; x < width; ++x) {
                const std::array<int, 3> expected = blueGreenRed(x, y);
                differing += row[3 * x] != expected[0] || row[3 * x + 1] != expected[1] || row[3 * x + 2] != expected[2];
            }
        }
    FreeImage_Unload(bitmap);
    return differing;
}

// The same for colours that depend on the column alone, as fractions (0 or 1).
int PixelsUnlikeTheColumns(const char* example, const char* file, int width, int height,
                           const std::function<std::array<int, 3>(int x)>& blueGreenRed)
{
    return PixelsUnlike(example, file, width, height, [&](int x, int) {
        const std::array<int, 3> fractions = blueGreenRed(x);
        return std::array<int, 3>{255 * fractions[0], 255 * fractions[1], 255 * fractions[2]};
    });
}

// The imaging example's PNG is the bar rule of the generator doubled by
// nearest neighbour: 200 x 40, bars of 24 columns, and the 8 columns right of
// them, which the generator leaves as its cleared image has them, black.
TEST(ImagingGallery, RunInQevConsoleTheDoubledColourBarsAreWrittenAsPng)
{
    EXPECT_EQ(PixelsUnlikeTheColumns("imaging_demo.qevx", "imaging_demo.png", 200, 40,
                                     [](int x) {
                                         const int source = x / 2;  // nearest neighbour of the 100 columns
                                         const int* bar = source < 96 ? kColourBars[source / 12] : kColourBars[7];
                                         return std::array<int, 3>{bar[2], bar[1], bar[0]};
                                     }),
              0);
}

// The channels example's PNG is the generator's colour bars (64 x 16, bars of
// 8 columns) with red and blue exchanged: the BGR image's blue channel became
// the RGB image's red.
TEST(ImagingGallery, RunInQevConsoleTheBarsComposedBackAsRgbHaveRedAndBlueExchanged)
{
    EXPECT_EQ(PixelsUnlikeTheColumns("channels_demo.qevx", "channels_demo.png", 64, 16,
                                     [](int x) {
                                         const int* bar = kColourBars[x / 8];
                                         return std::array<int, 3>{bar[0], bar[1], bar[2]};
                                     }),
              0);
}

// The rainbow example's PNG holds the colour table one level a pixel: pixel
// (x, y) of the 16 x 16 image has the colour of level 16 y + x.
TEST(ImagingGallery, RunInQevConsoleTheGreyLevelsAreColouredByTheRainbowTable)
{
    EXPECT_EQ(PixelsUnlike("rainbow_demo.qevx", "rainbow_demo.png", 16, 16,
                           [](int x, int y) {
                               const Qev::rainbow::Colour c = Qev::rainbow::kTable[static_cast<std::size_t>(16 * y + x)];
                               return std::array<int, 3>{c.blue, c.green, c.red};
                           }),
              0);
}

// The drawing example's PNG is the blob of the two rectangles painted in
// orange on dark blue: the filled rectangle (8, 8, 20, 16) and the frame of 3
// pixels around the outside of (36, 12, 16, 20).
TEST(ImagingGallery, RunInQevConsoleTheRectanglesTakenAsABlobArePaintedOnTheirBackground)
{
    const auto inside = [](int x, int y, int left, int top, int width, int height) {
        return x >= left && x < left + width && y >= top && y < top + height;
    };
    EXPECT_EQ(PixelsUnlike("drawing_demo.qevx", "drawing_demo.png", 64, 48,
                           [&](int x, int y) {
                               const bool blob = inside(x, y, 8, 8, 20, 16) ||
                                                 (inside(x, y, 33, 9, 22, 26) && !inside(x, y, 36, 12, 16, 20));
                               return blob ? std::array<int, 3>{0, 200, 255} : std::array<int, 3>{80, 40, 20};
                           }),
              0);
}

// The geometry example's PNG: the colour bars (64 x 16, bars of 8 columns)
// mirrored left to right and transposed are eight stripes of 8 rows, bar
// 7 - y / 8 at row y; the middle 8 columns of the top two (black, blue) moved
// with their centre to (8, 40), at (4, 32, 8, 16), on the background colour
// (0.2, 0.4, 0.2) of 255.
TEST(ImagingGallery, RunInQevConsoleTheMirroredTransposedBarsHaveTheirRegionMoved)
{
    EXPECT_EQ(PixelsUnlike("geometry_demo.qevx", "geometry_demo.png", 16, 64,
                           [](int x, int y) {
                               if (x < 4 || x >= 12 || y < 32 || y >= 48)
                                   return std::array<int, 3>{51, 102, 51};
                               const int* bar = kColourBars[7 - (y - 32) / 8];
                               return std::array<int, 3>{255 * bar[2], 255 * bar[1], 255 * bar[0]};
                           }),
              0);
}

// The composition example's PNG is 96 x 32: the generator's colour bars
// (64 wide, bars of 8 columns, BGR) with the red picture resized into
// columns 16 to 31, and the red picture itself right of them.
TEST(ImagingGallery, RunInQevConsoleTheBarsWithARedBandAndTheRedPictureAreWrittenAsPng)
{
    EXPECT_EQ(PixelsUnlikeTheColumns("composition_demo.qevx", "composition_demo.png", 96, 32,
                                     [](int x) {
                                         if ((x >= 16 && x < 32) || x >= 64)
                                             return std::array<int, 3>{0, 0, 1};
                                         const int* bar = kColourBars[x / 8];
                                         return std::array<int, 3>{bar[2], bar[1], bar[0]};
                                     }),
              0);
}

// A grey PNG decoded by the image file library, row by row from the top
// (empty when the file is no PNG).
std::vector<int> GreyLevelsOf(const std::string& png, int& width, int& height)
{
    FIBITMAP* loaded = FreeImage_Load(FIF_PNG, png.c_str(), 0);
    if (!loaded)
        return {};
    FIBITMAP* grey = FreeImage_ConvertToGreyscale(loaded);
    FreeImage_Unload(loaded);
    width = static_cast<int>(FreeImage_GetWidth(grey));
    height = static_cast<int>(FreeImage_GetHeight(grey));
    std::vector<int> levels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const BYTE* row = FreeImage_GetScanLine(grey, height - 1 - y);
        for (int x = 0; x < width; ++x)
            levels[static_cast<std::size_t>(y) * width + x] = row[x];
    }
    FreeImage_Unload(grey);
    return levels;
}

// The filters example's second PNG is its first through the three filters,
// recomputed here with plain loops inside the rectangle that the chain
// filters: the Gauss 3 x 3 weights [1 2 1] x [1 2 1] / 16 rounded half to
// even with a cleared border of one pixel; the median of each 3 x 3 mask,
// which the image's median keeps two pixels off the right and bottom edges
// (the rest is the median's input, the Gauss picture); the minimum of each
// pixel's 3 x 3 cross but on the outer ring.
TEST(ImagingGallery, RunInQevConsoleTheFilteredPatternIsTheChainOfTheThreeFilters)
{
    const TestFolder folder;
    const std::string patch = folder / "filters_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/filters_demo.qevx", patch);
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder), ::testing::IsEmpty());
    int w = 0, h = 0, fw = 0, fh = 0;
    const std::vector<int> in = GreyLevelsOf(folder / "filters_demo_in.png", w, h);
    const std::vector<int> out = GreyLevelsOf(folder / "filters_demo.png", fw, fh);
    ASSERT_EQ(w, 96);
    ASSERT_EQ(h, 64);
    ASSERT_EQ(fw, w);
    ASSERT_EQ(fh, h);
    const auto at = [&](const std::vector<int>& image, int x, int y) { return image[static_cast<std::size_t>(y) * w + x]; };
    // The pattern is no flat picture.
    EXPECT_GT(*std::max_element(in.begin(), in.end()) - *std::min_element(in.begin(), in.end()), 200);
    std::vector<int> gauss(in.size(), 0), median, eroded;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            int sum = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    sum += (2 - std::abs(i)) * (2 - std::abs(j)) * at(in, x + i, y + j);
            gauss[static_cast<std::size_t>(y) * w + x] = static_cast<int>(std::nearbyint(sum / 16.0));
        }
    median = gauss;
    for (int y = 1; y < h - 2; ++y)
        for (int x = 1; x < w - 2; ++x) {
            std::vector<int> mask;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    mask.push_back(at(gauss, x + i, y + j));
            std::nth_element(mask.begin(), mask.begin() + 4, mask.end());
            median[static_cast<std::size_t>(y) * w + x] = mask[4];
        }
    eroded = median;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            eroded[static_cast<std::size_t>(y) * w + x] =
                std::min({at(median, x, y), at(median, x - 1, y), at(median, x + 1, y), at(median, x, y - 1),
                          at(median, x, y + 1)});
    int differing = 0;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            differing += at(out, x, y) != at(eroded, x, y);
    EXPECT_EQ(differing, 0);
}

// The log check sees a block's failure: the same patch writing into a folder
// that does not exist.
TEST(GalleryLog, AFileWriterThatCannotWriteLeavesItsErrorsInTheKernelLog)
{
    const TestFolder folder;
    const std::string patch = folder / "unwritable.qevx";
    std::string text = ReadAll(std::string(QEV_EXAMPLES) + "/midi_demo.qevx");
    const std::string file = "<Value>midi_demo.txt</Value>";
    ASSERT_NE(text.find(file), std::string::npos);
    text.replace(text.find(file), file.size(), "<Value>" + (std::filesystem::path(folder / "missing") / "midi_demo.txt").string() + "</Value>");
    std::ofstream(patch, std::ios::binary) << text;
    // An error of the run: its status, and the block with its file and why.
    const std::string missing = (std::filesystem::path(folder / "missing") / "midi_demo.txt").string();
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, 1.0,
                                      {"reported an error in Execute: Failed to open file \"" + missing +
                                       "\": No such file or directory"}),
                ::testing::Contains(::testing::HasSubstr("Failed to open file \"" + missing)));
}

// An example served by QevConsole and read through the server's test client:
// started, watched for a while, then the outputs that show what it computed.
struct ServedExample {
    const char* patch;
    const char* seconds;
    // Each output read ("<label> <output>") and the pattern its value matches.
    std::vector<std::pair<std::string, std::string>> reads;
    // The switch of the simulated device the patch runs on, when it needs one.
    const char* simulatedSwitch = nullptr;
    // The port the patch stores and opens itself (a UDP server's), which a
    // free port of the test's own replaces: two runs at once on one stored
    // port would take each other's datagrams.
    const char* storedPort = nullptr;
};

void PrintTo(const ServedExample& example, std::ostream* out) { *out << example.patch; }

// The text of a labelled set of real 2D points, as a pattern: each item its
// label, its class and its coordinates as printed with two decimals.
std::string LabelledPointsPattern(const std::vector<std::array<const char*, 3>>& items)
{
    std::string pattern = "\"";
    for (const auto& [label, x, y] : items) {
        if (pattern.size() > 1)
            pattern += ";";
        pattern += std::string(label) + ";base;point_2d_double;Geometric Point 2D\n\\(  " + x + "\\\\;  " + y +
                   "\\)\n[^;\"]*";
    }
    return std::regex_replace(pattern, std::regex("\\.(?=[0-9])"), "\\.") + "\"";
}

// A text as a pattern that matches it alone.
std::string Literally(const std::string& text)
{
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// The text with each number that has a fractional part (and the blanks
// before it) printed as the patterns give it, "%6.2f".
std::string WithTwoDecimals(const std::string& text)
{
    static const std::regex number(R"( *-?[0-9]+\.[0-9]+(e[-+]?[0-9]+)?)");
    std::string rounded;
    auto last = text.cbegin();
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it) {
        rounded.append(last, (*it)[0].first);
        char fixed[64];
        std::snprintf(fixed, sizeof fixed, "%6.2f", std::strtod((*it)[0].str().c_str(), nullptr));
        rounded += fixed;
        last = (*it)[0].second;
    }
    return rounded.append(last, text.cend());
}

std::string Fixed(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%6.2f", value);
    return text;
}

// The 3D skeleton of the Xsens vector 0, 1, 2, ... as its text: segment k at
// (7k, 7k + 1, 7k + 2) turned by (7k + 4, 7k + 5, 7k + 6), in label order.
std::string XsensSkeletonPattern()
{
    std::map<std::string, int> segments;
    for (std::size_t k = 0; k < Qev::testing::kXsensJointNames.size(); ++k)
        segments.emplace(Qev::testing::kXsensJointNames[k], static_cast<int>(k));
    std::string text = std::to_string(segments.size()) + "\n";
    for (const auto& [label, k] : segments) {
        const int v = 7 * k;
        text += "base_geometric_point_3d_double\n" + label + "\n(" + Fixed(v) + ";" + Fixed(v + 1) + ";" +
                Fixed(v + 2) + ")\n" + Fixed(v + 4) + "," + Fixed(v + 5) + "," + Fixed(v + 6) + "\n ";
    }
    return "\"" + Literally(text) + "\"";
}

// The Animazoo skeleton of the manipulator example worked out by hand: joint
// i at (i / 100, 0.1 + (i mod 4) / 100, 2 i / 100), moved so that Hip (joint
// 0) is at the origin, turned by pi / 2 about the y axis through it (x' = x
// cos + z sin, z' = z cos - x sin) and seen on the XY plane. A label named
// twice keeps its first joint.
std::string ProjectedAnimazooPattern()
{
    const auto coordinates = [](int i) {
        return std::array<double, 3>{i / 100.0, 0.1 + (i % 4) / 100.0, 2 * i / 100.0};
    };
    const std::array<double, 3> hip = coordinates(0);
    const double angle = std::numbers::pi / 2;
    std::map<std::string, std::array<std::string, 2>> projected;
    for (std::size_t i = 0; i < Qev::testing::kAnimazooJointNames.size(); ++i) {
        const std::array<double, 3> p = coordinates(static_cast<int>(i));
        const double x = p[0] - hip[0], y = p[1] - hip[1], z = p[2] - hip[2];
        char px[16], py[16];
        std::snprintf(px, sizeof px, "%.2f", x * std::cos(angle) + z * std::sin(angle));
        std::snprintf(py, sizeof py, "%.2f", y);
        projected.emplace(Qev::testing::kAnimazooJointNames[i], std::array<std::string, 2>{px, py});
    }
    std::vector<std::array<std::string, 3>> items;
    for (const auto& [label, xy] : projected)
        items.push_back({label, xy[0], xy[1]});
    std::string pattern = "\"";
    for (const auto& [label, x, y] : items) {
        if (pattern.size() > 1)
            pattern += ";";
        pattern += label + ";base;point_2d_double;Geometric Point 2D\n\\(  " + Literally(x) + "\\\\;  " +
                   Literally(y) + "\\)\n[^;\"]*";
    }
    return pattern + "\"";
}

const ServedExample kServedExamples[] = {
    // 2.5 times 4, delayed 0.5 s, plus 1 in the subpatch.
    {"demo.qevx", "1", {{"offset out", "11"}}},
    // The flip-flop set; the circular counter at one of its five steps; the
    // accumulator at one of its four; the dice at an integer of 1 to 7.
    {"base_demo.qevx",
     "0.5",
     {{"latch Output", "true"},
      {"count Output", "0|0\\.25|0\\.5|0\\.75|1"},
      {"steps output", "[1-4]"},
      {"dice RandomOutput", "[1-7]"}}},
    // The width of the split's left part: the 64-pixel-wide picture's, the
    // columns before 16 blacked out.
    {"image_blocks_demo.qevx", "0.5", {{"describe out_sing_info", "64"}}},
    // Bangs every 100 ms counted from 0; a uniform number in [0, 1].
    {"display_demo.qevx",
     "0.5",
     {{"count Output", "[1-9][0-9]*"}, {"dice RandomOutput", "0|0\\.[0-9]+|[1-9](\\.[0-9]+)?e-[0-9]+"}}},
    // The width of the 64 x 48 picture, told by the subpatch.
    {"image_demo.qevx", "0.5", {{"frame width", "64"}}},
    {"strings_demo.qevx", "0.5", {{"join output", "\"alpha;beta;gamma21\\.50\""}}},
    // The two uniform numbers the scalar graph plots, each in [0, 1].
    {"window_displays_demo.qevx",
     "0.5",
     {{"dice RandomOutput", "0|0\\.[0-9]+|[1-9](\\.[0-9]+)?e-[0-9]+"},
      {"coin RandomOutput", "0|0\\.[0-9]+|[1-9](\\.[0-9]+)?e-[0-9]+"}}},
    // The counts that went through the UDP client and server, joined (the
    // first may go out before the server listens).
    {"udp_demo.qevx", "0.5", {{"join output_string", "\"(1;)?2;3;4\""}}, nullptr, "41177"},
    // The two halves of the mask both hit, with the silhouette's 15 and 11
    // pixels.
    {"hit_regions_demo.qevx", "0.5", {{"hits output", "\"0;1\""}, {"occupations output_string", "\"0 15;1 11\""}}},
    // The potentials of the three regions after the silhouette's one frame:
    // the two halves hit (increment 2), the empty bottom rows missed
    // (decrement 0.5).
    {"region_potentials_demo.qevx", "0.5", {{"values output", "\"2 2 -0\\.5\n?\""}}},
    // The cross that the contour finder sees (one pixel thinner at every end
    // of its 24 x 16 frame), its points over the frame's size: the four
    // armpits, each at one end of the diagonal step that cuts the corner,
    // and the ends of its arms and upright.
    {"contour_demo.qevx",
     "0.5",
     {{"minima output", LabelledPointsPattern({{"label_min0", "0.54", "0.25"},
                                               {"label_min1", "0.42", "0.56"},
                                               {"label_min2", "0.58", "0.50"},
                                               {"label_min3", "0.38", "0.31"}})},
      {"maxima output", LabelledPointsPattern({{"label_max4", "0.54", "0.12"},
                                               {"label_max5", "0.08", "0.50"},
                                               {"label_max6", "0.88", "0.31"},
                                               {"label_max7", "0.54", "0.81"}})}}},
    // The Xsens vector 0 .. 188 as a 3D skeleton: every segment at its seven
    // values.
    {"rgbd_common_demo.qevx", "0.5", {{"joints output", XsensSkeletonPattern()}}},
    // The Animazoo skeleton moved to its hip, turned a quarter about y and
    // projected on XY, against the turn worked out by hand.
    {"skeleton_manipulator_demo.qevx", "0.5", {{"projected output", ProjectedAnimazooPattern()}}},
    // The simulated sensor's person, the only user, its head 650 mm up at
    // 2.5 m among its 20 joints.
    {"kinect1_demo.qevx",
     "1",
     {{"users User_Label_1", "\"User_1\""},
      {"users User_Label_2", "\"No Data\""},
      {"joints output", "\"20\n[\\s\\S]*\nhead\n\\(\\s*0\\.00;650\\.00;2500\\.00\\)\n[\\s\\S]*"}},
     "QEV_RGBD_SIMULATED"},
    // The second-generation sensor's person, the only user, its 21 tracked
    // joints (finger tips and thumbs inferred) with the head 650 mm up at 2.5 m.
    {"kinect2_demo.qevx",
     "1",
     {{"users User_Label_1", "\"User_1\""},
      {"users User_Label_2", "\"No Data\""},
      {"joints output", "\"21\n[\\s\\S]*\nhead\n\\(\\s*0\\.00;650\\.00;2500\\.00\\)\n[\\s\\S]*"}},
     "QEV_RGBD_SIMULATED"},
};

class ServedGallery : public ::testing::TestWithParam<ServedExample> {};

TEST_P(ServedGallery, ReadThroughTheTestClientItsOutputsHoldWhatItComputed)
{
    const ServedExample& example = GetParam();
    const TestFolder folder;
    std::optional<tqc::testing::ScopedEnv> simulated;
    if (example.simulatedSwitch)
        simulated.emplace(example.simulatedSwitch, "1");
    std::string patch = ReadAll(std::string(QEV_EXAMPLES) + "/" + example.patch);
    if (example.storedPort) {
        const std::string stored = std::string("<Value>") + example.storedPort + "</Value>";
        const std::string own = "<Value>" + std::to_string(Qev::remote::testing::FreeTcpPort()) + "</Value>";
        std::size_t replaced = 0;
        for (std::size_t at = patch.find(stored); at != std::string::npos; at = patch.find(stored, at + own.size())) {
            patch.replace(at, stored.size(), own);
            ++replaced;
        }
        ASSERT_GT(replaced, 0u) << example.storedPort;
    }
    std::ofstream(folder / example.patch, std::ios::binary) << patch;
    const std::string port = std::to_string(Qev::remote::testing::FreeTcpPort());
    tqc::testing::TestProcess server({QEV_CONSOLE, "--rcf-server", "--nowindow", "--console-log", "--server-port", port,
                                      "--server-path", folder.Path()},
                                     folder / "server.out", folder / "server.err");
    ASSERT_TRUE(server.Started());
    std::vector<std::string> command = {QEV_REMOTE_CLIENT, "--port", port, "connect", example.patch, "start", "watch"};
    std::vector<std::string> outputs;
    for (const auto& [read, pattern] : example.reads) {
        std::istringstream words(read);
        std::string label, output;
        words >> label >> output;
        outputs.push_back(label + "." + output);
        if (command.back() == "watch")
            command.insert(command.end(), {label, output, example.seconds});
        command.insert(command.end(), {"output", label, output});
    }
    command.push_back("stop");
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        tqc::testing::TestProcess client(command, folder / "client.out", folder / "client.err");
        if (client.Wait() == 0 || std::chrono::steady_clock::now() > limit)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // not listening yet
    }
    const std::string out = ReadAll(folder / "client.out");
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0) << ReadAll(folder / "server.err");
    // The value the "output" command printed last for each (after the watch),
    // with the lines of a text that runs over several.
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        std::string value;
        std::istringstream lines(out);
        bool inValue = false;
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with(outputs[k] + " = ") && line.find(" at ") == std::string::npos) {
                value = line.substr(outputs[k].size() + 3);
                inValue = value.starts_with("\"") && (value.size() == 1 || !value.ends_with("\""));
            } else if (inValue) {
                value += "\n" + line;
                inValue = !line.ends_with("\"");
            }
        }
        // Geometric values travel as text with every digit they hold; the
        // patterns give computed ones to two decimals.
        const std::regex pattern(example.reads[k].second);
        EXPECT_TRUE(std::regex_match(value, pattern) || std::regex_match(WithTwoDecimals(value), pattern))
            << outputs[k] << " = " << value << "\n" << out << ReadAll(folder / "client.err");
    }
    EXPECT_THAT(LogErrorsIn(ReadAll(folder / "server.out")), ::testing::IsEmpty());
}

// The graphs example's two pictures, written as grey matrices: laid out as a
// renderer here lays out the same graph (the same texts, fonts, ranges), the
// plots' greys lie where their samples lie (plot 1 green 150, plot 2 red 76,
// plot 3 blue 29, as grey levels) and the grey picture (64) shows through
// the plot area elsewhere.
struct GraphProbe {
    double x, y;
    int grey;
};

void ExpectGraphProbes(const std::string& file, Qev::CGraphInfo& info, const std::vector<GraphProbe>& probes)
{
    SCOPED_TRACE(file);
    const MatrixText picture = ParsedMatrix(ReadAll(file));
    ASSERT_EQ(picture.rows, 160);
    ASSERT_EQ(picture.columns, 240);
    ASSERT_EQ(picture.items.size(), 160u * 240u);
    Qev::CGraphRenderer renderer(info);
    std::vector<std::uint8_t> pixels(240 * 160 * 4);
    tqc::draw::CTQImageCanvas canvas({pixels.data(), 240, 160, 240 * 4, tqc::draw::PixelFormat::Bgrx32});
    renderer.Render(&canvas, Qev::GraphSize{240, 160}, 0);
    for (const GraphProbe& probe : probes) {
        const Qev::DevicePoint p = renderer.DataToDevice(probe.x, probe.y);
        ASSERT_TRUE(p.x >= 0 && p.x < 240 && p.y >= 0 && p.y < 160) << probe.x << ", " << probe.y;
        EXPECT_NEAR(picture.items[std::size_t(p.y) * 240 + std::size_t(p.x)], probe.grey, 1)
            << "(" << probe.x << ", " << probe.y << ") at " << p.x << ", " << p.y;
    }
}

TEST(GraphsGallery, RunInQevConsoleTheGraphsAreDrawnOverTheGreyPictures)
{
    const TestFolder folder;
    const std::string patch =
        WrittenLikeExample(QEV_MAKE_GRAPHS_DEMO, std::string(QEV_EXAMPLES) + "/graphs_demo.qevx", folder);
    // Long enough for the 40 ticks of the count on a loaded machine: each
    // tick lays the graphs' text out and draws two pictures, slow in the
    // sanitizer build: of 14 such runs at once beside other builds, runs of
    // 1 s (and of 2 s at a tenth of the tick rate) ended before the 40th
    // sample in most; runs of 5 s all drew the 40.
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder, 5.0), ::testing::IsEmpty());

    // Samples 1 to 40 at x 0 to 39, 20 visible: X [20, 40]; sample k of the
    // ramp is k, of the sine 10 sin(2 pi (k - 1) / 20).
    Qev::CGraphInfo scalar;
    scalar.SetNumPlots(2);
    scalar.GetPlot(0).SetLabel("ramp");
    scalar.GetPlot(1).SetLabel("sine");
    scalar.GetXAxis().SetRange(20, 40);
    scalar.GetYAxis().SetRange(-12, 42);
    ExpectGraphProbes(folder / "graphs_demo_scalar.txt", scalar,
                      {{25, 26, 150}, {25, 10, 76}, {33, 34, 150}, {33, 10 * std::sin(2 * std::numbers::pi * 33 / 20), 76},
                       {25, 35, 64}, {37, 0, 64}});
    // Row r of the matrix at column c is (r + 1) c: X [0, 5].
    Qev::CGraphInfo matrix;
    matrix.SetNumPlots(3);
    matrix.GetXAxis().SetRange(0, 5);
    matrix.GetYAxis().SetRange(-1, 13);
    ExpectGraphProbes(folder / "graphs_demo_matrix.txt", matrix,
                      {{2, 2, 150}, {2, 4, 76}, {2, 6, 29}, {3, 9, 29}, {2, 10, 64}, {4.5, 1, 64}});
}

INSTANTIATE_TEST_SUITE_P(Examples, ServedGallery, ::testing::ValuesIn(kServedExamples),
                         [](const auto& info) { return TestNameOf(info.param.patch); });

INSTANTIATE_TEST_SUITE_P(Examples, FileGallery, ::testing::ValuesIn(kFileExamples),
                         [](const auto& info) { return TestNameOf(info.param.output); });

}  // namespace gallery_test
