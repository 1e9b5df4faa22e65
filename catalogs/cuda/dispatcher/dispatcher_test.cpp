// The CUDA image dispatcher on the CPU reference device: formats, the region
// of interest through the two-image and in-place frames, the values that
// reach the kernels, shapes, the conversion pipeline, masks, transfers,
// coefficient and draw colour stores, borrowed memory, the in-place mirror,
// failing launches, and the job table run by a real processor.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogs/base_datatypes/testing/image_fixture.h"
#include "catalogs/base_datatypes/testing/reference_images.h"
#include "catalogs/cuda/dispatcher/cuda_image_dispatcher.h"
#include "catalogs/cuda_computing_device/processor.h"
#include "libs/cuda_runtime/cuda_runtime.h"
#include "libs/cuda_runtime/testing/forwarding_backend.h"

namespace Qev {
namespace {

namespace rt = cuda_runtime;

// The CPU reference device, counting allocations and copies; new pitched
// buffers hold a pattern; launches may be made to fail.
class CCountingBackend final : public rt::testing::CForwardingBackend {
public:
    static constexpr unsigned char kFresh = 0xA5;

    struct Copy {
        std::size_t rowBytes;
        std::size_t rows;
        rt::cudaMemcpyKind kind;
    };

    rt::cudaError_t Malloc(void** pointer, std::size_t bytes) override
    {
        ++mallocs;
        return CForwardingBackend::Malloc(pointer, bytes);
    }
    rt::cudaError_t MallocPitch(void** pointer, std::size_t* pitch, std::size_t rowBytes, std::size_t rows) override
    {
        pitchedRowBytes.push_back(rowBytes);
        const rt::cudaError_t status = CForwardingBackend::MallocPitch(pointer, pitch, rowBytes, rows);
        if (status == 0)
            std::memset(*pointer, kFresh, *pitch * rows);
        return status;
    }
    rt::cudaError_t Free(void* pointer) override
    {
        freed.push_back(pointer);
        return CForwardingBackend::Free(pointer);
    }
    rt::cudaError_t Memcpy2D(void* destination, std::size_t destinationPitch, const void* source,
                             std::size_t sourcePitch, std::size_t rowBytes, std::size_t rows,
                             rt::cudaMemcpyKind kind) override
    {
        copies.push_back(Copy{rowBytes, rows, kind});
        return CForwardingBackend::Memcpy2D(destination, destinationPitch, source, sourcePitch, rowBytes, rows, kind);
    }
    rt::cudaError_t LaunchKernel(const void* entry, const rt::KernelEntry* kernel, rt::dim3 grid, rt::dim3 block,
                                 void** args) override
    {
        ++launches;
        if (failLaunches)
            return rt::cudaErrorInvalidConfiguration;
        return CForwardingBackend::LaunchKernel(entry, kernel, grid, block, args);
    }

    int mallocs = 0;
    int launches = 0;
    bool failLaunches = false;
    std::vector<std::size_t> pitchedRowBytes;
    std::vector<void*> freed;
    std::vector<Copy> copies;
};

struct Releaser {
    void operator()(tqc::I_ReferenceCountedClass* object) const { object->Release(); }
};
using Processor = std::unique_ptr<CProcessorImpl, Releaser>;

struct Format {
    std::int32_t pixelModel;
    std::int32_t colorModel;
    int channels;
    int bytesPerPixel;
};
constexpr Format kFormats[] = {
    {0, 0, 1, 1}, {0, 1, 3, 3}, {0, 2, 3, 3}, {0, 9, 4, 4}, {0, 10, 4, 4},
    {3, 0, 1, 4}, {3, 1, 3, 12}, {3, 2, 3, 12}, {3, 9, 4, 16}, {3, 10, 4, 16},
};

class CudaDispatcherTest : public ::testing::Test {
public:
    CudaDispatcherTest()
    {
        m_processor.reset(new CProcessorImpl(0, 16, 8, 1, 0));
        m_processor->AddRef();
    }

    cuda_image_dispatcher_ptr Make(std::int32_t width, std::int32_t height, std::int32_t colorModel,
                                   std::int32_t pixelModel)
    {
        return CreateAllocated(width, height, colorModel, pixelModel, m_processor.get());
    }

    // The whole image, row after row, without pitch.
    static std::vector<unsigned char> Bytes(cuda_image_dispatcher& image)
    {
        const ROI_2D_INT roi = image.GetRoi();
        image.ResetRoi();
        const int line = image.GetLineBytes(image.Width());
        std::vector<unsigned char> bytes(static_cast<std::size_t>(line * image.Height()));
        image.CopyToBuffer(bytes.data(), line);
        image.SetRoi(roi);
        return bytes;
    }
    static void Fill(cuda_image_dispatcher& image, const std::vector<unsigned char>& bytes)
    {
        const ROI_2D_INT roi = image.GetRoi();
        image.CopyFromBuffer(bytes.data(), image.GetLineBytes(image.Width()));
        image.SetRoi(roi);
    }
    static void FillWith(cuda_image_dispatcher& image, unsigned char value)
    {
        Fill(image, std::vector<unsigned char>(static_cast<std::size_t>(image.GetLineBytes(image.Width()) *
                                                                        image.Height()),
                                               value));
    }
    static void FillFloats(cuda_image_dispatcher& image, const std::vector<float>& pixel)
    {
        std::vector<float> values;
        for (int i = 0; i < image.Width() * image.Height(); ++i)
            values.insert(values.end(), pixel.begin(), pixel.end());
        std::vector<unsigned char> bytes(values.size() * sizeof(float));
        std::memcpy(bytes.data(), values.data(), bytes.size());
        Fill(image, bytes);
    }
    static float FloatAt(const std::vector<unsigned char>& bytes, std::size_t index)
    {
        float value = 0;
        std::memcpy(&value, bytes.data() + index * sizeof(float), sizeof(float));
        return value;
    }

