#pragma once
// The media files of the media tests, made by the ffmpeg command when a test
// first asks for them, in a folder of the test program's own:
//
//   grey_ffv1.mkv     64 x 48, 25 fps, 2 s; frame n is grey, level 4n
//                     (FFV1, lossless, in Matroska)
//   grey_long_ffv1.mkv
//                     the same, 2.56 s: frames 0 to 63, the last of level 252
//   grey40_ffv1.mkv, grey40_mpeg4.mp4
//                     the same, 1.6 s: frames 0 to 39 (FFV1 in Matroska,
//                     MPEG-4 in MP4)
//   grey_mpeg4.avi    the same frames as MPEG-4 in AVI
//   pattern.avi       the 640 x 480 test pattern, 25 fps, 4 s, MPEG-4 in AVI
//   bright_ffv1.mkv   64 x 48, 25 fps, 2 s; every frame grey, level 200 (FFV1)
//   slow_ffv1.mkv     80 x 60, 10 fps, 1 s; every frame grey, level 100 (FFV1)
//   audio.wav         a 1 s sine, no video
//   two_streams.mkv   grey_ffv1.mkv's frames as stream 0 and, as stream 1,
//                     32 x 24 frames of level 200 - 2n (FFV1)
//   long_audio.mkv    grey_ffv1.mkv's frames with 3 s of sound
//   interlaced_tt.mkv, interlaced_bb.mkv
//                     0.4 s of interlaced MPEG-2, top or bottom field first
//   truncated.avi     the first 1000 bytes of grey_mpeg4.avi
//   random.bin        4096 bytes of a fixed pseudo-random sequence
//   tone_48k_stereo.wav, tone_44k_stereo.wav
//                     2 s of a 1000 Hz sine at 48000 or 44100 Hz, stereo
//   tone_48k.mp3, tone_44k.mp3
//                     the same tones, mono, as MP3 (128 kbit/s)
//   tone_short.wav    0.5 s of the 1000 Hz sine at 48000 Hz, mono
//   sox_3s_stereo.wav 3 s of a 660 Hz sine at 44100 Hz, stereo, made by sox
//   index_mjpeg.avi   64 x 8, 25 fps, 8 s; frame n shows n, bit b light or
//                     dark in columns 4b to 4b + 3 (MJPEG in AVI)
//   index_mjpeg_long.avi
//                     the same at 10 fps for 30 minutes
//   index_h264.ts, index_h264.mp4, index_h264.mkv
//                     the same at 25 fps for 12 s as H.264, a key frame every
//                     50 frames and B frames, in MPEG-TS, MPEG-4 and Matroska
//   index_vp8.webm    the same for 8 s as VP8 in WebM
//   bars_ffv1.mkv     the colour bars test pattern, 140 x 80, 1 s, 4:4:4 (FFV1)
#include <cstdint>
#include <string>
#include <vector>

namespace Qev::testing {

// The folder's path of a file above (made on first use; a test failure
// when the ffmpeg command fails).
std::string MediaFile(const std::string& name);

// The first frames of a file (0: all) as the ffmpeg command decodes them,
// through a video filter (empty: none), in a raw pixel format (e.g.
// "bgr24"), one after the other.
std::vector<std::uint8_t> DecodedByCommand(const std::string& file, const std::string& filter,
                                           const std::string& pixelFormat, int frames = 0);

// The frame the ffmpeg command gives first when it seeks the file to the time
// in 100 ns units, in a raw pixel format: its exact seek (-ss after the
// input), which decodes the file and drops the frames before the time. Its
// seek of the input (-ss before it) lands on the key frame after the time in
// a transport stream whose key frames are far apart.
std::vector<std::uint8_t> FrameAtByCommand(const std::string& file, std::int64_t time, const std::string& pixelFormat);


// The audio of a file as the ffmpeg command decodes it: interleaved signed
// 16-bit samples at the file's own rate and channels.
std::vector<std::int16_t> AudioByCommand(const std::string& file);

// A test failure unless the text is the expected one or, with none
// expected, a failure text of the libraries: "<description> (0x<code>)".
void ExpectFailureText(const char* text, const char* expected);

}  // namespace Qev::testing
