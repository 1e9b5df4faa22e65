// Builds the video capture example patch through the kernel library and saves
// it in the XML patch format: the frames of the first capture device, taken
// as YUYV images of 352 x 288, and their histogram written to a text file
// beside the patch.
//
//   grabber (FrameGrabber: YUYV, 352 x 288, 25 frames per second)
//     -> histogram (Histogram: counts, 2 x 256, luma then chroma)
//     -> file ("video_capture_demo.txt")
//
// Run with QEV_V4L2_SIMULATED=1 the camera is the simulated one, whose frame
// k holds byte i = (i + k) mod 256: every frame's luma samples take the 128
// values of the parity of k and its chroma samples the 128 others, 792 times
// each. On a machine with a camera, its own frames are counted.
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath,
// QevSystem and QevSystemDirectX registered.
// Usage: qev_make_video_capture_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kYuyvItem = 4;

counted_ref<IPatch> BuildVideoCaptureDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* grabber = b.Add(p, "system", "wdmvideo_input", "grabber");
    b.SetInt(p, grabber, "color_model", kYuyvItem);
    IBlock* histogram = b.Add(p, "base", "Histogram", "histogram");
    b.SetBool(p, histogram, "normalized", false);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "video_capture_demo.txt");

    b.Link(p, grabber, "video_stream", histogram, "input_image");
    b.Link(p, histogram, "output_matrix", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildVideoCaptureDemo); }