    CCountingBackend m_device;
    rt::ScopedBackend m_scoped{m_device};
    Processor m_processor;
};

TEST_F(CudaDispatcherTest, MakesTheTenFormatsAndRefusesOthers)
{
    for (const Format& format : kFormats) {
        const auto image = Make(8, 4, format.colorModel, format.pixelModel);
        EXPECT_EQ(image->GetLineBytes(1), format.bytesPerPixel) << format.colorModel << "/" << format.pixelModel;
        EXPECT_EQ(image->Channels(), format.channels);
        EXPECT_EQ(image->GetRoi(), (ROI_2D_INT{0, 0, 8, 4}));
        EXPECT_GE(image->Pitch(), 8 * format.bytesPerPixel);
    }
    const struct {
        std::int32_t colorModel;
        std::int32_t pixelModel;
    } refused[] = {{3, 0}, {3, 3}, {0, 1}, {1, 2}, {11, 0}, {0, 4}, {-1, 0}};
    for (const auto& format : refused) {
        try {
            CreateDispatcher(8, 4, format.colorModel, format.pixelModel);
            ADD_FAILURE() << format.colorModel << "/" << format.pixelModel << " was made";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "NOT SUPPORTED YET");
        }
    }
}

TEST_F(CudaDispatcherTest, ANonOverlappingRegionStopsOperationsUntilARegionIsSetAgain)
{
    const struct {
        const char* name;
        std::function<void(CudaDispatcherTest&, cuda_image_dispatcher&, cuda_image_dispatcher&)> restore;
    } restorers[] = {
        {"SetRoi", [](CudaDispatcherTest&, cuda_image_dispatcher& image, cuda_image_dispatcher&) { image.SetRoi({0, 0, 40, 30}); }},
        {"ResetRoi", [](CudaDispatcherTest&, cuda_image_dispatcher& image, cuda_image_dispatcher&) { image.ResetRoi(); }},
        {"CopyFromBuffer",
         [](CudaDispatcherTest&, cuda_image_dispatcher& image, cuda_image_dispatcher&) {
             const std::vector<unsigned char> zeros(40 * 30);
             image.CopyFromBuffer(zeros.data(), 40);
         }},
        {"Attach",
         [](CudaDispatcherTest& test, cuda_image_dispatcher& image, cuda_image_dispatcher& other) {
             // The other image's memory, cleared.
             other.ResetRoi();
             other.SetDouble(0.0);
             image.Attach(test.m_processor.get(), other.DeviceBuffer(), other.Pitch());
         }},
        {"Allocate",
         [](CudaDispatcherTest& test, cuda_image_dispatcher& image, cuda_image_dispatcher&) {
             image.Allocate(test.m_processor.get());
             FillWith(image, 0);
         }},
    };
    for (const auto& restorer : restorers) {
        SCOPED_TRACE(restorer.name);
        const auto image = Make(40, 30, 0, 0);
        const auto other = Make(40, 30, 0, 0);
        FillWith(*image, 0);
        FillWith(*other, 9);
        image->SetRoi({20, 20, 10, 10});
        other->SetRoi({0, 0, 10, 10});
        image->Add(*other);
        EXPECT_EQ(Bytes(*image), std::vector<unsigned char>(40 * 30, 0));
        EXPECT_EQ(image->GetRoi(), (ROI_2D_INT{0, 0, 0, 0}));
        EXPECT_EQ(image->GetEffectiveRoi(), (ROI_2D_INT{0, 0, 0, 0}));
        const int launches = m_device.launches;
        image->AddDouble(0.5);
        image->Sqrt();
        image->FillRectangle(ROI_2D_INT{0, 0, 40, 30}, RGBCOLOR{1, 1, 1}, 1.0);
        EXPECT_EQ(m_device.launches, launches);
        EXPECT_EQ(Bytes(*image), std::vector<unsigned char>(40 * 30, 0));
        restorer.restore(*this, *image, *other);
        EXPECT_EQ(image->GetRoi(), (ROI_2D_INT{0, 0, 40, 30}));
        image->AddDouble(0.5);
        EXPECT_EQ(Bytes(*image), std::vector<unsigned char>(40 * 30, 127));
    }
}

TEST_F(CudaDispatcherTest, ValuesReachTheKernelsScaledAndSaturated)
{
    const struct {
        const char* name;
        std::int32_t pixelModel;
        float start;
        std::function<void(cuda_image_dispatcher&)> operation;
        float expected;
    } cases[] = {
        {"AddDouble(0.5)", 0, 0, [](auto& image) { image.AddDouble(0.5); }, 127},
        {"AddDouble(0.5) on 100", 0, 100, [](auto& image) { image.AddDouble(0.5); }, 227},
        {"AddDouble(1.5)", 0, 0, [](auto& image) { image.AddDouble(1.5); }, 255},
        {"AddDouble(-0.1)", 0, 100, [](auto& image) { image.AddDouble(-0.1); }, 75},
        {"AddDouble(-0.1) on 10", 0, 10, [](auto& image) { image.AddDouble(-0.1); }, 0},
        {"SubtractDouble(-0.1)", 0, 100, [](auto& image) { image.SubtractDouble(-0.1); }, 125},
        {"SubtractDouble(0.1)", 0, 100, [](auto& image) { image.SubtractDouble(0.1); }, 75},
        {"AddInt(1)", 0, 0, [](auto& image) { image.AddInt(1); }, 255},
        {"MultiplyDouble(1.5) on 100", 0, 100, [](auto& image) { image.MultiplyDouble(1.5); }, 100},
        {"MultiplyDouble(3.0) on 100", 0, 100, [](auto& image) { image.MultiplyDouble(3.0); }, 119},
        {"MultiplyDouble(-0.5) on 100", 0, 100, [](auto& image) { image.MultiplyDouble(-0.5); }, 77},
        {"DivideDouble(2.0) on 100", 0, 100, [](auto& image) { image.DivideDouble(2.0); }, 50},
        {"MultiplyDouble(1e300) on 100", 0, 100, [](auto& image) { image.MultiplyDouble(1e300); }, 255},
        {"AddInt(-1)", 0, 200, [](auto& image) { image.AddInt(-1); }, 0},
        {"SetDouble(1.5)", 0, 3, [](auto& image) { image.SetDouble(1.5); }, 255},
        {"SetDouble(-0.1)", 0, 3, [](auto& image) { image.SetDouble(-0.1); }, 0},
        {"SetDouble(NaN)", 0, 3, [](auto& image) { image.SetDouble(std::numeric_limits<double>::quiet_NaN()); }, 0},
        {"SetInt(1)", 0, 3, [](auto& image) { image.SetInt(1); }, 255},
        {"MaxDouble(2)", 0, 3, [](auto& image) { image.MaxDouble(2.0); }, 255},
        {"ThresholdAbove(0.2, 1.5)", 0, 100, [](auto& image) { image.ThresholdAboveDouble(0.2, 1.5); }, 255},
        {"float AddInt(1)", 3, 0.25f, [](auto& image) { image.AddInt(1); }, 1.25f},
        {"float AddDouble(-0.1)", 3, 0.5f, [](auto& image) { image.AddDouble(-0.1); }, 0.4f},
        {"float SetDouble(1.5)", 3, 0, [](auto& image) { image.SetDouble(1.5); }, 1.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = Make(7, 3, 0, c.pixelModel);
        if (c.pixelModel == 0)
            FillWith(*image, static_cast<unsigned char>(c.start));
        else
            FillFloats(*image, {c.start});
        c.operation(*image);
        const std::vector<unsigned char> bytes = Bytes(*image);
        for (int i = 0; i < 7 * 3; ++i) {
            if (c.pixelModel == 0)
                ASSERT_EQ(bytes[static_cast<std::size_t>(i)], static_cast<unsigned char>(c.expected)) << i;
            else
                ASSERT_FLOAT_EQ(FloatAt(bytes, static_cast<std::size_t>(i)), c.expected) << i;
        }
    }
}

TEST_F(CudaDispatcherTest, TheDrawColourOfEachFormat)
{
    const struct {
        std::int32_t colorModel;
        std::int32_t pixelModel;
        RGBCOLOR colour;
        std::vector<float> pixel;
    } cases[] = {
        {0, 0, {1, 1, 1}, {255}},
        {0, 0, {0.5, 0.5, 0.5}, {127}},
        {0, 0, {1, 0, 0}, {76}},
        {1, 0, {1, 0.5, 0}, {255, 127, 0}},
        {2, 0, {1, 0.5, 0}, {0, 127, 255}},
        {9, 0, {1, 0.5, 0}, {0, 127, 255, 255}},
        {10, 0, {1, 0.5, 0}, {255, 127, 0, 255}},
        {10, 0, {2, -1, 0}, {255, 0, 0, 255}},
        {0, 3, {1, 0, 0}, {0.3f}},
        {1, 3, {1, 0.5, 0}, {1, 0.5f, 0}},
        {2, 3, {1, 0.5, 0}, {0, 0.5f, 1}},
        {9, 3, {1, 0.5, 0}, {0, 0.5f, 1, 1}},
        {10, 3, {1, 0.5, 0}, {1, 0.5f, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.colorModel) + "/" + std::to_string(c.pixelModel));
        const auto image = Make(5, 4, c.colorModel, c.pixelModel);
        FillWith(*image, 0);
        const int mallocs = m_device.mallocs;
        image->FillRectangle(ROI_2D_INT{0, 0, 5, 4}, c.colour, 1.0);
        image->FillRectangle(ROI_2D_INT{1, 1, 2, 2}, c.colour, 1.0);
        EXPECT_EQ(m_device.mallocs, mallocs + 1) << "one draw colour buffer, reused";
        const std::vector<unsigned char> bytes = Bytes(*image);
        for (std::size_t channel = 0; channel < c.pixel.size(); ++channel) {
            if (c.pixelModel == 0)
                EXPECT_EQ(bytes[channel], static_cast<unsigned char>(c.pixel[channel])) << channel;
            else
                EXPECT_FLOAT_EQ(FloatAt(bytes, channel), c.pixel[channel]) << channel;
        }
    }
}

TEST_F(CudaDispatcherTest, TheRectangleFrameLiesOutsideTheRegion)
{
    const auto image = Make(40, 40, 0, 0);
    FillWith(*image, 0);
    image->DrawRectangleFrame(ROI_2D_INT{10, 10, 20, 20}, RGBCOLOR{1, 1, 1}, 1.0, 2);
    const ROI_2D_INT strips[] = {{8, 8, 2, 24}, {30, 8, 2, 24}, {10, 8, 20, 2}, {10, 30, 20, 2}};
    const std::vector<unsigned char> bytes = Bytes(*image);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            bool inStrip = false;
            for (const ROI_2D_INT& s : strips)
                inStrip = inStrip || (x >= s.x && x < s.x + s.width && y >= s.y && y < s.y + s.height);
            ASSERT_EQ(bytes[static_cast<std::size_t>(y * 40 + x)], inStrip ? 255 : 0) << x << "," << y;
        }
    // Thickness 0 draws nothing; a frame at the edge is clipped.
    const int launches = m_device.launches;
    image->DrawRectangleFrame(ROI_2D_INT{10, 10, 20, 20}, RGBCOLOR{1, 1, 1}, 1.0, 0);
    EXPECT_EQ(m_device.launches, launches);
    image->DrawRectangleFrame(ROI_2D_DOUBLE{0.0, 0.0, 0.5, 0.5}, RGBCOLOR{0.5, 0.5, 0.5}, 1.0, 3);
    EXPECT_EQ(m_device.launches, launches + 2) << "only the right and bottom strips are inside";
    EXPECT_EQ(Bytes(*image)[static_cast<std::size_t>(5 * 40 + 21)], 127);
}

TEST_F(CudaDispatcherTest, AGeneralConversionTakesAStepPerDifference)
{
    const auto source = Make(320, 240, 1, 3);
    FillFloats(*source, {0.2f, 0.4f, 0.6f});
    const auto target = Make(640, 480, 2, 0);
    m_device.pitchedRowBytes.clear();
    target->ConvertFrom(*source, INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 0);
    // Intermediates: 640 x 480 float RGB, then 640 x 480 8-bit RGB.
    EXPECT_EQ(m_device.pitchedRowBytes, (std::vector<std::size_t>{640 * 12, 640 * 3}));
    // The image's own conversion takes the host image's order: the resize at
    // the source's pixel model, the colour model (640 x 480 float BGR), then
    // the narrower pixel model into the image; the same pixels here.
    const auto placed = Make(640, 480, 2, 0);
    m_device.pitchedRowBytes.clear();
    placed->ConvertFrom(*source, INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 0, true);
    EXPECT_EQ(m_device.pitchedRowBytes, (std::vector<std::size_t>{640 * 12, 640 * 12}));
    EXPECT_EQ(Bytes(*placed), Bytes(*target));
    const std::vector<unsigned char> bytes = Bytes(*target);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        ASSERT_EQ(bytes[i], 153) << i;
        ASSERT_EQ(bytes[i + 1], 102) << i;
        ASSERT_EQ(bytes[i + 2], 51) << i;
    }
    // One difference: one step into the image, no intermediate; none: a copy.
    const auto same = Make(640, 480, 2, 0);
    const auto grey = Make(640, 480, 0, 0);
    m_device.pitchedRowBytes.clear();
    same->ConvertFrom(*target, INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 0);
    grey->ConvertFrom(*target, INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 0);
    EXPECT_TRUE(m_device.pitchedRowBytes.empty());
    EXPECT_EQ(Bytes(*same), bytes);
    EXPECT_EQ(Bytes(*grey)[0], 93);  // 0.299 x 51 + 0.587 x 102 + 0.114 x 153, rounded
}

