// The VST host block made by the kernel's catalog for the test plug-ins (a
// folder of copies named by $VST_PATH): its signature from the plug-in, the
// audio types rebuilding the pins, programs re-reading the parameters, and
// one block of audio through the gain plug-in. Each run builds the catalog
// in a process of its own.
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/steinberg/testing/test_plugin_log.h"
#include "catalogs/steinberg/testing/vst_plugin_folder.h"
#include "common/files/scoped_env.h"
#include "common/files/test_folder.h"
#include "qev/IAudioBuffer.h"
#include "qev/IAudioBufferInitInfo.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IException.h"
#include "qev/IKernelServices.h"
#include "qev/IMIDI.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "qev/ITimeSeries.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/kernel_log.h"
#include "sdk/typed_access.h"

namespace vst_host_test {

namespace fs = std::filesystem;
using namespace Qev;
using namespace Qev::testing;
using tqc::testing::ScopedEnv;
using tqc::testing::TestFolder;
using Qev::steinberg::testing::g_pluginFolder;
using Qev::steinberg::testing::WithPlugins;

template <class C>
std::vector<std::string> PinIds(const C* pins)
{
    std::vector<std::string> ids;
    for (std::int32_t i = 0; i < pins->GetSize(); ++i)
        ids.emplace_back(pins->GetAt(i)->GetID());
    return ids;
}

using Strings = std::vector<std::string>;

// The input fed with a one-channel audio buffer of `frames` samples at 48000 Hz.
IAudioBuffer* FeedMono(DrivenBlock& block, const char* id, std::int32_t frames)
{
    IDatatype* input = block.Feed(id, "audio_buffer", "base");
    counted<IAudioBufferInitInfo> info = CreateDatatypeInitInfoAs<IAudioBufferInitInfo>(&Services(), "base", "audio_buffer");
    info->SetSamplingRate(48000.0);
    info->SetSamplesPerChannel(frames);
    info->SetChannels(1);
    input->Init(info.get());
    return dynamic_cast<IAudioBuffer*>(input);
}

double ParameterValue(DrivenBlock& block, const char* id)
{
    return dynamic_cast<IDouble*>(Pins(block.Block()).GetParameters()->GetItem(id)->GetDatatype())->GetValue();
}

TEST(VstHost, TheSignatureFollowsThePluginAndItsAudioTypes)
{
    WithPlugins({"gain", "synth"}, [] {
        DrivenBlock gain("gain", "Steinberg");
        auto& pins = Pins(gain.Block());
        EXPECT_EQ(PinIds(pins.GetParameters()),
                  (Strings{"param0", "param1", "param2", "program", "input_audio_type", "output_audio_type"}));
        EXPECT_STREQ(pins.GetParameters()->GetItem("param1")->GetName(), "Tone");
        EXPECT_EQ(gain.GetInt("input_audio_type"), 1);
        EXPECT_EQ(gain.GetInt("output_audio_type"), 1);
        EXPECT_EQ(PinIds(pins.GetInputs()), (Strings{"audio_input0", "audio_input1"}));
        EXPECT_EQ(PinIds(pins.GetOutputs()), (Strings{"audio_output0", "audio_output1"}));
        EXPECT_NE(dynamic_cast<IBlockLayoutOperations&>(*gain.Operations().GetLayout()).GetBitmap(), nullptr);

        ASSERT_TRUE(gain.SetInt("input_audio_type", 0));
        EXPECT_EQ(PinIds(pins.GetInputs()), (Strings{"audio_input0"}));
        EXPECT_STREQ(pins.GetInputs()->GetItem("audio_input0")->GetName(), "Audio (Stereo)");
        // PCM outputs add pcm_type: 16 bits signed, or "Same as input" with PCM inputs.
        ASSERT_TRUE(gain.SetInt("output_audio_type", 3));
        EXPECT_EQ(gain.GetInt("pcm_type"), 3);
        ASSERT_TRUE(gain.SetInt("input_audio_type", 3));
        EXPECT_EQ(gain.GetInt("pcm_type"), 11);
        ASSERT_TRUE(gain.SetInt("output_audio_type", 1));
        EXPECT_FALSE(pins.GetParameters()->Contains("pcm_type"));

        DrivenBlock synth("synth", "Steinberg");
        auto& synthPins = Pins(synth.Block());
        EXPECT_EQ(PinIds(synthPins.GetInputs()), (Strings{"midi_input"}));
        EXPECT_FALSE(synthPins.GetParameters()->Contains("input_audio_type"));
        IBlockSchedulingInfo* scheduling = synth.Operations().GetSchedulingInfo();
        EXPECT_TRUE(scheduling->IsTimeBasedActivation());
        EXPECT_EQ(scheduling->GetTimeBasedActivationInfo()->GetPeriod(), 116099);
        EXPECT_TRUE(gain.Operations().GetSchedulingInfo()->IsEventBasedActivation());
    });
}

// A patch written by hand holds the blocks' parameters alone: the pins come
// from the plug-in, so that the link between two gain blocks stays.
TEST(VstHost, AStoredBlockWithoutItsPinsGetsThemFromThePluginAndKeepsItsLinks)
{
    WithPlugins({"gain"}, [] {
        const TestFolder folder;
        RunningPatch patch;
        IBlock* first = patch.Add("Steinberg", "gain", "first");
        IBlock* second = patch.Add("Steinberg", "gain", "second");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        patch.Link(first, "audio_output0", second, "audio_input0");
        ASSERT_TRUE(SetDouble(second, "param1", 0.25));
        Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "by_hand.qevx", [](const std::string& text) {
            const std::string edited =
                std::regex_replace(std::regex_replace(text, std::regex("<Inputs>(.|\n)*?</Inputs>"), "<Inputs/>"),
                                   std::regex("<Outputs>(.|\n)*?</Outputs>"), "<Outputs/>");
            EXPECT_EQ(edited.find("<Input "), std::string::npos);
            EXPECT_EQ(edited.find("<Output "), std::string::npos);
            return edited;
        });
        IBlock* copy = Labelled(*loaded.get(), "second");
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(InputIDs(copy), (Strings{"audio_input0", "audio_input1"}));
        EXPECT_EQ(OutputIDs(copy), (Strings{"audio_output0", "audio_output1"}));
        EXPECT_EQ(dynamic_cast<IDouble&>(*Pins(copy).GetParameters()->GetItem("param1")->GetDatatype()).GetValue(),
                  0.25);
        EXPECT_EQ(loaded->GetLinks()->GetCount(), 1);
    });
}

