// The display of CUDA images on the CPU reference device, run on a real
// processor whose thread holds an EGL context of Mesa: the image converted
// into the shared pixel buffer whether or not the block has a window, the
// region stretched, the frame with its projection and viewport and the
// image's first row at the top, the end of a display, and two processors
// displaying at once.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/cuda/dispatcher/cuda_image_dispatcher.h"
#include "catalogs/cuda_computing_device/processor.h"
#include "catalogs/cuda_computing_device/testing/call_job.h"
#include "libs/cuda_runtime/cuda_runtime.h"
#include "qev/IImageInitInfo.h"

namespace cuda_display_test {

using namespace Qev;
namespace rt = Qev::cuda_runtime;

struct Releaser {
    void operator()(tqc::I_ReferenceCountedClass* object) const { object->Release(); }
};
using Processor = std::unique_ptr<CProcessorImpl, Releaser>;

const IBlock* BlockNumber(std::uintptr_t n) { return reinterpret_cast<const IBlock*>(n * 0x1000); }

using Rgb = std::array<int, 3>;

// An 8-bit RGBA image of four quadrants: red top left, green top right,
// blue bottom left, white bottom right.
constexpr std::int32_t kWidth = 16;
constexpr std::int32_t kHeight = 12;
constexpr Rgb kQuadrants[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

Rgb QuadrantAt(std::int32_t x, std::int32_t y)
{
    return kQuadrants[(y >= kHeight / 2 ? 2 : 0) + (x >= kWidth / 2 ? 1 : 0)];
}

class CudaDisplayTest : public ::testing::Test {
public:
    CudaDisplayTest() : m_processor(MakeProcessor()) {}

    static Processor MakeProcessor()
    {
        Processor processor(new CProcessorImpl(0, 16, 8, 1, 0));
        processor->AddRef();
        return processor;
    }

    void On(CProcessorImpl& processor, const std::function<void()>& body) { Qev::testing::RunOn(processor, body); }
    void On(const std::function<void()>& body) { On(*m_processor, body); }

    // In 8-bit RGBA, or in 8-bit BGR (the pixel buffer's own format).
    cuda_image_dispatcher_ptr MakeQuadrants(CProcessorImpl& processor, bool bgr = false)
    {
        cuda_image_dispatcher_ptr image;
        On(processor, [&] {
            image = CreateAllocated(kWidth, kHeight, bgr ? COLOR_MODEL_BGR : COLOR_MODEL_RGBA, PIXEL_MODEL_8U,
                                    &processor);
            std::vector<std::uint8_t> rows;
            for (std::int32_t y = 0; y < kHeight; ++y)
                for (std::int32_t x = 0; x < kWidth; ++x) {
                    const Rgb c = QuadrantAt(x, y);
                    if (bgr)
                        rows.insert(rows.end(), {std::uint8_t(c[2]), std::uint8_t(c[1]), std::uint8_t(c[0])});
                    else
                        rows.insert(rows.end(), {std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2]), 255});
                }
            image->CopyFromBuffer(rows.data(), kWidth * (bgr ? 3 : 4));
        });
        return image;
    }
    cuda_image_dispatcher_ptr MakeQuadrants() { return MakeQuadrants(*m_processor); }

