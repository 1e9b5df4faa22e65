// Builds the rainbow example patch through the kernel library and saves it in
// the XML patch format: a 16 x 16 matrix of the grey levels 0 to 255, row by
// row, made an 8-bit BW image by Matrix To Image (double), coloured by Gray To
// Rainbow and written by the write image block as a PNG file beside the
// patch.
//
//   levels (doublematrix_generator: 16 x 16, level 16 r + c as a fraction
//           of the 8-bit full scale, level / 255)
//     -> grey (MatrixToImage - double: 8 bits unsigned)
//     -> colours (ColorBlobs)
//     -> png (WriteImage: "rainbow_demo.png", format from the extension)
//
// The image's pixel-model conversion takes floats from 0 to 1 onto 0 to 255,
// so pixel (c, r) has the level 16 r + c and the file shows the whole colour
// table, one level a pixel.
// The kernel folder must have QevBaseDatatypes and QevBaseImaging registered.
// Usage: qev_make_rainbow_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kSide = 16;
constexpr std::int32_t kEightBits = 0;
constexpr std::int32_t kAutomatic = 36;

counted_ref<IPatch> BuildRainbowDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* levels = b.Add(p, "doublematrix_generator", "levels");
    b.SetDoubleMatrix(p, levels, "value", kSide, kSide,
                      [](std::int32_t r, std::int32_t c) { return (kSide * r + c) / 255.0; });
    IBlock* grey = b.Add(p, "base", "double_matrix_to_image", "grey");
    b.SetInt(p, grey, "pixel_model", kEightBits);
    IBlock* colours = b.Add(p, "base", "GrayToRainbow", "colours");
    IBlock* png = b.Add(p, "base", "write_image", "png");
    b.SetString(p, png, "path", "rainbow_demo.png");
    b.SetInt(p, png, "image_file_type", kAutomatic);
    b.Link(p, levels, "output", grey, "input_video_stream");
    b.Link(p, grey, "output_video_stream", colours, "Input");
    b.Link(p, colours, "Output", png, "input");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildRainbowDemo); }