TEST(VstHost, AProgramChangeUpdatesTheParametersThatChanged)
{
    WithPlugins({"gain"}, [] {
        DrivenBlock gain("gain", "Steinberg");
        const auto value = [&](const char* id) { return ParameterValue(gain, id); };
        EXPECT_DOUBLE_EQ(value("param0"), 1.0);
        ASSERT_TRUE(gain.SetInt("program", 1));
        EXPECT_DOUBLE_EQ(value("param0"), 0.5);
        EXPECT_DOUBLE_EQ(value("param1"), 0.25);
        EXPECT_DOUBLE_EQ(value("param2"), 0.75);
    });
}

TEST(VstHost, OneBlockOfAudioThroughTheGainPlugin)
{
    WithPlugins({"gain"}, [] {
        DrivenBlock gain("gain", "Steinberg");
        constexpr std::int32_t kFrames = 512;
        std::vector<IAudioBuffer*> inputs;
        for (const char* id : {"audio_input0", "audio_input1"})
            inputs.push_back(FeedMono(gain, id, kFrames));
        std::vector<float> samples(kFrames);
        for (std::int32_t i = 0; i < kFrames; ++i)
            samples[static_cast<std::size_t>(i)] = 0.8f * static_cast<float>(i % 7 - 3) / 3.0f;
        inputs[0]->SetChannelDataFloat(0, samples.data());
        inputs[1]->SetChannelDataFloat(0, samples.data());
        ASSERT_TRUE(gain.SetDouble("param0", 0.5));
        ASSERT_TRUE(gain.Start());
        ASSERT_TRUE(gain.Execute());
        for (const char* id : {"audio_output0", "audio_output1"}) {
            auto* output = dynamic_cast<IAudioBuffer*>(gain.Output(id));
            ASSERT_NE(output, nullptr);
            EXPECT_EQ(dynamic_cast<IStaticTimeSeries*>(output)->GetNumSamples(), kFrames);
            std::vector<float> out(kFrames);
            output->GetChannelDataFloat(0, out.data());
            for (std::int32_t i = 0; i < kFrames; ++i)
                ASSERT_FLOAT_EQ(out[static_cast<std::size_t>(i)], 0.5f * samples[static_cast<std::size_t>(i)]) << i;
        }
        gain.Finish();
    });
}

