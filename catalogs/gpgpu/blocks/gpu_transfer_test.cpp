// The transfer blocks between host images and GPU images, made by the
// kernel from the module (with the base datatypes module for the host
// images) and driven through their hooks: the pipeline's cases for both
// blocks, the pools over Done and Init, the output's time, and the inputs
// the upload refuses.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/gpgpu/image/opengl_cg_image_interfaces.h"
#include "catalogs/gpgpu/testing/gpu_image_info.h"
#include "common/drawing/image_canvas.h"
#include "qev/ICatalog.h"
#include "qev/IImage.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IMemoryBuffer.h"
#include "sdk/shared_parameters.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/image_info.h"
#include "sdk/testing/numbered_frames.h"
#include "sdk/testing/pipeline_limit.h"
#include "sdk/testing/quadrant_pixels.h"

namespace gpu_transfer_test {

using namespace Qev;
using namespace Qev::testing;

constexpr std::int32_t kWidth = 8, kHeight = 6;

// Frame k of BGRA, and which frame a value holds (-1: none of them).
std::vector<std::uint8_t> Frame(int k) { return NumberedFrame(k, std::size_t{kWidth} * kHeight * 4, 4); }
int FrameOf(const std::vector<std::uint8_t>& pixels) { return NumberOfFrame(pixels, 4); }

// One of the two blocks with the frames it is fed and what it gives.
struct Transfer {
    const char* classID;
    const char* input;
    const char* output;
    bool upload;

    void Feed(DrivenBlock& block) const
    {
        if (upload)
            block.Feed(input, "image", "base")->Init(ImageInfo(COLOR_MODEL_BGRA, PIXEL_MODEL_8U, kWidth, kHeight).get());
        else
            block.Feed(input, "opengl_cg_image", "gpgpu")->Init(GpuImageInfo(kWidth, kHeight, COLOR_MODEL_BGRA).get());
    }
    IDatatype* Input(DrivenBlock& block) const
    {
        return Pins(block.Block()).GetInputs()->GetItem(input)->GetDatatype();
    }
    static void Write(IDatatype* value, const std::vector<std::uint8_t>& pixels)
    {
        auto& image = dynamic_cast<IMemoryBuffer&>(*value);
        if (auto* host = dynamic_cast<IImage*>(value)) {
            for (int y = 0; y < kHeight; ++y)
                std::copy_n(pixels.begin() + y * kWidth * 4, kWidth * 4,
                            static_cast<std::uint8_t*>(image.GetBuffer()) + std::ptrdiff_t(y) * host->GetStep());
        } else {
            image.CopyFromBuffer(pixels.data(), kWidth * 4);
        }
    }
    static std::vector<std::uint8_t> Read(IDatatype* value)
    {
        std::vector<std::uint8_t> pixels(kWidth * kHeight * 4);
        if (auto* host = dynamic_cast<IImage*>(value)) {
            const auto* data = static_cast<const std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(*value).GetBuffer());
            for (int y = 0; y < kHeight; ++y)
                std::copy_n(data + std::ptrdiff_t(y) * host->GetStep(), kWidth * 4, pixels.begin() + y * kWidth * 4);
        } else {
            dynamic_cast<IMemoryBuffer&>(*value).CopyToBuffer(pixels.data(), kWidth * 4);
        }
        return pixels;
    }
};

const Transfer kUpload{"host_to_opengl_device", "image", "gpu_image", true};
const Transfer kDownload{"opengl_device_to_host", "gpu_image", "image", false};

struct PipelineCase {
    const char* name;
    std::optional<bool> pipelined;
    std::optional<std::int32_t> length;
    // The frame the output shows after each of five executions (0: as it was).
    std::vector<int> shown;
};

const PipelineCase kPipelineCases[] = {
    {"defaults", std::nullopt, std::nullopt, {1, 2, 3, 4, 5}},
    {"direct, length 3", false, 3, {1, 2, 3, 4, 5}},
    {"pipelined, length 1", true, 1, {0, 1, 2, 3, 4}},
    {"pipelined, length 3", true, 3, {0, 0, 0, 1, 2}},
    {"pipelined, length 0", true, 0, {1, 2, 3, 4, 5}},
    {"pipelined, length -2", true, -2, {1, 2, 3, 4, 5}},
};

