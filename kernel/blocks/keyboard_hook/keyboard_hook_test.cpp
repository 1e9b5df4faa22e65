// The system-wide key library on an X server of its own (Xvfb), with key
// transitions injected through XTest. Skipped where no X server can start.
#include <X11/keysym.h>
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/system/module_path.h"
#include "common/threads/platform/win32_api.h"
#include "kernel/blocks/key_sources.h"
#include "common/windows/virtual_keys.h"
#include "kernel/blocks/keyboard_hook/x_test_display.h"
#include "kernel/blocks/testing/block_fixture.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace Qev::testing {
namespace {

using tqc::windows::VirtualKeyOfKeysym;

TEST(VirtualKeys, OfLettersDigitsFunctionKeysAndModifiers)
{
    const std::pair<unsigned long, std::uint16_t> cases[] = {
        {XK_a, 0x41},      {XK_Z, 0x5A},      {XK_0, 0x30},         {XK_9, 0x39},      {XK_F1, 0x70},
        {XK_F12, 0x7B},    {XK_KP_5, 0x65},   {XK_Shift_R, 0x10},   {XK_Control_L, 0x11}, {XK_Alt_L, 0x12},
        {XK_Return, 0x0D}, {XK_space, 0x20},  {XK_Left, 0x25},      {XK_Escape, 0x1B}, {XK_eacute, 0},
    };
    for (const auto& [keysym, virtualKey] : cases)
        EXPECT_EQ(VirtualKeyOfKeysym(keysym), virtualKey) << std::hex << keysym;
}

using install_function = int (*)(std::uint32_t, std::uint32_t);
using uninstall_function = int (*)(std::uint32_t);

class KeyboardHookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (TestDisplay().empty())
            GTEST_SKIP() << "no X server could be started";
        setenv("DISPLAY", TestDisplay().c_str(), 1);
        MSG message;
        PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE);  // this thread's message queue
        const std::string path = (tqc::GetExecutableFolder() / kKeyboardHookLibrary).string();
        m_library = dlopen(path.c_str(), RTLD_NOW);
        ASSERT_NE(m_library, nullptr) << dlerror();
        install = reinterpret_cast<install_function>(dlsym(m_library, kKeyboardHookInstall));
        uninstall = reinterpret_cast<uninstall_function>(dlsym(m_library, kKeyboardHookUninstall));
        ASSERT_NE(install, nullptr);
        ASSERT_NE(uninstall, nullptr);
    }
    void TearDown() override
    {
        if (m_library)
            dlclose(m_library);
    }
    static void Key(unsigned long keysym, bool press) { ASSERT_TRUE(InjectKey(keysym, press)); }
    // The key messages that reach this thread within the time, until `count` of them.
    std::vector<std::pair<WPARAM, LPARAM>> Messages(std::size_t count, std::chrono::milliseconds within)
    {
        std::vector<std::pair<WPARAM, LPARAM>> received;
        const auto end = std::chrono::steady_clock::now() + within;
        while (received.size() < count && std::chrono::steady_clock::now() < end) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            MSG message;
            while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
                if (message.message == SystemKeyMessageID())
                    received.emplace_back(message.wParam, message.lParam);
        }
        return received;
    }

    install_function install = nullptr;
    uninstall_function uninstall = nullptr;

private:
    void* m_library = nullptr;
};

TEST_F(KeyboardHookTest, KeyTransitionsReachTheThreadUntilUninstall)
{
    ASSERT_EQ(install(GetCurrentThreadId(), SystemKeyMessageID()), 1);
    Key(XK_Shift_L, true);
    Key(XK_a, true);
    Key(XK_a, false);
    Key(XK_Shift_L, false);
    using Received = std::vector<std::pair<WPARAM, LPARAM>>;
    const LPARAM shift = kSystemKeyShift;
    const LPARAM released = kSystemKeyReleased;
    EXPECT_EQ(Messages(4, std::chrono::seconds(10)),
              (Received{{0x10, shift}, {0x41, shift}, {0x41, shift | released}, {0x10, released}}));
    uninstall(0);
    Key(XK_b, true);
    Key(XK_b, false);
    EXPECT_TRUE(Messages(1, std::chrono::milliseconds(300)).empty());
}

TEST_F(KeyboardHookTest, NothingIsInstalledWithoutAThreadOrADisplay)
{
    EXPECT_EQ(install(0, SystemKeyMessageID()), 0);
    setenv("DISPLAY", ":1999", 1);
    EXPECT_EQ(install(GetCurrentThreadId(), SystemKeyMessageID()), 0);
    uninstall(0);
}

// The bang generator listening to system keys, with a window of this thread
// as the host's window: the key messages that this thread takes from its queue
// activate the block.
TEST_F(KeyboardHookTest, ASystemKeyActivatesTheBangGenerator)
{
    BlockFixture fixture;
    fixture.services.hostWindow = QevCreateWindow(nullptr, nullptr, nullptr);
    IBlockOperations* block = fixture.Make("bang_generator");
    auto* key = dynamic_cast<IAcceleratorKey*>(BlockFixture::Parameter(block, "systemkey"));
    key->SetVirtKey(true);
    key->SetKey(0x43);  // C
    ASSERT_TRUE(fixture.SetParameter(block, "system-key_press", "1"));
    ASSERT_TRUE(fixture.Prepare(block));
    const int requests = fixture.engine.requests;
    Key(XK_c, true);
    Key(XK_c, false);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fixture.engine.requests == requests && std::chrono::steady_clock::now() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
            EXPECT_NE(message.message, SystemKeyMessageID());  // taken by the key source
    }
    EXPECT_EQ(fixture.engine.requests, requests + 1);
    Messages(1, std::chrono::milliseconds(300));  // the release, which no source listens to
    EXPECT_EQ(fixture.engine.requests, requests + 1);
    block->Stop();
    block->Done();
    DestroyWindow(fixture.services.hostWindow);
}

TEST_F(KeyboardHookTest, WithoutADisplayTheBangGeneratorFailsItsInit)
{
    setenv("DISPLAY", ":1999", 1);
    BlockFixture fixture;
    fixture.services.hostWindow = QevCreateWindow(nullptr, nullptr, nullptr);
    IBlockOperations* block = fixture.Make("bang_generator");
    ASSERT_TRUE(fixture.SetParameter(block, "system-key_press", "1"));
    fixture.ClearEvents();
    EXPECT_FALSE(fixture.Init(block));
    EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(),
              "Failed to inititialize the output bang datatype instance.\n\"Failed to install a keyboard hook.\".\n");
    DestroyWindow(fixture.services.hostWindow);
}

}  // namespace
}  // namespace Qev::testing
