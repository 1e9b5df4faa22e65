// The Joystick block over the devices of the test module (catalog "system",
// a bus of scripted controllers): the axes in the range parameters (the
// minimum not added), the warnings of missing inputs with their texts, the
// 1 x 1 buttons output of a controller without buttons, the outputs that
// follow the switches with the signature event, a device that cannot be
// opened, a failed poll; a patch the console runs at a 10 ms sampling
// period; and, where /dev/uinput can be opened, a gamepad of the test's own
// read through evdev.
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system_directx/joystick/joystick_block.h"
#include "catalogs/system_directx/joystick/joystick_node.h"
#include "catalogs/system_directx/joystick/testing/fake_joystick_bus.h"
#include "common/files/scoped_env.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IPatch.h"
#include "qev/IDeviceMapper.h"
#include "qev/IKernel.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace joystick_block_test {

using namespace Qev;
using namespace Qev::testing;
using Qev::directx::testing::CFakeJoystickBus;
using Qev::directx::testing::Event;
using Qev::directx::testing::FakeController;
using ::testing::Contains;
using ::testing::Not;

constexpr const char* kMissingZ =
    "2: This josystick does not support z axis information. The corresponding value will be set to 0.\n";
constexpr const char* kNoButtons =
    "2: This josystick does not support buttons. The corresponding output will not be activated.\n";

CFakeJoystickBus& Bus()
{
    static CFakeJoystickBus* bus = [] {
        Services();  // the kernel, with the module loaded
        // The kernel binds the module with its first object: the test may
        // come first, and the kernel then takes the same library.
        void* module = ::dlopen(QEV_FAKE_JOYSTICK_MODULE, RTLD_NOW);
        auto entry = reinterpret_cast<CFakeJoystickBus* (*)()>(::dlsym(module, "QevTestFakeJoystickBus"));
        return entry();
    }();
    return *bus;
}

// The virtual device name of controller `index` of the bus.
std::string Mapped(std::size_t index)
{
    const std::string name = "fake joystick " + std::to_string(index);
    TestKernel().GetDeviceMapper()->MapVirtualDevice("system", "joystick_device", Bus().IDOf(index).c_str(),
                                                     name.c_str());
    return name;
}

double Element(DrivenBlock& block, const char* output, std::int32_t column)
{
    return dynamic_cast<IMatrix<double>&>(*block.Output(output)).GetValue(0, column);
}

// Puts the pad's state back as the scripts leave it.
class JoystickBlock : public ::testing::Test {
protected:
    void SetUp() override { Bus().With(0, [](FakeController& pad) { pad = directx::testing::TestControllers()[0]; }); }
};

TEST_F(JoystickBlock, DefaultRangesGiveAboutAHalfCentredAndAPadWithoutZWarnsAndLeavesItsElementAtZero)
{
    DrivenBlock block("Joystick", "system");
    ASSERT_TRUE(block.SetString("DeviceName", Mapped(0)));
    ASSERT_TRUE(block.Start());
    EXPECT_THAT(block.messages, Contains(kMissingZ));
    EXPECT_THAT(block.messages, Not(Contains(kNoButtons)));
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("Axes"));
    EXPECT_NEAR(Element(block, "Axes", 0), 0.5, 1e-4);
    EXPECT_NEAR(Element(block, "Axes", 1), 0.5, 1e-4);
    EXPECT_EQ(Element(block, "Axes", 2), 0.0);
    auto& buttons = dynamic_cast<IMatrix<std::int32_t>&>(*block.Output("Buttons"));
    EXPECT_EQ(buttons.GetCols(), 12);
    Bus().With(0, [](FakeController& pad) {
        pad.queued = {Event(EV_KEY, BTN_GAMEPAD + 2, 1), Event(EV_ABS, ABS_Z, 32767)};
    });
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(buttons.GetValue(0, 2), 1);
    EXPECT_EQ(buttons.GetValue(0, 0), 0);
    EXPECT_EQ(Element(block, "Axes", 2), 0.0);
    block.Finish();
}