TEST_F(CudaDispatcherTest, LetterboxedResizingFillsTheMattesBlack)
{
    const auto source = Make(20, 10, 0, 0);
    FillWith(*source, 200);
    const auto target = Make(20, 20, 0, 0);
    FillWith(*target, 7);
    target->ResizeFrom(*source, INTERPOLATION_LINEAR, 1);  // centred, mattes above and below
    const std::vector<unsigned char> bytes = Bytes(*target);
    for (int y = 0; y < 20; ++y)
        ASSERT_EQ(bytes[static_cast<std::size_t>(y * 20 + 3)], y >= 5 && y < 15 ? 200 : 0) << y;
}

TEST_F(CudaDispatcherTest, MasksOfOneChannelOrTheImagesCount)
{
    for (const Format& format : kFormats) {
        SCOPED_TRACE(std::to_string(format.colorModel) + "/" + std::to_string(format.pixelModel));
        const auto image = Make(12, 10, format.colorModel, format.pixelModel);
        const auto source = Make(12, 10, format.colorModel, format.pixelModel);
        const auto mask = Make(12, 10, 0, format.pixelModel);
        FillWith(*image, 0);
        if (format.pixelModel == 0) {
            FillWith(*source, 90);
            FillWith(*mask, 255);
        } else {
            FillFloats(*source, std::vector<float>(static_cast<std::size_t>(format.channels), 0.5f));
            FillFloats(*mask, {1.0f});
        }
        image->PlaceResizedWithMask(*source, *mask, 1.0, ROI_2D_INT{4, 2, 12, 10});
        const std::vector<unsigned char> bytes = Bytes(*image);
        const std::size_t inside = static_cast<std::size_t>((5 * 12 + 6) * format.bytesPerPixel);
        const std::size_t outside = static_cast<std::size_t>((1 * 12 + 6) * format.bytesPerPixel);
        if (format.pixelModel == 0) {
            EXPECT_EQ(bytes[inside], 90);
            EXPECT_EQ(bytes[outside], 0);
        } else {
            EXPECT_FLOAT_EQ(FloatAt(bytes, inside / 4), 0.5f);
            EXPECT_FLOAT_EQ(FloatAt(bytes, outside / 4), 0.0f);
        }
    }
    const auto rgba = Make(8, 8, 10, 0);
    const auto rgb = Make(8, 8, 1, 0);
    try {
        rgba->AlphaComposeWithMask(*rgba, 1.0, *rgb);
        ADD_FAILURE() << "a 3-channel mask was taken";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "alpha_compose_with_mask -- unexpected number of channels of the mask image");
    }
}

