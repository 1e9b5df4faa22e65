// The CUDA image as the kernel makes it, on the simulated device (one
// processor, the CPU reference device): an image that was never initialised
// does nothing; the formats it refuses; pixels up and down, posted or waited
// for, and copies and swaps between images in submission order; attached
// memory left to its owner; the refusals of copy and swap; a device index
// outside the processors; a failed posted allocation reported by the next
// waited call; the device connected as often as disconnected.
#include <gtest/gtest.h>

#include <cstdint>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>
#include <cstring>
#include <random>
#include <utility>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogs/cuda/cuda_image_init_info.h"
#include "catalogs/cuda/dispatcher/cuda_image_dispatcher.h"
#include "catalogs/cuda/testing/held_back_job.h"
#include "catalogs/cuda/testing/thrown.h"
#include "catalogs/cuda_computing_device/cuda_computing_device.h"
#include "libs/cuda_runtime/cuda_runtime.h"
#include "libs/cuda_runtime/testing/forwarding_backend.h"
#include "qev/ICatalog.h"
#include "qev/IException.h"
#include "qev/IImage.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IMemoryBuffer.h"
#include "sdk/testing/catalog_kernel.h"

namespace cuda_image_test {

using namespace Qev;
using namespace Qev::testing;
using Qev::cuda::testing::Thrown;
namespace cr = Qev::cuda_runtime;

// Before the runtime layer chooses its backend, at its first call.
const bool kSimulated = ::setenv("QEV_CUDA_SIMULATED", "1", 1) == 0;

constexpr std::int32_t kWidth = 13;
constexpr std::int32_t kHeight = 7;

ICatalog& Catalog()
{
    return *dynamic_cast<IKernelCatalogs*>(&Services())->GetCatalogs()->GetByID("gpgpu");
}

void SetAsynchronous(bool asynchronous)
{
    Catalog().SetPropertyBool("gpgpu", "cuda_use_async_operations", asynchronous);
}

Held<IDatatype> MakeImage()
{
    return Held<IDatatype>(Services().CreateDatatype("gpgpu", "cuda_image"));
}

Held<IDatatypeInitInfo> MakeInfo(std::int32_t color = COLOR_MODEL_BGR, std::int32_t pixel = PIXEL_MODEL_8U,
                                 std::int32_t device = 0)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("gpgpu", "cuda_image"));
    auto& image = *dynamic_cast<ICUDAImageInitInfo*>(info.get());
    dynamic_cast<ICUDAProperties&>(image).SetDeviceIndex(device);
    image.SetColorModel(color);
    image.SetPixelModel(pixel);
    image.SetWidth(kWidth);
    image.SetHeight(kHeight);
    return info;
}

IMemoryBuffer& Memory(const Held<IDatatype>& image)
{
    return *dynamic_cast<IMemoryBuffer*>(image.get());
}

// Host rows of the 8-bit BGR test image, `pitch` bytes apart.
constexpr std::uint32_t kHostPitch = kWidth * 3 + 5;
std::vector<std::uint8_t> Pattern(std::uint8_t seed)
{
    std::vector<std::uint8_t> rows(kHostPitch * kHeight, 0);
    for (std::int32_t y = 0; y < kHeight; ++y)
        for (std::int32_t x = 0; x < kWidth * 3; ++x)
            rows[y * kHostPitch + x] = static_cast<std::uint8_t>(seed + 7 * y + x);
    return rows;
}
std::vector<std::uint8_t> Download(const Held<IDatatype>& image, std::uint8_t fill = 0xEE)
{
    std::vector<std::uint8_t> rows(kHostPitch * kHeight, fill);
    Memory(image).CopyToBuffer(rows.data(), kHostPitch);
    return rows;
}

// The computing device as the test sees it: its processors while some image
// keeps it connected.
std::int32_t OpenProcessors()
{
    Held<IDevice> device(Services().CreateDevice("gpgpu", "cuda_computing_device", ""));
    return dynamic_cast<IComputingDevice&>(*device.get()).GetProcessorCount();
}

class CudaImage : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kSimulated);
        SetAsynchronous(GetParam());
    }
    void TearDown() override { SetAsynchronous(true); }
};

INSTANTIATE_TEST_SUITE_P(Modes, CudaImage, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Posted" : "Waited";
                         });

TEST_P(CudaImage, AnImageNeverInitialisedDoesNothingAndRaisesNothing)
{
    Held<IDatatype> image = MakeImage();
    Held<IDatatype> other = MakeImage();
    ASSERT_TRUE(image && other);
    std::vector<std::uint8_t> rows = Pattern(3);
    const std::vector<std::uint8_t> before = rows;
    EXPECT_EQ(Thrown([&] { Memory(image).CopyToBuffer(rows.data(), kHostPitch); }), "");
    EXPECT_EQ(rows, before);
    EXPECT_EQ(Thrown([&] { Memory(image).CopyFromBuffer(rows.data(), kHostPitch); }), "");
    EXPECT_EQ(Thrown([&] { image->CopyFrom(other.get()); }), "");
    EXPECT_EQ(Thrown([&] { image->Swap(other.get()); }), "");
    EXPECT_EQ(Thrown([&] { image->Done(); }), "");
    EXPECT_EQ(Memory(image).GetSize(), 0u);
    EXPECT_EQ(Memory(image).GetBuffer(), nullptr);
    EXPECT_EQ(OpenProcessors(), 0);
}