TEST_F(JoystickBlock, ARangeOfMinusOneToOneGivesZeroAtTheMinimumAndTwoAtTheMaximum)
{
    DrivenBlock block("Joystick", "system");
    ASSERT_TRUE(block.SetString("DeviceName", Mapped(0)));
    for (const char* id : {"XRangeMin", "YRangeMin"})
        ASSERT_TRUE(block.SetDouble(id, -1.0));
    for (const char* id : {"XRangeMax", "YRangeMax"})
        ASSERT_TRUE(block.SetDouble(id, 1.0));
    ASSERT_TRUE(block.Start());
    Bus().With(0, [](FakeController& pad) { pad.queued = {Event(EV_ABS, ABS_X, -32768), Event(EV_ABS, ABS_Y, 32767)}; });
    ASSERT_TRUE(block.Execute());
    EXPECT_DOUBLE_EQ(Element(block, "Axes", 0), 0.0);
    EXPECT_DOUBLE_EQ(Element(block, "Axes", 1), 2.0);
    // Taken at the next activation while running.
    ASSERT_TRUE(block.SetDouble("YRangeMax", 3.0));
    ASSERT_TRUE(block.Execute());
    EXPECT_DOUBLE_EQ(Element(block, "Axes", 1), 4.0);
    block.Finish();
}

TEST_F(JoystickBlock, AControllerWithoutButtonsHasAOneByOneButtonsOutputNeverWrittenAndTheWarning)
{
    DrivenBlock block("Joystick", "system");
    ASSERT_TRUE(block.SetString("DeviceName", Mapped(1)));
    ASSERT_TRUE(block.Start());
    EXPECT_THAT(block.messages, Contains(kNoButtons));
    EXPECT_THAT(block.messages, Contains(kMissingZ));
    auto& buttons = dynamic_cast<IMatrix<std::int32_t>&>(*block.Output("Buttons"));
    EXPECT_EQ(buttons.GetRows(), 1);
    EXPECT_EQ(buttons.GetCols(), 1);
    EXPECT_FALSE(block.Renewed("Buttons"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("Buttons"));
    EXPECT_TRUE(block.Renewed("Axes"));
    // The wheel's x of 0..255 at 128, scaled into [0, 1].
    EXPECT_NEAR(Element(block, "Axes", 0), 128.0 / 255.0, 1e-4);
    block.Finish();
}

TEST_F(JoystickBlock, EachSwitchAddsAndRemovesItsOutputWithTheSignatureEvent)
{
    DrivenBlock block("Joystick", "system");
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"Axes", "Buttons"}));
    ASSERT_TRUE(block.SetBool("EnableSliders", true));
    EXPECT_EQ(block.signatureChanges, 1);
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"Axes", "Buttons", "Sliders"}));
    ASSERT_TRUE(block.SetBool("EnableSliders", false));
    EXPECT_EQ(block.signatureChanges, 2);
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"Axes", "Buttons"}));
    ASSERT_TRUE(block.SetBool("EnableAxes", false));
    ASSERT_TRUE(block.SetBool("EnableAxesRotations", true));
    ASSERT_TRUE(block.SetBool("EnablePOVs", true));
    ASSERT_TRUE(block.SetBool("EnableSliders", true));
    EXPECT_EQ(block.signatureChanges, 6);
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"Buttons", "AxesRotations", "POVs", "Sliders"}));

    // The outputs on the pad: the raw rotation, slider and POV (-1 centred).
    ASSERT_TRUE(block.SetString("DeviceName", Mapped(0)));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Element(block, "POVs", 0), -1.0);
    Bus().With(0, [](FakeController& pad) {
        pad.queued = {Event(EV_ABS, ABS_RX, 255), Event(EV_ABS, ABS_THROTTLE, 1023), Event(EV_ABS, ABS_HAT0X, -1)};
    });
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Element(block, "AxesRotations", 0), 65535.0);
    EXPECT_EQ(Element(block, "Sliders", 0), 65535.0);
    EXPECT_EQ(Element(block, "POVs", 0), 27000.0);
    block.Finish();
}