TEST_F(CudaDispatcherTest, CopiesToTheHostTheRegionAndFromTheHostTheWholeImage)
{
    for (const Format& format : kFormats) {
        SCOPED_TRACE(std::to_string(format.colorModel) + "/" + std::to_string(format.pixelModel));
        const auto image = Make(40, 36, format.colorModel, format.pixelModel);
        const int line = 40 * format.bytesPerPixel;
        std::vector<unsigned char> whole(static_cast<std::size_t>(line * 36));
        for (std::size_t i = 0; i < whole.size(); ++i)
            whole[i] = static_cast<unsigned char>(i * 7 + i / 251);
        image->CopyFromBuffer(whole.data(), line);
        image->SetRoi({10, 10, 20, 20});
        m_device.copies.clear();
        std::vector<unsigned char> part(static_cast<std::size_t>(20 * 20 * format.bytesPerPixel));
        image->CopyToBuffer(part.data(), 20 * format.bytesPerPixel);
        ASSERT_EQ(m_device.copies.size(), 1u);
        EXPECT_EQ(m_device.copies[0].rows, 20u);
        EXPECT_EQ(m_device.copies[0].rowBytes, static_cast<std::size_t>(image->GetLineBytes(20)));
        EXPECT_EQ(image->GetRoi(), (ROI_2D_INT{10, 10, 20, 20}));
        for (int y = 0; y < 20; ++y)
            ASSERT_EQ(0, std::memcmp(part.data() + y * 20 * format.bytesPerPixel,
                                     whole.data() + (y + 10) * line + 10 * format.bytesPerPixel,
                                     static_cast<std::size_t>(20 * format.bytesPerPixel)))
                << y;
        image->CopyFromBuffer(whole.data(), line);
        EXPECT_EQ(image->GetRoi(), (ROI_2D_INT{0, 0, 40, 36}));
        EXPECT_EQ(m_device.copies.back().rows, 36u);
        EXPECT_EQ(Bytes(*image), whole);
    }
}

