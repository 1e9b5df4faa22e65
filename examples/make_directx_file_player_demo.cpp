// Builds the DirectX file player example patch through the kernel library and
// saves it in the XML patch format, with the wave file it plays beside it
// (directx_file_player_demo.wav: one second of a 440 Hz sine at half scale,
// mono, 16 bits, 8000 samples per second): the FilePlayer block plays the
// file on the default render endpoint from the patch's start; each end of the
// file is counted and the count written to a text file beside the patch.
//
//   player (FilePlayer: "directx_file_player_demo.wav", status Playing)
//     .end-of-stream -> ends (Counter: real, from 1 by 1)
//     -> count (MatrixComposer: 1 x 1)
//     -> file (WriteMatrixToFile - double: "directx_file_player_demo.txt")
//
// Both file names are relative: the files are beside the patch file.
//
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath and
// QevSystemDirectX registered.
// Usage: qev_make_directx_file_player_demo <kernel library> <output file>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr const char* kSoundFile = "directx_file_player_demo.wav";
constexpr const char* kCountFile = "directx_file_player_demo.txt";
constexpr std::int32_t kPlaying = 0;
constexpr std::int32_t kRealCounter = 1;
constexpr std::int32_t kNo = 0;

// The sound file: 8000 frames of 0.5 x full scale at 440 Hz.
constexpr std::uint32_t kRate = 8000;
constexpr std::uint32_t kFrames = 8000;
constexpr double kFrequency = 440.0;
constexpr double kAmplitude = 0.5;

std::string LittleEndian(std::uint32_t value, int bytes)
{
    std::string text;
    for (int i = 0; i < bytes; ++i)
        text.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return text;
}

bool WriteSoundFile(const std::filesystem::path& folder)
{
    std::string samples;
    for (std::uint32_t n = 0; n < kFrames; ++n) {
        const double value = kAmplitude * std::sin(2.0 * std::numbers::pi * kFrequency * n / kRate);
        samples += LittleEndian(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(value * 32767.0))), 2);
    }
    const std::string format = LittleEndian(1, 2) + LittleEndian(1, 2) + LittleEndian(kRate, 4) +
                               LittleEndian(kRate * 2, 4) + LittleEndian(2, 2) + LittleEndian(16, 2);
    const std::string chunks = "fmt " + LittleEndian(static_cast<std::uint32_t>(format.size()), 4) + format + "data" +
                               LittleEndian(static_cast<std::uint32_t>(samples.size()), 4) + samples;
    std::ofstream out(folder / kSoundFile, std::ios::binary | std::ios::trunc);
    out << "RIFF" << LittleEndian(static_cast<std::uint32_t>(chunks.size() + 4), 4) << "WAVE" << chunks;
    return static_cast<bool>(out);
}

counted_ref<IPatch> BuildFilePlayerDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* player = b.Add(p, "system", "file_player", "player");
    b.SetString(p, player, "filename", kSoundFile);
    b.SetInt(p, player, "status", kPlaying);
    IBlock* ends = b.Add(p, "base", "Counter", "ends");
    b.SetInt(p, ends, "Type", kRealCounter);
    b.SetDouble(p, ends, "Begin", 1.0);
    b.SetDouble(p, ends, "Step", 1.0);
    b.SetInt(p, ends, "ActivateOnPatchStart", kNo);
    IBlock* count = b.Add(p, "base", "Matrix Composer", "count");
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", kCountFile);
    b.Link(p, player, "end-of-stream", ends, "Input");
    b.Link(p, ends, "Output", count, "input_00");
    b.Link(p, count, "output", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv)
{
    return Qev::examples::WritePatchAndBeside(argc, argv, &BuildFilePlayerDemo, &WriteSoundFile, "the sound file");
}
