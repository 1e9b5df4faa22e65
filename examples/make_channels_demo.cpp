// Builds the channels example patch through the kernel library and saves it
// in the XML patch format: the image generator's colour bars in BGR, split
// into their three channels by Extract Channel, composed back as RGB by
// Compose Channels and written by the write image block as a PNG file beside
// the patch.
//
//   bars (ImageGenerator: colour bars, 64 x 16, BGR, at patch start)
//     -> first, second, third (ExtractChannel: index 0, 1, 2)
//     -> rgb (MultipleGraylevelImgToRGB: RGB, inputs 1 to 3)
//     -> png (WriteImage: "channels_demo.png", format from the extension)
//
// The BGR image's first channel (blue) becomes the RGB image's red: the file
// holds the generator's bars with red and blue exchanged.
// The kernel folder must have QevBaseDatatypes and QevBaseImaging registered.
// Usage: qev_make_channels_demo <kernel library> <output file>
#include <stdexcept>

#include "examples/patch_builder.h"
#include "qev/ISize2D.h"

namespace {

using namespace Qev;

constexpr std::int32_t kColorBars = 1;
constexpr std::int32_t kBgr = 2;
constexpr std::int32_t kComposeRgb = 0;
constexpr std::int32_t kAutomatic = 36;

counted_ref<IPatch> BuildChannelsDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* bars = b.Add(p, "base", "image_generator", "bars");
    counted_ref<IDatatype> size(b.Services().CreateDatatype("base", "size2d_int"));
    dynamic_cast<ISize2DInt&>(*size.get()).SetValue(64, 16);
    if (!p.SetBlockParameterValue(bars, "size", size.get()))
        throw std::runtime_error("Parameter refused: size");
    b.SetInt(p, bars, "color_model", kBgr);
    b.SetInt(p, bars, "source_type", kColorBars);
    IBlock* rgb = b.Add(p, "base", "image_compose_channels", "rgb");
    b.SetInt(p, rgb, "color_model", kComposeRgb);
    const char* labels[] = {"first", "second", "third"};
    const char* inputs[] = {"input_video_stream_1", "input_video_stream_2", "input_video_stream_3"};
    for (int k = 0; k < 3; ++k) {
        IBlock* channel = b.Add(p, "base", "image_extract_channel", labels[k]);
        b.SetInt(p, channel, "index", k);
        b.Link(p, bars, "output_video_stream", channel, "input_video_stream");
        b.Link(p, channel, "output_video_stream", rgb, inputs[k]);
    }
    IBlock* png = b.Add(p, "base", "write_image", "png");
    b.SetString(p, png, "path", "channels_demo.png");
    b.SetInt(p, png, "image_file_type", kAutomatic);
    b.Link(p, rgb, "output_video_stream", png, "input");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildChannelsDemo); }
