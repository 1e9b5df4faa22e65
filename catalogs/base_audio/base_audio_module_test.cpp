// The module QevBaseAudio as the kernel meets it: its exports and its one
// language, its signature against the class table, its bitmaps, the hook
// wrappers of its blocks, and the helpers its blocks share.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/base_audio/base_audio_classes.h"
#include "common/files/test_folder.h"
#include "kernel/blocks/testing/manual_clock.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/pin_info.h"
#include "qev/CatalogModuleExports.h"
#include "qev/IAudioBuffer.h"
#include "qev/IClassInfo.h"
#include "qev/IBlockOperations.h"
#include "qev/IDllSignature.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IPinSignatures.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ITimeSeries.h"
#include "sdk/class_bitmaps.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace base_audio_module_test {

using namespace Qev;
using namespace Qev::testing;
using Qev::base_audio::BlockClassRow;

std::string Text(const char* text) { return text ? text : ""; }

// The classes whose blocks are built, as the module registers them.
const std::set<std::string> kBuilt = {"aiffinfo",        "aiffreader",             "loadmarkers",
                                      "MP3_FileReader",  "audio_feature",          "mixing_channel",
                                      "AudioSummer",     "audioswitch",            "audio_threshold",
                                      "magnitude_phase_fft",
                                      "buffer_size_multiplier",
                                      "compose_channel", "extract_channel",        "PortAudioOutput",
                                      "rebufferaudio",   "spectral_envelope_extractor",
                                      "spectrum_analyzer",
                                      "compose_pcm_channels", "pcm_mixer",
                                      "pcm_dynamic_to_static_audio_buffer"};

TEST(BaseAudioModule, ItsExportsNameTheModuleAndOneLanguageEnglish)
{
    InOwnProcess(QEV_BASE_AUDIO_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "Base_Audio_565153E1-DA8A-4a27-B978-D59869220DDD");
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(0), 1033);
        EXPECT_EQ(::dlsym(module, "QevUserDll_GetCatalogFactory"), nullptr);
    });
}

TEST(BaseAudioModule, AskedInItalianItGivesTheEnglishSignature)
{
    InOwnProcess(QEV_BASE_AUDIO_MODULE, [](void* module) {
        IDllSignature* italian = ModuleSignature(module, 1040);
        ASSERT_NE(italian, nullptr);
        EXPECT_EQ(italian->GetLanguageID(), 1033);
        EXPECT_STREQ(italian->GetCatalogID(), "base");
        EXPECT_EQ(italian, ModuleSignature(module, 1033));
        ASSERT_EQ(italian->GetBlockClassInfos()->GetCount(), static_cast<std::int32_t>(kBuilt.size()));
        EXPECT_STREQ(italian->GetBlockClassInfos()->GetAt(0)->GetName(), "AIFF info");
    });
}

// Every registered class against its row: texts, bitmap, company, licence,
// author, in the table's order; the ids keep their capitals.
TEST(BaseAudioModule, ItRegistersTheBuiltRowsOfItsTableInTheTablesOrder)
{
    InOwnProcess(QEV_BASE_AUDIO_MODULE, [](void* module) {
        IDllSignature* signature = ModuleSignature(module, 1033);
        ASSERT_NE(signature, nullptr);
        auto* blocks = signature->GetBlockClassInfos();
        ASSERT_EQ(blocks->GetCount(), static_cast<std::int32_t>(kBuilt.size()));
        const auto rows = base_audio::BlockClassRows();
        std::ptrdiff_t previous = -1;
        for (std::int32_t i = 0; i < blocks->GetCount(); ++i) {
            ILibraryObjectClassInfo* info = blocks->GetAt(i);
            const BlockClassRow* row = base_audio::FindBlockClassRow(Text(info->GetID()));
            ASSERT_NE(row, nullptr) << info->GetID();
            SCOPED_TRACE(row->id);
            EXPECT_TRUE(kBuilt.count(row->id));
            EXPECT_GT(row - rows.data(), previous);
            previous = row - rows.data();
            EXPECT_EQ(Text(info->GetName()), row->name);
            EXPECT_EQ(Text(info->GetDescription()), row->description);
            EXPECT_EQ(Text(info->GetLibrary()), row->category);
            EXPECT_EQ(Text(info->GetDetails()), Text(row->details));
            EXPECT_EQ(Text(info->GetNotes()), Text(row->notes));
            EXPECT_PRED2(ShowsItsPicture, info->GetBitmap(), static_cast<std::int32_t>(row->bitmap));
            EXPECT_EQ(Text(info->GetCompany()), row->company);
            EXPECT_EQ(Text(info->GetLicence()), "dedo_rerover");
            const STRING_ARRAY* authors = info->GetAuthors();
            ASSERT_NE(authors, nullptr);
            ASSERT_EQ(authors->count, 1);
            EXPECT_STREQ(authors->items[0], "sorvel_audio_author");
        }
        EXPECT_STREQ(blocks->GetAt(0)->GetID(), "aiffinfo");
        EXPECT_EQ(signature->GetAuthorInfos()->GetCount(), 1);
        EXPECT_EQ(signature->GetDatatypeClassInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetCompanyInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetLicenceInfos()->GetCount(), 0);
    });
}

