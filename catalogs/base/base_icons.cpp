#include "catalogs/base/base_icons.h"

namespace Qev::base {

namespace {

// The colour of the flow-and-control blocks.
constexpr auto kControl = icon_colours::kGreen;
// The colour of the image blocks.
constexpr auto kImage = icon_colours::kBlue;
// The colour of the audio blocks.
constexpr auto kAudio = icon_colours::kOrange;
// The colour of the peripheral blocks.
constexpr auto kDevice = icon_colours::kViolet;

constexpr ModuleIcon kIcons[] = {
    // Set-Reset, Counter.
    {129, 32, 32, 24, kControl},
    {8079, 32, 32, 24, kControl},
    // ThresholdCrossingDetector: both directions (its class icon), upward, downward.
    {116, 32, 32, 24, kControl},
    {114, 32, 32, 24, kControl},
    {115, 32, 32, 24, kControl},
    // FlipFlopD: trigger (its class icon), up front, down front.
    {8146, 32, 32, 24, kControl},
    {8147, 32, 32, 24, kControl},
    {8145, 32, 32, 24, kControl},
    // Monostable; Trigger open and waiting; SpecialCharacterGenerator.
    {8088, 32, 32, 24, kControl},
    {123, 32, 32, 24, kControl},
    {138, 32, 32, 24, kControl},
    {8083, 32, 32, 24, icon_colours::kTeal},
    // BayerToRgb, GrayToColor, HistogramSimple, ImageGetDescription,
    // ExtractImageField, ImageSplit (columns, its class icon; rows),
    // ImageToMatrix, KeyStoneCorrection, MagicMirror.
    {8132, 32, 32, 24, kImage},
    {134, 32, 32, 24, kImage},
    {102, 32, 32, 24, kImage},
    {8084, 32, 32, 24, kImage},
    {110, 32, 32, 24, kImage},
    {148, 32, 32, 24, kImage},
    {149, 32, 32, 24, kImage},
    {8077, 32, 32, 24, kImage},
    {8086, 32, 32, 24, kImage},
    {8133, 32, 32, 24, kImage},
    // ScalarDisplay.
    {104, 32, 32, 24, icon_colours::kTeal},
    // MapMatrixToImage; the strip charts (ImageMatrixGraph, ImageAudioDisplay).
    {135, 32, 32, 24, kImage},
    {8089, 32, 32, 24, kImage},
    // DrawGraphicObject.
    {118, 32, 32, 24, kImage},
    // NoteFractionDifference; Accumulator; Demultiplexer, RemoveDuplicates,
    // PresentationTimeStabilizer; GetReliability; TypeCast, Unserialize.
    {125, 32, 32, 24, icon_colours::kTeal},
    {8157, 32, 32, 24, kControl},
    {112, 32, 32, 24, kControl},
    {103, 32, 32, 24, kControl},
    {8121, 32, 32, 24, kControl},
    {8156, 32, 32, 24, kControl},
    {107, 32, 32, 24, icon_colours::kTeal},
    {8158, 32, 32, 24, icon_colours::kTeal},
    // ClockGenerator.
    {8064, 32, 32, 24, kControl},
    // RandomNumbersGenerator: Uniform (its class icon), then the other
    // distributions: triangular, exponential, bilateral exponential, beta,
    // Cauchy, Gaussian, Poisson, Weibull, linear.
    {122, 32, 32, 24, icon_colours::kBlue},
    {139, 32, 32, 24, icon_colours::kBlue},
    {140, 32, 32, 24, icon_colours::kBlue},
    {141, 32, 32, 24, icon_colours::kBlue},
    {142, 32, 32, 24, icon_colours::kBlue},
    {143, 32, 32, 24, icon_colours::kBlue},
    {144, 32, 32, 24, icon_colours::kBlue},
    {145, 32, 32, 24, icon_colours::kBlue},
    {146, 32, 32, 24, icon_colours::kBlue},
    {147, 32, 32, 24, icon_colours::kBlue},
    // The audio generator and its four waveforms.
    {121, 32, 32, 24, kAudio},
    {8071, 32, 32, 24, kAudio},
    {8072, 32, 32, 24, kAudio},
    {8073, 32, 32, 24, kAudio},
    {8074, 32, 32, 24, kAudio},
    // The time-series analysis blocks.
    {8135, 32, 32, 24, kAudio},
    {8098, 32, 32, 24, kAudio},
    {8104, 32, 32, 24, kAudio},
    {8100, 32, 32, 24, kAudio},
    {8101, 32, 32, 24, kAudio},
    {8102, 32, 32, 24, kAudio},
    {8103, 32, 32, 24, kAudio},
    {8136, 32, 32, 24, kAudio},
    {528, 32, 32, 24, kAudio},
    // The MIDI blocks: generator, file reader, timecode, field, filter.
    {136, 32, 32, 24, kAudio},
    {8085, 32, 32, 24, kAudio},
    {131, 32, 32, 24, kAudio},
    {132, 32, 32, 24, kAudio},
    {133, 32, 32, 24, kAudio},
    // The wave file writer.
    {8130, 32, 32, 24, kAudio},
    // SetMousePosition; ZStarIn and ZStarOut.
    {109, 32, 32, 24, kDevice},
    {8144, 32, 32, 24, kDevice},
    // VideoTapeRecorder's transport strip, a colour per status: none known
    // (its class icon), playing, stopped, fast forward, rewind, paused,
    // paused recording, recording.
    {8148, 148, 13, 4, {0x90, 0x90, 0x90}},
    {8149, 148, 13, 4, {0x40, 0xC0, 0x40}},
    {8150, 148, 13, 4, {0x40, 0x40, 0xC0}},
    {8151, 148, 13, 4, {0xC0, 0x80, 0x40}},
    {8152, 148, 13, 4, {0xC0, 0x40, 0x80}},
    {8153, 148, 13, 4, {0x40, 0xC0, 0xC0}},
    {8154, 148, 13, 4, {0x80, 0x40, 0xC0}},
    {8155, 148, 13, 4, {0x20, 0x20, 0xF0}},
};

}  // namespace

std::span<const ModuleIcon> Icons() { return kIcons; }

}  // namespace Qev::base
