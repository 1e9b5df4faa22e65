#pragma once
// The files the file player's tests play, made by the ffmpeg command in the
// test's folder: a 1 s tone of 440 Hz (stereo, 44100 Hz) as WAV, MP3 and
// Ogg Vorbis, and a text file named .wav.
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/files/programs.h"
#include "common/files/test_folder.h"

namespace Qev::directx::testing {

inline bool MakeTone(const std::string& path, const char* codec)
{
    return tqc::RunProgram({QEV_FFMPEG, "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "sine=frequency=440:duration=1:sample_rate=44100", "-ac", "2", "-c:a", codec, path}) == 0;
}

struct ToneFiles {
    explicit ToneFiles(const tqc::testing::TestFolder& folder)
        : wav(folder / "tone.wav"), mp3(folder / "tone.mp3"), ogg(folder / "tone.ogg"), text(folder / "text.wav")
    {
        made = MakeTone(wav, "pcm_s16le") && MakeTone(mp3, "libmp3lame") && MakeTone(ogg, "libvorbis");
        std::ofstream(text) << "This is no sound file.\n";
    }
    std::string wav, mp3, ogg, text;
    bool made = false;
};

}  // namespace Qev::directx::testing