// An audio buffer of that shape on the input.
IAudioBuffer* FeedAudio(DrivenBlock& block, const char* id, std::int32_t channels, std::int32_t frames)
{
    IDatatype* input = block.Feed(id, "audio_buffer", "base");
    counted<IAudioBufferInitInfo> info = CreateDatatypeInitInfoAs<IAudioBufferInitInfo>(&Services(), "base", "audio_buffer");
    info->SetSamplingRate(44100.0);
    info->SetSamplesPerChannel(frames);
    info->SetChannels(channels);
    input->Init(info.get());
    return dynamic_cast<IAudioBuffer*>(input);
}

// A one-channel PCM buffer of that format on the input, holding the samples.
IPCMAudioBuffer* FeedPcm(DrivenBlock& block, const char* id, std::int32_t format, const std::vector<float>& samples)
{
    IDatatype* input = block.Feed(id, "pcm_audio_buffer", "base");
    counted<IPCMAudioBufferInitInfo> info =
        CreateDatatypeInitInfoAs<IPCMAudioBufferInitInfo>(&Services(), "base", "pcm_audio_buffer");
    info->SetSampleRate(44100);
    info->SetChannels(1);
    info->SetSampleFormat(format);
    info->SetNumberOfSamples(static_cast<std::int32_t>(samples.size()));
    input->Init(info.get());
    auto* pcm = dynamic_cast<IPCMAudioBuffer*>(input);
    pcm->ConvertFrom32f(samples.data(), 1);
    return pcm;
}