TEST_F(JoystickBlock, ADeviceThatCannotBeOpenedFailsInitWithOneWarningAndAFailedPollIsADebugMessage)
{
    {
        // A virtual device mapped onto the controller's name in place of its id.
        TestKernel().GetDeviceMapper()->MapVirtualDevice("system", "joystick_device", "Fake pad", "by name");
        DrivenBlock block("Joystick", "system");
        ASSERT_TRUE(block.SetString("DeviceName", "by name"));
        EXPECT_FALSE(block.Start());
        EXPECT_THAT(block.messages, Contains("2: The specified device (by name) could not be opened. The "
                                             "following exception occurred: Cannot initialize the joystick "
                                             "device.\n\n"));
    }
    DrivenBlock block("Joystick", "system");
    ASSERT_TRUE(block.SetString("DeviceName", Mapped(0)));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    Bus().With(0, [](FakeController& pad) { pad.failReads = true; });
    EXPECT_TRUE(block.Execute());
    EXPECT_THAT(block.messages, Contains("0: Cannot get the joystick state.\n"));
    Bus().With(0, [](FakeController& pad) {
        pad.failReads = false;
        pad.queued = {Event(EV_KEY, BTN_GAMEPAD, 1)};
    });
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(dynamic_cast<IMatrix<std::int32_t>&>(*block.Output("Buttons")).GetValue(0, 0), 1);
    block.Finish();
}

TEST(JoystickBlockPeriod, TheSamplingPeriodIsTheActivationPeriodAndOneOfZeroOrLessIsRefused)
{
    DrivenBlock block("Joystick", "system");
    ITimeBasedActivationInfo* timing = block.Operations().GetSchedulingInfo()->GetTimeBasedActivationInfo();
    EXPECT_EQ(timing->GetPeriod(), 400000);
    EXPECT_TRUE(timing->IsPeriodic());
    const auto period = [&](TIME value) {
        return SetParameter(block.Block(), "SamplingPeriod", "time",
                            [value](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(value); });
    };
    ASSERT_TRUE(period(100000));
    EXPECT_EQ(timing->GetPeriod(), 100000);
    period(0);
    period(-5);
    EXPECT_EQ(timing->GetPeriod(), 100000);
}

// The patch of one Joystick block on the default device (the pad) at 10 ms, run twice for 1.5 s
// by the console; each poll is a drain the bus logs with its time.
TEST(JoystickInConsole, ASamplingPeriodOf100000PollsTheControllerEvery10Milliseconds)
{
    const tqc::testing::TestFolder folder;
    const std::string patchPath = folder / "joystick.qevx";
    {
        RunningPatch patch;
        IBlock* joystick = patch.Add("system", "Joystick", "joystick");
        ASSERT_TRUE(SetParameter(joystick, "SamplingPeriod", "time",
                                 [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(100000); }));
        SavedAndLoaded(patch.Patch(), patchPath);
    }
    const std::string log = folder / "drains.txt";
    {
        const tqc::testing::ScopedEnv logged("QEV_FAKE_JOYSTICK_LOG", log.c_str());
        ExpectRunsInConsole(QEV_CONSOLE, patchPath, folder, {"--kernel=" + ConsoleKernelLibrary()}, 1.5);
    }
    std::ifstream in(log);
    std::vector<long long> times;
    for (long long t = 0; in >> t;)
        times.push_back(t);
    ASSERT_GE(times.size(), 20u) << tqc::testing::ReadAll(folder / "run.out");
    std::vector<long long> gaps;
    for (std::size_t i = 1; i < times.size(); ++i)
        if (times[i] - times[i - 1] < 500000)  // not the pause between the two runs
            gaps.push_back(times[i] - times[i - 1]);
    std::nth_element(gaps.begin(), gaps.begin() + std::ptrdiff_t(gaps.size() / 2), gaps.end());
    const long long median = gaps[gaps.size() / 2];
    ::testing::Test::RecordProperty("polls", static_cast<int>(times.size()));
    ::testing::Test::RecordProperty("median_gap_us", static_cast<int>(median));
    // About 10 ms, far from the default's 40 ms; the bounds leave room for a
    // loaded machine, whose engine may run late and then catch up.
    EXPECT_GE(median, 1000) << times.size() << " polls";
    EXPECT_LE(median, 25000) << times.size() << " polls";
}