TEST_F(CudaDispatcherTest, FiltersReuseTheirCoefficientStore)
{
    const auto source = Make(16, 12, 1, 0);
    const auto image = Make(16, 12, 1, 0);
    FillWith(*source, 60);
    FillWith(*image, 0);
    const std::vector<double> box(9, 1.0);
    const std::vector<double> identity = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    const int mallocs = m_device.mallocs;
    const int launches = m_device.launches;
    image->Filter(*source, 0, 3, box.data(), 9);
    image->Filter(*source, 3, -1, box.data(), 9);
    EXPECT_EQ(m_device.launches, launches);
    EXPECT_EQ(Bytes(*image), std::vector<unsigned char>(16 * 12 * 3, 0));
    image->Filter(*source, 3, 3, box.data(), 9);
    EXPECT_EQ(Bytes(*image), std::vector<unsigned char>(16 * 12 * 3, 60));
    FillWith(*source, 33);
    image->Filter(*source, 3, 3, identity.data(), 1);
    EXPECT_EQ(Bytes(*image), std::vector<unsigned char>(16 * 12 * 3, 33));
    EXPECT_EQ(m_device.mallocs, mallocs + 1) << "one device array for both 3 x 3 filters";
    const std::vector<double> wide(5, 1.0);
    image->Filter(*source, 5, 1, wide.data(), 5);
    EXPECT_EQ(m_device.mallocs, mallocs + 2);
    EXPECT_EQ(m_device.freed.size(), 1u) << "the 3 x 3 array replaced";
}

TEST_F(CudaDispatcherTest, AttachedMemoryIsNotFreed)
{
    void* memory = nullptr;
    std::size_t pitch = 0;
    ASSERT_EQ(rt::cudaMallocPitch(&memory, &pitch, 30, 10), 0);
    {
        const auto view = CreateAttached(memory, 10, 10, static_cast<std::int32_t>(pitch), 1, 0, m_processor.get());
        EXPECT_TRUE(view->Borrowed());
        view->SetDouble(0.2);
        view->FillRectangle(ROI_2D_INT{0, 0, 2, 2}, RGBCOLOR{1, 1, 1}, 1.0);
        view->Release();
        EXPECT_FALSE(view->Borrowed());
        EXPECT_EQ(view->DeviceBuffer(), nullptr);
        EXPECT_EQ(view->Processor(), nullptr);
        ASSERT_EQ(m_device.freed.size(), 1u) << "the draw colour alone";
        EXPECT_NE(m_device.freed[0], memory);
    }
    unsigned char pixel[3] = {};
    ASSERT_EQ(rt::cudaMemcpy(pixel, static_cast<unsigned char*>(memory) + 9 * pitch, 3, rt::cudaMemcpyDeviceToHost), 0);
    EXPECT_EQ(pixel[0], 51);
    EXPECT_EQ(rt::cudaFree(memory), 0);
    // An owned buffer goes with Release.
    const auto owned = Make(10, 10, 1, 0);
    void* buffer = owned->DeviceBuffer();
    owned->Release();
    EXPECT_EQ(m_device.freed.back(), buffer);
}

TEST_F(CudaDispatcherTest, MirrorInPlaceSwapsInANewBuffer)
{
    const auto image = Make(40, 30, 0, 0);
    std::vector<unsigned char> pixels(40 * 30);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i % 40);
    Fill(*image, pixels);
    const void* before = image->DeviceBuffer();
    image->SetRoi({10, 10, 20, 20});
    image->Mirror(AXIS_VERTICAL);
    EXPECT_NE(image->DeviceBuffer(), before);
    EXPECT_EQ(m_device.freed.back(), before) << "the old buffer went with the temporary";
    const std::vector<unsigned char> bytes = Bytes(*image);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 10 && x < 30 && y >= 10 && y < 30;
            // Outside the region: the pixels it had.
            ASSERT_EQ(bytes[static_cast<std::size_t>(y * 40 + x)], inside ? 39 - x : x)
                << x << "," << y;
        }
    const int launches = m_device.launches;
    image->Mirror(static_cast<EAxis>(3));
    EXPECT_EQ(m_device.launches, launches);
}