bool Posted(DrivenBlock& block, const std::string& text)
{
    for (const std::string& message : block.Messages())
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

// The same block of audio, past full scale, through the gain plug-in of
// 32-bit samples and its twin of 64-bit ones: the second runs on the pins'
// own samples, every one exact, both clipped to full scale.
TEST(VstHost, APluginOf64BitSamplesRunsOnThePinsOwnSamples)
{
    const struct {
        const char* plugin;
        double tolerance;
    } cases[] = {{"gain", 1e-6}, {"gain64", 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugin);
        WithPlugins({c.plugin}, [&] {
            DrivenBlock gain(c.plugin, "Steinberg");
            constexpr std::int32_t kFrames = 512;
            std::vector<double> samples(kFrames);
            for (std::int32_t i = 0; i < kFrames; ++i)
                samples[static_cast<std::size_t>(i)] = 1.7 * static_cast<double>(i % 7 - 3) / 3.0 + 1e-9 * i;
            for (const char* id : {"audio_input0", "audio_input1"})
                FeedMono(gain, id, kFrames)->SetChannelData(0, samples.data());
            ASSERT_TRUE(gain.SetDouble("param0", 0.75));
            ASSERT_TRUE(gain.Start());
            ASSERT_TRUE(gain.Execute());
            for (const char* id : {"audio_output0", "audio_output1"}) {
                auto* output = dynamic_cast<IStaticTimeSeries*>(gain.Output(id));
                ASSERT_NE(output, nullptr);
                const double* out = output->GetChannelData(0);
                for (std::int32_t i = 0; i < kFrames; ++i) {
                    const double expected = std::clamp(0.75 * samples[static_cast<std::size_t>(i)], -1.0, 1.0);
                    if (c.tolerance == 0.0)
                        ASSERT_EQ(out[i], expected) << i;
                    else
                        ASSERT_NEAR(out[i], expected, c.tolerance) << i;
                }
            }
            gain.Finish();
        });
    }
}

TEST(VstHost, InputsThatDoNotMatchAreRefusedWithTheirTexts)
{
    WithPlugins({"gain"}, [] {
        {
            DrivenBlock stereo("gain", "Steinberg");
            ASSERT_TRUE(stereo.SetInt("input_audio_type", 0));
            FeedAudio(stereo, "audio_input0", 1, 512);
            EXPECT_FALSE(stereo.Start());
            EXPECT_TRUE(Posted(stereo, "The audio input has 1 channels but the block expects 2 channels"));
        }
        {
            DrivenBlock mono("gain", "Steinberg");
            FeedAudio(mono, "audio_input0", 1, 512);
            FeedAudio(mono, "audio_input1", 1, 1024);
            EXPECT_FALSE(mono.Start());
            EXPECT_TRUE(Posted(mono, "The audio input number 1 has a number of samples different from audio input number 0"));
        }
    });
}

// PCM pins on either side, through the plug-in at gain 0.5: the inputs read
// through a scratch of their format, the outputs of "pcm_type", or of the
// input's format with "Same as input".
TEST(VstHost, PcmPinsCarryTheAudioInTheirSampleFormats)
{
    constexpr std::int32_t kFrames = 256;
    std::vector<float> samples(kFrames);
    for (std::int32_t i = 0; i < kFrames; ++i)
        samples[static_cast<std::size_t>(i)] = 0.9f * static_cast<float>(i % 9 - 4) / 4.0f;
    const struct {
        const char* name;
        std::int32_t inputType;  // 1 "Mono", 3 "Mono PCM"
        std::int32_t inputFormat;
        std::int32_t pcmType;
        std::int32_t outputFormat;
        double step;  // of the coarser format
    } rows[] = {
        {"24-bit packed through Same as input (11)", 3, PCM_FORMAT_24PS, 11, PCM_FORMAT_24PS, 1.0 / 8388608},
        {"16-bit in, 32-bit float out", 3, PCM_FORMAT_16S, PCM_FORMAT_32F, PCM_FORMAT_32F, 1.0 / 32768},
        {"float audio in, 8-bit unsigned out", 1, -1, PCM_FORMAT_8U, PCM_FORMAT_8U, 1.0 / 128},
    };
    WithPlugins({"gain"}, [&] {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            DrivenBlock gain("gain", "Steinberg");
            ASSERT_TRUE(gain.SetInt("input_audio_type", row.inputType));
            ASSERT_TRUE(gain.SetInt("output_audio_type", 3));
            ASSERT_TRUE(gain.SetInt("pcm_type", row.pcmType));
            for (const char* id : {"audio_input0", "audio_input1"}) {
                if (row.inputFormat >= 0) {
                    FeedPcm(gain, id, row.inputFormat, samples);
                } else {
                    IAudioBuffer* input = FeedAudio(gain, id, 1, kFrames);
                    input->SetChannelDataFloat(0, samples.data());
                }
            }
            ASSERT_TRUE(gain.SetDouble("param0", 0.5));
            ASSERT_TRUE(gain.Start());
            ASSERT_TRUE(gain.Execute());
            for (const char* id : {"audio_output0", "audio_output1"}) {
                auto* output = dynamic_cast<IPCMAudioBuffer*>(gain.Output(id));
                ASSERT_NE(output, nullptr) << id;
                auto* info = dynamic_cast<IPCMAudioBufferInitInfo*>(output->GetInitInfo());
                ASSERT_NE(info, nullptr);
                EXPECT_EQ(info->GetSampleFormat(), row.outputFormat);
                EXPECT_EQ(info->GetChannels(), 1);
                EXPECT_EQ(info->GetNumberOfSamples(), kFrames);
                EXPECT_EQ(info->GetSampleRate(), 44100);
                for (std::int32_t i = 0; i < kFrames; ++i)
                    ASSERT_NEAR(output->GetSample(i, 0, 1), 0.5 * samples[static_cast<std::size_t>(i)], 2 * row.step)
                        << id << " " << i;
            }
            gain.Finish();
        }
    });
}

