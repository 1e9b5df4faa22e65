// The hostile cases found by trying the catalogs as their users would, one row
// each, run as the sweep runs a case (in a child process of its own, with the
// sweep's memory and time limits): what the block answers, and that it
// answers at once. Each row failed before its block was mended: a crash, a
// case that never ended, an allocation past the limit, a value taken
// silently, a file destroyed by a failed save.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "catalogs/parameter_sweep/sweep_environment.h"
#include "common/media/jack_client_opening.h"

namespace Qev::sweep {

namespace hostile_cases_test {

// Files a row needs, made in the row's folder ("{folder}" in its options and
// its expectations stands for that folder).
using Fixture = std::function<void(const std::string& folder)>;

struct HostileCase {
    const char* name;
    const char* catalog;
    const char* classID;
    std::vector<std::string> options;  // child options (sweep_child.h): presets and inputs
    const char* label;                 // the case, as the sweep names it
    // What the case must show (null: anything): the block's answer to the set,
    // the value the loaded block holds, Init's answer, a text among the
    // messages.
    const char* accepted = nullptr;
    const char* stored = nullptr;
    const char* init = nullptr;
    const char* message = nullptr;
    Fixture fixture = nullptr;
    // A file that must be byte for byte what the fixture made once the case ran.
    const char* unchanged = nullptr;
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

std::string Replaced(std::string text, const std::string& folder)
{
    for (std::size_t at; (at = text.find("{folder}")) != std::string::npos;)
        text.replace(at, 8, folder);
    return text;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    return whole.str();
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void Fifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; }

// A model of two support vectors of LIBSVM's own form, with lines of the
// header or of the vectors replaced.
// (The per-class counts are left out when the total is replaced: LIBSVM reads
// a model without them.)
std::string Model(const std::string& totalSv = "2", const std::string& vectors = "1 1:1 \n-1 1:-1 \n")
{
    return "svm_type c_svc\nkernel_type linear\nnr_class 2\ntotal_sv " + totalSv + "\nrho 0\nlabel 1 -1\n" +
           (totalSv == "2" ? "nr_sv 1 1\n" : "") + "SV\n" + vectors;
}

// The statistics archive of a model of the sweep's 64 x 48 pictures, in its folder.
void StatisticsArchive(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    Write(folder + "/statistics.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n"
          "<boost_serialization signature=\"serialization::archive\" version=\"18\">\n"
          "<statistics class_id=\"0\" tracking_level=\"0\" version=\"0\">\n\t<width>64</width>\n\t<height>48</height>\n"
          "\t<tauCD>-2.5</tauCD>\n\t<tauAlpha1>-0.75</tauAlpha1>\n\t<tauAlpha2>1.25</tauAlpha2>\n"
          "\t<tauAlphaLow>-20</tauAlphaLow>\n\t<meanFilename>mean.qevimg</meanFilename>\n"
          "\t<standardDeviationFilename>standard_deviation.qevimg</standardDeviationFilename>\n"
          "\t<varianceFilename>variance.qevimg</varianceFilename>\n"
          "\t<brightnessRMSFilename>brightness_rms.qevimg</brightnessRMSFilename>\n"
          "\t<chromaticityRMSFilename>chromaticity_rms.qevimg</chromaticityRMSFilename>\n</statistics>\n"
          "</boost_serialization>\n\n");
}

// What the patch storage says of a stored value it refuses (a value outside
// the stored domain, or outside a bound the class declares that a file of
// before that bound does not store).
constexpr const char* kRefused = "lies outside its domain and is not kept";

const std::vector<HostileCase>& Cases()
{
    static const std::vector<HostileCase> cases = {
        // Sizes and counts without an upper bound.
        {"MorphologyIterationsAreBounded", "base", "image-morphological-op", {}, "iteractions = 2^31-1 (set)", "0"},
        {"MorphologyIterationsOfAnOlderFileAreRefused", "base", "image-morphological-op", {},
         "iteractions = 2^31-1 (stored without its domain)", nullptr, "1", "1", kRefused},
        {"OpenCVMorphologyIterationsAreBounded", "base", "opencv_image_morphologic", {}, "num_iter = 2^31-1 (set)",
         "0"},
        {"OpenCVMorphologyIterationsOfAnOlderFileAreRefused", "base", "opencv_image_morphologic", {},
         "num_iter = 2^31-1 (stored without its domain)", nullptr, "1", "1", kRefused},
        {"TrackerPointCountIsBounded", "base", "LKTracker", {}, "parameter_point_to_track = 2^31-1 (set)", "0"},
        {"PyramidTrackerPointCountIsBounded", "base", "Lukas_Kanade_Tracker", {}, "points_to_tracks = 2^31-1 (set)",
         "0"},
        {"PyramidTrackerPointCountOfAnOlderFileIsRefused", "base", "Lukas_Kanade_Tracker", {},
         "points_to_tracks = 2^31-1 (stored without its domain)", nullptr, "10", "1", kRefused},
        {"PyramidTrackerWindowIsBounded", "base", "Lukas_Kanade_Tracker", {}, "window_size = 2^31-1 (set)", "0"},
        {"PyramidTrackerIterationsAreBounded", "base", "Lukas_Kanade_Tracker", {}, "num_iteration = 2^31-1 (set)",
         "0"},
        {"HistogramBinsAreBounded", "base", "image_histogram", {}, "num_bins = max+1 (set)", "0"},
        {"HistogramBinsOfAnOlderFileAreRefused", "base", "image_histogram", {},
         "num_bins = 2^31-1 (stored without its domain)", nullptr, "256", "1", kRefused},
        {"SmoothnessBufferIsBounded", "QevGP", "smoothnessindex", {}, "stdlength = 2^31-1 (set)", "0"},
        {"SmoothnessBufferOfAnOlderFileIsRefused", "QevGP", "smoothnessindex", {},
         "stdlength = 2^31-1 (stored without its domain)", nullptr, "75", "1", kRefused},
        {"PeriodicityBestPeriodsAreBounded", "QevGP", "PeriodicityIndex", {"--preset", "PeriodicityIndexAlgorithmType=1"},
         "PeriodicityIndexM = 2^31-1 (set)", "0"},
        // A parameter that the class declares only in another mode is the
        // block's to refuse, at Init.
        {"PeriodicityBestPeriodsOfAnOlderFileAreRefusedAtInit", "QevGP", "PeriodicityIndex",
         {"--preset", "PeriodicityIndexAlgorithmType=1"}, "PeriodicityIndexM = 2^31-1 (stored without its domain)",
         nullptr, "2147483647", "0", "m is 2147483647"},
        {"TrajectoryFilterOrderIsBounded", "QevGP", "TrajectoryFeatures-2D", {}, "Filter_Order = 2^31-1 (set)", "0"},
        {"TrajectoryFilterOrderOfAnOlderFileIsRefused", "QevGP", "TrajectoryFeatures-2D", {},
         "Filter_Order = 2^31-1 (stored without its domain)", nullptr, "15", "1", kRefused},
        {"SegmenterFilterOrderOfAnOlderFileIsRefused", "QevGP", "GestureSegmenter", {},
         "Filter_Order = 2^31-1 (stored without its domain)", nullptr, "15", "1", kRefused},
        {"ColourBlobCountIsBounded", "base", "extract_color_blobs", {}, "num_blobs = 2^31-1 (set)", "0"},
        {"ColourBlobCountOfAnOlderFileGivesAFreshBlock", "base", "extract_color_blobs", {},
         "num_blobs = 2^31-1 (stored without its domain)", nullptr, "1"},
        {"TrackedShapeCountIsBounded", "base", "select_multiple_tracked_blobs", {}, "num_blobs = 2^31-1 (set)", "0"},
        {"TrackedShapeCountOfAnOlderFileGivesAFreshBlock", "base", "select_multiple_tracked_blobs", {},
         "num_blobs = 2^31-1 (stored without its domain)", nullptr, "1"},
        {"MatrixComposerInputsPastWhatABlockDeclaresAreRefused", "base", "Matrix Composer", {},
         "Columns = max (set)", "0", nullptr, nullptr,
         "MatrixComposer: 1048576 inputs are more than a block can have (256 at most)."},
        {"MatrixComposerColumnsOfAnOlderFileAreRefused", "base", "Matrix Composer", {},
         "Columns = 2^31-1 (stored without its domain)", nullptr, "1", "1", kRefused},
        {"MatrixGraphPlotCountIsBounded", "system", "matrix_value_vs_index_graph_display", {},
         "num_plots = 2^31-1 (set)", "0"},
        {"ScalarGraphInputCountIsBounded", "system", "scalar_value_vs_sample_graph_display", {},
         "num_inputs = 2^31-1 (set)", "0"},
        {"GraphOverlayBorderFarWiderThanTheImageIsDrawn", "system", "matrix_value_vs_index_graph_overlay",
         {"--input-shape", "input_image=BGR"}, "legend_border_line_thickness = 2^31-1 (set)", "1", nullptr, "1"},
        // The map's sizes: a set past their bounds is refused by the domain
        // (the map allocated 16 GiB of nodes for the length, and its Init
        // sized its outputs by an overflowed product), a stored one at Init,
        // before anything is made of it.
        {"KohonenPatternLengthPastTheLargestBufferIsRefused", "QevML", "kohonenmap", {},
         "KohonenMapParameterInputPatternLength = 2^31-1 (set)", "0", nullptr, "1"},
        // Set while the map runs, its triggers fired after it.
        {"KohonenPatternLengthPastTheLargestBufferSetWhileRunningIsRefused", "QevML", "kohonenmap", {},
         "KohonenMapParameterInputPatternLength = 2^31-1 (set while running)", "0", nullptr, "1"},
        {"KohonenPatternLengthBelowZeroIsRefused", "QevML", "kohonenmap", {},
         "KohonenMapParameterInputPatternLength = -2^31 (set)", "0", nullptr, "1"},
        {"KohonenPatternLengthStoredPastItsBoundIsNotKept", "QevML", "kohonenmap", {},
         "KohonenMapParameterInputPatternLength = 2^31-1 (stored without its domain)", nullptr, "4", "1",
         "lies outside its domain and is not kept"},
        {"KohonenClassesPastTheLargestHistogramAreRefused", "QevML", "kohonenmap", {},
         "KohonenMapParameterClasses = 2^31-1 (set)", "0", nullptr, "1"},
        {"KohonenClassesBelowZeroAreRefused", "QevML", "kohonenmap", {}, "KohonenMapParameterClasses = -2^31 (set)",
         "0", nullptr, "1"},
        {"KohonenRowsStoredBelowOneAreRefusedAtInit", "QevML", "kohonenmap", {},
         "KohonenMapParameterRows = -2^31 (stored)", nullptr, "-2147483648", "0",
         "KohonenMap: \"KohonenMapParameterRows\" is -2147483648: it must lie between 1 and 100."},
        // The columns declare their bound: past it a stored count is not kept.
        {"KohonenColumnsStoredPastAHundredAreNotKept", "QevML", "kohonenmap", {},
         "KohonenMapParameterCols = 2^31-1 (stored)", nullptr, "40", "1",
         "The stored value of parameter \"KohonenMapParameterCols\" of block \"swept\" lies outside its domain and "
         "is not kept: \"2147483647\"; \"40\" is used instead."},
        {"SpectralEnvelopeHarmonicsPastTheLargestBufferAreRefused", "base", "spectral_envelope_extractor", {},
         "number_of_armonics = 2^31-1 (set)", "0", nullptr, "1"},
        {"SpectralEnvelopeHarmonicsStoredPastTheirBoundAreNotKept", "base", "spectral_envelope_extractor", {},
         "number_of_armonics = 2^31-1 (stored)", nullptr, "3", "1", "lies outside its domain and is not kept"},
        {"WaveInputBlockBuffersPastTheMostInAPoolAreRefused", "system", "wave_input", {},
         "num_block_buffers = 2^31-1 (set)", "0"},
        {"WaveInputBlockBuffersStoredPastTheirBoundAreNotKept", "system", "wave_input", {},
         "num_block_buffers = 2^31-1 (stored without its domain)", nullptr, nullptr, "1",
         "lies outside its domain and is not kept"},
        // A count the pool could never hold once made the device allocate
        // until memory ran out (30 s a case under the sanitizers).
        {"WaveOutputDeviceBuffersPastTheMostInAPoolAreRefused", "system", "wave_output", {},
         "num_device_buffers = 2^31-1 (set)", "0"},
        {"WaveOutputDeviceBuffersStoredPastTheirBoundAreNotKept", "system", "wave_output", {},
         "num_device_buffers = 2^31-1 (stored without its domain)", nullptr, nullptr, "1",
         "lies outside its domain and is not kept"},
        // Found by the sweep under the sanitizers (a signed overflow, a call
        // through a null pointer): the rows fail there with the fault back.
        {"CounterStepPastTheIntRangeWrapsRound", "base", "Counter", {}, "Step = 2^31-1 (set)", "1"},
        {"BayerTypePastTheIntRangeIsNoCode", "base", "opencv_bayer_to_rgb", {}, "type = 2^31-1 (set)", "1"},
        {"SkeletonManipulatorOfNoJoints", "QevGP", "SkeletonManipulator3D", {}, "defaults"},
        {"AudioThresholdDelayIsBounded", "base", "audio_threshold", {}, "sample_offset = 2^31-1 (set)", "0"},
        {"RebufferLengthPastTheLargestBufferSaysSo", "base", "rebufferaudio", {"--preset", "bufferinf type=1"},
         "number_of_samples = 2^31-1 (stored without its domain)", nullptr, nullptr, "0",
         "past the largest buffer of 1073741824 bytes"},
        // Casts and arithmetic that overflow.
        {"ResizeFactorNotANumberIsRefused", "base", "resize_blob", {}, "param_scale_factor = NaN (set)", "0"},
        {"ResizeFactorInfinityIsRefusedAtInit", "base", "resize_blob", {}, "param_scale_factor = +inf (set)", "1",
         nullptr, "0", "The scale factor inf is not a finite number above 0."},
        {"MotionDurationRateZeroIsRefused", "QevGP", "MotionDuration", {"--preset", "MeasureUnit=1"},
         "SamplingRate = min (set)", "0"},
        {"MotionDurationRateNotANumberIsRefused", "QevGP", "MotionDuration", {"--preset", "MeasureUnit=1"},
         "SamplingRate = NaN (set)", "0"},
        {"MotionDurationRateOfAnOlderFileIsRefused", "QevGP", "MotionDuration", {"--preset", "MeasureUnit=1"},
         "SamplingRate = -1 (stored without its domain)", nullptr, "25", "1", kRefused},
        {"PointListWeightNotANumberIsRefused", "QevGP", "GestureSegmenter",
         {"--preset", "FileName={folder}/points.txt", "--preset", "LoadFromFile="}, "defaults", nullptr, nullptr,
         nullptr, "the weight of Head is not a finite number",
         [](const std::string& folder) { Write(folder + "/points.txt", "2\nHead nan\nNeck 1.00000\n"); }},
        {"DrawGraphRangeOfNoFiniteNumberIsRefused", "base", "DrawGraph", {}, "Min = -inf (set)", "0", nullptr,
         nullptr, "The range's bound -inf is not a finite number."},
        // A stored value outside its domain.
        {"HistGeneratorBinsZeroInAPatchFileAreRefused", "QevML", "HistGenerator", {}, "NumberOfBins = min-1 (stored)",
         nullptr, "25", "1", "lies outside its domain and is not kept: \"0\""},
        {"HistGeneratorHistogramsZeroInAPatchFileAreRefused", "QevML", "HistGenerator", {},
         "NumberOfHistograms = min-1 (stored)", nullptr, "1", "1", "lies outside its domain and is not kept: \"0\""},
        {"HistGeneratorBinsZeroOfAnOlderFileAreRefused", "QevML", "HistGenerator", {},
         "NumberOfBins = min-1 (stored without its domain)", nullptr, "25", "1", kRefused},
        // A value that its potential kind keeps in the private data too, and
        // that is no number there, is not taken from it.
        {"PotentialFactorNotANumberIsNotTakenFromThePrivateData", "QevGP", "PositionDependingPotentials", {},
         "IncrementFactor = NaN (stored)", nullptr, "1"},
        // A stored signature that its stored modes do not make gives a
        // fresh block, where Init failed saying nothing.
        {"VectorGeneratorFunctionPastItsTableGivesAFreshBlock", "base", "VectorGenerator", {},
         "OutputFunction = 1 (stored)", nullptr, nullptr, "1"},
        {"SymmetryOutputTypeWithoutItsOutputGivesAFreshBlock", "QevGP", "SymmetryIndex-3D", {},
         "OutputType = max (stored)", nullptr, nullptr, "1"},
        {"MatrixDescriptionModeWithoutItsParametersGivesAFreshBlock", "base", "matrix_getdescription", {},
         "description_output_mode = max (stored)", nullptr, nullptr, "1"},
        {"MouseDisplayTypeWithoutItsOutputGivesAFreshBlock", "system", "mouse_display_gdi",
         {"--input-shape", "input_image=BGR"}, "Type = max (stored)", nullptr, nullptr, "1"},
        // What a block lacks to run is said, where Init or Execute failed
        // saying nothing.
        {"ReadMidiWithoutAFileSaysSo", "base", "ReadMidi", {"--needs", "0"}, "defaults", nullptr, nullptr, "0",
         "ReadMidi: no MIDI file is named"},
        // The reason the load gave is given again by Init.
        {"ReadMidiMissingFileOfAPatchFileIsToldAgainAtInit", "base", "ReadMidi", {}, "File = missing file (stored)",
         nullptr, nullptr, "0", "missing.file: No such file or directory"},
        // Given a valid MIDI file by the sweep: a patch file whose audio clock
        // has no buffer output to play into (Execute crashed).
        {"ReadMidiAudioClockOfAPatchFileWithoutItsBufferSaysSo", "base", "ReadMidi", {}, "sync_mode = 1 (stored)",
         nullptr, "1", "0", "the audio clock's synchronisation plays into a MIDI buffer"},
        {"SymmetryWithAnEmptyCoupleListSaysSo", "QevGP", "SymmetryIndex-3D", {}, "InputType = max (set)", "1",
         nullptr, "0", "The list of joint couples is empty"},
        {"EllipsoidOfAnEmptySetSaysSo", "base", "ellipsoid_3d", {}, "defaults", nullptr, nullptr, "1",
         "the input set holds no 3D point"},
        {"NetReceiverHostThatIsNoAddressSaysSo", "system", "net_receiver", {}, "Host = missing file (set)", "1",
         nullptr, "0", "is no IPv4 address and could not be resolved to one."},
        // A FIFO named as a file answers at once.
        {"SegmenterPointListFifo", "QevGP", "GestureSegmenter",
         {"--preset", "FileName={folder}/list.fifo", "--preset", "LoadFromFile="}, "defaults", nullptr, nullptr,
         nullptr, "\"{folder}/list.fifo\": it is not a regular file",
         [](const std::string& folder) { Fifo(folder + "/list.fifo"); }},
        {"SymmetryCoupleListFifo", "QevGP", "SymmetryIndex-3D",
         {"--preset", "FileName={folder}/couples.fifo", "--preset", "LoadFromFile="}, "defaults", nullptr, nullptr,
         nullptr, "\"{folder}/couples.fifo\": it is not a regular file",
         [](const std::string& folder) { Fifo(folder + "/couples.fifo"); }},
        {"SvmPredictModelFifo", "QevML", "SVM", {}, "ModelFileName = FIFO (set)", "1", nullptr, "0",
         "is not a regular file"},
        {"LibSvmSaveFileFifo", "QevML", "LibSVMSave", {}, "FileName = FIFO (set)", "1", nullptr, "0",
         "is not a regular file"},
        {"StatisticsFolderImageFifo", "base", "bg_brightness_cromaticity_distortion",
         {"--preset", "folder_name={folder}/stats", "--input-shape", "video_stream=BGR"}, "defaults", nullptr,
         nullptr, nullptr, "mean.qevimg cannot be opened: \"{folder}/stats/mean.qevimg\" is not a regular file",
         [](const std::string& folder) {
             StatisticsArchive(folder + "/stats");
             Fifo(folder + "/stats/mean.qevimg");
         }},
        // Files a third-party reader takes, checked first.
        {"SvmModelOfAHugeSupportVectorCount", "QevML", "SVM", {"--preset", "ModelFileName={folder}/huge.txt"},
         "defaults", nullptr, nullptr, "0", "the file holds 2 support vectors, not the 999999999 of \"total_sv\"",
         [](const std::string& folder) { Write(folder + "/huge.txt", Model("999999999")); }},
        {"SvmModelCutShort", "QevML", "SVM", {"--preset", "ModelFileName={folder}/short.txt"}, "defaults", nullptr,
         nullptr, "0", "the file holds 1 support vectors, not the 2 of \"total_sv\"",
         [](const std::string& folder) { Write(folder + "/short.txt", Model("2", "1 1:1 \n")); }},
        {"SvmModelWithABadSupportVectorLine", "QevML", "SVM", {"--preset", "ModelFileName={folder}/bad.txt"},
         "defaults", nullptr, nullptr, "0", "holds an unusable feature \"1:x\"",
         [](const std::string& folder) { Write(folder + "/bad.txt", Model("2", "1 1:1 \n-1 1:x \n")); }},
        // Hostile contents of a file's own format (sweep_contents.h): a header
        // that announces a picture far larger than the file is refused before
        // the decoder allocates it (2.7 GB were asked).
        {"VideoFileReaderBitmapLargerThanItsFileIsRefused", "system", "video-file-reader_ver_2", {},
         "filename = BMP with 30000 x 30000 pixels in a file of 246 bytes (set)", "1", nullptr, nullptr,
         "take more than the 1073741824 bytes an image may hold"},
        // A failed save leaves the file it would replace.
        {"WriteImageThatFailsLeavesTheFileAsItWas", "base", "write_image",
         {"--preset", "path={folder}/keep.jpg", "--input-shape", "input=BGRA"}, "defaults", nullptr, nullptr,
         "1", "Failed to save FreeImage bitmap to file {folder}/keep.jpg",
         [](const std::string& folder) { Write(folder + "/keep.jpg", std::string("\xff\xd8\xff\xe0 an old picture", 19)); },
         "{folder}/keep.jpg"},
        {"WriteImageGifThatFailsLeavesTheFileAsItWas", "base", "write_image",
         {"--preset", "path={folder}/keep.gif", "--input-shape", "input=BGRA"}, "defaults", nullptr, nullptr,
         "1", nullptr, [](const std::string& folder) { Write(folder + "/keep.gif", "GIF89a an old picture"); },
         "{folder}/keep.gif"},
        {"WriteImageExrThatFailsLeavesTheFileAsItWas", "base", "write_image",
         {"--preset", "path={folder}/keep.exr", "--input-shape", "input=BGRA"}, "defaults", nullptr, nullptr,
         "1", nullptr, [](const std::string& folder) { Write(folder + "/keep.exr", "v/1\x01 an old picture"); },
         "{folder}/keep.exr"},
        // Depth recordings of the sweep's own, damaged after a valid header:
        // both players refuse them before their device layer reads them,
        // naming the file and the first offset that does not fit (the
        // flipped body crashed the console inside the vendor's parser).
        {"OniPlayerRefusesAFlippedRecording", "RGB-D_OpenNI", "OniPlayer", {},
         "File_Path = ONI with its body flipped after a valid header (set)", nullptr, nullptr, "0",
         "is damaged at offset 302: no record header"},
        {"OniPlayer2RefusesAFlippedRecording", "RGB-D_OpenNI2.0", "OniPlayer2", {},
         "File_Path = ONI with its body flipped after a valid header (set)", nullptr, nullptr, "0",
         "is damaged at offset 302: no record header"},
        {"OniPlayerRefusesASeekTableCutShort", "RGB-D_OpenNI", "OniPlayer", {},
         "File_Path = ONI with its seek table cut short (set)", nullptr, nullptr, "0",
         "the record runs past the end of the file"},
        {"OniPlayer2RefusesFramesClaimedPastTheFile", "RGB-D_OpenNI2.0", "OniPlayer2", {},
         "File_Path = ONI with 2147483632 frames claimed (set)", nullptr, nullptr, "0",
         "claims 2147483632 frames, the file holds 3"},
    };
    return cases;
}

class HostileCases : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileCases, AnswerAtOnceAndAsExpected)
{
    const HostileCase& c = GetParam();
    SweepEnvironment environment;
    const tqc::testing::TestFolder fixtures;
    if (c.fixture)
        c.fixture(fixtures.Path());
    const std::string kept = c.unchanged ? ReadAll(Replaced(c.unchanged, fixtures.Path())) : "";
    RunnerOptions options = environment.Options();
    for (const std::string& option : c.options)
        options.childOptions.push_back(Replaced(option, fixtures.Path()));
    const std::vector<ClassResult> results = SweepClasses(options, {{c.catalog, c.classID}}, c.label);
    ASSERT_EQ(results.size(), 1u);
    const ClassResult& result = results[0];
    std::ostringstream faults;
    for (const std::string& fault : result.faults)
        faults << "\n  " << fault;
    EXPECT_TRUE(result.faults.empty()) << faults.str();
    ASSERT_EQ(result.records.size(), 1u) << "no case " << c.label << faults.str();
    const CaseRecord& record = result.records[0];
    EXPECT_FALSE(record.outcome.empty()) << "the case never ended";
    std::string messages;
    for (const auto& [key, value] : record.details)
        if (key == "message")
            messages += value + "\n";
    EXPECT_EQ(record.Detail("accepted", "any"), c.accepted ? c.accepted : record.Detail("accepted", "any"))
        << messages;
    EXPECT_EQ(record.Detail("stored", "any"), c.stored ? c.stored : record.Detail("stored", "any")) << messages;
    EXPECT_EQ(record.Detail("init", "any"), c.init ? c.init : record.Detail("init", "any")) << messages;
    EXPECT_NE(messages.find(c.message ? Replaced(c.message, fixtures.Path()) : ""), std::string::npos) << messages;
    // At once: a FIFO is never waited on, a count past its limit never tried.
    // A sound device's case may wait, for at most their bound, on other
    // processes' JACK openings of the same client name as it opens and
    // reopens its stream.
    constexpr double kAtOnceSeconds = 10.0 + 2 * Qev::media::JackClientOpening::kMostWaitSeconds;
    EXPECT_LT(std::stod(record.Detail("seconds", "1000")), kAtOnceSeconds) << record.outcome;
    EXPECT_EQ(c.unchanged ? ReadAll(Replaced(c.unchanged, fixtures.Path())) : kept, kept) << "the file was touched";
}

std::string CaseName(const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Issue, HostileCases, ::testing::ValuesIn(Cases()), CaseName);

// Classes whose input the sweep could not make (it gave them a temporal_data,
// and their Execute was never reached): each input is now a value of its own
// class, made by the class's factory, and the defaults case runs Execute.
struct ReachedCase {
    const char* name;
    const char* catalog;
    const char* classID;
    const char* inputs;  // what the class's report says of its inputs
    std::vector<std::string> environment;
};

void PrintTo(const ReachedCase& c, std::ostream* out) { *out << c.name; }

const std::vector<ReachedCase>& ReachedCases()
{
    static const std::vector<ReachedCase> cases = {
        {"ObjAddLight", "3D", "ObjAddLight", "InputObj: 3D::3D_object", {}},
        {"ObjAddMaterial", "3D", "ObjAddMaterial", "InputObj: 3D::3D_object, InputMaterial: 3D::3D_material", {}},
        {"SpaceAddObjs", "3D", "SpaceAddObjs", "InputObject0: 3D::3D_object", {}},
        {"InverseFft", "base", "inv_fast_fourier_transform", "input_fftbuffer: base::audio_fftbuffer", {}},
        {"FftDisplay", "base", "FFTDisplay", "fft_data: base::audio_fftbuffer", {}},
        {"CudaDeviceToHost", "gpgpu", "cuda_device_to_host", "gpu_image: gpgpu::cuda_image", {"QEV_CUDA_SIMULATED=1"}},
        {"CudaImageDisplay", "gpgpu", "cuda_image_diplay", "cuda_image: gpgpu::cuda_image", {"QEV_CUDA_SIMULATED=1"}},
        {"MediaFileWriter", "base", "media_file_writer", "v_input: base::image (BGR), a_input: base::pcm_audio_buffer", {}},
        {"VarloWaveWriter", "Varlo", "wave_file_writer", "input: base::audio_buffer (1 channel)", {}},
        {"Standardize2GivenATrainingFile", "QevML", "Standardize2",
         "InFeatureVector: kernel::double-matrix (1 x 4), Init given TrainingSetFile = a valid txt file", {}},
    };
    return cases;
}

class ExecuteReached : public ::testing::TestWithParam<ReachedCase> {};

TEST_P(ExecuteReached, WithAValueOfEachInputsOwnClass)
{
    const ReachedCase& c = GetParam();
    SweepEnvironment environment;
    RunnerOptions options = environment.Options();
    options.environment = c.environment;
    const std::vector<ClassResult> results = SweepClasses(options, {{c.catalog, c.classID}}, "defaults");
    ASSERT_EQ(results.size(), 1u);
    const ClassResult& result = results[0];
    EXPECT_TRUE(result.faults.empty());
    EXPECT_NE(result.notes.find(c.inputs), std::string::npos) << result.notes;
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].Detail("executed"), "3") << result.records[0].outcome;
}

std::string ReachedName(const ::testing::TestParamInfo<ReachedCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Classes, ExecuteReached, ::testing::ValuesIn(ReachedCases()), ReachedName);

}  // namespace hostile_cases_test

}  // namespace Qev::sweep
