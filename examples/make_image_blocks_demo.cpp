// Builds the image blocks example patch through the kernel library and saves
// it in the XML patch format: a matrix made into a grey picture by
// MapMatrixToImage feeds the image blocks of catalog "base".
//
//   ramp (16 x 16 double matrix, every tick) -> picture (MapMatrixToImage:
//        grey: the ramp on the value channel, 64 x 48) -> tint (GrayToColor: orange, BGR)
//   tint -> histogram (HistogramSimple);  tint -> samples (ImageToMatrix)
//   tint -> keystone (KeyStoneCorrection) -> mirror (MagicMirror)
//        -> field (ExtractImageField) -> halves (ImageSplit: at column 16)
//        -> describe (ImageGetDescription: the left part's width)
//   ramp -> raw (MapMatrixToImage, grey, 320 x 240) -> mosaic (BayerToRgb)
//        -> chart (ImageMatrixGraph: the ramp's 16 rows over the colour
//           picture, without labels)
//
// The blocks that work on their input in place (mosaic, mirror, chart) each
// have an image that no other block reads.
//
// The kernel folder must have QevBaseDatatypes and QevBase registered.
// Usage: qev_make_image_blocks_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kRampSize = 16;
constexpr std::int32_t kPictureWidth = 64;
constexpr std::int32_t kPictureHeight = 48;
constexpr std::int32_t kSplitAt = 16;
// Sixteen strips, one a row of the ramp, without labels.
constexpr std::int32_t kChartWidth = 320;
constexpr std::int32_t kChartHeight = 240;
constexpr std::int32_t kTintBGR = 1;
constexpr double kTintRed = 1.0;
constexpr double kTintGreen = 0.5;

// The ramp: rising along each row, falling down the columns, in [0, 1].
void SetRamp(examples::PatchBuilder& b, IPatch& patch, IBlock* generator)
{
    b.SetDoubleMatrix(patch, generator, "value", kRampSize, kRampSize, [](std::int32_t r, std::int32_t c) {
        return double(c + kRampSize - 1 - r) / (2 * (kRampSize - 1));
    });
}

counted_ref<IPatch> BuildImageBlocksDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* ramp = b.Add(p, "doublematrix_generator", "ramp");
    SetRamp(b, p, ramp);
    b.SetBool(p, ramp, "continuous_output", true);
    const auto grey = [&](const char* label, std::int32_t width, std::int32_t height) {
        return b.AddGreyPicture(p, label, ramp, "output", width, height);
    };
    IBlock* picture = grey("picture", kPictureWidth, kPictureHeight);
    IBlock* tint = b.Add(p, "base", "GrayToColor", "tint");
    b.SetInt(p, tint, "color_model", kTintBGR);
    b.SetDouble(p, tint, "red", kTintRed);
    b.SetDouble(p, tint, "green", kTintGreen);
    b.Link(p, picture, "OutputImage", tint, "input_image");
    IBlock* histogram = b.Add(p, "base", "Histogram", "histogram");
    b.Link(p, tint, "output_image", histogram, "input_image");
    IBlock* samples = b.Add(p, "base", "image_to_matrix", "samples");
    b.Link(p, tint, "output_image", samples, "input_image");
    IBlock* keystone = b.Add(p, "base", "keystone", "keystone");
    b.Link(p, tint, "output_image", keystone, "input_image");
    IBlock* mirror = b.Add(p, "base", "MagicMirror", "mirror");
    b.Link(p, keystone, "output_image", mirror, "input_image");
    IBlock* field = b.Add(p, "base", "ImageExtractEvenOdd", "field");
    b.Link(p, mirror, "input_image", field, "input_image");
    IBlock* halves = b.Add(p, "base", "Split", "halves");
    b.SetInt(p, halves, "param_pos", kSplitAt);
    b.Link(p, field, "output_image", halves, "input_image");
    IBlock* describe = b.Add(p, "base", "image_getdescription", "describe");
    b.Link(p, halves, "output_image_lb", describe, "input_image");

    IBlock* raw = grey("raw", kChartWidth, kChartHeight);
    IBlock* mosaic = b.Add(p, "base", "Bayer2RBG", "mosaic");
    b.Link(p, raw, "OutputImage", mosaic, "INPUT_MATRIX");
    IBlock* chart = b.Add(p, "base", "DrawTable", "chart");
    b.SetBool(p, chart, "Label", false);
    b.Link(p, mosaic, "INPUT_MATRIX", chart, "InputImage");
    b.Link(p, ramp, "output", chart, "InputData00");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildImageBlocksDemo); }
