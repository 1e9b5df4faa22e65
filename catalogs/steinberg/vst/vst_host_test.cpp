// The VST host block made by the kernel's catalog for the test plug-ins (a
// folder of copies named by $VST_PATH): its signature from the plug-in, the
// audio types rebuilding the pins, programs re-reading the parameters, and
// one block of audio through the gain plug-in. Each run builds the catalog
// in a process of its own.
#include <dlfcn.h>

#include <filesystem>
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
#include "qev/IScalarDatatypes.h"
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
        for (const char* id : {"audio_input0", "audio_input1"}) {
            IDatatype* input = gain.Feed(id, "audio_buffer", "base");
            counted<IAudioBufferInitInfo> info = CreateDatatypeInitInfoAs<IAudioBufferInitInfo>(&Services(), "base", "audio_buffer");
            info->SetSamplingRate(48000.0);
            info->SetSamplesPerChannel(kFrames);
            info->SetChannels(1);
            input->Init(info.get());
            inputs.push_back(dynamic_cast<IAudioBuffer*>(input));
        }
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

bool Posted(DrivenBlock& block, const std::string& text)
{
    for (const std::string& message : block.Messages())
        if (message.find(text) != std::string::npos)
            return true;
    return false;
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