TEST_F(CudaDispatcherTest, FailingCallsRaiseCudaErrors)
{
    const auto image = Make(10, 10, 9, 0);
    FillWith(*image, 4);
    m_device.failLaunches = true;
    const std::function<void()> launching[] = {
        [&] { image->AddDouble(0.1); },
        [&] { image->Add(*image); },
        [&] { image->Sqrt(); },
        [&] { image->ThresholdAboveDouble(0.1, 0.2); },
        [&] { image->FillRectangle(ROI_2D_INT{0, 0, 3, 3}, RGBCOLOR{}, 1.0); },
    };
    for (const auto& operation : launching) {
        try {
            operation();
            ADD_FAILURE() << "a failing launch was not reported";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "CUDA ERROR 9");
        }
    }
    m_device.failLaunches = false;
    EXPECT_EQ(Bytes(*image), std::vector<unsigned char>(400, 4));
    // A runtime call's status: an allocation too big, and a copy from a
    // pointer the device does not know.
    const auto huge = CreateDispatcher(1 << 30, 1 << 30, 10, 3);
    try {
        huge->Allocate(m_processor.get());
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("CUDA ERROR ", 0), 0u) << error.what();
    }
    EXPECT_EQ(huge->DeviceBuffer(), nullptr);
}

// A job of an image: bound calls on a shared handle, run on the processor's
// thread.
TEST_F(CudaDispatcherTest, JobsRunOnceOnTheProcessorOrAreDropped)
{
    const auto image = Make(8, 8, 0, 0);
    FillWith(*image, 0);
    std::atomic<int> runs{0};
    const std::weak_ptr<cuda_image_dispatcher> handle = image;
    const std::int32_t first = image->RegisterJob([keep = image, &runs] {
        keep->AddDouble(0.2);
        ++runs;
    });
    const std::int32_t second = image->RegisterJob([keep = image, &runs] {
        // A job may register another one while it runs.
        keep->RegisterJob([&runs] { runs += 10; });
        ++runs;
    });
    const std::int32_t third = image->RegisterJob([&runs] { runs += 100; });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(third, 3);
    m_processor->Execute(image.get(), first);
    m_processor->Execute(image.get(), first);  // gone: nothing
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Bytes(*image)[0], 51);
    m_processor->Execute(image.get(), second);
    EXPECT_EQ(runs, 2);
    image->Release(third);
    m_processor->Execute(image.get(), third);
    EXPECT_EQ(runs, 2);
    // Posted: Execute then Release, the job run once.
    m_processor->ExecuteAsync(image.get(), 4);
    m_processor->Execute(image.get(), 99);  // waits for the queue before it
    EXPECT_EQ(runs, 12);
    EXPECT_EQ(image->PendingJobs(), 0u);
}

}  // namespace
}  // namespace Qev

