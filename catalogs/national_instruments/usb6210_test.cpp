// The USB6210 block made by class id in the kernel library and driven
// through its hooks over the simulated device library (QEV_NIDAQ_SIMULATED=1),
// which the tests script through its own functions: callbacks on the
// library's thread when asked for, reads of no samples or failing, a task
// that ends by itself; and the module on a machine without the driver, in a
// process of its own.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qev/CatalogModuleExports.h"
#include "qev/IDatatype.h"
#include "qev/ITimeSeries.h"
#include "qev/types.h"
#include "sdk/testing/catalog_kernel.h"

namespace usb6210_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "NationalInstruments";
constexpr const char* kClass = "USB6210";

// Set before any block looks for the driver.
const bool g_simulated = ::setenv("QEV_NIDAQ_SIMULATED", "1", 1) == 0;

double Wave(std::int32_t port, std::uint64_t k) { return 0.1 * (port + 1) + 0.01 * static_cast<double>(k % 10); }

// The simulated device's own functions.
struct Simulator {
    Simulator()
    {
        void* library = ::dlopen(QEV_NIDAQ_SIMULATED_LIBRARY, RTLD_NOW);
        setDevice = reinterpret_cast<void (*)(const char*)>(::dlsym(library, "QevNidaqSim_SetDevice"));
        setManual = reinterpret_cast<void (*)(bool)>(::dlsym(library, "QevNidaqSim_SetManual"));
        nextRead = reinterpret_cast<void (*)(std::int32_t, std::int32_t)>(::dlsym(library, "QevNidaqSim_NextRead"));
        deliver = reinterpret_cast<bool (*)(std::int32_t)>(::dlsym(library, "QevNidaqSim_Deliver"));
        endTask = reinterpret_cast<bool (*)(std::int32_t, const char*)>(::dlsym(library, "QevNidaqSim_EndTask"));
        takeCalls = reinterpret_cast<void (*)(char*, std::uint32_t)>(::dlsym(library, "QevNidaqSim_TakeCalls"));
    }
    std::string Calls()
    {
        std::string text(65536, '\0');
        takeCalls(text.data(), static_cast<std::uint32_t>(text.size()));
        text.resize(std::strlen(text.c_str()));
        return text;
    }
    void (*setDevice)(const char*) = nullptr;
    void (*setManual)(bool) = nullptr;
    void (*nextRead)(std::int32_t, std::int32_t) = nullptr;
    bool (*deliver)(std::int32_t) = nullptr;
    bool (*endTask)(std::int32_t, const char*) = nullptr;
    void (*takeCalls)(char*, std::uint32_t) = nullptr;
};

Simulator& Sim()
{
    static Simulator simulator;
    return simulator;
}

std::size_t Count(const std::vector<std::string>& messages, const std::string& part)
{
    std::size_t n = 0;
    for (const std::string& m : messages)
        n += m.find(part) != std::string::npos ? 1 : 0;
    return n;
}

class USB6210 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_simulated);
        TestKernel();
        ASSERT_NE(Sim().deliver, nullptr);
        Sim().setManual(true);
        Sim().setDevice("Dev1");
        Sim().nextRead(-1, 0);
        Sim().Calls();
    }
    static IStaticTimeSeries& Series(DrivenBlock& block)
    {
        return dynamic_cast<IStaticTimeSeries&>(*block.Output("output_data"));
    }
    static bool HasParameter(DrivenBlock& block, const std::string& id)
    {
        return Pins(block.Block()).GetParameters()->Contains(id.c_str());
    }
};

