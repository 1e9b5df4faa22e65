// Loading the test plug-ins through the host: the entry chosen, the three
// loading failures, the dispatcher calls of each stage of a plug-in's life
// by the version it reports, and the host callback's answers with and
// without a block behind the effect. Last, one of Debian's plug-ins when
// that package is installed.
#include "catalogs/steinberg/vst/vst_plugin.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "catalogs/steinberg/testing/held_plugin.h"
#include "common/files/scoped_env.h"
#include "common/files/test_folder.h"
#include "kernel/objects/exception_impl.h"

namespace vst_plugin_test {

using namespace Qev::steinberg::vst;
using Qev::steinberg::testing::HeldPlugin;
using Qev::steinberg::testing::OwnerForTest;
using Qev::steinberg::testing::TestPluginPath;
using Ops = std::vector<std::int32_t>;

// The description of what loading `path` throws, or nothing.
std::optional<std::string> LoadingError(const std::string& path)
{
    OwnerForTest owner;
    try {
        VstPlugin plugin(path, owner);
    } catch (const Qev::CLogicExceptionImpl& e) {
        return std::string(e.GetDescription());
    }
    return std::nullopt;
}

TEST(VstPluginLoading, EntryVSTPluginMainIsPreferredOverMain)
{
    const struct {
        const char* variant;
        const char* entry;
    } rows[] = {{"gain", "main"}, {"plugin_entry_only", "VSTPluginMain"}, {"both_entries", "VSTPluginMain"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.variant);
        HeldPlugin held(row.variant);
        OwnerForTest owner;
        VstPlugin plugin(held.path, owner);
        ASSERT_NE(held.log->entry, nullptr);
        EXPECT_STREQ(held.log->entry, row.entry);
    }
}

TEST(VstPluginLoading, FailuresGiveTheirTextsWithThePath)
{
    tqc::testing::TestFolder folder;
    const std::string text = (std::filesystem::path(folder.Path()) / "Text.so").string();
    std::ofstream(text) << "not a library\n";
    const std::string missing = (std::filesystem::path(folder.Path()) / "Missing.so").string();
    const std::string fifo = (std::filesystem::path(folder.Path()) / "Fifo.so").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string empty = (std::filesystem::path(folder.Path()) / "Empty.so").string();
    std::ofstream{empty};
    const struct {
        std::string path;
        std::string message;
    } rows[] = {
        {missing, "Cannot load '" + missing + "' DLL"},
        {text, "Cannot load '" + text + "' DLL"},
        {folder.Path(), "Cannot load '" + std::string(folder.Path()) + "' DLL"},
        {fifo, "Cannot load '" + fifo + "' DLL"},  // refused at once, not waited on
        {empty, "Cannot load '" + empty + "' DLL"},
        {TestPluginPath("no_entry"), "The '" + TestPluginPath("no_entry") + "' DLL isn't a valid VST plug-in"},
        {TestPluginPath("null_effect"), "VST plug-in '" + TestPluginPath("null_effect") + "' didn't initialize properly"},
        {TestPluginPath("bad_magic"), "VST plug-in '" + TestPluginPath("bad_magic") + "' didn't initialize properly"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LoadingError(row.path), row.message) << row.path;
}

TEST(VstPluginLoading, EntryAskingTheVersionGets2400BeforeRegistration)
{
    HeldPlugin held("early_version");
    OwnerForTest owner;
    VstPlugin plugin(held.path, owner);
    EXPECT_EQ(held.log->entryVersionAnswer, 2400);
}

TEST(VstPluginLifecycle, DispatcherOrdersByVersion)
{
    const Ops open{effOpen, effMainsChanged, effSetSampleRate, effSetBlockSize, effMainsChanged, effGetVstVersion};
    Ops openWithIcon = open;
    openWithIcon.push_back(effGetIcon);
    const struct {
        const char* variant;
        std::intptr_t version;
        Ops construction, start, stop;
    } rows[] = {
        {"vst1", 1, open, {effMainsChanged}, {effMainsChanged}},
        {"v2299", 2299, openWithIcon, {effMainsChanged}, {effMainsChanged}},
        {"v2300", 2300, openWithIcon, {effMainsChanged, effStartProcess}, {effMainsChanged, effStopProcess}},
        {"gain", 2400, openWithIcon, {effMainsChanged, effStartProcess}, {effMainsChanged, effStopProcess}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.variant);
        HeldPlugin held(row.variant);
        OwnerForTest owner;
        auto plugin = std::make_unique<VstPlugin>(held.path, owner);
        EXPECT_EQ(plugin->VstVersion(), row.version);
        EXPECT_EQ(held.OpcodesSince(0), row.construction);
        int mark = held.Mark();
        plugin->Start();
        EXPECT_EQ(held.OpcodesSince(mark), row.start);
        mark = held.Mark();
        plugin->Stop();
        EXPECT_EQ(held.OpcodesSince(mark), row.stop);
        mark = held.Mark();
        plugin.reset();
        EXPECT_EQ(held.OpcodesSince(mark), Ops{effClose});
    }
}

TEST(VstPluginLifecycle, ConstructionValues)
{
    HeldPlugin held("gain");
    OwnerForTest owner;
    VstPlugin plugin(held.path, owner);
    const auto& calls = held.log->calls;
    EXPECT_EQ(calls[1].value, 0);  // mains off
    EXPECT_EQ(calls[2].opt, 44100.0f);
    EXPECT_EQ(calls[3].value, 1024);
    EXPECT_EQ(calls[4].value, 1);  // mains on
    EXPECT_EQ(plugin.Icon(), nullptr);  // no icon of its own: the module's
    EXPECT_FALSE(plugin.HasEditor());
}

class VstHostCallback : public ::testing::Test {
protected:
    VstHostCallback() { std::filesystem::create_directories(std::filesystem::path(root.Path()) / "config/Tenquil"); }
    void WriteVendor(const std::string& vendor) const
    {
        std::ofstream(std::filesystem::path(root.Path()) / "config/Tenquil/settings.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<Tenquil_Settings>\n"
            << "<Key Name=\"SOFTWARE\"><Key Name=\"Sorvel Labs\"><Key Name=\"Qevra\"><Key Name=\"VSTHost\">"
            << "<Value Name=\"VendorString\" Type=\"String\">" << vendor << "</Value>"
            << "</Key></Key></Key></Key>\n</Tenquil_Settings>\n";
    }
    tqc::testing::TestFolder root;
    tqc::testing::ScopedEnv configEnv{"XDG_CONFIG_DIRS", (std::filesystem::path(root.Path()) / "config").c_str()};
};

TEST_F(VstHostCallback, AnswersThatNeedNoBlock)
{
    const struct {
        std::int32_t opcode;
        std::intptr_t answer;
    } rows[] = {{audioMasterVersion, 2400},   {audioMasterNeedIdle, 1},      {audioMasterGetVendorVersion, 50300},
                {audioMasterGetLanguage, 1},  {audioMasterGetTime, 0},       {audioMasterCanDo, 0},
                {audioMasterAutomate, 0},     {audioMasterGetSampleRate, 0}, {audioMasterGetBlockSize, 0},
                {audioMasterCurrentId, 0},    {audioMasterIdle, 0},          {9999, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(HostCallbackEntry(nullptr, row.opcode, 0, 0, nullptr, 0.0f), row.answer) << row.opcode;
}

TEST_F(VstHostCallback, VendorAndProductStringsWithTheirTerminators)
{
    const std::string longVendor(100, 'v');
    const struct {
        std::optional<std::string> setting;
        std::int32_t opcode;
        std::string text;
    } rows[] = {
        {std::nullopt, audioMasterGetVendorString, "Sorvel Laboratory"},
        {std::string("Studio Nine"), audioMasterGetVendorString, "Studio Nine"},
        {longVendor, audioMasterGetVendorString, std::string(63, 'v')},
        {std::nullopt, audioMasterGetProductString, "Qevra"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        if (row.setting)
            WriteVendor(*row.setting);
        else
            std::filesystem::remove(std::filesystem::path(root.Path()) / "config/Tenquil/settings.xml");
        char buffer[128];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(HostCallbackEntry(nullptr, row.opcode, 0, 0, buffer, 0.0f), 1);
        EXPECT_EQ(std::string(buffer, row.text.size()), row.text);
        EXPECT_EQ(buffer[row.text.size()], '\0');
        EXPECT_EQ(buffer[row.text.size() + 1], 'x');  // nothing written past the terminator
    }
}

TEST_F(VstHostCallback, RateBlockSizeAndAutomationReachTheOwningBlock)
{
    HeldPlugin held("gain");
    OwnerForTest owner;
    owner.sampleRate = 48000.0f;
    owner.blockSize = 256;
    VstPlugin plugin(held.path, owner);
    AEffect* effect = plugin.Effect();

    int mark = held.Mark();
    EXPECT_EQ(HostCallbackEntry(effect, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(HostCallbackEntry(effect, audioMasterGetBlockSize, 0, 0, nullptr, 0.0f), 0);
    ASSERT_EQ(held.OpcodesSince(mark), (Ops{effSetSampleRate, effSetBlockSize}));
    EXPECT_EQ(held.log->calls[mark].opt, 48000.0f);
    EXPECT_EQ(held.log->calls[mark + 1].value, 256);

    EXPECT_EQ(HostCallbackEntry(effect, audioMasterAutomate, 1, 0, nullptr, 0.75f), 0);
    EXPECT_EQ(owner.automated, (std::vector<std::pair<std::int32_t, float>>{{1, 0.75f}}));

    // An effect no block owns gets the answers and nothing else.
    AEffect stranger = *effect;
    mark = held.Mark();
    EXPECT_EQ(HostCallbackEntry(&stranger, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(HostCallbackEntry(&stranger, audioMasterAutomate, 0, 0, nullptr, 0.5f), 0);
    EXPECT_EQ(HostCallbackEntry(&stranger, audioMasterVersion, 0, 0, nullptr, 0.0f), 2400);
    EXPECT_EQ(held.OpcodesSince(mark), Ops{});
    EXPECT_EQ(owner.automated.size(), 1u);
}

TEST(VstPluginLoading, PluginReadsTheHostStringsAtOpen)
{
    HeldPlugin held("gain");
    OwnerForTest owner;
    VstPlugin plugin(held.path, owner);
    EXPECT_STREQ(held.log->product, "Qevra");
    EXPECT_GT(std::strlen(held.log->vendor), 0u);
}

// Debian's three-band equaliser, when dpf-plugins-vst is installed.
TEST(VstPluginSmoke, DebianThreeBandEqualiserLoadsStartsAndProcesses)
{
    const std::string path = "/usr/lib/vst/3BandEQ-vst.so";
    if (!std::filesystem::is_regular_file(path))
        GTEST_SKIP() << path << " is not installed (package dpf-plugins-vst)";
    OwnerForTest owner;
    VstPlugin plugin(path, owner);
    AEffect* effect = plugin.Effect();
    EXPECT_GE(plugin.VstVersion(), 2400);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_GT(effect->numParams, 0);
    ASSERT_NE(effect->processReplacing, nullptr);
    plugin.Dispatch(effSetBlockSize, 0, 512);
    plugin.Start();
    std::vector<float> in(512, 0.25f), outL(512, 9.0f), outR(512, 9.0f);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    effect->processReplacing(effect, inputs, outputs, 512);
    for (float sample : outL)
        ASSERT_TRUE(std::isfinite(sample) && std::abs(sample) <= 1.0f) << sample;
    plugin.Stop();
}

}  // namespace vst_plugin_test