// PortAudio and the MP3 files' demuxer, decoder and sample conversion come
// with the implementation part.
TEST(BaseAudioModule, StartsWithoutPortAudioNorTheMediaLibraries)
{
    InOwnProcess(QEV_BASE_AUDIO_MODULE, [](void* module) {
        ASSERT_NE(ModuleSignature(module, 1033), nullptr);
        const std::string mapped = MappedFiles();
        for (const char* library : {"libportaudio", "libavformat", "libavcodec", "libswresample", "libavutil"})
            EXPECT_EQ(mapped.find(library), std::string::npos) << library;
    });
}

// Every class of the table is built and registered, each once.
TEST(BaseAudioModule, ItRegistersExactlyTwentyClasses)
{
    InOwnProcess(QEV_BASE_AUDIO_MODULE, [](void* module) {
        IDllSignature* signature = ModuleSignature(module, 1033);
        ASSERT_NE(signature, nullptr);
        IObjectClassCollection<ILibraryObjectClassInfo>* infos = signature->GetBlockClassInfos();
        EXPECT_EQ(infos->GetCount(), 20);
        std::set<std::string> ids;
        for (std::int32_t i = 0; i < infos->GetCount(); ++i)
            ids.insert(Text(infos->GetAt(i)->GetID()));
        EXPECT_EQ(ids, kBuilt);
    });
}

// One bitmap resource per id of the table, whether its class is built or not:
// 8227 serves "compose_channel" and "rebufferaudio".
TEST(BaseAudioModule, ItsBitmapsAreResourcesOfTheModuleByTheTablesIds)
{
    InOwnProcess(QEV_BASE_AUDIO_MODULE, [](void* module) {
        using FindResource = bool (*)(const char*, const char*, const void**, std::uint32_t*);
        auto find = ModuleExport<FindResource>(module, "QevModule_FindResource");
        ASSERT_NE(find, nullptr);
        EXPECT_EQ(base_audio::BlockBitmapIDs().size(), 19u);
        for (const std::uint32_t id : {8227u, 103u, 104u, 8197u, 8232u}) {
            const std::string name = "#" + std::to_string(id);
            const void* data = nullptr;
            std::uint32_t size = 0;
            EXPECT_TRUE(find(name.c_str(), "BITMAP", &data, &size)) << id;
            EXPECT_GT(size, 40u) << id;
        }
        for (const char* id : {"compose_channel", "rebufferaudio"})
            EXPECT_EQ(base_audio::FindBlockClassRow(id)->bitmap, 8227u) << id;
        const void* data = nullptr;
        std::uint32_t size = 0;
        EXPECT_FALSE(find("#8200", "BITMAP", &data, &size));
    });
}

// ---- The hook wrappers of the module's blocks ------------------------------------

std::string KernelLog()
{
    std::string text;
    const std::filesystem::path folder = std::filesystem::path(KernelFolder().Path()) / "log";
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        std::ifstream file(entry.path());
        text.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return text;
}