TEST_P(CudaImage, RefusesTheFormatsItHasNoOperationsFor)
{
    struct Row {
        std::int32_t color, pixel;
        const char* thrown;
    };
    const Row rows[] = {
        {COLOR_MODEL_RGB, PIXEL_MODEL_16U, "NOT SUPPORTED YET"},
        {COLOR_MODEL_BW, PIXEL_MODEL_16S, "NOT SUPPORTED YET"},
        {COLOR_MODEL_YUV, PIXEL_MODEL_8U, "NOT SUPPORTED YET"},
        {COLOR_MODEL_NONE, PIXEL_MODEL_NONE, "NOT SUPPORTED YET"},
        {COLOR_MODEL_BGR, PIXEL_MODEL_8U, ""},
        {COLOR_MODEL_RGBA, PIXEL_MODEL_32F, ""},
        {COLOR_MODEL_BW, PIXEL_MODEL_32F, ""},
    };
    for (const Row& row : rows) {
        Held<IDatatype> image = MakeImage();
        Held<IDatatypeInitInfo> info = MakeInfo(row.color, row.pixel);
        EXPECT_EQ(Thrown([&] { image->Init(info.get()); }), row.thrown) << row.color << " " << row.pixel;
        image->Done();
    }
    // The refusal is the kernel's exception, which the callers of every
    // module catch.
    Held<IDatatype> image = MakeImage();
    Held<IDatatypeInitInfo> info = MakeInfo(COLOR_MODEL_YUV, PIXEL_MODEL_8U);
    EXPECT_THROW(image->Init(info.get()), IException);
    EXPECT_EQ(OpenProcessors(), 0);
}

TEST_P(CudaImage, PixelsGoUpAndDownAndCopiesAndSwapsFollowInOrder)
{
    Held<IDatatype> a = MakeImage();
    Held<IDatatype> b = MakeImage();
    Held<IDatatypeInitInfo> info = MakeInfo();
    a->Init(info.get());
    b->Init(info.get());
    EXPECT_EQ(OpenProcessors(), 1);
    const std::vector<std::uint8_t> first = Pattern(1);
    const std::vector<std::uint8_t> second = Pattern(100);
    Memory(a).CopyFromBuffer(first.data(), kHostPitch);
    Memory(b).CopyFromBuffer(second.data(), kHostPitch);
    // The guard bytes after each row stay as they were.
    std::vector<std::uint8_t> expected = first;
    for (std::int32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = kWidth * 3; x < kHostPitch; ++x)
            expected[y * kHostPitch + x] = 0xEE;
    EXPECT_EQ(Download(a), expected);

    a->Swap(b.get());  // posted or waited, before the download either way
    EXPECT_EQ(Download(b), expected);
    b->CopyFrom(a.get());
    b->CopyFrom(a.get());
    const std::vector<std::uint8_t> fromA = Download(a);
    EXPECT_EQ(Download(b), fromA);
    EXPECT_NE(fromA, expected);

    // The image has no stored form: any two compare equal.
    EXPECT_EQ(a->SerializeAsText(), nullptr);
    EXPECT_EQ(a->Serialize(), nullptr);
    EXPECT_TRUE(a->IsEqual(b.get()));
    Memory(b).CopyFromBuffer(second.data(), kHostPitch);
    EXPECT_TRUE(a->IsEqual(b.get()));
    a->Done();
    b->Done();
    EXPECT_EQ(OpenProcessors(), 0);
}

TEST_P(CudaImage, AttachedMemoryIsTheOwnersAfterDone)
{
    void* memory = nullptr;
    std::size_t pitch = 0;
    ASSERT_EQ(cr::cudaMallocPitch(&memory, &pitch, kWidth * 3, kHeight), cr::cudaSuccess);
    const std::vector<std::uint8_t> rows = Pattern(40);
    ASSERT_EQ(cr::cudaMemcpy2D(memory, pitch, rows.data(), kHostPitch, kWidth * 3, kHeight,
                               cr::cudaMemcpyHostToDevice),
              cr::cudaSuccess);
    {
        Held<IDatatype> image = MakeImage();
        Held<IDatatypeInitInfo> info = MakeInfo();
        dynamic_cast<ICUDAImageInitInfo&>(*info.get()).SetExternalMemory(memory, static_cast<std::int32_t>(pitch));
        image->Init(info.get());
        EXPECT_EQ(Download(image, 0)[kHostPitch + 4], rows[kHostPitch + 4]);
        const std::vector<std::uint8_t> changed = Pattern(90);
        Memory(image).CopyFromBuffer(changed.data(), kHostPitch);
        image->Done();
    }
    // Written through the image, still there, and still the owner's to free.
    std::vector<std::uint8_t> back(kHostPitch * kHeight, 0);
    ASSERT_EQ(cr::cudaMemcpy2D(back.data(), kHostPitch, memory, pitch, kWidth * 3, kHeight,
                               cr::cudaMemcpyDeviceToHost),
              cr::cudaSuccess);
    EXPECT_EQ(back[2 * kHostPitch + 5], Pattern(90)[2 * kHostPitch + 5]);
    EXPECT_EQ(cr::cudaFree(memory), cr::cudaSuccess);
}

TEST_P(CudaImage, CopyAndSwapRefuseWhatIsNotACompatibleImage)
{
    Held<IDatatype> image = MakeImage();
    Held<IDatatypeInitInfo> info = MakeInfo();
    image->Init(info.get());
    const std::vector<std::uint8_t> rows = Pattern(9);
    Memory(image).CopyFromBuffer(rows.data(), kHostPitch);
    const std::vector<std::uint8_t> before = Download(image);

    Held<IDatatype> otherPitch = MakeImage();
    Held<IDatatypeInitInfo> pitched = MakeInfo();
    dynamic_cast<ICUDAImageInitInfo&>(*pitched.get()).SetStepSize(1024);
    otherPitch->Init(pitched.get());
    Held<IDatatype> otherSize = MakeImage();
    Held<IDatatypeInitInfo> sized = MakeInfo();
    dynamic_cast<ICUDAImageInitInfo&>(*sized.get()).SetWidth(kWidth + 1);
    otherSize->Init(sized.get());
    // Done after Init: an equal init info, but no device memory.
    Held<IDatatype> done = MakeImage();
    done->Init(info.get());
    done->Done();
    Held<IDatatype> never = MakeImage();
    never->GetInitInfo()->CopyFrom(info.get());

    struct Row {
        const char* what;
        ISerialize* other;
        const char* thrown;
    };
    const Row cases[] = {
        {"pitch alone differs", otherPitch.get(), "logic: CUDA Image not compatible"},
        {"another width", otherSize.get(), "logic: CUDA Image not compatible"},
        {"done", done.get(), "logic: CUDA Image not compatible"},
        {"never initialised", never.get(), "logic: CUDA Image not compatible"},
        {"an init info", info.get(), "<cast>"},
        {"null", nullptr, "<cast>"},
    };
    for (const Row& row : cases) {
        EXPECT_EQ(Thrown([&] { image->CopyFrom(row.other); }), row.thrown) << row.what;
        EXPECT_EQ(Thrown([&] { image->Swap(dynamic_cast<IDatatype*>(row.other)); }), row.thrown) << row.what;
    }
    EXPECT_EQ(Download(image), before);
    // The init infos that differ in their pitch alone are not equal.
    EXPECT_FALSE(image->GetInitInfo()->IsEqual(otherPitch->GetInitInfo()));
    image->Done();
    otherPitch->Done();
    otherSize->Done();
    EXPECT_EQ(OpenProcessors(), 0);
}

