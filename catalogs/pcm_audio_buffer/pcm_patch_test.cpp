// The PCM buffers in patches run by the kernel's engine.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qev/IKernelEventDispatcher.h"
#include "sdk/testing/catalog_kernel.h"

namespace pcm_patch_test {

using namespace Qev;
using namespace Qev::testing;

// The messages a block posts.
class Messages final : public IKernelEventDispatcher::IMessageCallback {
public:
    explicit Messages(IBlock* block) : m_block(block) { Dispatcher().RegisterMessageCallback(block, this); }
    ~Messages() { Dispatcher().UnregisterMessageCallback(m_block, this); }
    void OnMessage(const IObject*, IKernelEventDispatcher::EMessageLevel level, const char* text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_texts.push_back(std::to_string(static_cast<int>(level)) + ": " + (text ? text : ""));
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }

private:
    IBlock* m_block;
    std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

// The dynamic buffer's class declares ("kernel", "arith_op"), so the kernel's
// arithmetic block takes it on its inputs; the buffer has no such face, and
// the block says so once, as an error, while the patch runs on.
TEST(PCMPatches, TheKernelsArithmeticOnDynamicBuffersReportsTheRefusedCastOnce)
{
    RunningPatch patch;
    IBlock* first = patch.Add("pcm_fixture", "dynamic_pcm_source", "first");
    IBlock* second = patch.Add("pcm_fixture", "dynamic_pcm_source", "second");
    IBlock* sum = patch.Add("kernel", "arith_op", "sum");
    patch.Link(first, "output", sum, "input_1");
    patch.Link(second, "output", sum, "input_2");
    Messages messages(sum);
    ASSERT_TRUE(patch.Start());
    // The failed call posts the cast's error, then the block's error in
    // Execute as it returns: what follows is counted from the second.
    EXPECT_TRUE(RunningPatch::WaitFor([&] {
        for (const std::string& text : messages.Texts())
            if (text.find("error in method Execute") != std::string::npos)
                return true;
        return false;
    })) << ::testing::PrintToString(messages.Texts());
    // More passes of the clock, with new buffers on both inputs.
    const auto before = messages.Texts().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    patch.Stop();
    const std::vector<std::string> texts = messages.Texts();
    int casts = 0;
    for (const std::string& text : texts)
        casts += text.find("Invalid type cast.") != std::string::npos;
    EXPECT_EQ(casts, 1) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts.size(), before) << ::testing::PrintToString(texts);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().substr(0, 3), std::to_string(static_cast<int>(MESSAGE_LEVEL_ERROR)) + ": ")
        << texts.front();
}

}  // namespace pcm_patch_test