// Five frames through the block; twice, with Done and Init between the runs.
void RunFrames(const Transfer& transfer, const PipelineCase& c)
{
    DrivenBlock block(transfer.classID, "gpgpu");
    transfer.Feed(block);
    if (c.pipelined) {
        ASSERT_TRUE(block.SetBool("pipelined_mode", *c.pipelined));
    }
    if (c.length) {
        ASSERT_TRUE(block.SetInt("pipeline_length", *c.length));
    }
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        ASSERT_TRUE(block.Start()) << (block.messages.empty() ? "" : block.messages.back());
        IDatatype* output = block.Output(transfer.output);
        const TIME before = output->GetCreationTime();
        for (int k = 1; k <= 5; ++k) {
            SCOPED_TRACE("execution " + std::to_string(k));
            IDatatype* input = transfer.Input(block);
            Transfer::Write(input, Frame(k));
            Renew(input);
            ASSERT_TRUE(block.Execute());
            const int shown = c.shown[std::size_t(k - 1)];
            if (shown == 0) {
                EXPECT_EQ(output->GetCreationTime(), before);
                continue;
            }
            EXPECT_EQ(FrameOf(Transfer::Read(output)), shown);
            // Stamped with the clock of the execution that delivered it.
            EXPECT_EQ(output->GetCreationTime(), block.Clock().now);
            // The input object holds a spare image now: fresh at first, then
            // an earlier frame, never the one it was given.
            EXPECT_NE(FrameOf(Transfer::Read(transfer.Input(block))), k);
        }
        // Done with transfers still queued returns once the pipeline stopped.
        const auto start = std::chrono::steady_clock::now();
        block.Finish();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    }
}

TEST(GpuTransfer, ThePipelineDeliversEachFramePipelineLengthExecutionsLater)
{
    for (const Transfer* transfer : {&kUpload, &kDownload})
        for (const PipelineCase& c : kPipelineCases) {
            SCOPED_TRACE(std::string(transfer->classID) + ", " + c.name);
            RunFrames(*transfer, c);
        }
}

// A pipeline past the shared limit is refused, and fails Init at once.
TEST(GpuTransfer, APipelinePastTheSharedLimitIsRefusedAndFailsInitAtOnce)
{
    for (const Transfer* transfer : {&kUpload, &kDownload}) {
        SCOPED_TRACE(transfer->classID);
        DrivenBlock block(transfer->classID, "gpgpu");
        transfer->Feed(block);
        ExpectPipelinePastTheLimitRefused(block);
    }
}

TEST(GpuTransfer, InDirectModeTheInputGetsTheFrameBeforeBack)
{
    for (const Transfer* transfer : {&kUpload, &kDownload}) {
        SCOPED_TRACE(transfer->classID);
        DrivenBlock block(transfer->classID, "gpgpu");
        transfer->Feed(block);
        ASSERT_TRUE(block.Start());
        for (int k = 1; k <= 3; ++k) {
            Transfer::Write(transfer->Input(block), Frame(k));
            ASSERT_TRUE(block.Execute());
            if (k > 1) {
                EXPECT_EQ(FrameOf(Transfer::Read(transfer->Input(block))), k - 1);
            }
        }
        block.Finish();
    }
}