TEST_P(CudaImage, ADeviceIndexOutsideTheProcessorsIsRefusedAtInit)
{
    for (const std::int32_t index : {3, 1, -1}) {
        Held<IDatatype> image = MakeImage();
        Held<IDatatypeInitInfo> info = MakeInfo(COLOR_MODEL_BGR, PIXEL_MODEL_8U, index);
        EXPECT_EQ(Thrown([&] { image->Init(info.get()); }),
                  "logic: CUDA Image: device index " + std::to_string(index) +
                      " is not one of the 1 processors of the CUDA computing device.\n");
        // Without a processor its operations do nothing; Done disconnects.
        std::vector<std::uint8_t> rows = Pattern(0);
        EXPECT_EQ(Thrown([&] { Memory(image).CopyToBuffer(rows.data(), kHostPitch); }), "");
        EXPECT_EQ(Thrown([&] { image->Done(); }), "");
        EXPECT_EQ(OpenProcessors(), 0);
    }
}

TEST_P(CudaImage, InitialisedAgainItEndsItsPreviousState)
{
    Held<IDatatype> image = MakeImage();
    Held<IDatatypeInitInfo> info = MakeInfo();
    image->Init(info.get());
    const std::vector<std::uint8_t> rows = Pattern(5);
    Memory(image).CopyFromBuffer(rows.data(), kHostPitch);
    Held<IDatatypeInitInfo> grey = MakeInfo(COLOR_MODEL_BW, PIXEL_MODEL_32F);
    image->Init(grey.get());
    // A refused format keeps the image as it was.
    Held<IDatatypeInitInfo> refused = MakeInfo(COLOR_MODEL_RGB, PIXEL_MODEL_16U);
    EXPECT_EQ(Thrown([&] { image->Init(refused.get()); }), "NOT SUPPORTED YET");
    std::vector<float> pixels(kWidth * kHeight, 0.25f);
    Memory(image).CopyFromBuffer(pixels.data(), kWidth * sizeof(float));
    std::vector<float> back(kWidth * kHeight, 0.0f);
    Memory(image).CopyToBuffer(back.data(), kWidth * sizeof(float));
    EXPECT_EQ(back, pixels);
    image->Done();
    EXPECT_EQ(OpenProcessors(), 0);
}

// A device whose pitched allocations fail.
class FailingAllocations final : public cr::testing::CForwardingBackend {
public:
    cr::cudaError_t MallocPitch(void**, std::size_t*, std::size_t, std::size_t) override
    {
        return cr::cudaErrorMemoryAllocation;
    }
};

TEST_P(CudaImage, AFailedAllocationIsRaisedByTheNextWaitedCall)
{
    FailingAllocations backend;
    const cr::ScopedBackend scoped(backend);
    Held<IDatatype> image = MakeImage();
    Held<IDatatypeInitInfo> info = MakeInfo();
    if (!GetParam()) {
        EXPECT_EQ(Thrown([&] { image->Init(info.get()); }), "CUDA ERROR 2");
    } else {
        EXPECT_EQ(Thrown([&] { image->Init(info.get()); }), "");
        std::vector<std::uint8_t> rows = Pattern(0);
        const std::vector<std::uint8_t> before = rows;
        // Each waited call until the image is initialised again or done.
        EXPECT_EQ(Thrown([&] { Memory(image).CopyToBuffer(rows.data(), kHostPitch); }), "CUDA ERROR 2");
        EXPECT_EQ(Thrown([&] { Memory(image).CopyFromBuffer(rows.data(), kHostPitch); }), "CUDA ERROR 2");
        EXPECT_EQ(rows, before);
    }
    EXPECT_EQ(Thrown([&] { image->Done(); }), "");
    EXPECT_EQ(OpenProcessors(), 0);
}

// A device that refuses every launch, as a grid taller than it allows is
// refused: status 9.
class RefusingLaunches final : public cr::testing::CForwardingBackend {
public:
    cr::cudaError_t LaunchKernel(const void*, const cr::KernelEntry*, cr::dim3, cr::dim3, void**) override
    {
        return cr::cudaErrorInvalidConfiguration;
    }
};

