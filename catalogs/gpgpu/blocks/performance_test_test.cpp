// The performance-test block: its three stages switched on and off, the
// default program, programs that do not compile, its pipelined mode and the
// measurements of its stages.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "kernel/patch/patch_model_support.h"
#include "qev/IImage.h"
#include "qev/IMemoryBuffer.h"
#include "qev/IProfiler.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/image_info.h"

namespace performance_test_test {

using namespace Qev;
using namespace Qev::testing;

constexpr std::int32_t kWidth = 8, kHeight = 6;

void Fill(IDatatype* value, std::vector<std::uint8_t> pixel)
{
    IImage& image = Image(value);
    auto* data = static_cast<std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(*value).GetBuffer());
    const std::size_t channels = pixel.size();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            std::copy(pixel.begin(), pixel.end(), data + std::ptrdiff_t(y) * image.GetStep() + x * channels);
}

// The pixel the whole image holds, or an empty one when its pixels differ.
std::vector<std::uint8_t> Uniform(IDatatype* value, std::size_t channels)
{
    IImage& image = Image(value);
    const auto* data = static_cast<const std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(*value).GetBuffer());
    const std::vector<std::uint8_t> first(data, data + channels);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (!std::equal(first.begin(), first.end(), data + std::ptrdiff_t(y) * image.GetStep() + x * channels))
                return {};
    return first;
}

std::int64_t Samples(IBlock* block, const char* name)
{
    IPatchModelProfiler* profiler = PatchModelServices(&Services()).GetProfiler();
    if (!profiler || !profiler->HasProfilingInfo(block, "profiler::user", name))
        return 0;
    return profiler->CreateProfilingInfo(block, "profiler::user", name)->GetStatistics()->GetCount();
}

struct StageCase {
    const char* name;
    bool transferTo, computation, transferFrom;
    // What the output shows after the second frame (empty: not written).
    std::vector<std::uint8_t> shown;
};

// Frame 1 (10, 20, 30, 40) always goes through every stage; frame 2
// (50, 60, 70, 80) through the stages of the case.
const StageCase kStageCases[] = {
    {"all three", true, true, true, {70, 60, 50, 80}},
    {"none", false, false, false, {}},
    {"computation on the last upload", false, true, true, {30, 20, 10, 40}},
    {"the upload read back", true, false, true, {50, 60, 70, 80}},
    {"no read back", true, true, false, {}},
};

TEST(PerformanceTest, EachStageCanBeSwitchedOff)
{
    for (const StageCase& c : kStageCases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("performance_test", "gpgpu");
        IDatatype* input = block.Feed("image", "image", "base");
        input->Init(ImageInfo(COLOR_MODEL_BGRA, PIXEL_MODEL_8U, kWidth, kHeight).get());
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        IDatatype* output = block.Output("mask");
        EXPECT_EQ(Image(output).GetWidth(), kWidth);
        EXPECT_EQ(Image(output).GetColorModel(), COLOR_MODEL_BGRA);
        Fill(input, {10, 20, 30, 40});
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(Uniform(output, 4), (std::vector<std::uint8_t>{30, 20, 10, 40}));
        EXPECT_EQ(output->GetCreationTime(), block.Clock().now);
        const TIME first = output->GetCreationTime();
        const std::int64_t uploads = Samples(block.Block(), "TransferTo");
        const bool profiled = PatchModelServices(&Services()).GetProfiler() != nullptr;
        if (profiled) {
            EXPECT_EQ(uploads, 1);
            EXPECT_EQ(Samples(block.Block(), "GPUComputation"), 1);
            EXPECT_EQ(Samples(block.Block(), "TransferFrom"), 1);
        }

        ASSERT_TRUE(block.SetBool("enable_transfer_to", c.transferTo));
        ASSERT_TRUE(block.SetBool("enable_computation", c.computation));
        ASSERT_TRUE(block.SetBool("enable_transfer_from", c.transferFrom));
        Fill(Pins(block.Block()).GetInputs()->GetItem("image")->GetDatatype(), {50, 60, 70, 80});
        ASSERT_TRUE(block.Execute());
        if (c.shown.empty()) {
            EXPECT_EQ(output->GetCreationTime(), first);
        } else {
            EXPECT_EQ(Uniform(output, 4), c.shown);
            EXPECT_EQ(output->GetCreationTime(), block.Clock().now);
        }
        if (profiled) {
            EXPECT_EQ(Samples(block.Block(), "TransferTo"), 1 + (c.transferTo ? 1 : 0));
            EXPECT_EQ(Samples(block.Block(), "GPUComputation"), 1 + (c.computation ? 1 : 0));
            EXPECT_EQ(Samples(block.Block(), "TransferFrom"), 1 + (c.transferFrom ? 1 : 0));
        }
        block.Finish();
    }
}