    // The shared pixel buffer's bytes (packed BGR rows).
    std::vector<std::uint8_t> PixelBuffer(const cuda_image_dispatcher& image)
    {
        std::vector<std::uint8_t> bytes(std::size_t(image.Width()) * std::size_t(image.Height()) * 3);
        On([&] {
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, image.DisplayPixelBuffer());
            glGetBufferSubData(GL_PIXEL_UNPACK_BUFFER, 0, GLsizeiptr(bytes.size()), bytes.data());
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        });
        return bytes;
    }
    static Rgb BufferPixel(const std::vector<std::uint8_t>& bgr, std::int32_t x, std::int32_t y)
    {
        const std::uint8_t* p = &bgr[(std::size_t(y) * kWidth + std::size_t(x)) * 3];
        return {p[2], p[1], p[0]};
    }
    static Rgb FramePixel(const cuda_display_frame& frame, std::int32_t x, std::int32_t y)
    {
        const std::uint8_t* p = &frame.pixels[(std::size_t(y) * std::size_t(frame.width) + std::size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }

    std::unique_ptr<rt::IBackend> m_backend = rt::MakeCpuReferenceBackend();
    rt::ScopedBackend m_scoped{*m_backend};
    Processor m_processor;
};

// An image of the buffer's own format is copied into the mapped buffer as
// into device memory.
TEST_F(CudaDisplayTest, ABlockWithoutAWindowHasTheImageConvertedAndNothingDrawn)
{
    for (const bool bgr : {false, true}) {
        SCOPED_TRACE(bgr ? "BGR" : "RGBA");
        const cuda_image_dispatcher_ptr image = MakeQuadrants(*m_processor, bgr);
        cuda_display_frame frame;
        frame.width = 1;
        On([&] {
            image->InitDisplay(BlockNumber(1), nullptr);
            image->Display(BlockNumber(2), &frame, {0, 0, kWidth, kHeight}, {0, 0, 64, 48}, ORIENTATION_TOP_DOWN);
        });
        EXPECT_NE(image->DisplayPixelBuffer(), 0u);
        EXPECT_NE(image->DisplayTexture(), 0u);
        EXPECT_TRUE(frame.pixels.empty());
        EXPECT_EQ(frame.width, 0);
        const std::vector<std::uint8_t> bytes = PixelBuffer(*image);
        for (std::int32_t y = 0; y < kHeight; ++y)
            for (std::int32_t x = 0; x < kWidth; ++x)
                ASSERT_EQ(BufferPixel(bytes, x, y), QuadrantAt(x, y)) << x << ", " << y;
        On([&] { image->DoneDisplay(BlockNumber(1)); });
    }
}

TEST_F(CudaDisplayTest, AQuarterRegionIsStretchedOverTheWholeBuffer)
{
    const cuda_image_dispatcher_ptr image = MakeQuadrants();
    cuda_display_frame frame;
    On([&] {
        image->SetRoi({0, 0, kWidth / 2, kHeight / 2});
        image->InitDisplay(BlockNumber(1), nullptr);
        image->Display(BlockNumber(1), &frame, {0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight},
                       ORIENTATION_TOP_DOWN);
    });
    const std::vector<std::uint8_t> bgr = PixelBuffer(*image);
    for (std::int32_t y = 0; y < kHeight; ++y)
        for (std::int32_t x = 0; x < kWidth; ++x)
            ASSERT_EQ(BufferPixel(bgr, x, y), kQuadrants[0]) << x << ", " << y;
    ASSERT_EQ(frame.width, kWidth);
    EXPECT_EQ(FramePixel(frame, kWidth - 1, kHeight - 1), kQuadrants[0]);
    On([&] { image->DoneDisplay(BlockNumber(1)); });
}

TEST_F(CudaDisplayTest, TheFrameIsTheDestinationWithItsMarginsOnBothSides)
{
    const cuda_image_dispatcher_ptr image = MakeQuadrants();
    cuda_display_frame frame;
    std::array<GLint, 4> viewport{};
    std::array<GLfloat, 16> projection{};
    GLint framebufferBefore = -1, framebufferAfter = -2;
    On([&] {
        image->InitDisplay(BlockNumber(1), nullptr);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebufferBefore);
        image->Display(BlockNumber(1), &frame, {0, 0, kWidth, kHeight}, {10, 20, 300, 200}, ORIENTATION_TOP_DOWN);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebufferAfter);
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
    });
    EXPECT_EQ(framebufferAfter, framebufferBefore);
    EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, 320, 240}));
    // glOrtho(0, 320, 0, 240, -1, 1).
    EXPECT_FLOAT_EQ(projection[0], 2.0f / 320);
    EXPECT_FLOAT_EQ(projection[5], 2.0f / 240);
    EXPECT_FLOAT_EQ(projection[10], -1.0f);
    EXPECT_FLOAT_EQ(projection[12], -1.0f);
    EXPECT_FLOAT_EQ(projection[13], -1.0f);
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 240);
    ASSERT_EQ(frame.pixels.size(), 320u * 240u * 4u);
    // Black margins; the quadrants inside, the image's first row at the top.
    const Rgb black{0, 0, 0};
    EXPECT_EQ(FramePixel(frame, 5, 120), black);
    EXPECT_EQ(FramePixel(frame, 160, 10), black);
    EXPECT_EQ(FramePixel(frame, 314, 120), black);
    EXPECT_EQ(FramePixel(frame, 160, 229), black);
    EXPECT_EQ(FramePixel(frame, 10, 20), kQuadrants[0]);
    EXPECT_EQ(FramePixel(frame, 80, 60), kQuadrants[0]);
    EXPECT_EQ(FramePixel(frame, 240, 60), kQuadrants[1]);
    EXPECT_EQ(FramePixel(frame, 80, 180), kQuadrants[2]);
    EXPECT_EQ(FramePixel(frame, 240, 180), kQuadrants[3]);
    EXPECT_EQ(FramePixel(frame, 309, 219), kQuadrants[3]);
    EXPECT_EQ(frame.pixels[3], 255);
    On([&] { image->DoneDisplay(BlockNumber(1)); });
}