TEST_P(CudaImage, ALaunchTheDeviceRefusesIsRaisedWithItsStatus)
{
    Held<IDatatype> image = MakeImage();
    Held<IDatatypeInitInfo> info = MakeInfo();
    image->Init(info.get());
    std::vector<std::uint8_t> rows = Pattern(1);
    Memory(image).CopyFromBuffer(rows.data(), kHostPitch);
    {
        RefusingLaunches backend;
        const cr::ScopedBackend scoped(backend);
        if (!GetParam()) {
            EXPECT_EQ(Thrown([&] { dynamic_cast<IArithOp&>(*image.get()).Add(image.get()); }), "CUDA ERROR 9");
        } else {
            // Posted: the next operation of the image raises it, posted or
            // waited, until the image is initialised again.
            EXPECT_EQ(Thrown([&] { dynamic_cast<IArithOp&>(*image.get()).Add(image.get()); }), "");
            EXPECT_EQ(Thrown([&] { Memory(image).CopyToBuffer(rows.data(), kHostPitch); }), "CUDA ERROR 9");
            EXPECT_EQ(Thrown([&] { dynamic_cast<IArithOp&>(*image.get()).Add(image.get()); }), "CUDA ERROR 9");
            // A swap takes the failure along with the content: a download
            // block swaps its input into an image of its own.
            Held<IDatatype> produced = MakeImage();
            Held<IDatatype> staging = MakeImage();
            produced->Init(info.get());
            staging->Init(info.get());
            EXPECT_EQ(Thrown([&] { dynamic_cast<IArithOp&>(*produced.get()).Add(produced.get()); }), "");
            const std::string atSwap = Thrown([&] { staging->Swap(produced.get()); });
            const std::string atDownload = Thrown([&] { Memory(staging).CopyToBuffer(rows.data(), kHostPitch); });
            EXPECT_TRUE(atSwap == "CUDA ERROR 9" || atDownload == "CUDA ERROR 9") << atSwap << " / " << atDownload;
            produced->Done();
            staging->Done();
        }
    }
    EXPECT_EQ(Thrown([&] { image->Done(); }), "");
    EXPECT_EQ(OpenProcessors(), 0);
}

}  // namespace cuda_image_test