// ---- A gamepad of the test's own through uinput ------------------------------------

class UinputPad {
public:
    UinputPad()
    {
        m_fd = ::open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            return;
        ::ioctl(m_fd, UI_SET_EVBIT, EV_KEY);
        ::ioctl(m_fd, UI_SET_KEYBIT, BTN_SOUTH);
        ::ioctl(m_fd, UI_SET_KEYBIT, BTN_EAST);
        ::ioctl(m_fd, UI_SET_EVBIT, EV_ABS);
        for (int code : {ABS_X, ABS_Y}) {
            uinput_abs_setup axis{};
            axis.code = std::uint16_t(code);
            axis.absinfo.minimum = -32768;
            axis.absinfo.maximum = 32767;
            ::ioctl(m_fd, UI_ABS_SETUP, &axis);
        }
        uinput_setup setup{};
        setup.id.bustype = BUS_USB;
        setup.id.vendor = 0x1234;
        setup.id.product = 0x5678;
        std::strcpy(setup.name, "Qevra test gamepad");
        if (::ioctl(m_fd, UI_DEV_SETUP, &setup) < 0 || ::ioctl(m_fd, UI_DEV_CREATE) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~UinputPad()
    {
        if (m_fd >= 0) {
            ::ioctl(m_fd, UI_DEV_DESTROY);
            ::close(m_fd);
        }
    }
    bool Made() const { return m_fd >= 0; }
    void Emit(std::uint16_t type, std::uint16_t code, std::int32_t value)
    {
        input_event event = Event(type, code, value);
        EXPECT_EQ(::write(m_fd, &event, sizeof(event)), ssize_t(sizeof(event)));
    }

private:
    int m_fd = -1;
};

TEST(JoystickOverUinput, AGamepadOfTheTestsOwnIsListedOpenedAndRead)
{
    UinputPad pad;
    if (!pad.Made())
        GTEST_SKIP() << "/dev/uinput cannot be opened here: no gamepad of the test's own";
    std::shared_ptr<directx::IJoystickBus> bus = directx::OpenEvdevJoystickBus();
    std::vector<directx::ListedJoystick> listed;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto ours = [&] {
        listed = bus->List();
        return std::find_if(listed.begin(), listed.end(),
                            [](const directx::ListedJoystick& j) { return j.name == "Qevra test gamepad"; });
    };
    while (ours() == listed.end() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto found = ours();
    ASSERT_NE(found, listed.end());
    std::unique_ptr<directx::IJoystickNode> node = bus->Open(found->id);
    ASSERT_NE(node, nullptr);
    directx::JoystickReducer reducer(node->Layout());
    EXPECT_EQ(reducer.ButtonCount(), 2);
    pad.Emit(EV_ABS, ABS_X, 32767);
    pad.Emit(EV_KEY, BTN_EAST, 1);
    pad.Emit(EV_SYN, SYN_REPORT, 0);
    std::vector<input_event> events;
    while (events.size() < 3 && std::chrono::steady_clock::now() < limit) {
        ASSERT_EQ(node->Drain(events), directx::NodeRead::kDrained);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reducer.Apply(events);
    EXPECT_EQ(reducer.State().x, 65535);
    EXPECT_EQ(reducer.State().buttons[1], 0x80);
}

}  // namespace joystick_block_test