bool Mentions(const DrivenBlock& block, const std::string& text)
{
    for (const std::string& message : block.messages)
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(GpuTransfer, InitRefusesInputsTheUploadCannotRead)
{
    {
        DrivenBlock block("host_to_opengl_device", "gpgpu");
        block.Feed("image", "image", "base");
        EXPECT_FALSE(block.Start());
        EXPECT_TRUE(Mentions(block, "Unserialize failed.")) << ::testing::PrintToString(block.messages);
        EXPECT_TRUE(Mentions(block, "Init")) << ::testing::PrintToString(block.messages);
    }
    {
        DrivenBlock block("host_to_opengl_device", "gpgpu");
        block.Feed("image", "image", "base")->Init(ImageInfo(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 640, 480).get());
        EXPECT_FALSE(block.Start());
        EXPECT_TRUE(Mentions(block, "3 channels of 8 bits, the transfer format 0x80E1 takes 4"))
            << ::testing::PrintToString(block.messages);
    }
    {
        DrivenBlock block("opengl_device_to_host", "gpgpu");
        block.Feed("gpu_image", "opengl_cg_image", "gpgpu");
        EXPECT_FALSE(block.Start());
        EXPECT_TRUE(Mentions(block, "Unserialize failed.")) << ::testing::PrintToString(block.messages);
    }
}

// The catalog's transfer format, which the GPU images made while it is set
// take; the default comes back after.
class CatalogTransferFormat {
public:
    explicit CatalogTransferFormat(std::int32_t format) { Set(format); }
    ~CatalogTransferFormat() { Set(kDefaultFormat); }

private:
    static constexpr std::int32_t kDefaultFormat = 0x80E1;
    static void Set(std::int32_t format)
    {
        auto* catalogs = dynamic_cast<IKernelCatalogs*>(&Services());
        ICatalog* catalog = catalogs ? catalogs->GetCatalogs()->GetByID("gpgpu") : nullptr;
        ASSERT_NE(catalog, nullptr);
        catalog->SetPropertyInt("gpgpu", "format", format);
    }
};

// Quadrant pictures in each colour order through the upload block: the GPU
// image shows each in its colours, its grey weighs red, green and blue
// wherever they stand in the bytes, and the download gives the bytes back.
// Three-byte models go with the catalog's GL_BGR transfers.
TEST(GpuTransfer, EveryColourOrderReachesTheGpuImageInItsColours)
{
    constexpr int kW = 8, kH = 6, kScale = 4;
    const struct {
        std::int32_t model;
        std::int32_t transferFormat;
    } cases[] = {{COLOR_MODEL_BGRA, 0x80E1}, {COLOR_MODEL_RGBA, 0x80E1}, {COLOR_MODEL_BGR, 0x80E0},
                 {COLOR_MODEL_RGB, 0x80E0}};
    // 0.212671 R + 0.715160 G + 0.072169 B of each quadrant, in levels.
    constexpr int kGreys[4] = {54, 182, 18, 255};
    for (const auto& c : cases) {
        SCOPED_TRACE(ColorModelName(c.model));
        const CatalogTransferFormat format(c.transferFormat);
        const int channels = ChannelOrderOf(c.model).channels;
        DrivenBlock upload("host_to_opengl_device", "gpgpu");
        upload.Feed("image", "image", "base")->Init(ImageInfo(c.model, PIXEL_MODEL_8U, kW, kH).get());
        ASSERT_TRUE(upload.Start()) << ::testing::PrintToString(upload.messages);
        IDatatype* input = kUpload.Input(upload);
        auto& host = dynamic_cast<IImage&>(*input);
        const std::vector<std::uint8_t> picture = QuadrantBytes(c.model, kW, kH, host.GetStep());
        std::copy(picture.begin(), picture.end(), static_cast<std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(host).GetBuffer()));
        Renew(input);
        ASSERT_TRUE(upload.Execute());
        IDatatype* output = upload.Output("gpu_image");
        auto& gpu = dynamic_cast<IOpenGLCGImage&>(*output);

        std::vector<std::uint32_t> window(std::size_t(kW * kScale * kH * kScale), 0);
        {
            tqc::draw::CTQImageCanvas canvas(tqc::draw::ImageView{reinterpret_cast<std::uint8_t*>(window.data()),
                                                                  kW * kScale, kH * kScale, kW * kScale * 4,
                                                                  tqc::draw::PixelFormat::Bgrx32});
            gpu.AttachWindow(upload.Block(), nullptr);
            gpu.DrawToWindow(upload.Block(), &canvas, ROI_2D_INT{0, 0, kW, kH},
                             ROI_2D_INT{0, 0, kW * kScale, kH * kScale}, ORIENTATION_TOP_DOWN);
            gpu.DetachWindow(upload.Block());
        }
        std::vector<std::uint8_t> back(std::size_t(kW * kH * channels), 0);
        dynamic_cast<IMemoryBuffer&>(*output).CopyToBuffer(back.data(), std::uint32_t(kW * channels));
        Held<IDatatype> grey(Services().CreateDatatype("gpgpu", "opengl_cg_image"));
        grey->Init(GpuImageInfo(kW, kH, c.model).get());
        dynamic_cast<IOpenGLCGImage&>(*grey.get()).ConvertToGray(&gpu);
        std::vector<std::uint8_t> greys(back.size(), 0);
        dynamic_cast<IMemoryBuffer&>(*grey.get()).CopyToBuffer(greys.data(), std::uint32_t(kW * channels));

        const auto corners = QuadrantCorners(kW, kH);
        for (int q = 0; q < 4; ++q) {
            SCOPED_TRACE(kQuadrantNames[q]);
            const auto [x, y] = corners[std::size_t(q)];
            const std::uint32_t shown = window[std::size_t((y * kScale + 1) * kW * kScale + x * kScale + 1)];
            const QuadrantRgb seen{int(shown >> 16 & 0xFF), int(shown >> 8 & 0xFF), int(shown & 0xFF)};
            EXPECT_EQ(seen, kQuadrantColours[q]) << RgbText(seen);
            const std::size_t at = std::size_t((y * kW + x) * channels);
            EXPECT_EQ(ColourOfBytes(c.model, back.data() + at), kQuadrantColours[q]);
            const QuadrantRgb g = ColourOfBytes(c.model, greys.data() + at);
            EXPECT_TRUE(Near(g, QuadrantRgb{kGreys[q], kGreys[q], kGreys[q]}, 1)) << RgbText(g);
        }
        EXPECT_EQ(back, QuadrantBytes(c.model, kW, kH));
        upload.Finish();
    }
}

}  // namespace gpu_transfer_test