TEST(VstHost, PcmInputsOfOtherSampleSizesAreRefused)
{
    WithPlugins({"gain"}, [] {
        DrivenBlock gain("gain", "Steinberg");
        ASSERT_TRUE(gain.SetInt("input_audio_type", 3));
        FeedPcm(gain, "audio_input0", PCM_FORMAT_16S, std::vector<float>(512));
        FeedPcm(gain, "audio_input1", PCM_FORMAT_24PS, std::vector<float>(512));
        EXPECT_FALSE(gain.Start());
        EXPECT_TRUE(Posted(gain, "The audio input number 1 has a number of bit per sample different from audio input "
                                 "number 0"));
    });
}

TEST(VstHost, ValuesOutsideTheDomainAreForcedIntoIt)
{
    WithPlugins({"out_of_bounds"}, [] {
        DrivenBlock block("out_of_bounds", "Steinberg");
        const auto value = [&](const char* id) { return ParameterValue(block, id); };
        EXPECT_DOUBLE_EQ(value("param0"), 1.0);
        EXPECT_DOUBLE_EQ(value("param1"), 0.0);
        // Posted while the block is made, before anyone listens: the kernel's log.
        const std::string log = KernelLog();
        EXPECT_NE(log.find("The VST plugin reports for the parameter Gain the out-of-bounds value 1.500000; forcing it "
                           "to 1.000000"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("the out-of-bounds value -3.000000; forcing it to 0.000000"), std::string::npos);
    });
}

// A listed plug-in whose entry answers null leaves no block, with the text
// naming its path.
TEST(VstHost, APluginThatDoesNotInitializeGivesNoBlock)
{
    WithPlugins({"null_effect"}, [] {
        try {
            Held<IBlock> block(Services().CreateBlock("Steinberg", "null_effect"));
            ADD_FAILURE() << "a block was made";
        } catch (const IException& e) {
            EXPECT_EQ(std::string(e.GetDescription()),
                      "VST plug-in '" + g_pluginFolder + "/null_effect.so' didn't initialize properly");
        }
    });
}

// The record of the copy of a test plug-in that a block loaded.
steinberg::testing::TestPluginLog& PluginLog(const std::string& plugin)
{
    void* library = ::dlopen((g_pluginFolder + "/" + plugin + ".so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(library, nullptr) << ::dlerror();
    auto access = reinterpret_cast<steinberg::testing::LogAccess>(::dlsym(library, steinberg::testing::kLogAccessName));
    ::dlclose(library);
    return *access();
}

std::vector<std::int32_t> OpcodesFrom(const steinberg::testing::TestPluginLog& log, int first)
{
    std::vector<std::int32_t> opcodes;
    for (int i = first; i < log.count; ++i)
        opcodes.push_back(log.calls[i].opcode);
    return opcodes;
}

// A synth runs by time, one block at 44100 Hz; its events land (stamp -
// first stamp) ms x 44.1 frames into the block. Start and Stop make the
// dispatcher calls of version 2400.
TEST(VstHost, ASynthGetsTheMidiEventsOfEachBlock)
{
    WithPlugins({"synth"}, [] {
        DrivenBlock synth("synth", "Steinberg");
        auto* midi = dynamic_cast<IMIDIBUFFER*>(synth.Feed("midi_input", "midibuffer", "base"));
        ASSERT_NE(midi, nullptr);
        midi->AddEvent(0x90, 60, 100, 100);
        midi->AddEvent(0x90, 64, 100, 100);
        midi->AddEvent(0x80, 60, 0, 101);
        steinberg::testing::TestPluginLog& log = PluginLog("synth");
        const int beforeStart = log.count;
        ASSERT_TRUE(synth.Start());
        // Init suspends, sets rate and block size, resumes; Start resumes and starts.
        EXPECT_EQ(OpcodesFrom(log, beforeStart),
                  (std::vector<std::int32_t>{12, 10, 11, 12, 12, 71}));
        ASSERT_TRUE(synth.Execute());
        ASSERT_EQ(log.midiEvents, 3);
        EXPECT_EQ(log.deltaFrames[0], 0);
        EXPECT_EQ(log.deltaFrames[1], 0);
        EXPECT_EQ(log.deltaFrames[2], 44);
        EXPECT_EQ(log.midiBytes[1][1], 64);
        const int beforeStop = log.count;
        synth.Finish();
        const std::vector<std::int32_t> stop = OpcodesFrom(log, beforeStop);
        ASSERT_GE(stop.size(), 2u);
        EXPECT_EQ(stop[0], 12);
        EXPECT_EQ(stop[1], 72);
    });
}

}  // namespace vst_host_test

namespace vst_host_test {

// A function the copy of a test plug-in that a block loaded exports.
template <class F>
F PluginFunction(const std::string& plugin, const char* name)
{
    void* library = ::dlopen((g_pluginFolder + "/" + plugin + ".so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(library, nullptr) << ::dlerror();
    auto function = reinterpret_cast<F>(::dlsym(library, name));
    ::dlclose(library);
    return function;
}

using Automate = void (*)(std::int32_t, float);
using ParameterOf = float (*)(std::int32_t);

// In stereo, a plug-in of 2 inputs that can take mono gets the one channel
// of a mono input on both; one that cannot refuses it.
TEST(VstHost, AMonoInputFeedsBothInputsOfAPluginThatCanTakeMono)
{
    constexpr std::int32_t kFrames = 128;
    WithPlugins({"can_mono"}, [] {
        DrivenBlock block("can_mono", "Steinberg");
        ASSERT_TRUE(block.SetInt("input_audio_type", 0));
        ASSERT_TRUE(block.SetInt("output_audio_type", 0));
        IAudioBuffer* input = FeedAudio(block, "audio_input0", 1, kFrames);
        std::vector<float> samples(kFrames);
        for (std::int32_t i = 0; i < kFrames; ++i)
            samples[static_cast<std::size_t>(i)] = 0.01f * static_cast<float>(i) - 0.6f;
        input->SetChannelDataFloat(0, samples.data());
        ASSERT_TRUE(block.SetDouble("param0", 0.5));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        auto* output = dynamic_cast<IAudioBuffer*>(block.Output("audio_output0"));
        ASSERT_NE(output, nullptr);
        ASSERT_EQ(dynamic_cast<IStaticTimeSeries*>(output)->GetNumChannels(), 2);
        for (std::int32_t channel = 0; channel < 2; ++channel) {
            std::vector<float> out(kFrames);
            output->GetChannelDataFloat(channel, out.data());
            for (std::int32_t i = 0; i < kFrames; ++i)
                ASSERT_FLOAT_EQ(out[static_cast<std::size_t>(i)], 0.5f * samples[static_cast<std::size_t>(i)])
                    << channel << " " << i;
        }
        block.Finish();
    });
}

// The extension's extra parameters join the block's (a text one, a number
// one; entries that clash, repeat or have no kind are left out), and its
// output copies become out_param outputs renewed when their parameter is.
TEST(VstHost, TheExtensionAddsParametersAndCopiesThemToOutputs)
{
    WithPlugins({"extension"}, [] {
        DrivenBlock block("extension", "Steinberg");
        auto& pins = Pins(block.Block());
        EXPECT_EQ(PinIds(pins.GetParameters()), (Strings{"param0", "param1", "param2", "param3", "param4", "program",
                                                        "input_audio_type", "output_audio_type"}));
        EXPECT_STREQ(pins.GetParameters()->GetItem("param3")->GetName(), "Drive");
        EXPECT_STREQ(pins.GetParameters()->GetItem("param4")->GetName(), "Preset name");
        EXPECT_NE(dynamic_cast<IString*>(pins.GetParameters()->GetItem("param4")->GetDatatype()), nullptr);
        EXPECT_NEAR(ParameterValue(block, "param3"), 0.3, 1e-7);
        EXPECT_EQ(PinIds(pins.GetOutputs()),
                  (Strings{"audio_output0", "audio_output1", "out_param0", "out_param3", "out_param4"}));
        EXPECT_STREQ(pins.GetOutputs()->GetItem("out_param3")->GetName(), "Drive");
        EXPECT_STREQ(pins.GetOutputs()->GetItem("out_param3")->GetDescription(), "A copy of the parameter value");

        const auto parameterOf = PluginFunction<ParameterOf>("extension", "qev_test_plugin_parameter");
        ASSERT_TRUE(block.SetDouble("param3", 0.75));
        EXPECT_FLOAT_EQ(parameterOf(3), 0.75f);
        ASSERT_TRUE(block.SetString("param4", "Warm"));
        FeedAudio(block, "audio_input0", 1, 64);
        FeedAudio(block, "audio_input1", 1, 64);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        const auto number = [&](const char* id) { return dynamic_cast<IDouble*>(block.Output(id))->GetValue(); };
        EXPECT_DOUBLE_EQ(number("out_param0"), 1.0);
        EXPECT_DOUBLE_EQ(number("out_param3"), 0.75);
        EXPECT_EQ(block.OutputString("out_param4"), "Warm");
        EXPECT_TRUE(block.Renewed("out_param3"));
        EXPECT_TRUE(block.Renewed("out_param0"));
        ASSERT_TRUE(block.Execute());
        EXPECT_FALSE(block.Renewed("out_param3"));
        ASSERT_TRUE(block.SetDouble("param3", 0.125));
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("out_param3"));
        EXPECT_FALSE(block.Renewed("out_param0"));
        EXPECT_DOUBLE_EQ(number("out_param3"), 0.125);
        block.Finish();
    });
}

// The plug-in's own changes (its editor's knobs) reach the block's
// parameters, ordinary and extra, and the block's reach the plug-in; a text
// parameter or an index the block does not have is left alone.
TEST(VstHost, AutomationRunsBothWays)
{
    WithPlugins({"extension"}, [] {
        DrivenBlock block("extension", "Steinberg");
        const auto automate = PluginFunction<Automate>("extension", "qev_test_plugin_automate");
        const auto parameterOf = PluginFunction<ParameterOf>("extension", "qev_test_plugin_parameter");
        ASSERT_NE(automate, nullptr);
        automate(0, 0.25f);
        EXPECT_DOUBLE_EQ(ParameterValue(block, "param0"), 0.25);
        automate(3, 0.875f);
        EXPECT_DOUBLE_EQ(ParameterValue(block, "param3"), 0.875);
        ASSERT_TRUE(block.SetString("param4", "Kept"));
        automate(4, 0.5f);
        automate(7, 0.5f);
        EXPECT_EQ(dynamic_cast<IString*>(Pins(block.Block()).GetParameters()->GetItem("param4")->GetDatatype())
                      ->GetValue(),
                  std::string("Kept"));
        EXPECT_FALSE(Pins(block.Block()).GetParameters()->Contains("param7"));

        ASSERT_TRUE(block.SetDouble("param0", 0.625));
        EXPECT_FLOAT_EQ(parameterOf(0), 0.625f);
        ASSERT_TRUE(block.SetDouble("param3", 0.0625));
        EXPECT_FLOAT_EQ(parameterOf(3), 0.0625f);
    });
}

// The outputs are clipped on their way into the pins (a NaN goes through),
// and an input whose buffer changed its shape since Init gives silence.
TEST(VstHost, OutputsAreClippedIntoThePinsAndAReshapedInputIsSilence)
{
    WithPlugins({"gain"}, [] {
        DrivenBlock gain("gain", "Steinberg");
        constexpr std::int32_t kFrames = 64;
        IAudioBuffer* left = FeedAudio(gain, "audio_input0", 1, kFrames);
        IAudioBuffer* right = FeedAudio(gain, "audio_input1", 1, kFrames);
        const float pattern[] = {3.4f, -6.0f, 1.0f, -0.5f, std::numeric_limits<float>::quiet_NaN()};
        const float clipped[] = {1.0f, -1.0f, 0.5f, -0.25f, std::numeric_limits<float>::quiet_NaN()};
        std::vector<float> samples(kFrames);
        for (std::int32_t i = 0; i < kFrames; ++i)
            samples[static_cast<std::size_t>(i)] = pattern[i % 5];
        left->SetChannelDataFloat(0, samples.data());
        right->SetChannelDataFloat(0, samples.data());
        ASSERT_TRUE(gain.SetDouble("param0", 0.5));
        ASSERT_TRUE(gain.Start());
        ASSERT_TRUE(gain.Execute());
        const auto output = [&](const char* id) {
            std::vector<float> out(kFrames);
            dynamic_cast<IAudioBuffer*>(gain.Output(id))->GetChannelDataFloat(0, out.data());
            return out;
        };
        for (const char* id : {"audio_output0", "audio_output1"}) {
            const std::vector<float> out = output(id);
            for (std::int32_t i = 0; i < kFrames; ++i) {
                const float want = clipped[i % 5];
                if (std::isnan(want))
                    EXPECT_TRUE(std::isnan(out[static_cast<std::size_t>(i)])) << id << " " << i;
                else
                    EXPECT_EQ(out[static_cast<std::size_t>(i)], want) << id << " " << i;
            }
        }
        counted<IAudioBufferInitInfo> info = CreateDatatypeInitInfoAs<IAudioBufferInitInfo>(&Services(), "base", "audio_buffer");
        info->SetSamplingRate(44100.0);
        info->SetSamplesPerChannel(kFrames * 2);
        info->SetChannels(1);
        right->Done();
        right->Init(info.get());
        ASSERT_TRUE(gain.Execute());
        EXPECT_EQ(output("audio_output1"), std::vector<float>(kFrames, 0.0f));
        EXPECT_EQ(output("audio_output0")[0], 1.0f);
        gain.Finish();
    });
}

}  // namespace vst_host_test

namespace vst_host_test {

// A plug-in of the most parameters and channels a block takes is declared
// in time linear in their number: its block takes about four times the
// time of one of a quarter of them (sixteen times, were each pin looked up
// among those declared before it).
TEST(VstHost, ThePinsOfAPluginOfManyAreDeclaredInTimeLinearInTheirNumber)
{
    WithPlugins({"most_pins", "fewer_pins"}, [] {
        using Clock = std::chrono::steady_clock;
        const auto best = [](const char* plugin, std::size_t& parameters, std::size_t& inputs) {
            Clock::duration fastest = Clock::duration::max();
            for (int run = 0; run < 3; ++run) {
                const Clock::time_point start = Clock::now();
                DrivenBlock block(plugin, "Steinberg");
                fastest = std::min(fastest, Clock::now() - start);
                parameters = static_cast<std::size_t>(Pins(block.Block()).GetParameters()->GetSize());
                inputs = static_cast<std::size_t>(Pins(block.Block()).GetInputs()->GetSize());
            }
            return std::chrono::duration<double>(fastest).count();
        };
        std::size_t parameters = 0;
        std::size_t inputs = 0;
        const double fewer = best("fewer_pins", parameters, inputs);
        EXPECT_GE(parameters, 4096u);
        EXPECT_EQ(inputs, 64u);
        const double most = best("most_pins", parameters, inputs);
        EXPECT_GE(parameters, 16384u);
        EXPECT_EQ(inputs, 256u);
        std::printf("a block of 4096 parameters and 64 channels a side: %.3f s, of 16384 and 256: %.3f s (%.1f times)\n",
                    fewer, most, most / fewer);
        EXPECT_LT(most / fewer, 9.0) << fewer << " s, then " << most << " s";
    });
}

}  // namespace vst_host_test