TEST(PerformanceTest, ThreeChannelsAndManyExecutionsOfTheDefaultProgram)
{
    DrivenBlock block("performance_test", "gpgpu");
    IDatatype* input = block.Feed("image", "image", "base");
    input->Init(ImageInfo(COLOR_MODEL_BGR, PIXEL_MODEL_8U, kWidth, kHeight).get());
    ASSERT_TRUE(block.SetInt("num_executions ", 3));
    EXPECT_FALSE(block.SetInt("num_executions ", 0));
    EXPECT_FALSE(block.SetInt("num_executions ", 1001));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    Fill(input, {1, 2, 3});
    ASSERT_TRUE(block.Execute());
    // Each execution reads the upload: three give what one gives.
    EXPECT_EQ(Uniform(block.Output("mask"), 3), (std::vector<std::uint8_t>{3, 2, 1}));
    block.Finish();
}

TEST(PerformanceTest, InPipelinedModeTheOutputLagsOneActivation)
{
    DrivenBlock block("performance_test", "gpgpu");
    IDatatype* input = block.Feed("image", "image", "base");
    input->Init(ImageInfo(COLOR_MODEL_BGRA, PIXEL_MODEL_8U, kWidth, kHeight).get());
    ASSERT_TRUE(block.SetBool("pipelined_mode", true));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    IDatatype* output = block.Output("mask");
    const TIME before = output->GetCreationTime();
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const std::uint8_t v = static_cast<std::uint8_t>(k * 10);
        Fill(Pins(block.Block()).GetInputs()->GetItem("image")->GetDatatype(), {v, 0, 0, 255});
        ASSERT_TRUE(block.Execute());
        if (k == 1) {
            EXPECT_EQ(output->GetCreationTime(), before);
        } else {
            EXPECT_EQ(Uniform(output, 4), (std::vector<std::uint8_t>{0, 0, std::uint8_t(v - 10), 255}));
        }
    }
    block.Finish();
}

TEST(PerformanceTest, AProgramThatDoesNotCompileFailsInit)
{
    const std::string texts[] = {
        // A syntax error.
        "#version 120\nuniform sampler2DRect texturex;\nvec4 performance_test() { return vec4(1.0) }\n",
        // A program of the older shading language the block no longer compiles.
        "float3 performance_test(float2 coords : TEXCOORD0, uniform samplerRECT texturex) : COLOR\n"
        "{\n    float3 x = texRECT(texturex, coords);\n    return float3(x[2], x[1], x[0]);\n}\n",
    };
    for (const std::string& text : texts) {
        DrivenBlock block("performance_test", "gpgpu");
        block.Feed("image", "image", "base")->Init(ImageInfo(COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 4, 4).get());
        ASSERT_TRUE(block.SetValue("program", "string", nullptr,
                                   [&](IDatatype* value) { ASSERT_TRUE(value->UnserializeFromText(text.c_str())); }));
        EXPECT_FALSE(block.Start());
        bool refused = false;
        for (const std::string& message : block.messages)
            refused = refused || message.find("Error in performance_test program") != std::string::npos;
        EXPECT_TRUE(refused) << ::testing::PrintToString(block.messages);
    }
}

// A context without rectangle textures: Init fails with the start-up's
// text. Run in a child of this program, whose Mesa hides them (Mesa reads
// its settings once a process).
constexpr const char* kChildVariable = "QEV_GPGPU_BLOCKS_TEST_CHILD";

TEST(PerformanceTestChild, AContextWithoutRectangleTexturesFailsInit)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "run by the case below, in a process of its own";
    DrivenBlock block("performance_test", "gpgpu");
    block.Feed("image", "image", "base")->Init(ImageInfo(COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 4, 4).get());
    EXPECT_FALSE(block.Start());
    bool refused = false;
    for (const std::string& message : block.messages)
        refused = refused || message.find("Error initializing glew") != std::string::npos;
    EXPECT_TRUE(refused) << ::testing::PrintToString(block.messages);
}

TEST(PerformanceTest, AContextWithoutRectangleTexturesFailsInit)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv(kChildVariable, "1", 1);
        setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_texture_rectangle", 1);
        execl("/proc/self/exe", "qev_gpgpu_blocks_test",
              "--gtest_filter=PerformanceTestChild.AContextWithoutRectangleTexturesFailsInit",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace performance_test_test