// The messages a block posts.
class Messages final : public IKernelEventDispatcher::IMessageCallback {
public:
    explicit Messages(IBlock* block) : m_block(block) { Dispatcher().RegisterMessageCallback(block, this); }
    ~Messages() { Dispatcher().UnregisterMessageCallback(m_block, this); }
    void OnMessage(const IObject*, IKernelEventDispatcher::EMessageLevel level, const char* text) override
    {
        texts.push_back(std::to_string(static_cast<int>(level)) + ": " + (text ? text : ""));
    }
    std::vector<std::string> texts;

private:
    IBlock* m_block;
};

// Init without a buffer on its input: the typed accessor throws, the wrapper
// posts the Critical Error, and writes it to the log only above log level 0.
TEST(BaseAudioHooks, AThrowingHookPostsTheCriticalErrorAndLogsItOnlyAboveLogLevelZero)
{
    for (const std::int32_t level : {0, 2}) {
        SCOPED_TRACE(level);
        const std::string label = "output_" + std::to_string(level);
        const std::string expected = "4: Block " + label +
                                     ": unhandled exception of type Qev::IException in method Init; exception "
                                     "message is Invalid type cast.\n\n";
        const std::size_t logged = KernelLog().size();
        RunningPatch patch;
        IBlock* block = patch.Add("base", "PortAudioOutput", label.c_str());
        dynamic_cast<IInt&>(*Pins(block).GetLogLevelParameter()->GetDatatype()).SetValue(level);
        Messages messages(block);
        ManualClock clock;
        ManualEngineServices engine(clock);
        auto& operations = dynamic_cast<IBlockOperations&>(*block);
        EXPECT_FALSE(operations.Init(&clock, &engine, 0, 0));
        operations.Done();
        EXPECT_EQ(std::count(messages.texts.begin(), messages.texts.end(), expected), 1)
            << ::testing::PrintToString(messages.texts);
        // The kernel keeps a record of every posted message; the wrapper adds
        // its own line above log level 0.
        const std::string line = "Block " + label + ": unhandled exception";
        const auto lines = [&] {
            const std::string added = KernelLog().substr(logged);
            std::size_t count = 0;
            for (std::size_t at = added.find(line); at != std::string::npos; at = added.find(line, at + 1))
                ++count;
            return count;
        };
        const std::size_t wanted = level > 0 ? 2 : 1;
        for (int i = 0; i < 200 && lines() < wanted; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(lines(), wanted);
    }
}

// ---- The threshold classes of catalog "base" ---------------------------------------

// ("base", "audio_threshold") is this module's ThresholdCrossingDetector, where
// the system catalog's old id leads; QevBase's multi-channel threshold is
// ("base", "audio_threshold_multi"). Patches that stored the multi-channel
// threshold under the old id (its channel output and its under-threshold
// count tell it) load as that class again, with their settings; the
// detector's own stay the detector.
TEST(BaseAudioCatalog, TheThresholdIdIsTheDetectorsAndStoredMultiChannelThresholdsLoadAsTheirs)
{
    struct Made {
        const char* catalogID;
        const char* classID;
        const char* name;
    };
    for (const Made& m : {Made{"base", "audio_threshold", "ThresholdCrossingDetector"},
                          Made{"system", "audio_threshold", "ThresholdCrossingDetector"},
                          Made{"base", "audio_threshold_multi", "Multi-ChannelThreshold"}}) {
        Held<IBlock> made(Services().CreateBlock(m.catalogID, m.classID));
        ASSERT_NE(made.get(), nullptr) << m.classID;
        EXPECT_STREQ(made->GetClass()->GetName(), m.name) << m.catalogID << " " << m.classID;
    }

    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* multi = patch.Add("base", "audio_threshold_multi", "multi");
    ASSERT_TRUE(SetInt(multi, "sample_offset_out", 3));
    IBlock* single = patch.Add("base", "audio_threshold", "single");
    ASSERT_TRUE(SetInt(single, "channel", 1));
    std::size_t renamed = 0;
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "thresholds.qevx", [&](std::string text) {
        const std::string from = "class-id=\"audio_threshold_multi\"", to = "class-id=\"audio_threshold\"";
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
            ++renamed;
        }
        return text;
    });
    EXPECT_EQ(renamed, 1u);
    IBlock* loadedMulti = Labelled(*loaded.get(), "multi");
    IBlock* loadedSingle = Labelled(*loaded.get(), "single");
    ASSERT_NE(loadedMulti, nullptr);
    ASSERT_NE(loadedSingle, nullptr);
    EXPECT_STREQ(loadedMulti->GetClass()->GetName(), "Multi-ChannelThreshold");
    EXPECT_EQ(ParameterInt(loadedMulti, "sample_offset_out"), 3);
    EXPECT_STREQ(loadedSingle->GetClass()->GetName(), "ThresholdCrossingDetector");
    EXPECT_EQ(ParameterInt(loadedSingle, "channel"), 1);
}