namespace Qev {
namespace {

using testing::ImageServices;
using testing::SamplesOf;

// The host image and the dispatcher, from the same random pixels, each
// running one operation inside a region of interest off the origin.
template <class T>
void CompareWithTheHostImage(CudaDispatcherTest& test, ImageServices& services, std::int32_t colorModel, int& compared)
{
    constexpr std::int32_t kPixelModel = std::is_same_v<T, std::uint8_t> ? 0 : 3;
    constexpr std::int32_t kWidth = 13;
    constexpr std::int32_t kHeight = 9;
    const ROI_2D_INT region{2, 1, 9, 6};
    const struct {
        const char* name;
        std::function<void(CImageImpl&, CImageImpl&)> host;
        std::function<void(cuda_image_dispatcher&, cuda_image_dispatcher&)> device;
    } cases[] = {
        {"Add", [](CImageImpl& i, CImageImpl& o) { i.Add(&o); },
         [](cuda_image_dispatcher& i, cuda_image_dispatcher& o) { i.Add(o); }},
        {"Max", [](CImageImpl& i, CImageImpl& o) { i.Max(&o); },
         [](cuda_image_dispatcher& i, cuda_image_dispatcher& o) { i.Max(o); }},
        {"Sqrt", [](CImageImpl& i, CImageImpl&) { i.Sqrt(); }, [](cuda_image_dispatcher& i, cuda_image_dispatcher&) { i.Sqrt(); }},
        {"MirrorFrom", [](CImageImpl& i, CImageImpl& o) { i.Mirror(&o, AXIS_BOTH); },
         [](cuda_image_dispatcher& i, cuda_image_dispatcher& o) { i.MirrorFrom(o, AXIS_BOTH); }},
        {"MinDouble(0.7)", [](CImageImpl& i, CImageImpl&) { i.MinDouble(0.7); },
         [](cuda_image_dispatcher& i, cuda_image_dispatcher&) { i.MinDouble(0.7); }},
        {"Subtract", [](CImageImpl& i, CImageImpl& o) { i.Subtract(&o); },
         [](cuda_image_dispatcher& i, cuda_image_dispatcher& o) { i.Subtract(o); }},
        {"GreaterThan", [](CImageImpl& i, CImageImpl& o) { i.GreaterThan(&o); },
         [](cuda_image_dispatcher& i, cuda_image_dispatcher& o) { i.GreaterThan(o); }},
        {"AddDouble(0.3)", [](CImageImpl& i, CImageImpl&) { i.AddDouble(0.3); },
         [](cuda_image_dispatcher& i, cuda_image_dispatcher&) { i.AddDouble(0.3); }},
        {"AddDouble(-0.1)", [](CImageImpl& i, CImageImpl&) { i.AddDouble(-0.1); },
         [](cuda_image_dispatcher& i, cuda_image_dispatcher&) { i.AddDouble(-0.1); }},
        {"AddDouble(1.5)", [](CImageImpl& i, CImageImpl&) { i.AddDouble(1.5); },
         [](cuda_image_dispatcher& i, cuda_image_dispatcher&) { i.AddDouble(1.5); }},
        {"SubtractDouble(-0.2)", [](CImageImpl& i, CImageImpl&) { i.SubtractDouble(-0.2); },
         [](cuda_image_dispatcher& i, cuda_image_dispatcher&) { i.SubtractDouble(-0.2); }},
        {"ThresholdAboveDouble(0.5, 0.1)", [](CImageImpl& i, CImageImpl&) { i.ThresholdAboveDouble(0.5, 0.1); },
         [](cuda_image_dispatcher& i, cuda_image_dispatcher&) { i.ThresholdAboveDouble(0.5, 0.1); }},
        {"MultiplyDouble(0.6)", [](CImageImpl& i, CImageImpl&) { i.MultiplyDouble(0.6); },
         [](cuda_image_dispatcher& i, cuda_image_dispatcher&) { i.MultiplyDouble(0.6); }},
        // 8 bits: signed values beyond full scale, as the host takes them.
        {"MultiplyDouble(1.5)", [](CImageImpl& i, CImageImpl&) { i.MultiplyDouble(1.5); },
         [](cuda_image_dispatcher& i, cuda_image_dispatcher&) { i.MultiplyDouble(1.5); }},
        {"MultiplyDouble(3.0)", [](CImageImpl& i, CImageImpl&) { i.MultiplyDouble(3.0); },
         [](cuda_image_dispatcher& i, cuda_image_dispatcher&) { i.MultiplyDouble(3.0); }},
        {"MultiplyDouble(-0.5)", [](CImageImpl& i, CImageImpl&) { i.MultiplyDouble(-0.5); },
         [](cuda_image_dispatcher& i, cuda_image_dispatcher&) { i.MultiplyDouble(-0.5); }},
        {"DivideDouble(2.0)", [](CImageImpl& i, CImageImpl&) { i.DivideDouble(2.0); },
         [](cuda_image_dispatcher& i, cuda_image_dispatcher&) { i.DivideDouble(2.0); }},
        {"DivideDouble(0.4)", [](CImageImpl& i, CImageImpl&) { i.DivideDouble(0.4); },
         [](cuda_image_dispatcher& i, cuda_image_dispatcher&) { i.DivideDouble(0.4); }},
        {"DivideDouble(-2.0)", [](CImageImpl& i, CImageImpl&) { i.DivideDouble(-2.0); },
         [](cuda_image_dispatcher& i, cuda_image_dispatcher&) { i.DivideDouble(-2.0); }},
        {"SubtractDouble(7.0)", [](CImageImpl& i, CImageImpl&) { i.SubtractDouble(7.0); },
         [](cuda_image_dispatcher& i, cuda_image_dispatcher&) { i.SubtractDouble(7.0); }},
    };
    std::mt19937 random(static_cast<unsigned>(colorModel) * 7u + kPixelModel);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(colorModel) + "/" + std::to_string(kPixelModel));
        counted<CImageImpl> host = services.NewImage(colorModel, kPixelModel, kWidth, kHeight);
        counted<CImageImpl> hostOther = services.NewImage(colorModel, kPixelModel, kWidth, kHeight);
        testing::RandomiseAs<T>(*host, random);
        testing::RandomiseAs<T>(*hostOther, random);
        SamplesOf<T> before = testing::ReadAs<T>(*host);
        // The host refuses the root of a negative sample.
        for (T& v : before.values)
            v = v < T(0) ? T(0) - v : v;
        testing::WriteAs<T>(*host, before);
        const SamplesOf<T> other = testing::ReadAs<T>(*hostOther);
        // The host's layout may be wider than the image: the dispatcher takes
        // the layout's size, the region lying inside both.
        const auto image = test.Make(before.width, before.height, colorModel, kPixelModel);
        const auto second = test.Make(before.width, before.height, colorModel, kPixelModel);
        const std::int32_t line = image->GetLineBytes(before.width);
        image->CopyFromBuffer(before.values.data(), line);
        second->CopyFromBuffer(other.values.data(), line);
        host->SetRoi(region);
        hostOther->SetRoi(region);
        image->SetRoi(region);
        second->SetRoi(region);
        c.host(*host, *hostOther);
        c.device(*image, *second);
        SamplesOf<T> after = before;
        image->ResetRoi();
        image->CopyToBuffer(after.values.data(), line);
        // Inside the region: the host's samples; outside: the samples before
        // (the host's 8-bit colour square root works on the whole image).
        const SamplesOf<T> hostAfter = testing::ReadAs<T>(*host);
        SamplesOf<T> expected = before;
        for (std::int32_t y = region.y; y < region.y + region.height; ++y)
            for (std::int32_t x = region.x; x < region.x + region.width; ++x)
                for (std::int32_t k = 0; k < before.channels; ++k)
                    expected.At(x, y, k) = hostAfter.At(x, y, k);
        EXPECT_EQ(testing::Difference(expected, after, 1e-6), "");
        ++compared;
    }
}

TEST_F(CudaDispatcherTest, ResultsAreTheHostImages)
{
    ImageServices services;
    int compared = 0;
    for (const Format& format : kFormats) {
        if (format.pixelModel == 0)
            CompareWithTheHostImage<std::uint8_t>(*this, services, format.colorModel, compared);
        else
            CompareWithTheHostImage<float>(*this, services, format.colorModel, compared);
    }
    EXPECT_EQ(compared, 200);
}