TEST_F(USB6210, DefaultsGiveBuffersOf10000SamplesAt96kHzWithTheirTimes)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(Sim().Calls(),
              "DAQmxGetDevProductType;DAQmxGetDevAIMaxSingleChanRate;DAQmxGetDevAIMinRate;DAQmxCreateTask;"
              "DAQmxCreateAIVoltageChan;DAQmxCfgSampClkTiming;DAQmxRegisterEveryNSamplesEvent;"
              "DAQmxRegisterDoneEvent;DAQmxStartTask;");
    ASSERT_TRUE(Sim().deliver(3));
    for (TIME expected : {TIME{0}, TIME{1041666}, TIME{2083332}}) {
        ASSERT_TRUE(block.Execute());
        ASSERT_TRUE(block.Renewed("output_data"));
        IDatatype* output = block.Output("output_data");
        EXPECT_EQ(output->GetPresentationTime(), expected);
        EXPECT_EQ(output->GetDuration(), 1041666);
        EXPECT_EQ(output->GetMediaTime(), 1041666);
        EXPECT_EQ(output->GetMediaDuration(), TIME_INFINITE);
        EXPECT_EQ(Series(block).GetNumSamples(), 10000);
        EXPECT_EQ(Series(block).GetNumChannels(), 1);
        EXPECT_DOUBLE_EQ(Series(block).GetSamplingRate(), 96000.0);
    }
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("output_data"));
    block.Finish();
}

TEST_F(USB6210, ChannelPortsFollowTheChannelCountAndTerminalConfigurationAtAI0)
{
    DrivenBlock block(kClass, kCatalog);
    EXPECT_TRUE(HasParameter(block, "ChannelPort_1"));
    EXPECT_FALSE(HasParameter(block, "ChannelPort_2"));
    ASSERT_TRUE(block.SetInt("Number of channels", 3));
    for (const char* port : {"ChannelPort_1", "ChannelPort_2", "ChannelPort_3"}) {
        ASSERT_TRUE(HasParameter(block, port)) << port;
        EXPECT_EQ(block.GetInt(port), 0) << port;
    }
    // Differential: AI-0 to AI-7.
    EXPECT_TRUE(block.SetInt("ChannelPort_2", 7));
    EXPECT_FALSE(block.SetInt("ChannelPort_2", 8));
    EXPECT_EQ(block.GetInt("ChannelPort_2"), 7);
    // RSE: 16 inputs, each port back at AI-0.
    ASSERT_TRUE(block.SetInt("Terminal Configuration", 1));
    EXPECT_EQ(block.GetInt("ChannelPort_2"), 0);
    EXPECT_TRUE(block.SetInt("ChannelPort_2", 15));
    EXPECT_FALSE(block.SetInt("ChannelPort_2", 16));
    ASSERT_TRUE(block.SetInt("Number of channels", 1));
    EXPECT_TRUE(HasParameter(block, "ChannelPort_1"));
    EXPECT_FALSE(HasParameter(block, "ChannelPort_2"));
    EXPECT_FALSE(HasParameter(block, "ChannelPort_3"));
    EXPECT_EQ(block.signatureChanges, 3);
}

TEST_F(USB6210, InitFailsWithItsMessage)
{
    struct Case {
        const char* what;
        double frequency;
        const char* device;
        const char* message;
    };
    for (const Case& c : {
             Case{"above the maximum", 300000.0, "Dev1",
                  "The device supports sampling frequencies up to 250000.000000\n"},
             Case{"below the minimum", 0.05, "Dev1",
                  "The device doesn't support sampling frequencies lower than 0.100000\n"},
             Case{"no Dev1", 96000.0, "",
                  "Cannot initialize USB-6210: Device identifier is invalid.\nDevice Specified: Dev1\n"},
         }) {
        Sim().setDevice(c.device);
        DrivenBlock block(kClass, kCatalog);
        ASSERT_TRUE(block.SetDouble("Sample Frequency", c.frequency));
        EXPECT_FALSE(block.Start()) << c.what;
        EXPECT_EQ(Count(block.messages, c.message), 1u) << c.what;
        block.Finish();
    }
    Sim().setDevice("Dev1");
}

TEST_F(USB6210, TheWaveformArrivesIntactChannelByChannel)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("Number of channels", 2));
    ASSERT_TRUE(block.SetInt("ChannelPort_1", 3));
    ASSERT_TRUE(block.SetInt("ChannelPort_2", 5));
    ASSERT_TRUE(block.SetInt("Number of samples", 100));
    ASSERT_TRUE(block.SetDouble("Sample Frequency", 1000.0));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(Sim().deliver(2));
    for (std::uint64_t buffer = 0; buffer < 2; ++buffer) {
        ASSERT_TRUE(block.Execute());
        ASSERT_TRUE(block.Renewed("output_data"));
        IStaticTimeSeries& series = Series(block);
        ASSERT_EQ(series.GetNumChannels(), 2);
        ASSERT_EQ(series.GetNumSamples(), 100);
        for (std::int32_t c = 0; c < 2; ++c)
            for (std::int32_t i = 0; i < 100; ++i)
                ASSERT_EQ(series.GetChannelData(c)[i], Wave(c == 0 ? 3 : 5, buffer * 100 + i))
                    << "buffer " << buffer << " channel " << c << " sample " << i;
        EXPECT_EQ(block.Output("output_data")->GetPresentationTime(), static_cast<TIME>(buffer) * 1000000);
    }
    block.Finish();
}