TEST_F(CudaDisplayTest, ASourceRectangleOfTexelsIsShownOverTheDestination)
{
    const cuda_image_dispatcher_ptr image = MakeQuadrants();
    cuda_display_frame frame;
    On([&] {
        image->InitDisplay(BlockNumber(1), nullptr);
        // The right half only.
        image->Display(BlockNumber(1), &frame, {kWidth / 2, 0, kWidth / 2, kHeight}, {0, 0, 80, 120},
                       ORIENTATION_TOP_DOWN);
        image->DoneDisplay(BlockNumber(1));
    });
    ASSERT_EQ(frame.width, 80);
    EXPECT_EQ(FramePixel(frame, 40, 30), kQuadrants[1]);
    EXPECT_EQ(FramePixel(frame, 40, 90), kQuadrants[3]);
}

TEST_F(CudaDisplayTest, DoneDisplayEndsTheBlocksDisplayOnceAndLeavesOtherBlocksAlone)
{
    const cuda_image_dispatcher_ptr image = MakeQuadrants();
    cuda_display_frame frame;
    On([&] {
        image->InitDisplay(BlockNumber(1), nullptr);
        // A block never entered: nothing.
        image->DoneDisplay(BlockNumber(3));
    });
    EXPECT_NE(image->DisplayTexture(), 0u);
    EXPECT_NE(image->DisplayPixelBuffer(), 0u);
    On([&] {
        image->DoneDisplay(BlockNumber(1));
        image->DoneDisplay(BlockNumber(1));
    });
    EXPECT_EQ(image->DisplayTexture(), 0u);
    EXPECT_EQ(image->DisplayPixelBuffer(), 0u);
    // Without the names and the entry nothing is converted or drawn.
    On([&] { image->Display(BlockNumber(1), &frame, {0, 0, kWidth, kHeight}, {0, 0, 16, 12}, ORIENTATION_TOP_DOWN); });
    EXPECT_TRUE(frame.pixels.empty());
    // Displayed again after its end: new names, drawn.
    On([&] {
        image->InitDisplay(BlockNumber(1), nullptr);
        image->Display(BlockNumber(1), &frame, {0, 0, kWidth, kHeight}, {0, 0, 16, 12}, ORIENTATION_TOP_DOWN);
        image->DoneDisplay(BlockNumber(1));
    });
    ASSERT_EQ(frame.width, 16);
    EXPECT_EQ(FramePixel(frame, 15, 11), kQuadrants[3]);
}

TEST_F(CudaDisplayTest, DestinationsThatGiveNoFrameDrawNothing)
{
    const cuda_image_dispatcher_ptr image = MakeQuadrants();
    const ROI_2D_INT destinations[] = {{0, 0, 0, 10}, {0, 0, 10, -3}, {-10, 0, 15, 10}, {0, 0, 1 << 20, 10}};
    for (const ROI_2D_INT& destination : destinations) {
        SCOPED_TRACE(destination.width);
        cuda_display_frame frame;
        On([&] {
            image->InitDisplay(BlockNumber(1), nullptr);
            image->Display(BlockNumber(1), &frame, {0, 0, kWidth, kHeight}, destination, ORIENTATION_TOP_DOWN);
        });
        EXPECT_TRUE(frame.pixels.empty());
    }
    On([&] { image->DoneDisplay(BlockNumber(1)); });
}

TEST_F(CudaDisplayTest, ThereAreNoDirect3DTextures)
{
    const cuda_image_dispatcher_ptr image = MakeQuadrants();
    std::string what;
    try {
        On([&] { image->CopyToDXTexture(nullptr, nullptr, 16, 12, 24); });
    } catch (const std::exception& e) {
        what = e.what();
    }
    EXPECT_EQ(what, "not supported on this platform");
}

// The window table is the module's: blocks of two processors enter and
// leave it at the same time, each drawing its own frames; their contexts'
// buffers of the same name are registered apart.
TEST_F(CudaDisplayTest, TwoProcessorsDisplayAtOnce)
{
    const Processor second = MakeProcessor();
    const cuda_image_dispatcher_ptr images[2] = {MakeQuadrants(), MakeQuadrants(*second)};
    CProcessorImpl* processors[2] = {m_processor.get(), second.get()};
    int drawn[2] = {0, 0};
    std::string errors[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                const IBlock* block = BlockNumber(std::uintptr_t(10 + t * 100 + i));
                cuda_display_frame frame;
                try {
                    On(*processors[t], [&] {
                        images[t]->InitDisplay(block, nullptr);
                        images[t]->Display(block, &frame, {0, 0, kWidth, kHeight}, {0, 0, 32, 24},
                                           ORIENTATION_TOP_DOWN);
                        images[t]->DoneDisplay(block);
                    });
                } catch (const std::exception& e) {
                    errors[t] = e.what();
                }
                if (frame.width == 32 && FramePixel(frame, 31, 0) == kQuadrants[1])
                    ++drawn[t];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(drawn[0], 40) << errors[0];
    EXPECT_EQ(drawn[1], 40) << errors[1];
}

}  // namespace cuda_display_test