// The generic filter as the filter block drives it: the source's region the
// whole image, this image's region inset by the kernel's reach, an 8-bit
// image's kernel with its divisor; every pixel the host image's, on random
// pixels (so that a shift shows), the pixels outside the region untouched.
template <class T>
void CompareFiltersWithTheHostImage(CudaDispatcherTest& test, ImageServices& services, std::int32_t colorModel)
{
    constexpr std::int32_t kPixelModel = std::is_same_v<T, std::uint8_t> ? 0 : 3;
    constexpr std::int32_t kWidth = 23, kHeight = 17;
    const struct {
        const char* name;
        std::int32_t rows, columns;
        std::vector<double> kernel;
        std::int32_t divisor;
    } kernels[] = {
        {"identity", 3, 3, {0, 0, 0, 0, 1, 0, 0, 0, 0}, 1},
        {"box / 9", 3, 3, std::vector<double>(9, 1.0), 9},
        {"box / 6", 3, 3, std::vector<double>(9, 1.0), 6},  // ties at halves
        {"asymmetric 2 x 3 / 7", 2, 3, {1, 0, 3, 0, 2, 2}, 7},
        {"sharpen / -2", 3, 3, {0, -1, 0, -1, 6, -1, 0, -1, 0}, -2},
        {"5 x 1 / 4", 1, 5, {1, 0.9, 1.5, 1, 1}, 4},  // 8 bits truncate 0.9 and 1.5
    };
    std::mt19937 random(static_cast<unsigned>(colorModel) * 11u + kPixelModel);
    for (const auto& k : kernels)
        for (const bool whole : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (whole ? " whole " : " inset ") + std::to_string(colorModel) + "/" +
                         std::to_string(kPixelModel));
            counted<CImageImpl> hostSource = services.NewImage(colorModel, kPixelModel, kWidth, kHeight);
            counted<CImageImpl> host = services.NewImage(colorModel, kPixelModel, kWidth, kHeight);
            testing::RandomiseAs<T>(*hostSource, random);
            testing::RandomiseAs<T>(*host, random);
            const SamplesOf<T> source = testing::ReadAs<T>(*hostSource), before = testing::ReadAs<T>(*host);
            const auto image = test.Make(before.width, before.height, colorModel, kPixelModel);
            const auto from = test.Make(before.width, before.height, colorModel, kPixelModel);
            const std::int32_t line = image->GetLineBytes(before.width);
            image->CopyFromBuffer(before.values.data(), line);
            from->CopyFromBuffer(source.values.data(), line);
            // Inset as the block sets it, or the whole image (whose edges repeat).
            const ROI_2D_INT region = whole ? ROI_2D_INT{0, 0, kWidth, kHeight}
                                            : ROI_2D_INT{k.columns / 2, k.rows / 2, kWidth - 2 * (k.columns / 2) - 1,
                                                         kHeight - 2 * (k.rows / 2) - 1};
            host->SetRoi(region);
            image->SetRoi(region);
            host->Filter(hostSource.get(), k.kernel.data(), k.rows, k.columns, k.divisor);
            image->Filter(*from, k.columns, k.rows, k.kernel.data(), k.divisor);
            SamplesOf<T> after = before;
            image->ResetRoi();
            image->CopyToBuffer(after.values.data(), line);
            host->ResetRoi();
            EXPECT_EQ(testing::Difference(testing::ReadAs<T>(*host), after, 1e-5), "");
        }
}

TEST_F(CudaDispatcherTest, TheGenericFilterIsTheHostImages)
{
    ImageServices services;
    for (const Format& format : kFormats) {
        if (format.pixelModel == 0)
            CompareFiltersWithTheHostImage<std::uint8_t>(*this, services, format.colorModel);
        else
            CompareFiltersWithTheHostImage<float>(*this, services, format.colorModel);
    }
    // An 8-bit divisor of 0 is refused, as the host refuses it.
    const auto source = Make(8, 8, 2, 0);
    const auto image = Make(8, 8, 2, 0);
    const std::vector<double> box(9, 1.0);
    EXPECT_THROW(image->Filter(*source, 3, 3, box.data(), 0), std::invalid_argument);
}

}  // namespace
}  // namespace Qev

namespace Qev {
namespace {

// A second image whose region is clipped by its own edge, or smaller than
// this one: the operation covers what both hold and reads nothing beyond
// the second image (the sanitizer build checks the reads).
TEST_F(CudaDispatcherTest, OperationsReadNoFurtherThanTheSecondImageHolds)
{
    const struct {
        const char* name;
        std::function<void(cuda_image_dispatcher&, cuda_image_dispatcher&)> operation;
        int written = 200;
        ROI_2D_INT at = {55, 55, 5, 5};
    } cases[] = {
        {"Add", [](auto& image, auto& other) { image.Add(other); }},
        {"MirrorFrom", [](auto& image, auto& other) { image.MirrorFrom(other, AXIS_BOTH); }},
        {"AlphaCompose", [](auto& image, auto& other) { image.AlphaCompose(other, 1.0); }},
        {"AlphaComposeWithMask", [](auto& image, auto& other) { image.AlphaComposeWithMask(other, 1.0, other); },
         157},  // the mask's 200 / 255 of 200
        {"Filter", [](auto& image, auto& other) {
             const double one = 1.0;
             image.Filter(other, 1, 1, &one, 1);
         },
         200},
        {"CopyFrom", [](auto& image, auto& other) { image.CopyFrom(other); }},
        {"ConvertPixelModelFrom", [](auto& image, auto& other) { image.ConvertPixelModelFrom(other, ALGORITHM_AUTOMATIC); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = Make(100, 100, 0, 0);
        const auto other = Make(60, 60, 0, 0);
        FillWith(*image, 0);
        FillWith(*other, 200);
        other->SetRoi({55, 55, 10, 10});  // (55, 55, 5, 5) within the image
        image->SetRoi({0, 0, 100, 100});
        c.operation(*image, *other);
        const std::vector<unsigned char> bytes = Bytes(*image);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const bool written = x >= c.at.x && x < c.at.x + c.at.width && y >= c.at.y && y < c.at.y + c.at.height;
                ASSERT_EQ(bytes[static_cast<std::size_t>(y * 100 + x)], written ? c.written : 0) << x << "," << y;
            }
    }
    // A smaller source image at the origin.
    const auto image = Make(100, 100, 0, 0);
    const auto small = Make(10, 10, 0, 0);
    FillWith(*image, 0);
    FillWith(*small, 50);
    image->Add(*small);
    EXPECT_EQ(image->GetEffectiveRoi(), (ROI_2D_INT{0, 0, 10, 10}));
    const std::vector<unsigned char> bytes = Bytes(*image);
    EXPECT_EQ(bytes[9 * 100 + 9], 50);
    EXPECT_EQ(bytes[10 * 100 + 10], 0);
}

}  // namespace
}  // namespace Qev
