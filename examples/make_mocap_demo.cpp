// Builds the motion-capture example patch through the kernel library and
// saves it in the XML patch format, with the C3D file it plays beside it
// (mocap_demo.c3d: three markers M1, M2 and M3 going round circles, 100
// frames at 100 frames per second, float form): the file's frames read one
// per bang and recorded into a Qualisys TSV file.
//
//   clock (ClockGenerator of catalog "base": a bang every 10 ms)
//     -> reader.input_read (QualisysC3DReader: "mocap_demo.c3d", Bang, past
//        the end NoOutput)
//     reader.output_labelled_set -> writer (QualisysTSVWriter:
//        "mocap_demo.tsv", labels of the first frame, the frame number
//        column)
//
// Marker i (0, 1, 2) of frame k stands at radius 100 (i + 1) from the z axis,
// at the angle 2 pi k / 100 + i pi / 3, at height 50 i. Both file names are
// relative: the files are beside the patch file.
//
// The kernel folder must have QevBaseDatatypes, QevBase and QevVarlo
// registered.
// Usage: qev_make_mocap_demo <kernel library> <output file>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "catalogs/varlo/testing/c3d_writer.h"
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr TIME kClockPeriod = 100000;  // 10 ms in 100-ns ticks
constexpr std::int32_t kBang = 0;
constexpr std::int32_t kNoOutput = 3;
constexpr std::int32_t kFrames = 100;
constexpr float kRate = 100.0f;
constexpr const char* kMotionFile = "mocap_demo.c3d";
constexpr const char* kRecording = "mocap_demo.tsv";

bool WriteMotionFile(const std::filesystem::path& folder)
{
    varlo::testing::C3DWriter writer;
    writer.points = 3;
    writer.labels = {"M1", "M2", "M3"};
    writer.labelLength = 2;
    writer.rate = kRate;
    for (std::int32_t k = 0; k < kFrames; ++k) {
        std::vector<std::array<float, 3>> frame;
        for (std::int32_t i = 0; i < 3; ++i) {
            const double angle = 2.0 * std::numbers::pi * k / kFrames + i * std::numbers::pi / 3.0;
            const double radius = 100.0 * (i + 1);
            frame.push_back({static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle)),
                             50.0f * static_cast<float>(i)});
        }
        writer.frames.push_back(frame);
    }
    const std::vector<std::uint8_t> bytes = writer.Bytes();
    std::ofstream out(folder / kMotionFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

counted_ref<IPatch> BuildMocapDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* clock = b.Add(p, "base", "ClockGenerator", "clock");
    b.SetBool(p, clock, "Periodic", true);
    b.SetTime(p, clock, "Period", kClockPeriod);
    IBlock* reader = b.Add(p, "Varlo", "QualisysC3DReader", "reader");
    b.SetString(p, reader, "file_name", kMotionFile);
    b.SetInt(p, reader, "read_mode", kBang);
    b.SetInt(p, reader, "eof_mode", kNoOutput);
    b.Link(p, clock, "BangOut", reader, "input_read");
    IBlock* writer = b.Add(p, "Varlo", "QualisysTSVWriter", "writer");
    b.SetString(p, writer, "file_name", kRecording);
    b.Link(p, reader, "output_labelled_set", writer, "input_labelled_set");
    return patch;
}

}  // namespace

int main(int argc, char** argv)
{
    return Qev::examples::WritePatchAndBeside(argc, argv, &BuildMocapDemo, &WriteMotionFile, "the motion file");
}
