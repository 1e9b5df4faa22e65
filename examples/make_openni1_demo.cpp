// Builds the OpenNI 1 example patch through the kernel library and saves it
// in the XML patch format, with the recording it replays beside it: five
// depth frames of the OpenNI 2 Dummy device (320 x 240 @ 30), recorded by the
// tests' recorder program.
//
//   player (OniPlayer: "openni1_demo.oni", no skeleton, repeat, no delay)
//     .DepthMap -> samples (image_to_matrix: 240 x 320, the depth x 4)
//     -> corner (matrix_extract, integer: rows 0 to 15, columns 0 to 15)
//     -> file (intmatrix_to_file: "openni1_demo.txt")
//
// The Dummy device's depth frame holds 2000 mm in row 0 and, below it, a
// corner spot of 1000 + 3 (x - y) mm that grows by a pixel a frame; the
// player outputs every value x 4. The recording has no colour and no
// infrared stream, which the player reports as warnings. The kernel folder
// must have QevBaseDatatypes, QevBase and QevRGB-D_OpenNI registered.
// Usage: qev_make_openni1_demo <kernel library> <output file>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/files/programs.h"
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr const char* kRecording = "openni1_demo.oni";
constexpr const char* kRecordedFrames = "5";
constexpr std::int32_t kNoSkeleton = 0;
constexpr std::int32_t kCorner = 16;
constexpr std::int32_t kExtractInteger = 1;

counted_ref<IPatch> BuildOpenNI1Demo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* player = b.Add(p, "RGB-D_OpenNI", "OniPlayer", "player");
    b.SetString(p, player, "File_Path", kRecording);
    b.SetInt(p, player, "Skeleton_Type", kNoSkeleton);
    b.SetBool(p, player, "Repeat", true);
    b.SetDouble(p, player, "Playback_Speed", 0.0);
    IBlock* samples = b.Add(p, "base", "image_to_matrix", "samples");
    IBlock* corner = b.Add(p, "base", "matrix_extract", "corner");
    b.SetInt(p, corner, "type", kExtractInteger);
    b.SetInt(p, corner, "start_row", 0);
    b.SetInt(p, corner, "start_column", 0);
    b.SetInt(p, corner, "size_row", kCorner);
    b.SetInt(p, corner, "size_column", kCorner);
    IBlock* file = b.Add(p, "base", "intmatrix_to_file", "file");
    b.SetString(p, file, "filename", "openni1_demo.txt");
    b.Link(p, player, "DepthMap", samples, "input_image");
    b.Link(p, samples, "output_matrix", corner, "input_matrix");
    b.Link(p, corner, "output_matrix", file, "value");
    return patch;
}

bool WriteRecording(const std::filesystem::path& folder)
{
    return tqc::RunProgram({QEV_OPENNI1_TEST_RECORDER, (folder / kRecording).string(), kRecordedFrames}) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    return Qev::examples::WritePatchAndBeside(argc, argv, &BuildOpenNI1Demo, &WriteRecording, kRecording);
}
