// The module QevSystem as the kernel meets it: its exports, its signature in
// each language against the class table, and its devices handed by the
// kernel's services, shared or not as its enumerators say.
#include <dlfcn.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDevice.h"
#include "qev/IDllSignature.h"
#include "qev/IException.h"
#include "qev/IKernelServices.h"
#include "sdk/testing/catalog_kernel.h"

namespace system_module_test {

using namespace Qev;
using namespace Qev::testing;

// Every class of the module. Each row is turned on when its class is built:
// when the last row is on, the English signature holds exactly 44 classes.
enum class Kind { kBlock, kDevice, kEnumerator };
struct ClassRow {
    const char* id;
    Kind kind;
    bool built;
};

const std::vector<ClassRow>& ClassTable()
{
    static const std::vector<ClassRow> rows = [] {
        std::vector<ClassRow> table;
        // The block classes whose rows are turned on.
        const std::set<std::string> kBuilt = {"function_evaluator", "multimedia_timer", "GetMouse", "wave_input",
                                              "wave_output", "mixer_output", "midi_input", "midi_output",
                                              "serial_input", "serial_output", "display_gdi", "string_display",
                                              "table_display_gdi", "audio_display_gdi", "scalar_graph_display_gdi",
                                              "mouse_display_gdi",
                                              "ActiveMQReceiver", "ActiveMQSender",
                                              "SemaineQevraCommunication",
                                              "video-file-reader_ver_2", "net_receiver", "net_sender",
                                              "audio_file_reader_mmstream", "client_tcp", "send_to_psyclone",
                                              "client_upd", "server_udp", "wake_on_lan",
                                              "video-server", "get-from-video-server", "font_generator", "title_machine"};
        for (const char* id : {"function_evaluator", "multimedia_timer", "GetMouse", "wave_input", "wave_output",
                               "mixer_output", "midi_input", "midi_output", "serial_input", "serial_output",
                               "ActiveMQReceiver", "ActiveMQSender", "video-server", "get-from-video-server",
                               "SemaineQevraCommunication", "net_receiver", "net_sender", "wake_on_lan",
                               "client_upd", "server_udp", "client_tcp", "send_to_psyclone",
                               "audio_file_reader_mmstream", "video-file-reader_ver_2", "title_machine",
                               "font_generator", "string_display", "audio_display_gdi", "table_display_gdi",
                               "display_gdi", "mouse_display_gdi", "scalar_graph_display_gdi"})
            table.push_back({id, Kind::kBlock, kBuilt.count(id) > 0});
        for (const char* id : {"wave_input_device", "wave_output_device", "mixer_device", "midiin_device",
                               "midiout_device", "serial_device"}) {
            table.push_back({id, Kind::kDevice, true});
            table.push_back({id, Kind::kEnumerator, true});
        }
        return table;
    }();
    return rows;
}

template <class F>
F Export(void* module, const char* name)
{
    return reinterpret_cast<F>(::dlsym(module, name));
}

IDllSignature* SignatureOf(void* module, std::int32_t language)
{
    return Export<QevUserDll_GetDllSignature_t>(module, "QevUserDll_GetDllSignature")(language);
}

template <class C>
std::set<std::string> IDs(C* collection)
{
    std::set<std::string> ids;
    for (std::int32_t i = 0; i < collection->GetCount(); ++i)
        ids.insert(collection->GetAt(i)->GetID());
    return ids;
}

std::set<std::string> Built(Kind kind)
{
    std::set<std::string> ids;
    for (const ClassRow& row : ClassTable())
        if (row.kind == kind && row.built)
            ids.insert(row.id);
    return ids;
}

TEST(SystemModule, TheClassTableHoldsTheModulesFortyFourClasses)
{
    EXPECT_EQ(ClassTable().size(), 44u);
}

TEST(SystemModule, ItsExportsNameTheModuleAndItsTwoLanguagesEnglishFirst)
{
    InOwnProcess(QEV_SYSTEM_MODULE, [](void* module) {
        EXPECT_STREQ(Export<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "System_A29D68D1-957B-4a10-9897-D46709CBE80D");
        ASSERT_NE(SignatureOf(module, 1033), nullptr);
        EXPECT_EQ(Export<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 2);
        EXPECT_EQ(Export<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(0), 1033);
        EXPECT_EQ(Export<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(1), 1040);
    });
}

class SystemModuleLanguage : public ::testing::TestWithParam<CatalogRecordCase> {};

TEST_P(SystemModuleLanguage, GivesTheCatalogRecordOfTheLanguageOrEnglish)
{
    const CatalogRecordCase c = GetParam();
    InOwnProcess(QEV_SYSTEM_MODULE, [c](void* module) { ExpectCatalogRecord(module, "system", 101, c); });
}

INSTANTIATE_TEST_SUITE_P(Languages, SystemModuleLanguage,
                         ::testing::Values(CatalogRecordCase{1033, 1033, "System", "System Catalog"},
                                           CatalogRecordCase{1040, 1040, "Sistema", "Catalogo di sistema"},
                                           CatalogRecordCase{1036, 1033, "System", "System Catalog"}));

TEST(SystemModule, TheEnglishSignatureListsTheBuiltRowsOfTheClassTableAndItsRecords)
{
    InOwnProcess(QEV_SYSTEM_MODULE, [](void* module) {
        IDllSignature* signature = SignatureOf(module, 1033);
        ASSERT_NE(signature, nullptr);
        EXPECT_EQ(IDs(signature->GetBlockClassInfos()), Built(Kind::kBlock));
        EXPECT_EQ(IDs(signature->GetDeviceClassInfos()), Built(Kind::kDevice));
        EXPECT_EQ(IDs(signature->GetDeviceEnumeratorInfos()), Built(Kind::kEnumerator));
        EXPECT_EQ(signature->GetDatatypeClassInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetDatatypeConverterClassInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetClockClassInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetPatchStorageClassInfos()->GetCount(), 0);
        EXPECT_EQ(IDs(signature->GetCompanyInfos()), (std::set<std::string>{"sorvel", "tenquil", "morvane"}));
        EXPECT_EQ(IDs(signature->GetLicenceInfos()), std::set<std::string>{"system_license"});
        EXPECT_EQ(signature->GetAuthorInfos()->GetCount(), 11);
        EXPECT_STREQ(signature->GetCompanyInfos()->GetByID("sorvel")->GetName(), "SorvelLab");
        // The shared flags: every class but the wave output is shared.
        auto* enumerators = signature->GetDeviceEnumeratorInfos();
        for (std::int32_t i = 0; i < enumerators->GetCount(); ++i)
            EXPECT_EQ(enumerators->GetAt(i)->GetFlag(),
                      std::string(enumerators->GetAt(i)->GetID()) != "wave_output_device")
                << enumerators->GetAt(i)->GetID();
        // The wave devices name the licence that another module registers.
        auto* waveOutput = signature->GetDeviceClassInfos()->GetByID("wave_output_device");
        ASSERT_NE(waveOutput, nullptr);
        EXPECT_STREQ(waveOutput->GetLicence(), "dedo_rerover");
        EXPECT_STREQ(waveOutput->GetName(), "WaveOutputDevice");
        auto* evaluator = signature->GetBlockClassInfos()->GetByID("function_evaluator");
        ASSERT_NE(evaluator, nullptr);
        EXPECT_STREQ(evaluator->GetName(), "FunctionEvaluator");
        EXPECT_STREQ(evaluator->GetLibrary(), "Math.Scalar.Operations");
        EXPECT_EQ(evaluator->GetBitmap(), 8052);
        EXPECT_STREQ(evaluator->GetLicence(), "system_license");
        EXPECT_STREQ(evaluator->GetCompany(), "sorvel");
        EXPECT_THAT(evaluator->GetDescription(), ::testing::HasSubstr("Avoid white spaces."));
    });
}

// The wave blocks, by the audio team.
TEST(SystemModule, TheWaveBlocksRecords)
{
    struct Record {
        const char* id;
        const char* name;
        const char* description;
        const char* library;
        std::int32_t bitmap;
    };
    InOwnProcess(QEV_SYSTEM_MODULE, [](void* module) {
        IDllSignature* signature = SignatureOf(module, 1033);
        ASSERT_NE(signature, nullptr);
        for (const Record& c :
             {Record{"wave_input", "WaveInput",
                     "Gets audio data from an input audio device using Microsoft Windows Multimedia API (also known "
                     "as Wave APIs).",
                     "Audio.Input", 207},
              Record{"wave_output", "WaveOutput",
                     "Send audio data to an output audio device using Microsoft Windows Multimedia API (also known "
                     "as Wave API).",
                     "Audio.Output", 8072}}) {
            auto* info = signature->GetBlockClassInfos()->GetByID(c.id);
            ASSERT_NE(info, nullptr) << c.id;
            EXPECT_STREQ(info->GetName(), c.name);
            EXPECT_STREQ(info->GetDescription(), c.description);
            EXPECT_STREQ(info->GetLibrary(), c.library);
            EXPECT_EQ(info->GetBitmap(), c.bitmap);
            EXPECT_STREQ(info->GetLicence(), "system_license");
            EXPECT_STREQ(info->GetCompany(), "sorvel");
        }
    });
}

TEST(SystemModule, TheVideoFileReadersRecord)
{
    InOwnProcess(QEV_SYSTEM_MODULE, [](void* module) {
        IDllSignature* signature = SignatureOf(module, 1033);
        ASSERT_NE(signature, nullptr);
        auto* reader = signature->GetBlockClassInfos()->GetByID("video-file-reader_ver_2");
        ASSERT_NE(reader, nullptr);
        EXPECT_STREQ(reader->GetName(), "VideoFileReader");
        EXPECT_STREQ(reader->GetDescription(), "Reads a video stream from file.");
        EXPECT_STREQ(reader->GetLibrary(), "ImageAndVideo.Input");
        EXPECT_EQ(reader->GetBitmap(), 209);
        EXPECT_STREQ(reader->GetLicence(), "system_license");
        EXPECT_STREQ(reader->GetCompany(), "tenquil");
    });
}

TEST(SystemModule, TheFontGeneratorsAndTitleMachinesRecords)
{
    struct Case {
        const char* id;
        const char* name;
        const char* description;
        std::uint32_t bitmap;
        const char* company;
    } cases[] = {
        {"font_generator", "fontgenerator", "This block generates font datatype according to parameters value.", 8065,
         "sorvel"},
        {"title_machine", "TitleMachine", "Superimpose text to the input image. It works in-place.", 148, "tenquil"},
    };
    InOwnProcess(QEV_SYSTEM_MODULE, [&](void* module) {
        IDllSignature* signature = SignatureOf(module, 1033);
        ASSERT_NE(signature, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            auto* record = signature->GetBlockClassInfos()->GetByID(c.id);
            ASSERT_NE(record, nullptr);
            EXPECT_STREQ(record->GetName(), c.name);
            EXPECT_STREQ(record->GetDescription(), c.description);
            EXPECT_STREQ(record->GetLibrary(), "ImageAndVideo.Effects");
            EXPECT_EQ(record->GetBitmap(), c.bitmap);
            EXPECT_STREQ(record->GetLicence(), "system_license");
            EXPECT_STREQ(record->GetCompany(), c.company);
        }
    });
}

TEST(SystemModule, TheImageDisplaysRecordAndAStartWithoutTheLibrariesOfItsDrawing)
{
    InOwnProcess(QEV_SYSTEM_MODULE, [](void* module) {
        IDllSignature* signature = SignatureOf(module, 1033);
        ASSERT_NE(signature, nullptr);
        auto* display = signature->GetBlockClassInfos()->GetByID("display_gdi");
        ASSERT_NE(display, nullptr);
        EXPECT_STREQ(display->GetName(), "DisplayGDI-Interact");
        EXPECT_EQ(std::string(display->GetDescription()).rfind("Show the input image using the Windows GDI library.", 0),
                  0u);
        EXPECT_STREQ(display->GetLibrary(), "ImageAndVideo.Output");
        EXPECT_EQ(display->GetBitmap(), 8075);
        EXPECT_STREQ(display->GetLicence(), "system_license");
        EXPECT_STREQ(display->GetCompany(), "sorvel");
        // The frames' scaling (and the OpenCV under it) comes with the
        // implementation part.
        std::ifstream maps("/proc/self/maps");
        std::stringstream mapped;
        mapped << maps.rdbuf();
        EXPECT_EQ(mapped.str().find("libopencv"), std::string::npos);
    });
}

// The media files' demuxers, decoders and scaler, and the still images'
// library, come with the implementation part too.
TEST(SystemModule, StartsWithoutTheMediaAndSoundLibraries)
{
    InOwnProcess(QEV_SYSTEM_MODULE, [](void* module) {
        ASSERT_NE(SignatureOf(module, 1033), nullptr);
        const std::string mapped = MappedFiles();
        for (const char* library :
             {"libavformat", "libavcodec", "libswscale", "libavutil", "libfreeimage", "libportaudio", "libjack"})
            EXPECT_EQ(mapped.find(library), std::string::npos) << library;
    });
}

TEST(SystemModule, TheItalianSignatureHoldsTheItalianRecordsAndTheFourDevicesInItalian)
{
    InOwnProcess(QEV_SYSTEM_MODULE, [](void* module) {
        ASSERT_NE(SignatureOf(module, 1033), nullptr);
        IDllSignature* signature = SignatureOf(module, 1040);
        ASSERT_NE(signature, nullptr);
        EXPECT_EQ(signature->GetLanguageID(), 1040);
        EXPECT_EQ(IDs(signature->GetCompanyInfos()), (std::set<std::string>{"sorvel", "tenquil", "morvane"}));
        EXPECT_EQ(IDs(signature->GetLicenceInfos()), std::set<std::string>{"system_license"});
        EXPECT_EQ(signature->GetAuthorInfos()->GetCount(), 4);
        // Classes with English texts alone, and every device enumerator,
        // belong to the English signature alone.
        EXPECT_TRUE(IDs(signature->GetBlockClassInfos()).empty());
        EXPECT_TRUE(IDs(signature->GetDeviceEnumeratorInfos()).empty());
        struct Italian {
            const char* id;
            const char* name;
        };
        auto* devices = signature->GetDeviceClassInfos();
        EXPECT_EQ(IDs(devices),
                  (std::set<std::string>{"mixer_device", "midiin_device", "midiout_device", "serial_device"}));
        for (const Italian& device : {Italian{"mixer_device", "Dispositivo di mixaggio"},
                                      Italian{"midiin_device", "Dispositivo Midi"},
                                      Italian{"midiout_device", "Dispositivo Midi"},
                                      Italian{"serial_device", "Dispositivo seriale"}}) {
            auto* info = devices->GetByID(device.id);
            ASSERT_NE(info, nullptr) << device.id;
            EXPECT_STREQ(info->GetName(), device.name);
        }
        // The English signature asked for again still lists them all.
        IDllSignature* english = SignatureOf(module, 1033);
        EXPECT_EQ(IDs(english->GetBlockClassInfos()), Built(Kind::kBlock));
        EXPECT_EQ(IDs(english->GetDeviceClassInfos()), Built(Kind::kDevice));
        EXPECT_EQ(IDs(english->GetDeviceEnumeratorInfos()), Built(Kind::kEnumerator));
    });
}

// The devices and enumerators with Italian texts check the creation context
// before they are made; the implementation part is reached as the
// registration part reaches it.
TEST(SystemModule, ItsCheckedCreatorsRefuseAContextWithoutKernelServicesOrNone)
{
    InOwnProcess(QEV_SYSTEM_MODULE, [](void*) {
        std::string file = QEV_SYSTEM_MODULE;
        file.replace(file.size() - 3, 3, "_impl.so");
        void* part = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(part, nullptr) << ::dlerror();
        using Create = void* (*)(std::int32_t, const char*, const OBJECT_CREATIONCTX*);
        auto create = Export<Create>(part, "QevImplementation_CreateObject");
        ASSERT_NE(create, nullptr);
        constexpr std::int32_t kDevice = 5;
        constexpr std::int32_t kEnumerator = 6;
        OBJECT_CREATIONCTX withoutServices;
        withoutServices.instanceID = 1;
        struct Case {
            std::int32_t kind;
            const char* classID;
            const OBJECT_CREATIONCTX* context;
            const char* text;
        };
        for (const Case& c : {Case{kDevice, "mixer_device", nullptr, "Null pointer to creation context.\n"},
                              Case{kEnumerator, "serial_device", nullptr, "Null pointer to creation context.\n"},
                              Case{kDevice, "midiout_device", &withoutServices, "Null pointer to kernel services.\n"},
                              Case{kEnumerator, "midiin_device", &withoutServices,
                                   "Null pointer to kernel services.\n"}}) {
            SCOPED_TRACE(c.classID);
            try {
                create(c.kind, c.classID, c.context);
                ADD_FAILURE() << "made";
            } catch (const IException& e) {
                EXPECT_STREQ(e.GetDescription(), c.text);
            }
        }
    });
}

// ---- Devices handed by the kernel ------------------------------------------------------

std::string Description(const IException& e) { return e.GetDescription(); }

IDevice* Device(const char* classID, const char* virtualID)
{
    return Services().CreateDevice("system", classID, virtualID);
}

TEST(SystemDevices, ASharedClassHandsOneObjectPerPhysicalDeviceAndAnUnsharedOneANewObjectEachTime)
{
    IDevice* firstInput = Device("wave_input_device", "");
    IDevice* secondInput = Device("wave_input_device", "");
    ASSERT_NE(firstInput, nullptr);
    EXPECT_EQ(firstInput, secondInput);
    EXPECT_EQ(Device("serial_device", ""), Device("serial_device", ""));

    Held<IDevice> firstOutput(Device("wave_output_device", ""));
    Held<IDevice> secondOutput(Device("wave_output_device", ""));
    ASSERT_NE(firstOutput.get(), nullptr);
    ASSERT_NE(secondOutput.get(), nullptr);
    EXPECT_NE(firstOutput.get(), secondOutput.get());
}

TEST(SystemDevices, EnumeratorsMadeByTheKernelListTheScriptedDevicesByTheNamingRules)
{
    struct Case {
        const char* classID;
        std::vector<std::string> ids;
        std::vector<std::string> names;
    };
    for (const Case& c : {Case{"wave_input_device", {"0", "2"}, {"Mic A", "Mic C"}},
                          Case{"wave_output_device", {"0"}, {"Speakers"}},
                          Case{"mixer_device", {"X", "X [1]", "X [2]"}, {"X [2]", "X [3]", "X [1]"}},
                          Case{"midiin_device", {}, {}},
                          Case{"midiout_device", {"0", "2"}, {"Synth A", "Synth C"}}}) {
        SCOPED_TRACE(c.classID);
        Held<IDeviceEnumerator> enumerator(Services().CreateDeviceEnumerator("system", c.classID));
        ASSERT_NE(enumerator.get(), nullptr);
        std::vector<std::string> ids, names;
        for (std::int32_t i = 0; i < enumerator->GetDeviceCount(); ++i) {
            ids.push_back(enumerator->GetDeviceID(i));
            names.push_back(enumerator->GetDeviceName(i));
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(names, c.names);
        try {
            enumerator->GetDeviceID(enumerator->GetDeviceCount());
            ADD_FAILURE() << "no exception";
        } catch (const IException& e) {
            const std::int32_t count = enumerator->GetDeviceCount();
            EXPECT_EQ(Description(e), "Error while accessing a collection.\nValid range index is [0-" +
                                          std::to_string(count - 1) + "]\nRequired index is " +
                                          std::to_string(count) + ".\n");
        }
    }
}

}  // namespace system_module_test

// The devices the machine shows this test: two wave inputs (the second fails
// its query), one wave output, three mixers of one product, no MIDI input,
// two MIDI outputs around one that fails its query.
int main(int argc, char** argv)
{
    ::setenv("QEV_SYSTEM_SCRIPTED_DEVICES",
             "wave_input_device=Mic A||Mic C;wave_output_device=Speakers;mixer_device=X:2|X:3|X:1;midiin_device=;"
             "midiout_device=Synth A||Synth C",
             1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
