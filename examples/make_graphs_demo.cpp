// Builds the graphs example patch through the kernel library and saves it in
// the XML patch format: a ramp and a sine plotted by a scrolling scalar
// graph over a grey picture, and a 3 x 5 matrix plotted row by row by a
// matrix graph over another; each picture turned into an integer matrix and
// written as a matrix text file beside the patch.
//
//   tick (a bang every 2 ms) -> count (Counter: 1 to 40, bounded: the ramp)
//        -> sine.sync-in (SignalGenerator: sine of 20 samples a cycle,
//                          amplitude 10)
//   count -> backdrop.sync-in (matrix generator: 0.25) -> picture
//        (MatrixDisplay: 240 x 160, grey, the values on V)
//   count, sine, picture -> scalar_graph (ScalarValueVsSampleOverlay: two
//        inputs "ramp" and "sine", Scrolling, 20 visible samples, Y range
//        [-12, 42] fixed, the plot background transparent)
//        -> scalar_samples (ImageToMatrix)
//        -> scalar_file (WriteMatrixToFile - int: "graphs_demo_scalar.txt")
//   rows (matrix generator: 3 x 5, row r, column c = (r + 1) c), and
//   count -> matrix_backdrop.sync-in (0.25) -> matrix_picture (the same)
//        -> matrix_graph (MatrixValueVsIndexOverlay: by row, Y range
//           [-1, 13] fixed, the plot background transparent)
//        -> matrix_samples (ImageToMatrix)
//        -> matrix_file (WriteMatrixToFile - int: "graphs_demo_matrix.txt")
//
// Once the count has stopped at 40 the scalar graph shows samples 1 to 40 at
// x 0 to 39, X range [20, 40]: the ramp (sample k is k) in plot 1's green,
// the sine (sample k is 10 sin(2 pi (k - 1) / 20)) in plot 2's red; the
// matrix graph its three rows of five points, X range [0, 5], in green, red
// and blue. Where no line passes, the plot area shows the grey picture (64).
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseImaging,
// QevSystem and QevGraphs registered.
// Usage: qev_make_graphs_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 20000;  // 2 ms in 100-ns ticks
constexpr double kSamples = 40;
constexpr std::int32_t kSamplesPerCycle = 20;
constexpr double kSineAmplitude = 10;
constexpr std::int32_t kDouble = 0;
constexpr std::int32_t kSine = 2;
constexpr std::int32_t kPictureWidth = 240;
constexpr std::int32_t kPictureHeight = 160;
constexpr double kBackdrop = 0.25;
constexpr std::int32_t kScrolling = 1;
constexpr std::int32_t kVisibleSamples = 20;
constexpr std::int32_t kFixed = 0;
constexpr std::int32_t kByRow = 0;

// A grey picture of the backdrop level, made anew at every count: once the
// count has stopped, nothing more is drawn or written.
IBlock* AddBackdrop(examples::PatchBuilder& b, IPatch& p, IBlock* count, const char* matrix, const char* picture)
{
    IBlock* backdrop = b.Add(p, "doublematrix_generator", matrix);
    b.SetDoubleMatrix(p, backdrop, "value", 2, 2, [](std::int32_t, std::int32_t) { return kBackdrop; });
    b.LinkToSyncIn(p, count, "Output", backdrop);
    return b.AddGreyPicture(p, picture, backdrop, "output", kPictureWidth, kPictureHeight);
}

// The graph's Y range fixed, its plot background transparent.
void OverThePicture(examples::PatchBuilder& b, IPatch& p, IBlock* graph, double minimum, double maximum)
{
    b.SetBool(p, graph, "plot_bgnd_fill_transparent", true);
    b.SetInt(p, graph, "y_axis_range_mode", kFixed);
    b.SetDouble(p, graph, "y_axis_range_min", minimum);
    b.SetDouble(p, graph, "y_axis_range_max", maximum);
}

// The graph's picture written as an integer matrix beside the patch.
void WrittenBeside(examples::PatchBuilder& b, IPatch& p, IBlock* graph, const char* samplesLabel,
                   const char* fileLabel, const char* file)
{
    IBlock* samples = b.Add(p, "base", "image_to_matrix", samplesLabel);
    IBlock* writer = b.Add(p, "base", "intmatrix_to_file", fileLabel);
    b.SetString(p, writer, "filename", file);
    b.Link(p, graph, "output_image", samples, "input_image");
    b.Link(p, samples, "output_matrix", writer, "value");
}

counted_ref<IPatch> BuildGraphsDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* count = b.AddTickedCount(p, kTickPeriod, 1, kSamples);
    IBlock* sine = b.Add(p, "base", "SignalGenerator", "sine");
    b.SetInt(p, sine, "OutputType", kDouble);
    b.SetInt(p, sine, "WaveformType", kSine);
    b.SetInt(p, sine, "SignalFrequency", 1);
    b.SetInt(p, sine, "SamplingFrequency", kSamplesPerCycle);
    b.SetDouble(p, sine, "SignalAmplitude", kSineAmplitude);
    b.LinkToSyncIn(p, count, "Output", sine);

    IBlock* picture = AddBackdrop(b, p, count, "backdrop", "picture");
    IBlock* scalar = b.Add(p, "system", "scalar_value_vs_sample_graph_overlay", "scalar_graph");
    b.SetInt(p, scalar, "num_inputs", 2);
    b.SetString(p, scalar, "plot_1_label", "ramp");
    b.SetString(p, scalar, "plot_2_label", "sine");
    b.SetInt(p, scalar, "x_axis_mode", kScrolling);
    b.SetInt(p, scalar, "num_visible_samples", kVisibleSamples);
    OverThePicture(b, p, scalar, -12, 42);
    b.Link(p, picture, "OutputImage", scalar, "input_image");
    b.Link(p, count, "Output", scalar, "input_1");
    b.Link(p, sine, "OutputSignal", scalar, "input_2");
    WrittenBeside(b, p, scalar, "scalar_samples", "scalar_file", "graphs_demo_scalar.txt");

    IBlock* rows = b.Add(p, "doublematrix_generator", "rows");
    b.SetDoubleMatrix(p, rows, "value", 3, 5, [](std::int32_t r, std::int32_t c) { return (r + 1.0) * c; });
    IBlock* matrixPicture = AddBackdrop(b, p, count, "matrix_backdrop", "matrix_picture");
    IBlock* matrix = b.Add(p, "system", "matrix_value_vs_index_graph_overlay", "matrix_graph");
    b.SetInt(p, matrix, "sample_mode", kByRow);
    OverThePicture(b, p, matrix, -1, 13);
    b.Link(p, matrixPicture, "OutputImage", matrix, "input_image");
    b.Link(p, rows, "output", matrix, "input");
    WrittenBeside(b, p, matrix, "matrix_samples", "matrix_file", "graphs_demo_matrix.txt");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildGraphsDemo); }
