// Builds the stream receiver example patch through the kernel library and
// saves it in the XML patch format: a live MPEG-TS stream received on a UDP
// port of the loopback, its frames counted into a text file beside the patch
// and the middle row of the last one written into a second.
//
//   receiver (streaming_receiver: "udp://127.0.0.1:41250", automatic
//             demuxer, 320 x 240, 8u BGR)
//     video_output -> samples (image_to_matrix: 240 x 960)
//       -> middle (matrix_extract, integer: row 120, all 960 columns)
//       -> row_file (intmatrix_to_file: "stream_receiver_demo_row.txt")
//     video_output -> frames (Counter: real, unbounded, from 1 by 1, nothing
//                     written at patch start)
//       -> row (Matrix Composer: 1 x 1) -> file ("stream_receiver_demo.txt")
//
// With a sender streaming the 320 x 240 test pattern at 25 frames a second to
// that port (e.g. ffmpeg -re -f lavfi -i testsrc=size=320x240:rate=25
// -c:v mpeg2video -g 1 -f mpegts udp://127.0.0.1:41250), a run of 3 s counts
// about 70 frames and the row crosses the pattern's colour bars.
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath and
// QevMediaManagement registered.
// Usage: qev_make_stream_receiver_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr const char* kUrl = "udp://127.0.0.1:41250";
constexpr std::int32_t kWidth = 320;
constexpr std::int32_t kHeight = 240;
constexpr std::int32_t kExtractInteger = 1;

counted_ref<IPatch> BuildStreamReceiverDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* receiver = b.Add(p, "base", "streaming_receiver", "receiver");
    b.SetString(p, receiver, "streaming_url", kUrl);
    b.SetSize2DInt(p, receiver, "size", kWidth, kHeight);

    IBlock* samples = b.Add(p, "base", "image_to_matrix", "samples");
    IBlock* middle = b.Add(p, "base", "matrix_extract", "middle");
    b.SetInt(p, middle, "type", kExtractInteger);
    b.SetInt(p, middle, "start_row", kHeight / 2);
    b.SetInt(p, middle, "start_column", 0);
    b.SetInt(p, middle, "size_row", 1);
    b.SetInt(p, middle, "size_column", kWidth * 3);
    IBlock* rowFile = b.Add(p, "base", "intmatrix_to_file", "row_file");
    b.SetString(p, rowFile, "filename", "stream_receiver_demo_row.txt");
    b.Link(p, receiver, "video_output", samples, "input_image");
    b.Link(p, samples, "output_matrix", middle, "input_matrix");
    b.Link(p, middle, "output_matrix", rowFile, "value");

    IBlock* frames = b.AddCountIntoFile(p, "frames", "stream_receiver_demo.txt");
    b.Link(p, receiver, "video_output", frames, "Input");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildStreamReceiverDemo); }
