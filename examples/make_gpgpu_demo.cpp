// Builds the GPGPU example patch through the kernel library and saves it in
// the XML patch format: a BGRA ramp taken to video memory and back, through
// the performance-test block's default program, and written as a matrix to
// a text file beside the patch; beside it a colour from the RGB generator
// written as a row.
//
//   ramp (ImageGenerator: grey, 64 x 48, horizontal ramp of slope 4: 4 x)
//     -> red (GrayToColor: BGR, red 1: the ramp in the first byte of each
//        pixel, the others 0)
//     -> bgra (ImageConverter: BGRA, the fourth byte 0)
//     -> upload (HostToOpenGLDevice) -> download (OpenGLDeviceToHost)
//     -> exchange (PerformanceTest: the default program exchanges the first
//        and third channels: (0, 0, 4 x, 0))
//     -> samples (ImageToMatrix) -> file (WriteMatrixToFile - int:
//        "gpgpu_demo.txt", 48 rows of 64 x 4)
//   colour (RGBGenerator: 0.25, 0.5, 0.75)
//     -> parts (ColorToRGB: an RGB colour in, three fractions out)
//     -> row (MatrixComposer: 1 x 3) -> rgb (WriteMatrixToFile - double:
//        "gpgpu_demo_rgb.txt")
//
// The GPU blocks run on the module's OpenGL context (EGL without a display).
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath,
// QevBaseImaging and QevGPGpu registered.
// Usage: qev_make_gpgpu_demo <kernel library> <output file>
#include <string>

#include "examples/patch_builder.h"
#include "qev/IImageInitInfo.h"

namespace {

using namespace Qev;

constexpr std::int32_t kWidth = 64;
constexpr std::int32_t kHeight = 48;
constexpr std::int32_t kBW = 0;
constexpr double kSlope = 4.0;
constexpr std::int32_t kGrayToBgr = 1;
// The converter's colour models come after "the input's" (0).
constexpr std::int32_t kConvertToBgra = COLOR_MODEL_BGRA + 1;
constexpr std::int32_t kRgbColourIn = 2;
constexpr std::int32_t kFractionsOut = 0;
constexpr std::int32_t kAllItems = 2;

counted_ref<IPatch> BuildGpgpuDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* ramp = b.AddHorizontalRamp(p, "ramp", kWidth, kHeight, kBW, kSlope);
    IBlock* red = b.Add(p, "base", "GrayToColor", "red");
    b.SetInt(p, red, "color_model", kGrayToBgr);
    b.SetDouble(p, red, "red", 1.0);
    IBlock* bgra = b.Add(p, "base", "image_converter", "bgra");
    b.SetInt(p, bgra, "color_model", kConvertToBgra);
    IBlock* upload = b.Add(p, "gpgpu", "host_to_opengl_device", "upload");
    IBlock* download = b.Add(p, "gpgpu", "opengl_device_to_host", "download");
    IBlock* exchange = b.Add(p, "gpgpu", "performance_test", "exchange");
    IBlock* samples = b.Add(p, "base", "image_to_matrix", "samples");
    IBlock* file = b.Add(p, "base", "intmatrix_to_file", "file");
    b.SetString(p, file, "filename", "gpgpu_demo.txt");

    IBlock* colour = b.Add(p, "gpgpu", "rgb_generator", "colour");
    b.SetDouble(p, colour, "red", 0.25);
    b.SetDouble(p, colour, "green", 0.5);
    b.SetDouble(p, colour, "blue", 0.75);
    IBlock* parts = b.Add(p, "base", "ColorToRGB", "parts");
    b.SetInt(p, parts, "InputType", kRgbColourIn);
    b.SetInt(p, parts, "OutputType", kFractionsOut);
    IBlock* row = b.Add(p, "base", "Matrix Composer", "row");
    b.SetInt(p, row, "mode", kAllItems);
    b.SetInt(p, row, "Rows", 1);
    b.SetInt(p, row, "Columns", 3);
    IBlock* rgb = b.Add(p, "base", "doublematrix_to_file", "rgb");
    b.SetString(p, rgb, "filename", "gpgpu_demo_rgb.txt");

    b.Link(p, ramp, "output_video_stream", red, "input_image");
    b.Link(p, red, "output_image", bgra, "input");
    b.Link(p, bgra, "output", upload, "image");
    b.Link(p, upload, "gpu_image", download, "gpu_image");
    b.Link(p, download, "image", exchange, "image");
    b.Link(p, exchange, "mask", samples, "input_image");
    b.Link(p, samples, "output_matrix", file, "value");
    b.Link(p, colour, "output_rgb", parts, "InputRGB");
    b.Link(p, parts, "OutputR", row, "input_00");
    b.Link(p, parts, "OutputG", row, "input_01");
    b.Link(p, parts, "OutputB", row, "input_02");
    b.Link(p, row, "output", rgb, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildGpgpuDemo); }
