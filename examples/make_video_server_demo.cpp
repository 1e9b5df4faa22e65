// Builds the video server example through the kernel library and saves it in
// the XML patch format: the image generator's ramp served by an
// HTTPVideoServer on a loopback port in the frame protocol, fetched back in
// the same patch by a GetFromHTTPVideoServer at every tick, and the mean grey
// level of what it decodes written to a text file beside the patch.
//
//   ramp (ImageGenerator: ramp along x, offset 0, slope 4, 64 x 16, BW,
//         8 bits, at patch start) -> serve (HTTPVideoServer: frame protocol,
//         127.0.0.1, TCP Port 41181, quality 95)
//   tick (every 20 ms) -> late (Delay: 0.1 s) -> fetch.refresh
//         (GetFromHTTPVideoServer: 127.0.0.1, TCP Port 41181, input 0,
//         64 x 16, BW)
//     -> statistics (GetImageStatistics) .output_mean
//     -> row (MatrixComposer: 1 x 1) -> file ("video_server_demo.txt")
//
// The ticks reach the client 0.1 s late, when the server has long held the
// ramp's frame; the file then holds the mean of the ramp, 126 / 255, within
// the JPEG's error.
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseImaging and
// QevSystem registered.
// Usage: qev_make_video_server_demo <kernel library> <output file>
#include <stdexcept>
#include <string>

#include "examples/patch_builder.h"
#include "qev/ISize2D.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 200000;  // 20 ms in 100-ns ticks
constexpr TIME kLate = 1000000;       // 0.1 s
constexpr std::int32_t kRamp = 5;
constexpr std::int32_t kBW = 0;
constexpr std::int32_t kHorizontal = 0;
constexpr std::int32_t kWidth = 64;
constexpr std::int32_t kHeight = 16;
constexpr std::int32_t kPort = 41181;
constexpr std::int32_t kQuality = 95;
constexpr std::int32_t kAllItems = 2;

void SetSize(examples::PatchBuilder& b, IPatch& p, IBlock* block)
{
    counted_ref<IDatatype> size(b.Services().CreateDatatype("base", "size2d_int"));
    dynamic_cast<ISize2DInt&>(*size.get()).SetValue(kWidth, kHeight);
    if (!p.SetBlockParameterValue(block, "size", size.get()))
        throw std::runtime_error("Parameter refused: size");
}

counted_ref<IPatch> BuildVideoServerDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* ramp = b.Add(p, "base", "image_generator", "ramp");
    SetSize(b, p, ramp);
    b.SetInt(p, ramp, "color_model", kBW);
    b.SetInt(p, ramp, "source_type", kRamp);
    b.SetInt(p, ramp, "axis", kHorizontal);
    b.SetDouble(p, ramp, "ramp_slope", 4.0);
    IBlock* serve = b.Add(p, "system", "video-server", "serve");
    b.SetBool(p, serve, "http-server", false);
    b.SetString(p, serve, "ip-address", "127.0.0.1");
    b.SetInt(p, serve, "tcp-port", kPort);
    b.SetInt(p, serve, "quality", kQuality);
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);
    IBlock* late = b.Add(p, "delay", "late");
    b.SetTime(p, late, "delay", kLate);
    IBlock* fetch = b.Add(p, "system", "get-from-video-server", "fetch");
    b.SetString(p, fetch, "ip-address", "127.0.0.1");
    b.SetInt(p, fetch, "tcp-port", kPort);
    SetSize(b, p, fetch);
    b.SetInt(p, fetch, "color_model", kBW);
    IBlock* statistics = b.Add(p, "base", "image_statistics", "statistics");
    IBlock* row = b.Add(p, "base", "Matrix Composer", "row");
    b.SetInt(p, row, "mode", kAllItems);
    b.SetInt(p, row, "Rows", 1);
    b.SetInt(p, row, "Columns", 1);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "video_server_demo.txt");

    b.Link(p, ramp, "output_video_stream", serve, "input0");
    b.Link(p, tick, "bang", late, "input");
    b.LinkToParameter(p, late, "output", fetch, "refresh");
    b.Link(p, fetch, "image_output", statistics, "input_video_stream");
    b.Link(p, statistics, "output_mean", row, "input_00");
    b.Link(p, row, "output", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildVideoServerDemo); }