namespace cuda_image_operations_test {

using namespace Qev;
using namespace Qev::testing;
namespace cr = Qev::cuda_runtime;
using cuda_image_test::MakeImage;
using cuda_image_test::MakeInfo;
using cuda_image_test::Memory;
using Qev::cuda::testing::Thrown;
using cuda_image_test::kWidth;
using cuda_image_test::kHeight;

template <class I>
I& As(const Held<IDatatype>& image)
{
    return *dynamic_cast<I*>(image.get());
}

// The dispatcher the test runs itself, on the calling thread, beside the
// image whose jobs run on the processor: the two must agree.
struct Reference {
    Held<IDevice> device{Services().CreateDevice("gpgpu", "cuda_computing_device", "")};
    ICUDAComputingDevice& computing = dynamic_cast<ICUDAComputingDevice&>(*device.get());
    Reference() { computing.Open(); }
    ~Reference() { computing.Close(); }
};

using ImageOperation = std::function<void(const Held<IDatatype>&, const Held<IDatatype>&)>;
using DispatcherOperation = std::function<void(cuda_image_dispatcher&, cuda_image_dispatcher&)>;

constexpr double kFilter[6] = {0.1, 0.2, 0.1, 0.2, 0.3, 0.1};
constexpr RGBCOLOR kColour{0.9, 0.4, 0.2};

struct OperationRow {
    const char* name;
    ImageOperation image;
    DispatcherOperation dispatcher;
};

std::vector<OperationRow> Rows()
{
    using D = cuda_image_dispatcher;
    const auto with = [](auto op) {
        return [op](const Held<IDatatype>& a, const Held<IDatatype>& b) { op(a, b.get()); };
    };
    return {
        {"Add", with([](auto& a, IDatatype* b) { As<IArithOp>(a).Add(b); }), [](D& a, D& b) { a.Add(b); }},
        {"Subtract", with([](auto& a, IDatatype* b) { As<IArithOp>(a).Subtract(b); }),
         [](D& a, D& b) { a.Subtract(b); }},
        {"SubtractAbsolute", with([](auto& a, IDatatype* b) { As<IArithOp>(a).SubtractAbsolute(b); }),
         [](D& a, D& b) { a.SubtractAbsolute(b); }},
        {"Multiply", with([](auto& a, IDatatype* b) { As<IArithOp>(a).Multiply(b); }),
         [](D& a, D& b) { a.Multiply(b); }},
        {"Divide", with([](auto& a, IDatatype* b) { As<IArithOp>(a).Divide(b); }), [](D& a, D& b) { a.Divide(b); }},
        {"Max", with([](auto& a, IDatatype* b) { As<IArithOp>(a).Max(b); }), [](D& a, D& b) { a.Max(b); }},
        {"Min", with([](auto& a, IDatatype* b) { As<IArithOp>(a).Min(b); }), [](D& a, D& b) { a.Min(b); }},
        {"CompareGreater", with([](auto& a, IDatatype* b) { As<IPixelwiseComparisonOp>(a).CompareGreater(b); }),
         [](D& a, D& b) { a.GreaterThan(b); }},
        {"CompareGreaterEqual",
         with([](auto& a, IDatatype* b) { As<IPixelwiseComparisonOp>(a).CompareGreaterEqual(b); }),
         [](D& a, D& b) { a.GreaterThanOrEqualTo(b); }},
        {"CompareEqual", with([](auto& a, IDatatype* b) { As<IPixelwiseComparisonOp>(a).CompareEqual(b); }),
         [](D& a, D& b) { a.EqualTo(b); }},
        {"CompareNotEqual", with([](auto& a, IDatatype* b) { As<IPixelwiseComparisonOp>(a).CompareNotEqual(b); }),
         [](D& a, D& b) { a.DifferentFrom(b); }},
        {"CompareLess", with([](auto& a, IDatatype* b) { As<IPixelwiseComparisonOp>(a).CompareLess(b); }),
         [](D& a, D& b) { a.LessThan(b); }},
        {"CompareLessEqual", with([](auto& a, IDatatype* b) { As<IPixelwiseComparisonOp>(a).CompareLessEqual(b); }),
         [](D& a, D& b) { a.LessThanOrEqualTo(b); }},
        {"ThresholdAboveInt(200, 0)", [](auto& a, auto&) { As<IScalarThresholdOpInt>(a).ThresholdAboveInt(200, 0); },
         [](D& a, D&) { a.ThresholdAboveDouble(200 / 255.0, 0.0); }},
        {"ThresholdAboveInt(255, 0)", [](auto& a, auto&) { As<IScalarThresholdOpInt>(a).ThresholdAboveInt(255, 0); },
         [](D& a, D&) { a.ThresholdAboveDouble(1.0, 0.0); }},
        {"ThresholdBelowInt(60, 255)",
         [](auto& a, auto&) { As<IScalarThresholdOpInt>(a).ThresholdBelowInt(60, 255); },
         [](D& a, D&) { a.ThresholdBelowDouble(60 / 255.0, 1.0); }},
        {"ThresholdOutsideInt", [](auto& a, auto&) { As<IScalarThresholdOpInt>(a).ThresholdOutsideInt(50, 10, 180, 240); },
         [](D& a, D&) { a.ThresholdOutsideDouble(50 / 255.0, 10 / 255.0, 180 / 255.0, 240 / 255.0); }},
        {"ThresholdAboveDouble", [](auto& a, auto&) { As<IScalarThresholdOpDouble>(a).ThresholdAboveDouble(0.5, 0.1); },
         [](D& a, D&) { a.ThresholdAboveDouble(0.5, 0.1); }},
        {"ThresholdBelowDouble", [](auto& a, auto&) { As<IScalarThresholdOpDouble>(a).ThresholdBelowDouble(0.3, 0.9); },
         [](D& a, D&) { a.ThresholdBelowDouble(0.3, 0.9); }},
        {"ThresholdOutsideDouble",
         [](auto& a, auto&) { As<IScalarThresholdOpDouble>(a).ThresholdOutsideDouble(0.2, 0.0, 0.7, 1.0); },
         [](D& a, D&) { a.ThresholdOutsideDouble(0.2, 0.0, 0.7, 1.0); }},
        {"AddDouble", [](auto& a, auto&) { As<IScalarArithOpDouble>(a).AddDouble(-0.2); },
         [](D& a, D&) { a.AddDouble(-0.2); }},
        {"SubtractDouble", [](auto& a, auto&) { As<IScalarArithOpDouble>(a).SubtractDouble(0.3); },
         [](D& a, D&) { a.SubtractDouble(0.3); }},
        {"SubtractInverseDouble", [](auto& a, auto&) { As<IScalarArithOpDouble>(a).SubtractInverseDouble(0.8); },
         [](D& a, D&) { a.SubtractInverseDouble(0.8); }},
        {"MultiplyDouble(3.0)", [](auto& a, auto&) { As<IScalarArithOpDouble>(a).MultiplyDouble(3.0); },
         [](D& a, D&) { a.MultiplyDouble(3.0); }},
        {"MultiplyDouble(1.0) is no job", [](auto& a, auto&) { As<IScalarArithOpDouble>(a).MultiplyDouble(1.0); },
         [](D&, D&) {}},
        // By 0 as on the host image: 8 bits become 255.
        {"DivideDouble(0.0) is submitted", [](auto& a, auto&) { As<IScalarArithOpDouble>(a).DivideDouble(0.0); },
         [](D& a, D&) { a.DivideDouble(0.0); }},
        {"DivideDouble(1.0) is no job", [](auto& a, auto&) { As<IScalarArithOpDouble>(a).DivideDouble(1.0); },
         [](D&, D&) {}},
        {"DivideDouble(0.4)", [](auto& a, auto&) { As<IScalarArithOpDouble>(a).DivideDouble(0.4); },
         [](D& a, D&) { a.DivideDouble(0.4); }},
        {"DivideInverseDouble", [](auto& a, auto&) { As<IScalarArithOpDouble>(a).DivideInverseDouble(0.5); },
         [](D& a, D&) { a.DivideInverseDouble(0.5); }},
        {"MaxDouble", [](auto& a, auto&) { As<IScalarArithOpDouble>(a).MaxDouble(0.4); },
         [](D& a, D&) { a.MaxDouble(0.4); }},
        {"MinDouble", [](auto& a, auto&) { As<IScalarArithOpDouble>(a).MinDouble(0.6); },
         [](D& a, D&) { a.MinDouble(0.6); }},
        {"SetDouble", [](auto& a, auto&) { As<IScalarArithOpDouble>(a).SetDouble(0.25); },
         [](D& a, D&) { a.SetDouble(0.25); }},
        {"AddInt", [](auto& a, auto&) { As<IScalarArithOpInt>(a).AddInt(-1); }, [](D& a, D&) { a.AddInt(-1); }},
        {"SubtractInt", [](auto& a, auto&) { As<IScalarArithOpInt>(a).SubtractInt(1); },
         [](D& a, D&) { a.SubtractInt(1); }},
        {"SubtractInverseInt", [](auto& a, auto&) { As<IScalarArithOpInt>(a).SubtractInverseInt(1); },
         [](D& a, D&) { a.SubtractInverseInt(1); }},
        {"MultiplyInt", [](auto& a, auto&) { As<IScalarArithOpInt>(a).MultiplyInt(2); },
         [](D& a, D&) { a.MultiplyInt(2); }},
        {"DivideInt(0) is submitted", [](auto& a, auto&) { As<IScalarArithOpInt>(a).DivideInt(0); },
         [](D& a, D&) { a.DivideInt(0); }},
        {"DivideInverseInt", [](auto& a, auto&) { As<IScalarArithOpInt>(a).DivideInverseInt(1); },
         [](D& a, D&) { a.DivideInverseInt(1); }},
        {"MaxInt", [](auto& a, auto&) { As<IScalarArithOpInt>(a).MaxInt(0); }, [](D& a, D&) { a.MaxInt(0); }},
        {"MinInt", [](auto& a, auto&) { As<IScalarArithOpInt>(a).MinInt(0); }, [](D& a, D&) { a.MinInt(0); }},
        {"SetInt", [](auto& a, auto&) { As<IScalarArithOpInt>(a).SetInt(1); }, [](D& a, D&) { a.SetInt(1); }},
        {"Sqrt", [](auto& a, auto&) { As<IMonadicArithOp>(a).Sqrt(); }, [](D& a, D&) { a.Sqrt(); }},
        {"Sqr", [](auto& a, auto&) { As<IMonadicArithOp>(a).Sqr(); }, [](D& a, D&) { a.Square(); }},
        {"Abs", [](auto& a, auto&) { As<IMonadicArithOp>(a).Abs(); }, [](D& a, D&) { a.Abs(); }},
        {"Exp", [](auto& a, auto&) { As<IMonadicArithOp>(a).Exp(); }, [](D& a, D&) { a.Exp(); }},
        {"Not", [](auto& a, auto&) { As<IMonadicLogicOp>(a).Not(); },
         [](D& a, D&) { a.SubtractInverseDouble(1.0); }},
        {"ResetRoi", [](auto& a, auto&) { As<IImageRoi>(a).ResetRoi(); }, [](D& a, D&) { a.ResetRoi(); }},
        {"Convert", with([](auto& a, IDatatype* b) { As<IImageConversion>(a).Convert(b, EInterpolation{}, EAlgorithm{}, ELetterboxMode{}); }),
         [](D& a, D& b) { a.ConvertFrom(b, EInterpolation{}, EAlgorithm{}, ELetterboxMode{}); }},
        {"ResizeLetterboxed",
         with([](auto& a, IDatatype* b) { As<IImageConversion>(a).ResizeLetterboxed(b, EInterpolation{}, ELetterboxMode{1}); }),
         [](D& a, D& b) { a.ResizeFrom(b, EInterpolation{}, ELetterboxMode{}); }},
        {"Resize", with([](auto& a, IDatatype* b) { As<IImageConversion>(a).Resize(b, {1, 1, 6, 4}, {2, 2, 9, 4}, EInterpolation{}); }),
         [](D& a, D& b) { a.ResizeRegionFrom(b, {1, 1, 6, 4}, {2, 2, 9, 4}, EInterpolation{}, ELetterboxMode{}); }},
        {"CopyChannelLayout", with([](auto& a, IDatatype* b) { As<IImageConversion>(a).CopyChannelLayout(b); }),
         [](D& a, D& b) { a.ConvertColorModelFrom(b, EAlgorithm{}); }},
        {"Mirror", [](auto& a, auto& b) { As<IImageMirror>(a).Mirror(&As<IImageMirror>(b), AXIS_BOTH); },
         [](D& a, D& b) { a.MirrorFrom(b, AXIS_BOTH); }},
        // In place the region goes to a new buffer, which holds nothing
        // defined outside it: the whole image.
        {"MirrorInPlace",
         [](auto& a, auto&) {
             As<IImageRoi>(a).ResetRoi();
             As<IImageMirror>(a).MirrorInPlace(AXIS_VERTICAL);
         },
         [](D& a, D&) {
             a.ResetRoi();
             a.Mirror(AXIS_VERTICAL);
         }},
        {"Filter 2 x 3", with([](auto& a, IDatatype* b) { As<IImageFilter>(a).Filter(b, kFilter, 2, 3, 7); }),
         [](D& a, D& b) { a.Filter(b, 3, 2, kFilter, 7); }},
        {"PlaceResized", with([](auto& a, IDatatype* b) { As<IImageResizePlacement>(a).PlaceResized(b, 0.6, {3, 2, 5, 3}); }),
         [](D& a, D& b) { a.PlaceResized(b, 0.6, {3, 2, 5, 3}); }},
        {"PlaceResizedMasked",
         with([](auto& a, IDatatype* b) { As<IImageResizePlacement>(a).PlaceResizedMasked(b, b, 0.6, {3, 2, 5, 3}); }),
         [](D& a, D& b) { a.PlaceResizedWithMask(b, b, 0.6, {3, 2, 5, 3}); }},
        {"FillRectangle", [](auto& a, auto&) { As<IDrawFilledShapes>(a).FillRectangle({0.1, 0.2, 0.5, 0.4}, kColour, 0.7); },
         [](D& a, D&) { a.FillRectangle(ROI_2D_DOUBLE{0.1, 0.2, 0.5, 0.4}, kColour, 0.7); }},
        {"FillRectanglePixels",
         [](auto& a, auto&) { As<IDrawFilledShapes>(a).FillRectanglePixels({3, 2, 4, 2}, kColour, 0.7); },
         [](D& a, D&) { a.FillRectangle(ROI_2D_INT{3, 2, 4, 2}, kColour, 0.7); }},
        {"DrawFrame", [](auto& a, auto&) { As<IDrawFilledShapes>(a).DrawFrame({0.3, 0.3, 0.4, 0.4}, kColour, 1.0, 1); },
         [](D& a, D&) { a.DrawRectangleFrame(ROI_2D_DOUBLE{0.3, 0.3, 0.4, 0.4}, kColour, 1.0, 1); }},
        {"DrawFramePixels", [](auto& a, auto&) { As<IDrawFilledShapes>(a).DrawFramePixels({4, 2, 4, 2}, kColour, 0.5, 1); },
         [](D& a, D&) { a.DrawRectangleFrame(ROI_2D_INT{4, 2, 4, 2}, kColour, 0.5, 1); }},
    };
}

class CudaImageOperations : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cuda_image_test::kSimulated);
        cuda_image_test::SetAsynchronous(GetParam());
    }
    void TearDown() override { cuda_image_test::SetAsynchronous(true); }
};