TEST_F(USB6210, AReadOfNoSamplesOrAFailingReadQueuesNothing)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("Number of samples", 10));
    ASSERT_TRUE(block.Start());
    Sim().nextRead(0, 0);
    ASSERT_TRUE(Sim().deliver(1));
    Sim().nextRead(-1, -200279);
    ASSERT_TRUE(Sim().deliver(1));
    EXPECT_EQ(Count(block.Messages(),
                    "Error reading data from USB-6210: Attempted to read samples that are no longer available.\n"),
              1u);
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("output_data"));
    // Acquisition goes on.
    ASSERT_TRUE(Sim().deliver(1));
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("output_data"));
    block.Finish();
}

TEST_F(USB6210, StopThenStartContinuesTheTimes)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("Number of samples", 48));
    ASSERT_TRUE(block.SetDouble("Sample Frequency", 48000.0));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(Sim().deliver(1));
    ASSERT_TRUE(block.Execute());
    block.Operations().Stop();
    EXPECT_FALSE(Sim().deliver(1));  // stopped: no callbacks
    ASSERT_TRUE(block.Operations().Start());
    ASSERT_TRUE(Sim().deliver(1));
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(block.Output("output_data")->GetPresentationTime(), 10000);
    EXPECT_EQ(Series(block).GetChannelData(0)[0], Wave(0, 48));
    block.Finish();
}

TEST_F(USB6210, ATaskEndingWithAnErrorIsReportedAndNotTouchedAgain)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("Number of samples", 10));
    ASSERT_TRUE(block.Start());
    Sim().Calls();
    ASSERT_TRUE(Sim().endTask(-200279, "The application is not able to keep up with the hardware acquisition."));
    EXPECT_EQ(Count(block.Messages(),
                    "Error from USB-6210: The application is not able to keep up with the hardware acquisition.\n"),
              1u);
    EXPECT_EQ(Sim().Calls(), "DAQmxClearTask;");
    block.Finish();
    EXPECT_EQ(Sim().Calls(), "");
}

TEST_F(USB6210, AStalledPatchKeepsTheNewest16BuffersWithAWarning)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("Number of samples", 10));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(Sim().deliver(20));
    EXPECT_GE(Count(block.Messages(), "the oldest acquired buffer was dropped"), 1u);
    std::vector<double> firsts;
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(block.Execute());
        if (!block.Renewed("output_data"))
            break;
        firsts.push_back(Series(block).GetChannelData(0)[0]);
    }
    ASSERT_EQ(firsts.size(), 16u);
    // Buffers 4 to 19 stay, oldest first.
    for (std::size_t i = 0; i < firsts.size(); ++i)
        EXPECT_EQ(firsts[i], Wave(0, (4 + i) * 10)) << i;
    block.Finish();
}

TEST(USB6210Module, WithoutTheDriverInitSaysSoAndTheModuleIsListed)
{
    InOwnProcess([] {
        ::unsetenv("QEV_NIDAQ_SIMULATED");
        ExpectBlockClassesListed(kCatalog, {{kClass, "NI_USB-6210", "Acquires data from the NI USB-6210 device",
                                             "Peripherals.GPIO.Input", 103}});
        DrivenBlock block(kClass, kCatalog);
        EXPECT_FALSE(block.Start());
        EXPECT_EQ(Count(block.messages, "The National Instruments driver is not installed on this computer\n"), 1u);
        block.Finish();
    });
    InOwnProcess(QEV_NI_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "NATIONALINSTRUMENTS_{0DAF77A0-7644-4677-B482-663C28B6BEE8}");
    });
}

}  // namespace usb6210_test
