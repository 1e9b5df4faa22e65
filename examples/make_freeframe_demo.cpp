// Builds the FreeFrame example patch through the kernel library and saves it
// in the XML patch format: a grey ramp made a BGR picture, inverted by a
// FreeFrame plug-in and written back as a matrix to a text file beside the
// patch.
//
//   ramp (4 x 4 double matrix: (4 r + c) / 15)
//     -> picture (MatrixDisplay: grey, the matrix on the value channel, 4 x 4)
//     -> colour (GrayToColor: BGR, white, so each channel is the grey level)
//     -> invert (FreeFrame10Effect_invert: the plug-in "invert.so" of the
//        folder FreeFramePlugins beside the FreeFrame module, which inverts
//        every byte of the frame in place)
//     -> samples (ImageToMatrix)
//     -> file (WriteMatrixToFile - int: "freeframe_demo.txt")
//
// The ramp's grey levels are 17 (4 r + c); the file holds 255 - 17 (4 r + c)
// three times a pixel, 4 rows of 12.
// The kernel folder must have QevBaseDatatypes, QevBase and QevFreeFrame
// registered, and the build puts the test plug-in beside the module.
// Usage: qev_make_freeframe_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kSize = 4;
constexpr double kLevels = 15.0;
constexpr std::int32_t kBGR = 1;

counted_ref<IPatch> BuildFreeFrameDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* ramp = b.Add(p, "doublematrix_generator", "ramp");
    b.SetDoubleMatrix(p, ramp, "value", kSize, kSize,
                      [](std::int32_t r, std::int32_t c) { return (kSize * r + c) / kLevels; });
    IBlock* picture = b.AddGreyPicture(p, "picture", ramp, "output", kSize, kSize);
    IBlock* colour = b.Add(p, "base", "GrayToColor", "colour");
    b.SetInt(p, colour, "color_model", kBGR);
    for (const char* fraction : {"red", "green", "blu"})
        b.SetDouble(p, colour, fraction, 1.0);
    IBlock* invert = b.Add(p, "FreeFrame", "FreeFrame10Effect_invert", "invert");
    IBlock* samples = b.Add(p, "base", "image_to_matrix", "samples");
    IBlock* file = b.Add(p, "base", "intmatrix_to_file", "file");
    b.SetString(p, file, "filename", "freeframe_demo.txt");

    b.Link(p, picture, "OutputImage", colour, "input_image");
    b.Link(p, colour, "output_image", invert, "input1");
    b.Link(p, invert, "output", samples, "input_image");
    b.Link(p, samples, "output_matrix", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildFreeFrameDemo); }