INSTANTIATE_TEST_SUITE_P(Modes, CudaImageOperations, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Posted" : "Waited";
                         });

// Every operation on the image gives what the same dispatcher operation
// gives when run directly, inside a region off the origin, in an 8-bit and a
// float format.
TEST_P(CudaImageOperations, EachIsTheDispatchersOwnOperation)
{
    Reference reference;
    ICUDAProcessor* processor = reference.computing.GetProcessor(0);
    const ROI_2D_INT region{2, 1, 9, 5};
    int compared = 0;
    for (const auto& [color, pixel] : {std::pair{COLOR_MODEL_BGR, PIXEL_MODEL_8U}, {COLOR_MODEL_RGBA, PIXEL_MODEL_32F}}) {
        const std::int32_t bytes = pixel == PIXEL_MODEL_8U ? 1 : 4;
        const std::int32_t line = kWidth * (color == COLOR_MODEL_BGR ? 3 : 4) * bytes;
        std::mt19937 random(5);
        for (const OperationRow& row : Rows()) {
            SCOPED_TRACE(std::string(row.name) + " " + std::to_string(color));
            std::vector<std::uint8_t> first(line * kHeight), second(line * kHeight);
            for (std::size_t i = 0; i < first.size(); i += bytes) {
                if (bytes == 1) {
                    first[i] = static_cast<std::uint8_t>(random());
                    second[i] = static_cast<std::uint8_t>(random());
                } else {
                    const float a = static_cast<float>(random() % 1000) / 1000.0f;
                    const float b = static_cast<float>(random() % 1000) / 1000.0f;
                    std::memcpy(&first[i], &a, 4);
                    std::memcpy(&second[i], &b, 4);
                }
            }
            Held<IDatatype> image = MakeImage();
            Held<IDatatype> other = MakeImage();
            Held<IDatatypeInitInfo> info = MakeInfo(color, pixel);
            image->Init(info.get());
            other->Init(info.get());
            Memory(image).CopyFromBuffer(first.data(), line);
            Memory(other).CopyFromBuffer(second.data(), line);
            As<IImageRoi>(image).SetRoi(region);
            As<IImageRoi>(other).SetRoi(region);
            row.image(image, other);
            As<IImageRoi>(image).ResetRoi();
            std::vector<std::uint8_t> got(first.size(), 0xEE);
            Memory(image).CopyToBuffer(got.data(), line);

            const auto mine = CreateAllocated(kWidth, kHeight, color, pixel, processor);
            const auto theirs = CreateAllocated(kWidth, kHeight, color, pixel, processor);
            mine->CopyFromBuffer(first.data(), line);
            theirs->CopyFromBuffer(second.data(), line);
            mine->SetRoi(region);
            theirs->SetRoi(region);
            row.dispatcher(*mine, *theirs);
            mine->ResetRoi();
            std::vector<std::uint8_t> expected(first.size(), 0xEE);
            mine->CopyToBuffer(expected.data(), line);
            mine->Release();
            theirs->Release();
            EXPECT_EQ(got, expected);
            image->Done();
            other->Done();
            ++compared;
        }
    }
    EXPECT_EQ(compared, 2 * static_cast<int>(Rows().size()));
}

