#include "catalogs/base_audio/base_audio_classes.h"

#include <algorithm>
#include <array>

#include "sdk/base_catalog_records.h"
#include "sdk/module_resources.h"

namespace Qev::base_audio {

namespace {

constexpr const char* kSorvel = base_catalog::kCompany;
constexpr const char* kTenquil = base_catalog::kSecondCompany;

constexpr const char* kInput = "Audio.Input";
constexpr const char* kProcessing = "Audio.Processing";
constexpr const char* kFrequency = "Audio.Analysis.Frequency";

constexpr std::array<BlockClassRow, 20> kRows = {{
    {"aiffinfo", "AIFF info", "Reads info about an AIFF file", kInput, 8198, kSorvel},
    {"aiffreader", "AIFFReader", "Reads an AIFF file", kInput, 8197, kSorvel},
    {"audio_feature", "AudioFeatures", "Extract a feature of the audio signal (peak, RMS, energy...)",
     "Audio.Analysis.Time;TimeSeries.Analysis", 8228, kSorvel},
    {"mixing_channel", "AudioMixer",
     "Mix the input sound buffer and generate an output sound buffer according to mixing matrix", kProcessing, 8230,
     kTenquil},
    {"AudioSummer", "AudioBufferArithmeticOperations",
     "Computes mathematical operations beetween audio buffer (input 1) and double value(input 2).\nIf the block "
     "divides the buffer by zero, then output buffer is set to zero.--- ERROR AND WARNING MESSAGE ---\n--- DURING "
     "EXECUTION PHASE ---\n- Division by zero: if double value is zero and the operation is a division. It's not an "
     "error because the output buffer is set to zero.",
     kProcessing, 8219, kSorvel},
    {"audioswitch", "AudioSwitch",
     "This block copies the input audio buffer on the output pin if input switch value is between minimum and "
     "maximum switching value.\n --- REMARKS ---\nIf the input switch is out of the range (minimum, maximum) then the "
     "output is set to zero value. It doesn't store the previous audio buffer.",
     kProcessing, 8221, kSorvel},
    {"audio_threshold", "ThresholdCrossingDetector",
     "Detects wether the audio signal has gone over a specified threshold; provides the sample where the threshold "
     "has been exceeded",
     "Audio.Analysis.Time", 8231, kTenquil},
    {"buffer_size_multiplier", "BufferSizeMultiplier",
     "This block concatenates the given number of input audio buffers to create a longer buffer as the output.The "
     "size of the output buffer is an integer multiple of the size of the input buffer.",
     kProcessing, 8232, kSorvel},
    {"compose_pcm_channels", "ComposePCMchannels",
     "Builds an audio buffer composed of several pcm channels, by composing the input pcm audio buffers.", kProcessing,
     8201, kSorvel},
    {"compose_channel", "ComposeChannels", "Compose several timeseries into a single multichannel timeseries",
     "TimeSeries.Processing;Audio.Processing", 8227, kSorvel, nullptr,
     "The input timeseries may be multichannel too. In such cases the output timeseries is composed of the sum of all "
     "channels of all timeseries.\nThe output range is the maximum of the ranges of the input timeseries."},
    {"extract_channel", "ExtractChannel",
     "Extract one or any channels from an audio stream\n--- ERROR AND WARNING MESSAGE ---\n- DURING EXECUTION "
     "PHASE\n- Unsupported time series datatype: if the input buffer is not an audio buffer or a temporal datatype.",
     "Audio.Processing;TimeSeries.Processing", 8215, kSorvel},
    {"loadmarkers", "LoadMarkers",
     "This block read the set of audio markings from file. The output is a ordered list of the marking values. This "
     "version of block do not extract the labels.",
     kInput, 8229, kSorvel},
    {"magnitude_phase_fft", "MagnitudePhaseFft", "Calculate the magnitude (or PowerSpectrum) and the phase of a Fft "
     "signal", kFrequency, 8226, kSorvel},
    {"MP3_FileReader", "MP3_FileReader", "Reads an MP3 file", kInput, 103, kSorvel},
    {"pcm_mixer", "PCMAudioMixer", "Mixes the audio channels of a pcm multichannel stream.", kProcessing, 8202,
     kSorvel},
    {"pcm_dynamic_to_static_audio_buffer", "DynamicToStaticPCMAudioBuffer",
     "Converts a dynamic pcm audio buffer to a static pcm audio buffer", "Audio.Converter", 8199, kSorvel},
    {"PortAudioOutput", "PortAudioOutput", "Play audio using the PortAudio driver", "Audio.Output", 104, kSorvel},
    {"rebufferaudio", "RebufferAudio",
     "Rebuffer audio streams in a different audio buffer with a specified dimension.\n--- ERROR AND WARNING MESSAGE "
     "---\n--- During initialization phase\n- The output buffer has *** instead of *** samples\n",
     kProcessing, 8227, kSorvel},
    {"spectral_envelope_extractor", "SpectralEnvelopExtractor", "Performs analysis on the FFT", kFrequency, 8224,
     kSorvel},
    {"spectrum_analyzer", "SpectrumAnalyzer", "Make a graphic equalization of the Fft", kFrequency, 8225, kSorvel},
}};

constexpr auto kBitmaps = [] {
    std::array<std::uint32_t, kRows.size()> all{};
    std::size_t count = 0;
    for (const BlockClassRow& row : kRows) {
        bool seen = false;
        for (std::size_t i = 0; i < count; ++i)
            seen = seen || all[i] == row.bitmap;
        if (!seen)
            all[count++] = row.bitmap;
    }
    return std::pair{all, count};
}();

constexpr std::array<std::uint32_t, 4> kStateBitmaps = {8216, 8217, 8218, 8220};

// The pictures 8216 to 8221, in order.
constexpr std::uint32_t kFirstStatePicture = 8216;
constexpr std::array<std::array<std::uint8_t, 3>, 6> kStateColours = {{
    {0x40, 0x40, 0xC0},  // 8216 Div
    {0xC0, 0x40, 0x40},  // 8217 Mul
    {0x40, 0xC0, 0xC0},  // 8218 either subtraction
    {0x40, 0xC0, 0x40},  // 8219 Sum
    {0x80, 0x80, 0x80},  // 8220 the switch silencing
    {0xC0, 0x80, 0x40},  // 8221 the switch passing
}};

}  // namespace

std::span<const BlockClassRow> BlockClassRows()
{
    return kRows;
}

const BlockClassRow* FindBlockClassRow(std::string_view id)
{
    const auto* row = std::find_if(kRows.begin(), kRows.end(), [id](const BlockClassRow& r) { return r.id == id; });
    return row == kRows.end() ? nullptr : row;
}

std::span<const std::uint32_t> BlockBitmapIDs()
{
    return {kBitmaps.first.data(), kBitmaps.second};
}

std::span<const std::uint32_t> StateBitmapIDs()
{
    return kStateBitmaps;
}

std::array<std::uint8_t, 3> IconColour(std::uint32_t id)
{
    if (id >= kFirstStatePicture && id < kFirstStatePicture + kStateColours.size())
        return kStateColours[id - kFirstStatePicture];
    return icon_colours::kOrange;
}

}  // namespace Qev::base_audio
