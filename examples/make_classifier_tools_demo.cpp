// Builds the classifier tools example patch through the kernel library and
// saves it in the XML patch format: three cycles of a sine of 16 samples a
// cycle gathered by the histogram generator and by the subsampler, each
// asked for its result once the sine has stopped, and a vector rescaled from
// the ranges of its elements; the three results are written to text files
// beside the patch.
//
//   tick (a bang every 1 ms) -> count (Counter: 1 to 48, bounded) -> sine.sync-in
//                            -> gate (Counter: 1 to 52, bounded)
//                               -> done (ThresholdCrossing, upward at 50.5)
//                               -> histogram."Generate", subsample."Generate"
//   sine (SignalGenerator: 16 samples a cycle)
//        -> histogram (HistGenerator: 5 bins over [-1, 1], normalised)
//           .Histogram_0 -> histogram_file (classifier_tools_demo_histogram.txt)
//        -> subsample (SubSampler: 6 means of 8 samples, half cycles)
//           .OutputSequence -> highest, lowest (statistical_operation:
//           Maximum, Minimum) -> join (matrix_concatenate, 1 x 2)
//           -> subsampled_file (classifier_tools_demo_subsampled.txt)
//   vector ([0 5 10 20]), ranges (four rows [0 10]) -> rescale
//        (Vector Rescaler onto [-1, 1]) -> rescaled_file
//        (classifier_tools_demo_rescaled.txt)
//
// Each run gathers the 48 samples anew (the histogram empties its sequence
// when the patch stops, the subsampler with its one generation), so every
// run writes the same files.
// The kernel folder must have QevBase, QevBaseMath and QevMachineLearning
// registered.
// Usage: qev_make_classifier_tools_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 10000;  // 1 ms in 100-ns ticks
constexpr std::int32_t kSamplesPerCycle = 16;
constexpr std::int32_t kSamples = 3 * kSamplesPerCycle;
constexpr double kGateEnd = kSamples + 4;
constexpr double kGenerateAt = kSamples + 2.5;
constexpr std::int32_t kBins = 5;
constexpr std::int32_t kWindows = 6;
constexpr std::int32_t kReal = 1;
constexpr std::int32_t kBounded = 1;
constexpr std::int32_t kNoWriteAtStart = 0;
constexpr std::int32_t kUpward = 1;
constexpr std::int32_t kMean = 0;
constexpr std::int32_t kMaximum = 0;
constexpr std::int32_t kMinimum = 1;
constexpr std::int32_t kDouble = 1;
constexpr std::int32_t kByRow = 0;
constexpr double kVector[] = {0, 5, 10, 20};
constexpr std::int32_t kElements = 4;

IBlock* AddCount(examples::PatchBuilder& b, IPatch& p, const char* label, double last)
{
    IBlock* count = b.Add(p, "base", "Counter", label);
    b.SetInt(p, count, "Type", kReal);
    b.SetInt(p, count, "TypeCounter", kBounded);
    b.SetInt(p, count, "ActivateOnPatchStart", kNoWriteAtStart);
    b.SetDouble(p, count, "Begin", 1.0);
    b.SetDouble(p, count, "Step", 1.0);
    b.SetDouble(p, count, "End", last);
    return count;
}

counted_ref<IPatch> BuildClassifierToolsDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);
    IBlock* count = AddCount(b, p, "count", kSamples);
    IBlock* gate = AddCount(b, p, "gate", kGateEnd);
    IBlock* done = b.Add(p, "base", "ThresholdCrossing", "done");
    b.SetInt(p, done, "Mode", kUpward);
    b.SetDouble(p, done, "Threshold", kGenerateAt);

    IBlock* sine = b.Add(p, "base", "SignalGenerator", "sine");
    b.SetInt(p, sine, "SignalFrequency", 1);
    b.SetInt(p, sine, "SamplingFrequency", kSamplesPerCycle);

    IBlock* histogram = b.Add(p, "QevML", "HistGenerator", "histogram");
    b.SetInt(p, histogram, "NumberOfBins", kBins);
    b.SetDouble(p, histogram, "MinValue", -1.0);
    b.SetDouble(p, histogram, "MaxValue", 1.0);
    b.SetBool(p, histogram, "Normalize", true);
    IBlock* histogramFile = b.Add(p, "base", "doublematrix_to_file", "histogram_file");
    b.SetString(p, histogramFile, "filename", "classifier_tools_demo_histogram.txt");

    IBlock* subsample = b.Add(p, "QevML", "SubSampler", "subsample");
    b.SetInt(p, subsample, "Number Of Samples", kWindows);
    b.SetInt(p, subsample, "SamplingMode", kMean);
    IBlock* highest = b.Add(p, "base", "statistical_operation", "highest");
    b.SetInt(p, highest, "Type", kMaximum);
    IBlock* lowest = b.Add(p, "base", "statistical_operation", "lowest");
    b.SetInt(p, lowest, "Type", kMinimum);
    IBlock* join = b.Add(p, "base", "matrix_concatenate", "join");
    b.SetInt(p, join, "type", kDouble);
    b.SetInt(p, join, "mode", kByRow);
    IBlock* subsampledFile = b.Add(p, "base", "doublematrix_to_file", "subsampled_file");
    b.SetString(p, subsampledFile, "filename", "classifier_tools_demo_subsampled.txt");

    IBlock* vector = b.Add(p, "doublematrix_generator", "vector");
    b.SetDoubleMatrix(p, vector, "value", 1, kElements, [](std::int32_t, std::int32_t c) { return kVector[c]; });
    IBlock* ranges = b.Add(p, "doublematrix_generator", "ranges");
    b.SetDoubleMatrix(p, ranges, "value", kElements, 2, [](std::int32_t, std::int32_t c) { return c ? 10.0 : 0.0; });
    IBlock* rescale = b.Add(p, "QevML", "VectorRescaler", "rescale");
    IBlock* rescaledFile = b.Add(p, "base", "doublematrix_to_file", "rescaled_file");
    b.SetString(p, rescaledFile, "filename", "classifier_tools_demo_rescaled.txt");

    b.Link(p, tick, "bang", count, "Input");
    b.Link(p, tick, "bang", gate, "Input");
    b.LinkToSyncIn(p, count, "Output", sine);
    b.Link(p, gate, "Output", done, "Input");
    b.LinkToParameter(p, done, "Output", histogram, "Generate");
    b.LinkToParameter(p, done, "Output", subsample, "Generate");
    b.Link(p, sine, "OutputSignal", histogram, "inputValue");
    b.Link(p, histogram, "Histogram_0", histogramFile, "value");
    b.Link(p, sine, "OutputSignal", subsample, "inputValue");
    b.Link(p, subsample, "OutputSequence", highest, "Input Buffer ");
    b.Link(p, subsample, "OutputSequence", lowest, "Input Buffer ");
    b.Link(p, highest, "Result", join, "input1");
    b.Link(p, lowest, "Result", join, "input2");
    b.Link(p, join, "output", subsampledFile, "value");
    b.Link(p, vector, "output", rescale, "InputVector");
    b.Link(p, ranges, "output", rescale, "InputRanges");
    b.Link(p, rescale, "OutputVector", rescaledFile, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildClassifierToolsDemo); }