TEST_P(CudaImageOperations, RegionsAndOtherImages)
{
    Held<IDatatype> image = MakeImage();
    ROI_2D_INT roi{1, 2, 3, 4};
    // Without a processor the region is empty.
    As<IImageRoi>(image).GetRoi(&roi);
    EXPECT_EQ(roi.width, 0);
    EXPECT_EQ(roi.x, 0);
    Held<IDatatypeInitInfo> info = MakeInfo();
    image->Init(info.get());
    As<IImageRoi>(image).SetRoi(ROI_2D_INT{3, 2, 40, 3});
    As<IImageRoi>(image).GetRoi(&roi);  // waits for the posted SetRoi
    EXPECT_EQ(roi.x, 3);
    EXPECT_EQ(roi.y, 2);
    EXPECT_EQ(roi.width, kWidth - 3);
    EXPECT_EQ(roi.height, 3);
    As<IImageRoi>(image).GetRequestedRoi(&roi);
    EXPECT_EQ(roi.width, 40);

    Held<IDatatype> wider = MakeImage();
    Held<IDatatypeInitInfo> wide = MakeInfo();
    dynamic_cast<ICUDAImageInitInfo&>(*wide.get()).SetWidth(kWidth + 4);
    wider->Init(wide.get());
    Held<IDatatype> never = MakeImage();
    EXPECT_EQ(Thrown([&] { As<IArithOp>(image).Add(wider.get()); }), "logic: CUDA Image not compatible");
    EXPECT_EQ(Thrown([&] { As<IPixelwiseComparisonOp>(image).CompareLess(wider.get()); }), "");
    EXPECT_EQ(Thrown([&] { As<IPixelwiseComparisonOp>(image).CompareLess(never.get()); }),
              "logic: CUDA Image not compatible");
    EXPECT_EQ(Thrown([&] { As<IArithOp>(image).Add(nullptr); }), "<cast>");
    EXPECT_EQ(Thrown([&] { Memory(image).SetSize(4); }), "logic: Not implemented");
    EXPECT_EQ(Thrown([&] { Memory(image).Fill(4); }), "logic: Not implemented");
    As<IImageRoi>(image).GetRoi(&roi);
    image->Done();
    wider->Done();
}

// Not is 1 - x: a float grey image of 0.25 becomes 0.75.
TEST_P(CudaImageOperations, NotOfAFloatImageIsOneLessIt)
{
    Held<IDatatype> image = MakeImage();
    Held<IDatatypeInitInfo> grey = MakeInfo(COLOR_MODEL_BW, PIXEL_MODEL_32F);
    image->Init(grey.get());
    std::vector<float> pixels(kWidth * kHeight, 0.25f);
    Memory(image).CopyFromBuffer(pixels.data(), kWidth * sizeof(float));
    As<IMonadicLogicOp>(image).Not();
    Memory(image).CopyToBuffer(pixels.data(), kWidth * sizeof(float));
    EXPECT_EQ(pixels, std::vector<float>(kWidth * kHeight, 0.75f));
    image->Done();
}

using Qev::cuda::testing::HeldBack;