// ---- The helpers of the module's blocks -------------------------------------------

counted<IDatatype> AudioBuffer(double rate, std::int32_t channels, std::int32_t samples)
{
    auto info = CreateDatatypeInitInfoAs<IAudioBufferInitInfo>(&Services(), "base", "audio_buffer");
    info->SetSamplingRate(rate);
    info->SetChannels(channels);
    info->SetSamplesPerChannel(samples);
    counted<IDatatype> buffer(Services().CreateDatatype("base", "audio_buffer"));
    buffer->Init(info.get());
    return buffer;
}

TEST(BaseAudioHelpers, ACloneOfABufferIsAnIndependentFullCopy)
{
    counted<IDatatype> source = AudioBuffer(48000.0, 2, 4);
    auto& samples = dynamic_cast<IStaticTimeSeries&>(*source);
    for (std::int32_t c = 0; c < 2; ++c)
        for (std::int32_t i = 0; i < 4; ++i)
            samples.GetChannelData(c)[i] = 0.25 * c + 0.125 * i;
    source->SetCreationTime(1234);
    source->SetPresentationTime(5678);
    counted<IDatatype> clone(CloneDatatype(&Services(), source.get()));
    ASSERT_NE(clone.get(), nullptr);
    auto& copy = dynamic_cast<IStaticTimeSeries&>(*clone);
    EXPECT_EQ(copy.GetNumChannels(), 2);
    EXPECT_EQ(copy.GetNumSamples(), 4);
    EXPECT_EQ(copy.GetSamplingRate(), 48000.0);
    EXPECT_EQ(clone->GetCreationTime(), 1234);
    EXPECT_EQ(clone->GetPresentationTime(), 5678);
    EXPECT_EQ(copy.GetChannelData(1)[3], 0.25 + 0.375);
    copy.GetChannelData(1)[3] = -1.0;
    clone->SetCreationTime(1);
    EXPECT_EQ(samples.GetChannelData(1)[3], 0.25 + 0.375);
    EXPECT_EQ(source->GetCreationTime(), 1234);
}

// An input of static_time_series_type takes any datatype with the static
// time-series interface: the audio buffer and temporal data among them.
TEST(BaseAudioHelpers, TheStaticTimeSeriesInterfaceAdmitsAudioBuffersAndTemporalData)
{
    pin_info input("input_series");
    input.required_interfaces(true).static_time_series_type();
    const required_interfaces* required = input.get_required_interfaces();
    ASSERT_NE(required, nullptr);
    ASSERT_EQ(required->get_item_count(), 1);
    EXPECT_EQ(required->get_item(0), (std::pair<std::string, std::string>{"kernel", "static_time_series"}));
    EXPECT_STREQ(input.get_type_class_id(), "generic_datatype");
    std::set<std::string> classes;
    for (const auto& datatypeClass :
         FindDatatypeClassesImplementing(&Services(), required->get_item(0).first, required->get_item(0).second))
        classes.insert(datatypeClass.get()->GetID());
    EXPECT_TRUE(classes.count("audio_buffer"));
    EXPECT_TRUE(classes.count("temporal_data"));
    EXPECT_FALSE(classes.count("image"));
}

}  // namespace base_audio_module_test
