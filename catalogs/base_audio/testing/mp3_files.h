#pragma once
// The MP3 files of the MP3 tests and benchmark, made by the ffmpeg command in
// a folder of the program's own when first asked for, and their samples as
// the ffmpeg command decodes them (interleaved signed 16-bit):
//
//   tone.mp3       2 s at 44.1 kHz, stereo: 440 Hz left, 660 Hz right
//   mono.mp3       1 s at 22.05 kHz, mono, 440 Hz
//   short.mp3      0.5 s at 22.05 kHz, mono, 440 Hz
//   truncated.mp3  the first 9000 bytes of tone.mp3
//   random.mp3     4096 bytes of a fixed pseudo-random sequence
//   empty.mp3      no bytes
//   long.mp3       10 minutes at 44.1 kHz, stereo: 440 Hz and 661 Hz
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/files/programs.h"
#include "common/files/test_bytes.h"
#include "common/files/test_folder.h"

namespace Qev::testing::mp3 {

inline const tqc::testing::TestFolder& Folder()
{
    static const tqc::testing::TestFolder folder;
    return folder;
}

using Arguments = std::vector<std::string>;

// The ffmpeg command with the arguments, quiet.
inline bool Run(const Arguments& arguments)
{
    Arguments command = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::string line;
    for (const std::string& argument : command)
        line += " " + argument;
    tqc::ProgramOptions quiet;
    quiet.out = quiet.err = tqc::ProgramStream::kDiscard;
    const int status = tqc::RunProgram(std::move(command), quiet);
    EXPECT_EQ(status, 0) << line;
    return status == 0;
}

// A stereo sine pair or a mono sine, encoded as MP3 into the file.
inline Arguments Tones(double seconds, int rate, double left, double right, const std::string& path)
{
    const std::string length = ":duration=" + std::to_string(seconds) + ":sample_rate=" + std::to_string(rate);
    Arguments arguments = {"-f", "lavfi", "-i", "sine=frequency=" + std::to_string(left) + length};
    if (right > 0)
        arguments.insert(arguments.end(), {"-f", "lavfi", "-i", "sine=frequency=" + std::to_string(right) + length,
                                           "-filter_complex", "[0:a][1:a]amerge=inputs=2"});
    arguments.insert(arguments.end(), {"-c:a", "libmp3lame", "-b:a", "128k", path});
    return arguments;
}

// The file's path (made on first use).
inline std::string File(const std::string& name)
{
    const auto& folder = Folder();
    const std::string path = folder / name;
    if (std::filesystem::exists(path))
        return path;
    if (name == "tone.mp3") {
        Run(Tones(2, 44100, 440, 660, path));
    } else if (name == "mono.mp3") {
        Run(Tones(1, 22050, 440, 0, path));
    } else if (name == "short.mp3") {
        Run(Tones(0.5, 22050, 440, 0, path));
    } else if (name == "long.mp3") {
        Run(Tones(600, 44100, 440, 661, path));
    } else if (name == "truncated.mp3") {
        folder.Write(name, tqc::testing::ReadAll(File("tone.mp3")).substr(0, 9000));
    } else if (name == "random.mp3") {
        folder.Write(name, tqc::testing::PseudoRandomBytes(4096));
    } else if (name == "empty.mp3") {
        folder.Write(name, "");
    } else {
        ADD_FAILURE() << "no MP3 test file " << name;
    }
    return path;
}

// The file's samples as the ffmpeg command decodes them.
inline std::vector<std::int16_t> Decoded(const std::string& path)
{
    const std::string raw = path + ".s16";
    if (!std::filesystem::exists(raw) && !Run({"-i", path, "-f", "s16le", "-acodec", "pcm_s16le", raw}))
        return {};
    const std::string bytes = tqc::testing::ReadAll(raw);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

}  // namespace Qev::testing::mp3