TEST(CudaImagePosted, AnOperationReturnsBeforeItRunsAndAWaitedOneAfterAll)
{
    cuda_image_test::SetAsynchronous(true);
    Reference reference;
    Held<IDatatype> a = MakeImage();
    Held<IDatatype> b = MakeImage();
    Held<IDatatypeInitInfo> info = MakeInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U);
    a->Init(info.get());
    b->Init(info.get());
    std::vector<std::uint8_t> rows(kWidth * kHeight, 20);
    Memory(a).CopyFromBuffer(rows.data(), kWidth);
    Memory(b).CopyFromBuffer(rows.data(), kWidth);
    HeldBack held;
    reference.computing.GetProcessor(0)->ExecuteAsync(&held, 1);
    ASSERT_EQ(held.started.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // The processor is held: these return without having run.
    As<IArithOp>(a).Add(b.get());
    As<IScalarArithOpInt>(a).AddInt(0);
    As<IImageRoi>(a).SetRoi({1, 1, 2, 2});
    EXPECT_FALSE(held.finished);
    std::thread letGo([&] { held.release.set_value(); });
    std::vector<std::uint8_t> back(kWidth * kHeight, 0);
    As<IImageRoi>(a).ResetRoi();
    Memory(a).CopyToBuffer(back.data(), kWidth);  // after all of them
    letGo.join();
    EXPECT_EQ(back, std::vector<std::uint8_t>(kWidth * kHeight, 40));
    a->Done();
    b->Done();
}

TEST(CudaImagePosted, ADoneImageRunsItsPostedOperationsBeforeItsRelease)
{
    cuda_image_test::SetAsynchronous(true);
    void* memory = nullptr;
    std::size_t pitch = 0;
    ASSERT_EQ(cr::cudaMallocPitch(&memory, &pitch, kWidth, kHeight), cr::cudaSuccess);
    std::vector<std::uint8_t> rows(kWidth * kHeight, 10);
    ASSERT_EQ(cr::cudaMemcpy2D(memory, pitch, rows.data(), kWidth, kWidth, kHeight, cr::cudaMemcpyHostToDevice),
              cr::cudaSuccess);
    {
        Held<IDatatype> image = MakeImage();
        Held<IDatatypeInitInfo> info = MakeInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U);
        dynamic_cast<ICUDAImageInitInfo&>(*info.get()).SetExternalMemory(memory, static_cast<std::int32_t>(pitch));
        image->Init(info.get());
        for (int i = 0; i < 5; ++i)
            As<IScalarArithOpDouble>(image).AddDouble(10 / 255.0 + 1e-9);
    }  // released at once
    ASSERT_EQ(cr::cudaMemcpy2D(rows.data(), kWidth, memory, pitch, kWidth, kHeight, cr::cudaMemcpyDeviceToHost),
              cr::cudaSuccess);
    EXPECT_EQ(rows, std::vector<std::uint8_t>(kWidth * kHeight, 60));
    EXPECT_EQ(cr::cudaFree(memory), cr::cudaSuccess);
}

// Into a buffer of another format: this image's region downloaded and
// converted as the host image converts it; from a buffer: through a
// temporary image of the buffer's format.
TEST(CudaImageBuffers, ConvertToAndFromBuffersOfAnotherFormat)
{
    cuda_image_test::SetAsynchronous(true);
    std::vector<std::uint8_t> bgr(kWidth * 3 * kHeight);
    for (std::size_t i = 0; i < bgr.size(); ++i)
        bgr[i] = static_cast<std::uint8_t>(i * 37 + 11);
    Held<IDatatype> image = MakeImage();
    Held<IDatatypeInitInfo> info = MakeInfo();
    image->Init(info.get());
    Memory(image).CopyFromBuffer(bgr.data(), kWidth * 3);
    As<IImageRoi>(image).SetRoi({2, 1, 8, 4});

    Held<IDatatype> host(Services().CreateDatatype("base", "image"));
    Held<IDatatypeInitInfo> hostInfo(Services().CreateDatatypeInitInfo("base", "image"));
    auto& fields = dynamic_cast<IBaseImageInitInfo&>(*hostInfo.get());
    fields.SetColorModel(COLOR_MODEL_BGR);
    fields.SetPixelModel(PIXEL_MODEL_8U);
    fields.SetWidth(kWidth);
    fields.SetHeight(kHeight);
    host->Init(hostInfo.get());
    As<IMemoryBuffer>(host).CopyFromBuffer(bgr.data(), kWidth * 3);
    As<IImageRoi>(host).SetRoi({2, 1, 8, 4});

    const std::int32_t step = 12;
    std::vector<std::uint8_t> ours(step * 6, 0xEE), theirs(step * 6, 0xEE);
    As<IImageConversion>(image).ConvertToBuffer(ours.data(), 10, 6, step, COLOR_MODEL_BW, PIXEL_MODEL_8U, {1, 1},
                                                {8, 4}, EInterpolation{}, EAlgorithm{}, ELetterboxMode{});
    As<IImageConversion>(host).ConvertToBuffer(theirs.data(), 10, 6, step, COLOR_MODEL_BW, PIXEL_MODEL_8U, {1, 1},
                                               {8, 4}, EInterpolation{}, EAlgorithm{}, ELetterboxMode{});
    EXPECT_EQ(ours, theirs);
    EXPECT_NE(ours, std::vector<std::uint8_t>(step * 6, 0xEE));

    // From a BW buffer: the same as converting from a BW image.
    std::vector<std::uint8_t> grey(kWidth * kHeight);
    for (std::size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<std::uint8_t>(i * 13);
    As<IImageRoi>(image).ResetRoi();
    As<IImageConversion>(image).ConvertFromBuffer(grey.data(), kWidth, kHeight, kWidth, COLOR_MODEL_BW,
                                                  PIXEL_MODEL_8U, EInterpolation{}, EAlgorithm{}, ELetterboxMode{});
    Held<IDatatype> source = MakeImage();
    Held<IDatatype> expected = MakeImage();
    Held<IDatatypeInitInfo> greyInfo = MakeInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U);
    source->Init(greyInfo.get());
    expected->Init(info.get());
    Memory(source).CopyFromBuffer(grey.data(), kWidth);
    As<IImageConversion>(expected).Convert(source.get(), EInterpolation{}, EAlgorithm{}, ELetterboxMode{});
    EXPECT_EQ(cuda_image_test::Download(image), cuda_image_test::Download(expected));
    image->Done();
    source->Done();
    expected->Done();
}

}  // namespace cuda_image_operations_test
