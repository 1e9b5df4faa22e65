// The kernel catalogue on the CPU reference device: the launch convention
// (grids, argument blocks, the statuses of empty and rejected launches), the
// memory outside the region left alone by every family, and each family's
// results beside the host image's same operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "catalogs/base_datatypes/testing/image_fixture.h"
#include "catalogs/base_datatypes/testing/reference_images.h"
#include "catalogs/cuda/kernels/alpha_composition.h"
#include "catalogs/cuda/kernels/arithmetic_operation.h"
#include "catalogs/cuda/kernels/convert.h"
#include "catalogs/cuda/kernels/draw_rect.h"
#include "catalogs/cuda/kernels/filtering.h"
#include "catalogs/cuda/kernels/mirror.h"
#include "catalogs/cuda/kernels/monadic_arithmetic_op.h"
#include "catalogs/cuda/kernels/pixel_model_converter.h"
#include "catalogs/cuda/kernels/pixelwise_comparison_op.h"
#include "catalogs/cuda/kernels/catalogue.h"
#include "catalogs/cuda/kernels/cpu_dispatch.h"
#include "catalogs/cuda/kernels/resize.h"
#include "catalogs/cuda/kernels/scalar_arithmetic_op.h"
#include "catalogs/cuda/kernels/testing/recording_backend.h"
#include "catalogs/cuda/kernels/threshold_op.h"
#include "common/primitives/geometry.h"

namespace Qev::testing {
namespace cuda_kernels_test {

namespace rt = Qev::cuda_runtime;
using u8 = std::uint8_t;

using ::cuda::testing::CRecordingBackend;

class CudaKernels : public ::testing::Test {
protected:
    CRecordingBackend backend;
    rt::ScopedBackend scoped{backend};
    const int settings16[3] = {16, 16, 1};
};

// ---- Launch convention -------------------------------------------------------------

TEST_F(CudaKernels, GridIsTheCeilingOfTheRegionOverTheBlock)
{
    struct Row {
        int width, height;
        int bx, by;
        unsigned gx, gy;
    };
    const Row rows[] = {
        {1920, 1080, 16, 16, 120, 68}, {1920, 1080, 32, 8, 60, 135}, {17, 5, 16, 4, 2, 2},
        {1, 1, 16, 16, 1, 1},          {640, 480, 1, 1, 640, 480},
    };
    for (const Row& row : rows) {
        std::vector<u8> image(static_cast<std::size_t>(row.width) * row.height * 3);
        const int settings[3] = {row.bx, row.by, 1};
        ASSERT_EQ((cuda::threshold_op_GT<3, u8>(settings, image.data(), row.width * 3, 10, 20, row.width, row.height)),
                  0);
        EXPECT_EQ(backend.lastGrid.x, row.gx) << row.width << "x" << row.height << " by " << row.bx << "x" << row.by;
        EXPECT_EQ(backend.lastGrid.y, row.gy);
        EXPECT_EQ(backend.lastGrid.z, 1u);
        EXPECT_EQ(backend.lastBlock.x, unsigned(row.bx));
        EXPECT_EQ(backend.lastBlock.y, unsigned(row.by));
        EXPECT_EQ(backend.lastBlock.z, 1u);
    }
}

// A region taller than a grid of the settings' block reaches (65535 rows of
// blocks) gets blocks of as many rows as it needs and the same number of
// threads, and every row is run.
TEST_F(CudaKernels, ATallRegionGetsATallerBlock)
{
    struct Row {
        int width, height;
        int bx, by;
        unsigned blockX, blockY, gx, gy;
    };
    const Row rows[] = {
        {1, 70000, 256, 1, 128, 2, 1, 35000},
        {3, 65535 * 16, 16, 16, 16, 16, 1, 65535},     // fits as it is
        {3, 65535 * 16 + 1, 16, 16, 15, 17, 1, 61681},  // one row more
        {2, 200000, 1, 1, 1, 4, 2, 50000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        std::vector<u8> image(static_cast<std::size_t>(row.width) * row.height * 3, 100);
        const int settings[3] = {row.bx, row.by, 1};
        ASSERT_EQ((cuda::threshold_op_GT<3, u8>(settings, image.data(), row.width * 3, 10, 20, row.width, row.height)),
                  0);
        EXPECT_EQ(backend.lastBlock.x, row.blockX);
        EXPECT_EQ(backend.lastBlock.y, row.blockY);
        EXPECT_EQ(backend.lastGrid.x, row.gx);
        EXPECT_EQ(backend.lastGrid.y, row.gy);
        EXPECT_LE(backend.lastGrid.y, 65535u);
        EXPECT_EQ(std::count(image.begin(), image.end(), 20), std::ptrdiff_t(image.size()));
    }
}

TEST_F(CudaKernels, ResizeGetsSinglePrecisionRatiosAndTheDestinationsGrid)
{
    std::vector<float> source(640 * 480 * 3, 0.25f), target(320 * 240 * 3, 0.0f);
    float ratios[2] = {};
    backend.onLaunch = [&](void** args) {
        std::memcpy(&ratios[0], args[8], sizeof(float));
        std::memcpy(&ratios[1], args[9], sizeof(float));
    };
    ASSERT_EQ((cuda::resize_linear<3, float>(settings16, target.data(), 320 * 12, 320, 240, source.data(), 640 * 12,
                                             640, 480)),
              0);
    EXPECT_EQ(backend.lastGrid.x, 20u);
    EXPECT_EQ(backend.lastGrid.y, 15u);
    EXPECT_EQ(ratios[0], 2.0f);
    EXPECT_EQ(ratios[1], 2.0f);
    EXPECT_EQ(target[0], 0.25f);
    EXPECT_EQ(target.back(), 0.25f);
}

// The kernel's parameters lie in the argument block at their natural
// alignment: each at the next multiple of its size.
TEST_F(CudaKernels, ArgumentsArePackedAtTheirNaturalAlignment)
{
    // Pointers of four bytes, as a 32-bit build lays them out: the two 8-bit
    // values of the GT threshold share one word.
    constexpr auto thirtyTwoBit = cuda::ArgumentOffsets<6>({4, 4, 1, 1, 4, 4});
    EXPECT_EQ(thirtyTwoBit[2], 8u);
    EXPECT_EQ(thirtyTwoBit[3], 9u);
    EXPECT_EQ(thirtyTwoBit[4], 12u);
    EXPECT_EQ(thirtyTwoBit[5], 16u);
    // This build's block for the same kernel.
    using Block = cuda::BlockOf<cuda::kernel::threshold_op_GT<1, u8>::Params>::type;
    EXPECT_EQ(Block::kOffsets, (std::array<std::size_t, 6>{0, 8, 12, 13, 16, 20}));
    EXPECT_EQ(cuda::ArgumentOffsets<4>({1, 4, 1, 8}), (std::array<std::size_t, 4>{0, 4, 8, 16}));

    // The launch hands the runtime addresses into one block with those offsets.
    std::array<std::ptrdiff_t, 6> offsets{};
    u8 bytes[3] = {};
    backend.onLaunch = [&](void** args) {
        for (std::size_t i = 0; i < 6; ++i)
            offsets[i] = static_cast<const unsigned char*>(args[i]) - static_cast<const unsigned char*>(args[0]);
        std::memcpy(&bytes[0], args[2], 1);
        std::memcpy(&bytes[1], args[3], 1);
    };
    u8 pixels[4] = {5, 120, 200, 9};
    ASSERT_EQ((cuda::threshold_op_GT<1, u8>(settings16, pixels, 4, 100, 7, 4, 1)), 0);
    EXPECT_EQ(offsets, (std::array<std::ptrdiff_t, 6>{0, 8, 12, 13, 16, 20}));
    EXPECT_EQ(bytes[0], 100);
    EXPECT_EQ(bytes[1], 7);
    EXPECT_EQ(std::vector<u8>(pixels, pixels + 4), (std::vector<u8>{5, 7, 7, 9}));
}

// ---- The region and nothing else --------------------------------------------------

// One launch of a family's kernel over a region: dst (and src, mask where the
// kernel has them) with their pitches, the launch settings, the region's size.
struct Regions {
    void* dst;
    int dstPitch;
    const void* src;
    int srcPitch;
    const void* mask;
    int maskPitch;
};
using FamilyLaunch = std::function<rt::cudaError_t(const int* settings, const Regions& r, int width, int height)>;

struct Family {
    const char* name;
    int dstChannels, srcChannels, maskChannels;
    bool srcOtherType;  // the source has the other element type
    FamilyLaunch launch;
};

template <class T>
constexpr T kFullOf() { return std::is_same_v<T, u8> ? T(255) : T(1); }

template <class T>
using Other = std::conditional_t<std::is_same_v<T, u8>, float, u8>;

// One kernel of every family, N channels of T.
template <int N, class T>
std::vector<Family> Families()
{
    static const float coefficients[9] = {0.0625f, 0.125f, 0.0625f, 0.125f, 0.25f, 0.125f, 0.0625f, 0.125f, 0.0625f};
    static const T colour[4] = {T(1), T(0), T(1), T(0)};
    const T half = std::is_same_v<T, u8> ? T(128) : T(0.5f);
    const auto d = [](const Regions& r) { return static_cast<T*>(r.dst); };
    const auto s = [](const Regions& r) { return static_cast<const T*>(r.src); };
    const auto m = [](const Regions& r) { return static_cast<const T*>(r.mask); };
    std::vector<Family> families = {
        {"alpha composition", N, N, 1, false,
         [=](const int* k, const Regions& r, int w, int h) {
             return cuda::alpha_composition_compose_with_mask<N, T>(k, d(r), r.dstPitch, s(r), r.srcPitch, m(r),
                                                                    r.maskPitch, half, w, h);
         }},
        {"arithmetic", N, N, 0, false,
         [=](const int* k, const Regions& r, int w, int h) {
             return cuda::arithmetic_operation_add<N, T>(k, d(r), r.dstPitch, s(r), r.srcPitch, w, h);
         }},
        {"rectangle", N, 0, 0, false,
         [=](const int* k, const Regions& r, int w, int h) {
             return cuda::draw_rect_fill_rect_int<N, T>(k, d(r), r.dstPitch, colour, half, w, h);
         }},
        {"convolution", N, N, 0, false,
         [=](const int* k, const Regions& r, int w, int h) {
             return cuda::filtering_convolution<N, T>(k, d(r), r.dstPitch, s(r), r.srcPitch, coefficients, 3, 3, w, h,
                                                      0, 0, w, h, 1.0f);
         }},
        {"mirror", N, N, 0, false,
         [=](const int* k, const Regions& r, int w, int h) {
             return cuda::mirror_both_axis<N, T>(k, d(r), r.dstPitch, s(r), r.srcPitch, w, h);
         }},
        {"monadic", N, 0, 0, false,
         [=](const int* k, const Regions& r, int w, int h) {
             return cuda::monadic_arithmetic_op_sqr<N, T>(k, d(r), r.dstPitch, w, h);
         }},
        {"pixel model", N, N, 0, true,
         [=](const int* k, const Regions& r, int w, int h) {
             return cuda::pixel_model_converter_convert<N, Other<T>, T>(
                 k, d(r), r.dstPitch, static_cast<const Other<T>*>(r.src), r.srcPitch, w, h);
         }},
        {"comparison", N, N, 0, false,
         [=](const int* k, const Regions& r, int w, int h) {
             return cuda::pixelwise_comparison_op_less_than<N, T>(k, d(r), r.dstPitch, s(r), r.srcPitch, w, h);
         }},
        {"resize", N, N, 0, false,
         [=](const int* k, const Regions& r, int w, int h) {
             return cuda::resize_linear<N, T>(k, d(r), r.dstPitch, w, h, s(r), r.srcPitch, w, h);
         }},
        {"scalar", N, 0, 0, false,
         [=](const int* k, const Regions& r, int w, int h) {
             return cuda::scalar_arithmetic_op_add<N, T>(k, d(r), r.dstPitch, half, w, h);
         }},
        {"threshold", N, 0, 0, false,
         [=](const int* k, const Regions& r, int w, int h) {
             return cuda::threshold_op_LTGT<N, T>(k, d(r), r.dstPitch, half, T(0), half, kFullOf<T>(), w, h);
         }},
    };
    // The colour-model conversions, into and out of N channels.
    if constexpr (N == 1)
        families.push_back({"conversion", 1, 3, 0, false, [=](const int* k, const Regions& r, int w, int h) {
                                return cuda::convert_bgr_to_bw<T>(k, d(r), r.dstPitch, s(r), r.srcPitch, w, h);
                            }});
    if constexpr (N == 3)
        families.push_back({"conversion", 3, 4, 0, false, [=](const int* k, const Regions& r, int w, int h) {
                                return cuda::convert_bgra_to_rgb<T>(k, d(r), r.dstPitch, s(r), r.srcPitch, w, h);
                            }});
    if constexpr (N == 4)
        families.push_back({"conversion", 4, 1, 0, false, [=](const int* k, const Regions& r, int w, int h) {
                                return cuda::convert_bw_to_rgba<T>(k, d(r), r.dstPitch, s(r), r.srcPitch, w, h);
                            }});
    return families;
}

// A pitched buffer of rows of `width` pixels, with guard bytes before the
// region, after each of its rows and around it, all of a known pattern.
class GuardedRegion {
public:
    static constexpr int kWidth = 17, kHeight = 5;
    static constexpr int kLeadBytes = 16, kTrailBytes = 24, kGuardRows = 2;
    static constexpr unsigned char kPattern = 0xA5;

    GuardedRegion(int channels, int elementSize)
        : m_rowBytes(kWidth * channels * elementSize),
          m_pitch(kLeadBytes + m_rowBytes + kTrailBytes),
          m_bytes(static_cast<std::size_t>(m_pitch) * (kHeight + 2 * kGuardRows), kPattern)
    {
    }

    void* First() { return m_bytes.data() + kGuardRows * m_pitch + kLeadBytes; }
    int Pitch() const { return m_pitch; }

    // The region's bytes from a random source (valid samples of the type).
    template <class T>
    void Randomise(std::mt19937& random)
    {
        for (int y = 0; y < kHeight; ++y) {
            T* row = reinterpret_cast<T*>(m_bytes.data() + (kGuardRows + y) * m_pitch + kLeadBytes);
            for (int i = 0; i < m_rowBytes / int(sizeof(T)); ++i) {
                if constexpr (std::is_same_v<T, u8>)
                    row[i] = static_cast<u8>(random() & 255);
                else
                    row[i] = std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
            }
        }
    }

    // "" when every byte outside the region holds the pattern.
    std::string GuardsTouched() const
    {
        for (std::size_t i = 0; i < m_bytes.size(); ++i) {
            const int row = static_cast<int>(i / m_pitch) - kGuardRows;
            const int column = static_cast<int>(i % m_pitch) - kLeadBytes;
            const bool inside = row >= 0 && row < kHeight && column >= 0 && column < m_rowBytes;
            if (!inside && m_bytes[i] != kPattern)
                return "byte " + std::to_string(column) + " of row " + std::to_string(row);
        }
        return "";
    }
    const std::vector<unsigned char>& Bytes() const { return m_bytes; }

private:
    int m_rowBytes;
    int m_pitch;
    std::vector<unsigned char> m_bytes;
};

template <int N, class T>
void CheckEveryFamilyKeepsToItsRegion(const char* type)
{
    std::mt19937 random(248);
    // Blocks that overhang the region on the right and below.
    const int blockShapes[][3] = {{16, 4, 1}, {32, 8, 1}, {5, 3, 2}, {1, 1, 1}};
    for (const Family& family : Families<N, T>())
        for (const auto& block : blockShapes) {
            const int srcSize = family.srcOtherType ? int(sizeof(Other<T>)) : int(sizeof(T));
            GuardedRegion dst(family.dstChannels, sizeof(T));
            GuardedRegion src(std::max(family.srcChannels, 1), srcSize);
            GuardedRegion mask(std::max(family.maskChannels, 1), sizeof(T));
            dst.Randomise<T>(random);
            if (family.srcOtherType)
                src.Randomise<Other<T>>(random);
            else
                src.Randomise<T>(random);
            mask.Randomise<T>(random);
            const std::vector<unsigned char> srcBefore = src.Bytes(), maskBefore = mask.Bytes();
            const Regions regions{dst.First(), dst.Pitch(), src.First(), src.Pitch(), mask.First(), mask.Pitch()};
            EXPECT_EQ(family.launch(block, regions, GuardedRegion::kWidth, GuardedRegion::kHeight), 0) << family.name;
            EXPECT_EQ(dst.GuardsTouched(), "") << family.name << " " << N << " x " << type << " block " << block[0]
                                               << "x" << block[1] << "x" << block[2];
            EXPECT_EQ(src.Bytes(), srcBefore) << family.name << " wrote its source";
            EXPECT_EQ(mask.Bytes(), maskBefore) << family.name << " wrote its mask";
        }
}

TEST_F(CudaKernels, EveryFamilyTouchesItsRegionAlone)
{
    CheckEveryFamilyKeepsToItsRegion<1, u8>("8 bits");
    CheckEveryFamilyKeepsToItsRegion<3, u8>("8 bits");
    CheckEveryFamilyKeepsToItsRegion<4, u8>("8 bits");
    CheckEveryFamilyKeepsToItsRegion<1, float>("float");
    CheckEveryFamilyKeepsToItsRegion<3, float>("float");
    CheckEveryFamilyKeepsToItsRegion<4, float>("float");
}

// An empty region, and blocks the device rejects (above its 64 threads along
// z, more than 1024 threads, a zero size), give the invalid-configuration
// status and leave every byte as it was.
template <int N, class T>
void CheckRejectedLaunchesChangeNothing(CRecordingBackend& backend)
{
    std::mt19937 random(9);
    struct Row {
        int block[3];
        int width, height;
    };
    const Row rows[] = {
        {{16, 16, 1}, 0, 5}, {{16, 16, 1}, 17, 0}, {{16, 16, 1}, 0, 0}, {{1, 1, 65}, 17, 5},
        {{64, 32, 1}, 17, 5}, {{16, 16, 0}, 17, 5}, {{0, 16, 1}, 17, 5},
    };
    for (const Family& family : Families<N, T>())
        for (const Row& row : rows) {
            const int srcSize = family.srcOtherType ? int(sizeof(Other<T>)) : int(sizeof(T));
            GuardedRegion dst(family.dstChannels, sizeof(T));
            GuardedRegion src(std::max(family.srcChannels, 1), srcSize);
            GuardedRegion mask(1 + 0 * family.maskChannels, sizeof(T));
            dst.Randomise<T>(random);
            src.Randomise<T>(random);
            const std::vector<unsigned char> before = dst.Bytes();
            const Regions regions{dst.First(), dst.Pitch(), src.First(), src.Pitch(), mask.First(), mask.Pitch()};
            EXPECT_EQ(family.launch(row.block, regions, row.width, row.height), rt::cudaErrorInvalidConfiguration)
                << family.name << " " << row.width << "x" << row.height << " block " << row.block[0] << "x"
                << row.block[1] << "x" << row.block[2];
            EXPECT_EQ(dst.Bytes(), before) << family.name;
        }
}

TEST_F(CudaKernels, EmptyRegionsAndRejectedBlocksChangeNothing)
{
    CheckRejectedLaunchesChangeNothing<1, u8>(backend);
    CheckRejectedLaunchesChangeNothing<3, u8>(backend);
    CheckRejectedLaunchesChangeNothing<4, float>(backend);
}

// ---- Beside the host image -----------------------------------------------------------

// An image's samples in pitched device memory (rows 32 bytes apart from their
// end), and back.
template <class T>
class DeviceCopy {
public:
    explicit DeviceCopy(const SamplesOf<T>& samples)
        : m_samples(samples), m_pitch(samples.width * samples.channels * int(sizeof(T)) + 32),
          m_bytes(static_cast<std::size_t>(m_pitch) * samples.height)
    {
        for (int y = 0; y < samples.height; ++y)
            std::memcpy(m_bytes.data() + y * m_pitch, &samples.values[std::size_t(y) * samples.width * samples.channels],
                        samples.width * samples.channels * sizeof(T));
    }
    T* First() { return reinterpret_cast<T*>(m_bytes.data()); }
    int Pitch() const { return m_pitch; }
    SamplesOf<T> Read() const
    {
        SamplesOf<T> out = m_samples;
        for (int y = 0; y < out.height; ++y)
            std::memcpy(&out.values[std::size_t(y) * out.width * out.channels], m_bytes.data() + y * m_pitch,
                        out.width * out.channels * sizeof(T));
        return out;
    }

private:
    SamplesOf<T> m_samples;
    int m_pitch;
    std::vector<unsigned char> m_bytes;
};

constexpr std::int32_t kModels[3] = {COLOR_MODEL_BW, COLOR_MODEL_RGB, COLOR_MODEL_RGBA};
constexpr int kWidth = 13, kHeight = 7;

template <class T>
constexpr std::int32_t kPixelModel = std::is_same_v<T, u8> ? PIXEL_MODEL_8U : PIXEL_MODEL_32F;

// The launcher of each channel count, chosen by the image's.
#define QEV_BY_N(LAUNCHER)                                                             \
    [](int n, const int* k, auto... a) {                                               \
        return n == 1 ? LAUNCHER<1, T>(k, a...) : n == 3 ? LAUNCHER<3, T>(k, a...)     \
                                                         : LAUNCHER<4, T>(k, a...);    \
    }

#define QEV_BY_N_U8(LAUNCHER)                                                              \
    [](int n, const int* k, auto... a) {                                                   \
        return n == 1 ? LAUNCHER<1, u8>(k, a...) : n == 3 ? LAUNCHER<3, u8>(k, a...)       \
                                                          : LAUNCHER<4, u8>(k, a...);      \
    }
#define QEV_BY_N_F(LAUNCHER)                                                                     \
    [](int n, const int* k, auto... a) {                                                         \
        return n == 1 ? LAUNCHER<1, float>(k, a...) : n == 3 ? LAUNCHER<3, float>(k, a...)       \
                                                             : LAUNCHER<4, float>(k, a...);      \
    }

// The host's operation, or false when it does not do it for this image (a
// failure it reports once it has written its results, such as a division by
// zero or the root of a negative sample, counts as done).
bool HostDoes(const std::function<void()>& operation)
{
    const std::string failure = FailureText(operation);
    return failure.find("Not implemented") == std::string::npos && failure.find("not implemented") == std::string::npos;
}

template <class T>
struct ScalarCase {
    const char* name;
    std::function<void(CImageImpl&, T)> host;
    std::function<rt::cudaError_t(int, const int*, T*, int, T, int, int)> kernel;
};

template <class T>
std::vector<ScalarCase<T>> ScalarCases()
{
    if constexpr (std::is_same_v<T, u8>)
        return {
            {"set", [](CImageImpl& i, T v) { i.SetInt(v); }, QEV_BY_N(cuda::scalar_arithmetic_op_set)},
            {"add", [](CImageImpl& i, T v) { i.AddInt(v); }, QEV_BY_N(cuda::scalar_arithmetic_op_add)},
            {"subtract", [](CImageImpl& i, T v) { i.SubtractInt(v); }, QEV_BY_N(cuda::scalar_arithmetic_op_subtract)},
            {"subtract inverse", [](CImageImpl& i, T v) { i.SubtractInverseInt(v); },
             QEV_BY_N(cuda::scalar_arithmetic_op_subtract_inverse)},
            {"multiply", [](CImageImpl& i, T v) { i.MultiplyInt(v); }, QEV_BY_N(cuda::scalar_arithmetic_op_multiply)},
            {"divide", [](CImageImpl& i, T v) { i.DivideInt(v); }, QEV_BY_N(cuda::scalar_arithmetic_op_divide)},
            {"divide inverse", [](CImageImpl& i, T v) { i.DivideInverseInt(v); },
             QEV_BY_N(cuda::scalar_arithmetic_op_divide_inverse)},
            {"max", [](CImageImpl& i, T v) { i.MaxInt(v); }, QEV_BY_N(cuda::scalar_arithmetic_op_max)},
            {"min", [](CImageImpl& i, T v) { i.MinInt(v); }, QEV_BY_N(cuda::scalar_arithmetic_op_min)},
        };
    else
        return {
            {"set", [](CImageImpl& i, T v) { i.SetDouble(v); }, QEV_BY_N(cuda::scalar_arithmetic_op_set)},
            {"add", [](CImageImpl& i, T v) { i.AddDouble(v); }, QEV_BY_N(cuda::scalar_arithmetic_op_add)},
            {"subtract", [](CImageImpl& i, T v) { i.SubtractDouble(v); }, QEV_BY_N(cuda::scalar_arithmetic_op_subtract)},
            {"subtract inverse", [](CImageImpl& i, T v) { i.SubtractInverseDouble(v); },
             QEV_BY_N(cuda::scalar_arithmetic_op_subtract_inverse)},
            {"multiply", [](CImageImpl& i, T v) { i.MultiplyDouble(v); }, QEV_BY_N(cuda::scalar_arithmetic_op_multiply)},
            {"divide", [](CImageImpl& i, T v) { i.DivideDouble(v); }, QEV_BY_N(cuda::scalar_arithmetic_op_divide)},
            {"divide inverse", [](CImageImpl& i, T v) { i.DivideInverseDouble(v); },
             QEV_BY_N(cuda::scalar_arithmetic_op_divide_inverse)},
            {"max", [](CImageImpl& i, T v) { i.MaxDouble(v); }, QEV_BY_N(cuda::scalar_arithmetic_op_max)},
            {"min", [](CImageImpl& i, T v) { i.MinDouble(v); }, QEV_BY_N(cuda::scalar_arithmetic_op_min)},
        };
}

template <class T>
std::vector<T> ScalarValues()
{
    if constexpr (std::is_same_v<T, u8>)
        return {0, 1, 77, 128, 200, 254, 255};
    else
        return {0.0f, 0.3f, 1.0f, -0.5f, 2.0f, 0.75f};
}

template <class T>
void CompareScalarFamily(ImageServices& services, int& compared)
{
    std::mt19937 random(11);
    for (const std::int32_t model : kModels)
        for (const ScalarCase<T>& c : ScalarCases<T>())
            for (const T value : ScalarValues<T>()) {
                counted<CImageImpl> image = services.NewImage(model, kPixelModel<T>, kWidth, kHeight);
                RandomiseAs<T>(*image, random);
                // The host's inverse division keeps the image when it meets a
                // zero sample: none here.
                if (std::string(c.name) == "divide inverse")
                    image->MaxDouble(0.01);
                const SamplesOf<T> before = ReadAs<T>(*image);
                if (!HostDoes([&] { c.host(*image, value); }))
                    continue;
                DeviceCopy<T> device(before);
                const int settings[3] = {4, 4, 1};
                ASSERT_EQ(c.kernel(before.channels, settings, device.First(), device.Pitch(), value, kWidth, kHeight), 0);
                EXPECT_EQ(Difference(ReadAs<T>(*image), device.Read()), "")
                    << c.name << " " << double(value) << " channels " << before.channels;
                ++compared;
            }
}

TEST_F(CudaKernels, ScalarArithmeticIsTheHostImages)
{
    ImageServices services;
    int compared = 0;
    CompareScalarFamily<u8>(services, compared);
    CompareScalarFamily<float>(services, compared);
    EXPECT_GE(compared, 300);
}

template <class T>
struct ThresholdCase {
    const char* name;
    std::vector<double> values;  // the operation's arguments, 0..1 for either type
    std::function<void(CImageImpl&, const std::vector<T>&)> host;
    std::function<rt::cudaError_t(int, const int*, T*, int, const std::vector<T>&)> kernel;
};

template <class T>
void CompareThresholds(ImageServices& services, int& compared)
{
    const auto scaled = [](double v) { return std::is_same_v<T, u8> ? T(std::lround(v * 255.0)) : T(v); };
    std::vector<ThresholdCase<T>> cases;
    for (const auto& pair : std::vector<std::vector<double>>{{0.5, 0.1}, {0.0, 1.0}, {1.0, 0.0}, {0.2, 0.9}})
        cases.push_back({"GT", pair,
                         [](CImageImpl& i, const std::vector<T>& v) {
                             if constexpr (std::is_same_v<T, u8>)
                                 i.ThresholdAboveInt(v[0], v[1]);
                             else
                                 i.ThresholdAboveDouble(v[0], v[1]);
                         },
                         [](int n, const int* k, T* image, int pitch, const std::vector<T>& v) {
                             return QEV_BY_N(cuda::threshold_op_GT)(n, k, image, pitch, v[0], v[1], kWidth, kHeight);
                         }});
    for (const auto& pair : std::vector<std::vector<double>>{{0.5, 0.1}, {0.0, 1.0}, {1.0, 0.0}, {0.2, 0.9}})
        cases.push_back({"LT", pair,
                         [](CImageImpl& i, const std::vector<T>& v) {
                             if constexpr (std::is_same_v<T, u8>)
                                 i.ThresholdBelowInt(v[0], v[1]);
                             else
                                 i.ThresholdBelowDouble(v[0], v[1]);
                         },
                         [](int n, const int* k, T* image, int pitch, const std::vector<T>& v) {
                             return QEV_BY_N(cuda::threshold_op_LT)(n, k, image, pitch, v[0], v[1], kWidth, kHeight);
                         }});
    for (const auto& four : std::vector<std::vector<double>>{{0.2, 0.9, 0.8, 0.0}, {0.0, 0.5, 1.0, 0.5}})
        cases.push_back({"LTGT", four,
                         [](CImageImpl& i, const std::vector<T>& v) {
                             if constexpr (std::is_same_v<T, u8>)
                                 i.ThresholdOutsideInt(v[0], v[1], v[2], v[3]);
                             else
                                 i.ThresholdOutsideDouble(v[0], v[1], v[2], v[3]);
                         },
                         [](int n, const int* k, T* image, int pitch, const std::vector<T>& v) {
                             return QEV_BY_N(cuda::threshold_op_LTGT)(n, k, image, pitch, v[0], v[1], v[2], v[3],
                                                                      kWidth, kHeight);
                         }});
    std::mt19937 random(12);
    for (const std::int32_t model : kModels)
        for (const ThresholdCase<T>& c : cases) {
            std::vector<T> values;
            for (const double v : c.values)
                values.push_back(scaled(v));
            counted<CImageImpl> image = services.NewImage(model, kPixelModel<T>, kWidth, kHeight);
            RandomiseAs<T>(*image, random);
            const SamplesOf<T> before = ReadAs<T>(*image);
            ASSERT_TRUE(HostDoes([&] { c.host(*image, values); })) << c.name;
            DeviceCopy<T> device(before);
            const int settings[3] = {8, 2, 1};
            ASSERT_EQ(c.kernel(before.channels, settings, device.First(), device.Pitch(), values), 0);
            EXPECT_EQ(Difference(ReadAs<T>(*image), device.Read()), "") << c.name << " channels " << before.channels;
            ++compared;
        }
}

TEST_F(CudaKernels, ThresholdsAreTheHostImages)
{
    ImageServices services;
    int compared = 0;
    CompareThresholds<u8>(services, compared);
    CompareThresholds<float>(services, compared);
    EXPECT_EQ(compared, 60);
}

// One image with another (or alone, for the monadic operations).
template <class T>
struct PairCase {
    const char* name;
    std::function<void(CImageImpl& self, CImageImpl& other)> host;
    std::function<rt::cudaError_t(int n, const int*, T* dst, int, const T* src, int)> kernel;
};

template <class T>
std::vector<PairCase<T>> PairCases()
{
    const auto pair = [](auto launcher) {
        return [launcher](int n, const int* k, T* d, int dp, const T* s, int sp) {
            return launcher(n, k, d, dp, s, sp, kWidth, kHeight);
        };
    };
    const auto alone = [](auto launcher) {
        return [launcher](int n, const int* k, T* d, int dp, const T*, int) {
            return launcher(n, k, d, dp, kWidth, kHeight);
        };
    };
    return {
        {"add", [](CImageImpl& a, CImageImpl& b) { a.Add(&b); }, pair(QEV_BY_N(cuda::arithmetic_operation_add))},
        {"subtract", [](CImageImpl& a, CImageImpl& b) { a.Subtract(&b); },
         pair(QEV_BY_N(cuda::arithmetic_operation_subtract))},
        {"subtract absolute", [](CImageImpl& a, CImageImpl& b) { a.SubtractAbsolute(&b); },
         pair(QEV_BY_N(cuda::arithmetic_operation_subtract_absolute))},
        {"multiply", [](CImageImpl& a, CImageImpl& b) { a.Multiply(&b); },
         pair(QEV_BY_N(cuda::arithmetic_operation_multiply))},
        {"divide", [](CImageImpl& a, CImageImpl& b) { a.Divide(&b); }, pair(QEV_BY_N(cuda::arithmetic_operation_divide))},
        {"max", [](CImageImpl& a, CImageImpl& b) { a.Max(&b); }, pair(QEV_BY_N(cuda::arithmetic_operation_max))},
        {"min", [](CImageImpl& a, CImageImpl& b) { a.Min(&b); }, pair(QEV_BY_N(cuda::arithmetic_operation_min))},
        {"greater", [](CImageImpl& a, CImageImpl& b) { a.CompareGreater(&b); },
         pair(QEV_BY_N(cuda::pixelwise_comparison_op_greater_than))},
        {"greater or equal", [](CImageImpl& a, CImageImpl& b) { a.CompareGreaterEqual(&b); },
         pair(QEV_BY_N(cuda::pixelwise_comparison_op_greater_than_or_equal_to))},
        {"equal", [](CImageImpl& a, CImageImpl& b) { a.CompareEqual(&b); },
         pair(QEV_BY_N(cuda::pixelwise_comparison_op_equal_to))},
        {"different", [](CImageImpl& a, CImageImpl& b) { a.CompareNotEqual(&b); },
         pair(QEV_BY_N(cuda::pixelwise_comparison_op_different_from))},
        {"less", [](CImageImpl& a, CImageImpl& b) { a.CompareLess(&b); },
         pair(QEV_BY_N(cuda::pixelwise_comparison_op_less_than))},
        {"less or equal", [](CImageImpl& a, CImageImpl& b) { a.CompareLessEqual(&b); },
         pair(QEV_BY_N(cuda::pixelwise_comparison_op_less_than_or_equal_to))},
        {"sqrt", [](CImageImpl& a, CImageImpl&) { a.Sqrt(); }, alone(QEV_BY_N(cuda::monadic_arithmetic_op_sqrt))},
        {"sqr", [](CImageImpl& a, CImageImpl&) { a.Sqr(); }, alone(QEV_BY_N(cuda::monadic_arithmetic_op_sqr))},
        {"abs", [](CImageImpl& a, CImageImpl&) { a.Abs(); }, alone(QEV_BY_N(cuda::monadic_arithmetic_op_abs))},
        {"exp", [](CImageImpl& a, CImageImpl&) { a.Exp(); }, alone(QEV_BY_N(cuda::monadic_arithmetic_op_exp))},
        {"mirror horizontal", [](CImageImpl& a, CImageImpl& b) { a.Mirror(&b, AXIS_HORIZONTAL); },
         pair(QEV_BY_N(cuda::mirror_horizontal_axis))},
        {"mirror vertical", [](CImageImpl& a, CImageImpl& b) { a.Mirror(&b, AXIS_VERTICAL); },
         pair(QEV_BY_N(cuda::mirror_vertical_axis))},
        {"mirror both", [](CImageImpl& a, CImageImpl& b) { a.Mirror(&b, AXIS_BOTH); },
         pair(QEV_BY_N(cuda::mirror_both_axis))},
    };
}

template <class T>
void ComparePairs(ImageServices& services, std::vector<std::string>& notOnTheHost, int& compared)
{
    std::mt19937 random(13);
    for (const std::int32_t model : kModels)
        for (const PairCase<T>& c : PairCases<T>())
            for (int round = 0; round < 3; ++round) {
                counted<CImageImpl> a = services.NewImage(model, kPixelModel<T>, kWidth, kHeight);
                counted<CImageImpl> b = services.NewImage(model, kPixelModel<T>, kWidth, kHeight);
                RandomiseAs<T>(*a, random);
                RandomiseAs<T>(*b, random);
                if (round == 1)  // equal samples, for the comparisons
                    WriteAs<T>(*b, ReadAs<T>(*a));
                const SamplesOf<T> before = ReadAs<T>(*a), other = ReadAs<T>(*b);
                DeviceCopy<T> dst(before), src(other);
                if (!HostDoes([&] { c.host(*a, *b); })) {
                    if (round == 0)
                        notOnTheHost.push_back(std::string(c.name) + " " + std::to_string(before.channels));
                    continue;
                }
                const int settings[3] = {16, 1, 1};
                ASSERT_EQ(c.kernel(before.channels, settings, dst.First(), dst.Pitch(), src.First(), src.Pitch()), 0);
                EXPECT_EQ(Difference(ReadAs<T>(*a), dst.Read(), 1e-6), "")
                    << c.name << " channels " << before.channels << " round " << round;
                ++compared;
            }
}

TEST_F(CudaKernels, ImageWithImageAndMonadicOperationsAreTheHostImages)
{
    ImageServices services;
    int compared = 0;
    std::vector<std::string> eightBitsNot, floatNot;
    ComparePairs<u8>(services, eightBitsNot, compared);
    ComparePairs<float>(services, floatNot, compared);
    // What the host image does not do for these models.
    EXPECT_EQ(eightBitsNot, (std::vector<std::string>{"exp 1", "exp 3", "divide 4", "exp 4"}));
    EXPECT_EQ(floatNot, (std::vector<std::string>{"exp 3", "exp 4"}));
    EXPECT_GE(compared, 300);
}

// The twenty colour-model conversions beside the host image's, on random
// images and on a table of four pixels.
struct ConversionCase {
    const char* name;
    std::int32_t from, to;
    rt::cudaError_t (*eight)(const int*, u8*, int, const u8*, int, int, int);
    rt::cudaError_t (*real)(const int*, float*, int, const float*, int, int, int);
};

#define QEV_CONVERSION(FROM, TO)                                                                      \
    ConversionCase                                                                                    \
    {                                                                                                 \
        #FROM " to " #TO, COLOR_MODEL_##FROM, COLOR_MODEL_##TO, cuda::convert_##FROM##_to_##TO<u8>,   \
            cuda::convert_##FROM##_to_##TO<float>                                                     \
    }
#define COLOR_MODEL_bw COLOR_MODEL_BW
#define COLOR_MODEL_rgb COLOR_MODEL_RGB
#define COLOR_MODEL_bgr COLOR_MODEL_BGR
#define COLOR_MODEL_rgba COLOR_MODEL_RGBA
#define COLOR_MODEL_bgra COLOR_MODEL_BGRA

const std::vector<ConversionCase>& Conversions()
{
    static const std::vector<ConversionCase> cases = {
        QEV_CONVERSION(bgr, bw),    QEV_CONVERSION(bgra, bw),   QEV_CONVERSION(rgba, bw),   QEV_CONVERSION(rgb, bw),
        QEV_CONVERSION(bw, bgra),   QEV_CONVERSION(bgr, bgra),  QEV_CONVERSION(rgba, bgra), QEV_CONVERSION(rgb, bgra),
        QEV_CONVERSION(rgb, rgba),  QEV_CONVERSION(bw, rgba),   QEV_CONVERSION(bgra, rgba), QEV_CONVERSION(bgr, rgba),
        QEV_CONVERSION(bw, bgr),    QEV_CONVERSION(bgra, bgr),  QEV_CONVERSION(rgba, bgr),  QEV_CONVERSION(rgb, bgr),
        QEV_CONVERSION(rgba, rgb),  QEV_CONVERSION(bw, rgb),    QEV_CONVERSION(bgra, rgb),  QEV_CONVERSION(bgr, rgb),
    };
    return cases;
}

template <class T>
void CompareConversions(ImageServices& services, std::vector<std::string>& notOnTheHost, int& compared)
{
    std::mt19937 random(14);
    for (const ConversionCase& c : Conversions()) {
        counted<CImageImpl> source = services.NewImage(c.from, kPixelModel<T>, kWidth, kHeight);
        counted<CImageImpl> target = services.NewImage(c.to, kPixelModel<T>, kWidth, kHeight);
        RandomiseAs<T>(*source, random);
        if constexpr (std::is_same_v<T, float>)
            source->MaxDouble(0.0);  // samples within 0..1, as an 8-bit source gives them
        if constexpr (std::is_same_v<T, float>)
            source->MinDouble(1.0);
        RandomiseAs<T>(*target, random);
        const SamplesOf<T> before = ReadAs<T>(*target);
        DeviceCopy<T> src(ReadAs<T>(*source)), dst(before);
        // The host leaves its target as it was for the pairs it does not convert.
        if (!HostDoes([&] { target->ConvertColorModel(source.get()); }) || ReadAs<T>(*target) == before) {
            notOnTheHost.push_back(c.name);
            continue;
        }
        const int settings[3] = {8, 8, 1};
        if constexpr (std::is_same_v<T, u8>)
            ASSERT_EQ(c.eight(settings, dst.First(), dst.Pitch(), src.First(), src.Pitch(), kWidth, kHeight), 0);
        else
            ASSERT_EQ(c.real(settings, dst.First(), dst.Pitch(), src.First(), src.Pitch(), kWidth, kHeight), 0);
        EXPECT_EQ(Difference(ReadAs<T>(*target), dst.Read(), 1e-6), "") << c.name;
        ++compared;
    }
}

TEST_F(CudaKernels, ColourModelConversionsAreTheHostImages)
{
    ImageServices services;
    int compared = 0;
    std::vector<std::string> eightBitsNot, floatNot;
    CompareConversions<u8>(services, eightBitsNot, compared);
    CompareConversions<float>(services, floatNot, compared);
    // The pairs the host image leaves to this catalogue: neither its 8-bit
    // nor its float image adds or drops alpha between colour models (its
    // conversions do that in a step of their own).
    const std::vector<std::string> alphaChanges = {"bgr to bgra", "rgb to bgra", "rgb to rgba", "bgr to rgba",
                                                   "bgra to bgr", "rgba to bgr", "rgba to rgb", "bgra to rgb"};
    EXPECT_EQ(eightBitsNot, alphaChanges);
    EXPECT_EQ(floatNot, alphaChanges);
    EXPECT_EQ(compared, 24);
}

// Four pixels of every model: black, white, a red and a grey-blue; each
// conversion's result, 8 bits.
TEST_F(CudaKernels, ConversionsOfFourPixels)
{
    // r, g, b, a of the four pixels.
    const u8 pixels[4][4] = {{0, 0, 0, 10}, {255, 255, 255, 255}, {200, 30, 40, 128}, {90, 120, 250, 0}};
    const u8 greyOfRgb[4] = {0, 255, 82, 126};  // 14-bit fixed point
    const u8 greyOfBgr[4] = {0, 255, 82, 126};  // float weights
    const auto layout = [&](std::int32_t model, int pixel, u8* out) {
        const u8* p = pixels[pixel];
        switch (model) {
        case COLOR_MODEL_BW: out[0] = p[0] == p[1] && p[1] == p[2] ? p[0] : greyOfRgb[pixel]; break;
        case COLOR_MODEL_RGB: out[0] = p[0], out[1] = p[1], out[2] = p[2]; break;
        case COLOR_MODEL_BGR: out[0] = p[2], out[1] = p[1], out[2] = p[0]; break;
        case COLOR_MODEL_RGBA: out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3]; break;
        default: out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = p[3]; break;
        }
    };
    const auto channels = [](std::int32_t model) {
        return model == COLOR_MODEL_BW ? 1 : model == COLOR_MODEL_RGB || model == COLOR_MODEL_BGR ? 3 : 4;
    };
    for (const ConversionCase& c : Conversions()) {
        const int from = channels(c.from), to = channels(c.to);
        u8 src[16] = {}, dst[16] = {}, expected[16] = {};
        for (int i = 0; i < 4; ++i) {
            layout(c.from, i, src + i * from);
            if (c.from == COLOR_MODEL_BW) {
                // Grey in, grey repeated out, full alpha.
                for (int k = 0; k < to; ++k)
                    expected[i * to + k] = k == 3 ? 255 : src[i];
            } else if (c.to == COLOR_MODEL_BW) {
                expected[i] = c.from == COLOR_MODEL_BGR || c.from == COLOR_MODEL_BGRA ? greyOfBgr[i] : greyOfRgb[i];
            } else {
                layout(c.to, i, expected + i * to);
                if (to == 4)  // full alpha from three channels, the target's own from four
                    expected[i * 4 + 3] = from == 3 ? 255 : 0;
            }
        }
        const int settings[3] = {2, 2, 1};
        ASSERT_EQ(c.eight(settings, dst, 4 * to, src, 4 * from, 4, 1), 0);
        EXPECT_EQ(std::vector<u8>(dst, dst + 4 * to), std::vector<u8>(expected, expected + 4 * to)) << c.name;
    }
}

// Both pixel-model conversions beside the host image's.
TEST_F(CudaKernels, PixelModelConversionsAreTheHostImages)
{
    ImageServices services;
    std::mt19937 random(15);
    for (const std::int32_t model : kModels) {
        counted<CImageImpl> bytes = services.NewImage(model, PIXEL_MODEL_8U, kWidth, kHeight);
        counted<CImageImpl> floats = services.NewImage(model, PIXEL_MODEL_32F, kWidth, kHeight);
        RandomiseAs<u8>(*bytes, random);
        RandomiseAs<float>(*floats, random);
        DeviceCopy<float> toFloat(ReadAs<float>(*floats));
        DeviceCopy<u8> fromBytes(ReadAs<u8>(*bytes));
        floats->ConvertPixelModel(bytes.get(), ALGORITHM_AUTOMATIC);
        const int settings[3] = {4, 4, 1};
        const int n = bytes->GetElementChannels();
        const auto up = n == 1 ? cuda::pixel_model_converter_convert<1, u8, float>
                        : n == 3 ? cuda::pixel_model_converter_convert<3, u8, float>
                                 : cuda::pixel_model_converter_convert<4, u8, float>;
        ASSERT_EQ(up(settings, toFloat.First(), toFloat.Pitch(), fromBytes.First(), fromBytes.Pitch(), kWidth, kHeight), 0);
        EXPECT_EQ(Difference(ReadAs<float>(*floats), toFloat.Read()), "") << "8 bits to float, channels " << n;

        RandomiseAs<float>(*floats, random);
        DeviceCopy<u8> toBytes(ReadAs<u8>(*bytes));
        DeviceCopy<float> fromFloats(ReadAs<float>(*floats));
        bytes->ConvertPixelModel(floats.get(), ALGORITHM_AUTOMATIC);
        const auto down = n == 1 ? cuda::pixel_model_converter_convert<1, float, u8>
                          : n == 3 ? cuda::pixel_model_converter_convert<3, float, u8>
                                   : cuda::pixel_model_converter_convert<4, float, u8>;
        ASSERT_EQ(down(settings, toBytes.First(), toBytes.Pitch(), fromFloats.First(), fromFloats.Pitch(), kWidth,
                       kHeight),
                  0);
        EXPECT_EQ(Difference(ReadAs<u8>(*bytes), toBytes.Read()), "") << "float to 8 bits, channels " << n;
    }
}

// The convolution beside the host image's filter with its anchor at the
// kernel's centre and repeated edges: a smoothing and an asymmetric kernel
// (8 bits: integer weights over a divisor).
TEST_F(CudaKernels, ConvolutionIsTheHostImages)
{
    ImageServices services;
    std::mt19937 random(16);
    struct Filter {
        int rows, columns;
        std::vector<double> weights;
        int divisor;
    };
    const Filter filters[] = {
        {3, 3, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16},
        {3, 3, {0, -1, 0, -1, 5, -1, 0, -1, 0}, 1},
        {2, 3, {1, 0, 3, 0, 2, 2}, 8},
        {1, 5, {1, 1, 2, 1, 3}, 8},
    };
    for (const bool eight : {true, false})
        for (const std::int32_t model : kModels)
            for (const Filter& f : filters) {
                const std::int32_t pixelModel = eight ? PIXEL_MODEL_8U : PIXEL_MODEL_32F;
                counted<CImageImpl> source = services.NewImage(model, pixelModel, kWidth, kHeight);
                counted<CImageImpl> target = services.NewImage(model, pixelModel, kWidth, kHeight);
                // 8-bit images divide the sum of the integer weights; float
                // images take the weights as they are.
                std::vector<float> coefficients;
                std::vector<double> hostWeights = f.weights;
                for (double& w : hostWeights)
                    if (!eight)
                        w /= f.divisor;
                for (const double w : hostWeights)
                    coefficients.push_back(static_cast<float>(w));
                const float divisor = eight ? static_cast<float>(f.divisor) : 1.0f;
                const int settings[3] = {8, 4, 1};
                const int n = source->GetElementChannels();
                if (eight) {
                    RandomiseAs<u8>(*source, random);
                    DeviceCopy<u8> src(ReadAs<u8>(*source)), dst(ReadAs<u8>(*target));
                    target->Filter(source.get(), hostWeights.data(), f.rows, f.columns, f.divisor);
                    ASSERT_EQ((QEV_BY_N_U8(cuda::filtering_convolution)(n, settings, dst.First(), dst.Pitch(),
                                                                         src.First(), src.Pitch(), coefficients.data(),
                                                                         f.columns, f.rows, kWidth, kHeight, 0, 0,
                                                                         kWidth, kHeight, divisor)),
                              0);
                    EXPECT_EQ(Difference(ReadAs<u8>(*target), dst.Read()), "")
                        << f.rows << "x" << f.columns << " channels " << n;
                } else {
                    RandomiseAs<float>(*source, random);
                    DeviceCopy<float> src(ReadAs<float>(*source)), dst(ReadAs<float>(*target));
                    target->Filter(source.get(), hostWeights.data(), f.rows, f.columns, f.divisor);
                    ASSERT_EQ((QEV_BY_N_F(cuda::filtering_convolution)(n, settings, dst.First(), dst.Pitch(),
                                                                        src.First(), src.Pitch(), coefficients.data(),
                                                                        f.columns, f.rows, kWidth, kHeight, 0, 0,
                                                                        kWidth, kHeight, divisor)),
                              0);
                    EXPECT_EQ(Difference(ReadAs<float>(*target), dst.Read(), 1e-5), "")
                        << f.rows << "x" << f.columns << " channels " << n;
                }
            }
}

// ---- What the host image has no operation for --------------------------------------

// The compositions weigh src by alpha (times the mask's value over full
// scale) and dst by the rest; the rectangle blends its colour likewise.
TEST_F(CudaKernels, CompositionsAndTheRectangleBlendByAlpha)
{
    const int settings[3] = {2, 2, 1};
    {
        u8 dst[3] = {0, 100, 255}, src[3] = {255, 200, 0};
        ASSERT_EQ((cuda::alpha_composition_compose<3, u8>(settings, dst, 3, src, 3, 128, 1, 1)), 0);
        // (255 x 128 + 0 x 127) / 255 = 128; (200 x 128 + 100 x 127) / 255 = 150.2; 255 x 127 / 255 = 127
        EXPECT_EQ(std::vector<u8>(dst, dst + 3), (std::vector<u8>{128, 150, 127}));
    }
    {
        // A one-channel mask: full, half and none, over three pixels.
        u8 dst[3] = {0, 0, 0}, src[3] = {200, 200, 200}, mask[3] = {255, 128, 0};
        ASSERT_EQ((cuda::alpha_composition_compose_with_mask<1, u8>(settings, dst, 3, src, 3, mask, 3, 255, 3, 1)), 0);
        EXPECT_EQ(std::vector<u8>(dst, dst + 3), (std::vector<u8>{200, 100, 0}));
    }
    {
        // A mask of as many channels: each channel weighed by its own.
        float dst[3] = {1.0f, 1.0f, 1.0f}, src[3] = {0.0f, 0.0f, 0.0f}, mask[3] = {1.0f, 0.5f, 0.0f};
        ASSERT_EQ((cuda::alpha_composition_compose_with_image_mask<3, float>(settings, dst, 12, src, 12, mask, 12, 0.5f,
                                                                               1, 1)),
                  0);
        EXPECT_EQ(std::vector<float>(dst, dst + 3), (std::vector<float>{0.5f, 0.75f, 1.0f}));
    }
    {
        u8 image[8] = {10, 20, 30, 40, 10, 20, 30, 40};
        const u8 colour[4] = {255, 0, 255, 255};
        ASSERT_EQ((cuda::draw_rect_fill_rect_int<4, u8>(settings, image, 8, colour, 255, 1, 1)), 0);
        EXPECT_EQ(std::vector<u8>(image, image + 8), (std::vector<u8>{255, 0, 255, 255, 10, 20, 30, 40}));
    }
}

// Exp on 8 bits (the host's has none): e^s rounded and saturated.
TEST_F(CudaKernels, ExpOnEightBits)
{
    u8 pixels[6] = {0, 1, 2, 5, 6, 255};
    ASSERT_EQ((cuda::monadic_arithmetic_op_exp<1, u8>(settings16, pixels, 6, 6, 1)), 0);
    EXPECT_EQ(std::vector<u8>(pixels, pixels + 6), (std::vector<u8>{1, 3, 7, 148, 255, 255}));
}

// The linear resize samples at pixel centres: halving averages each 2 x 2
// block, doubling interpolates between neighbours and repeats the edges.
TEST_F(CudaKernels, LinearResizeSamplesAtPixelCentres)
{
    {
        const u8 src[4 * 2] = {0, 10, 100, 200, 20, 30, 50, 0};
        u8 dst[2] = {};
        ASSERT_EQ((cuda::resize_linear<1, u8>(settings16, dst, 2, 2, 1, src, 4, 4, 2)), 0);
        EXPECT_EQ(std::vector<u8>(dst, dst + 2), (std::vector<u8>{15, 88}));  // 60 / 4, 350 / 4 = 87.5 (halves up)
    }
    {
        const float src[2] = {0.0f, 1.0f};
        float dst[4] = {};
        ASSERT_EQ((cuda::resize_linear<1, float>(settings16, dst, 16, 4, 1, src, 8, 2, 1)), 0);
        EXPECT_EQ(std::vector<float>(dst, dst + 4), (std::vector<float>{0.0f, 0.25f, 0.75f, 1.0f}));
    }
    {
        // The same size copies.
        std::mt19937 random(17);
        std::vector<u8> src(9 * 5 * 3), dst(9 * 5 * 3);
        for (u8& v : src)
            v = static_cast<u8>(random());
        ASSERT_EQ((cuda::resize_linear<3, u8>(settings16, dst.data(), 27, 9, 5, src.data(), 27, 9, 5)), 0);
        EXPECT_EQ(dst, src);
    }
}

// The 8-bit linear resize gives the host image's pixels (its linear resize
// primitive) to the level: shrinking, enlarging, odd ratios, one row or
// column, halving and the same size, of one, three and four channels.
template <int N>
void ExpectHostResize(const int* settings, std::mt19937& random)
{
    // Halvings of every width about the vector paths' steps (four pixels,
    // with one left over for three channels), and odd ratios over many rows
    // (each row weighs the source rows the one before did not).
    const int sizes[][4] = {{40, 30, 33, 17}, {20, 12, 33, 17}, {16, 10, 20, 13}, {17, 11, 25, 19}, {40, 30, 64, 24},
                            {64, 48, 32, 24}, {9, 7, 9, 7},     {1, 1, 5, 3},     {7, 1, 3, 9},     {300, 2, 7, 70},
                            {333, 250, 640, 480}, {2, 2, 1, 1}, {8, 2, 4, 1},     {10, 4, 5, 2},    {12, 2, 6, 1},
                            {22, 6, 11, 3},   {130, 6, 65, 3},  {97, 61, 67, 43}, {640, 480, 448, 336}};
    for (const auto& z : sizes) {
        const int sw = z[0], sh = z[1], dw = z[2], dh = z[3];
        // Pitches wider than the rows, so that no pixel is read past its row.
        const int sp = sw * N + 5, dp = dw * N + 3;
        std::vector<u8> src(static_cast<std::size_t>(sp) * sh), ours(static_cast<std::size_t>(dp) * dh, 0xEE);
        std::vector<u8> host = ours;
        for (u8& v : src)
            v = static_cast<u8>(random());
        ASSERT_EQ((cuda::resize_linear<N, u8>(settings, ours.data(), dp, dw, dh, src.data(), sp, sw, sh)), 0);
        const prim::Status resized =
            prim::resize<u8, N>({src.data(), sp}, {sw, sh}, {0, 0, sw, sh}, {host.data(), dp}, {0, 0, dw, dh},
                                double(dw) / sw, double(dh) / sh, prim::Interp::Linear);
        ASSERT_EQ(resized, prim::Status::Ok);
        std::size_t differ = 0;
        for (int y = 0; y < dh; ++y)
            for (int i = 0; i < dw * N; ++i)
                differ += ours[static_cast<std::size_t>(y) * dp + i] != host[static_cast<std::size_t>(y) * dp + i];
        EXPECT_EQ(differ, 0u) << N << " channels, " << sw << " x " << sh << " to " << dw << " x " << dh;
    }
}

TEST_F(CudaKernels, EightBitLinearResizeIsTheHostImages)
{
    std::mt19937 random(304);
    // The row paths with the processor's widest vectors and with the baseline's.
    for (const bool baseline : {false, true}) {
        SCOPED_TRACE(baseline ? "baseline vectors" : "widest vectors");
        cuda::UseBaselineVectorsOnly(baseline);
        ExpectHostResize<1>(settings16, random);
        ExpectHostResize<3>(settings16, random);
        ExpectHostResize<4>(settings16, random);
    }
    cuda::UseBaselineVectorsOnly(false);
}

// The row paths of the CPU reference device (vectorised, sixteen pixels and
// more at a time, with a remainder) give what the per-pixel code, the device
// code's body, gives at every pixel: on rows of 70 pixels, 8-bit and float.
template <class T>
std::vector<T> RandomSamples(std::mt19937& random, std::size_t count)
{
    std::vector<T> samples(count);
    for (T& v : samples) {
        if constexpr (std::is_same_v<T, u8>)
            v = static_cast<u8>(random());
        else
            v = static_cast<float>(random() % 100001) / 100000.0f;
    }
    return samples;
}

template <class K, int DstChannels, int SrcChannels, class T, class Launch>
void ExpectRowsArePixels(const char* name, std::mt19937& random, int dstWidth, int dstHeight, int srcWidth,
                         int srcHeight, const Launch& launch)
{
    const int settings[3] = {32, 8, 1};
    const std::vector<T> src = RandomSamples<T>(random, static_cast<std::size_t>(srcWidth * srcHeight * SrcChannels));
    std::vector<T> rows = RandomSamples<T>(random, static_cast<std::size_t>(dstWidth * dstHeight * DstChannels));
    std::vector<T> pixels = rows;
    const int dstPitch = dstWidth * DstChannels * static_cast<int>(sizeof(T));
    const int srcPitch = srcWidth * SrcChannels * static_cast<int>(sizeof(T));
    ASSERT_EQ(launch(settings, rows.data(), dstPitch, src.data(), srcPitch), 0) << name;
    for (int y = 0; y < dstHeight; ++y)
        for (int x = 0; x < dstWidth; ++x)
            launch(nullptr, pixels.data(), dstPitch, src.data(), srcPitch, x, y);
    for (std::size_t i = 0; i < rows.size(); ++i)
        ASSERT_EQ(rows[i], pixels[i]) << name << ": element " << i << " of a row " << dstWidth * DstChannels;
}

template <class T>
void CompareRowsWithPixels(std::mt19937& random)
{
    constexpr int W = 70, H = 9;
    // Each case launches the kernel (settings given) or runs its Pixel at
    // (x, y) (settings null).
#define QEV_ROWS_OR_PIXEL(K, LAUNCH, ...)                                  \
    [&](const int* k, T* d, int dp, const T* s, int sp, int x = 0, int y = 0) { \
        if (k)                                                             \
            return LAUNCH;                                                 \
        K::Pixel(x, y, __VA_ARGS__);                                       \
        return rt::cudaError_t{};                                          \
    }
    using Grey = std::conditional_t<std::is_same_v<T, u8>, cuda::kernel::convert_bgr_to_bw<T>,
                                    cuda::kernel::convert_rgb_to_bw<T>>;
    ExpectRowsArePixels<Grey, 1, 3, T>("grey", random, W, H, W, H,
                                       QEV_ROWS_OR_PIXEL(Grey, (std::is_same_v<T, u8>
                                                                    ? cuda::convert_bgr_to_bw<T>(k, d, dp, s, sp, W, H)
                                                                    : cuda::convert_rgb_to_bw<T>(k, d, dp, s, sp, W, H)),
                                                         d, dp, s, sp, W, H));
    const T t = std::is_same_v<T, u8> ? T(128) : T(0.5f);
    using Threshold = cuda::kernel::threshold_op_GT<3, T>;
    ExpectRowsArePixels<Threshold, 3, 3, T>(
        "threshold", random, W, H, W, H,
        QEV_ROWS_OR_PIXEL(Threshold, (cuda::threshold_op_GT<3, T>(k, d, dp, t, t, W, H)), d, dp, t, t, W, H));
    const float smooth[9] = {0.0625f, 0.125f, 0.0625f, 0.125f, 0.25f, 0.125f, 0.0625f, 0.125f, 0.0625f};
    using Convolution = cuda::kernel::filtering_convolution<3, T>;
    ExpectRowsArePixels<Convolution, 3, 3, T>(
        "3 x 3 convolution", random, W, H, W, H,
        QEV_ROWS_OR_PIXEL(Convolution,
                          (cuda::filtering_convolution<3, T>(k, d, dp, s, sp, smooth, 3, 3, W, H, 0, 0, W, H, 1.0f)),
                          d, dp, s, sp, smooth, 3, 3, W, H, 0, 0, W, H, 1.0f));
    // A region inside a larger source, its neighbours the source's own, and
    // an integer kernel with its divisor.
    const float integral[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    ExpectRowsArePixels<Convolution, 3, 3, T>(
        "3 x 3 convolution of a region", random, W - 20, H - 4, W, H,
        QEV_ROWS_OR_PIXEL(Convolution,
                          (cuda::filtering_convolution<3, T>(k, d, dp, s, sp, integral, 3, 3, W - 20, H - 4, 7, 2, W,
                                                             H, 16.0f)),
                          d, dp, s, sp, integral, 3, 3, W - 20, H - 4, 7, 2, W, H, 16.0f));
    // The resize to half, to an odd smaller size and to a larger one, of 3
    // and 4 channels.
    const int sizes[3][2] = {{W / 2, H / 2}, {31, 5}, {101, 13}};
    for (const auto& size : sizes) {
        const int dw = size[0], dh = size[1];
        const float xr = float(W) / float(dw), yr = float(H) / float(dh);
        using Resize3 = cuda::kernel::resize_linear<3, T>;
        ExpectRowsArePixels<Resize3, 3, 3, T>(
            "resize", random, dw, dh, W, H,
            QEV_ROWS_OR_PIXEL(Resize3, (cuda::resize_linear<3, T>(k, d, dp, dw, dh, s, sp, W, H)), d, dp, dw, dh, s, sp,
                              W, H, xr, yr));
        using Resize4 = cuda::kernel::resize_linear<4, T>;
        ExpectRowsArePixels<Resize4, 4, 4, T>(
            "resize", random, dw, dh, W, H,
            QEV_ROWS_OR_PIXEL(Resize4, (cuda::resize_linear<4, T>(k, d, dp, dw, dh, s, sp, W, H)), d, dp, dw, dh, s, sp,
                              W, H, xr, yr));
    }
#undef QEV_ROWS_OR_PIXEL
}

TEST_F(CudaKernels, RowPathsAreThePerPixelCode)
{
    // The AVX2 forms where the processor has them, then the baseline ones.
    for (const bool baseline : {false, true}) {
        cuda::UseBaselineVectorsOnly(baseline);
        std::mt19937 random(70);
        CompareRowsWithPixels<u8>(random);
        CompareRowsWithPixels<float>(random);
    }
    cuda::UseBaselineVectorsOnly(false);
}

// ---- The CPU reference beside the per-pixel code ---------------------------------

// The bytes a launch leaves in dst, run once through the CPU reference's row
// paths and once through the kernel's per-pixel code (the device code's
// body), from the same dst.
template <class F>
std::pair<std::vector<unsigned char>, std::vector<unsigned char>> BothWays(const std::vector<unsigned char>& dst,
                                                                           const F& launch)
{
    std::vector<unsigned char> rows = dst, pixels = dst;
    cuda::UsePerPixelCodeOnly(false);
    const rt::cudaError_t first = launch(rows.data());
    cuda::UsePerPixelCodeOnly(true);
    const rt::cudaError_t second = launch(pixels.data());
    cuda::UsePerPixelCodeOnly(false);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    return {std::move(rows), std::move(pixels)};
}

// The first element where the two differ, or "".
template <class T>
std::string FirstDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    if (std::memcmp(a.data(), b.data(), a.size()) == 0)
        return "";
    for (std::size_t i = 0; i + sizeof(T) <= a.size(); i += sizeof(T))
        if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0) {
            T x{}, y{};
            std::memcpy(&x, &a[i], sizeof(T));
            std::memcpy(&y, &b[i], sizeof(T));
            return "element " + std::to_string(i / sizeof(T)) + ": " + std::to_string(+x) + " by rows, " +
                   std::to_string(+y) + " by pixels";
        }
    return "a byte between the elements";
}

// A dense table of samples: 8-bit elements e of the dst take e & 255 and
// those of the source (e >> 8) & 255, so that every pair of 8-bit values
// meets; floats are the 256 levels v / 255, then values within and around
// 0..1.
template <class T>
std::vector<unsigned char> DenseSamples(std::size_t elements, int shift, std::mt19937& random)
{
    std::vector<T> values(elements);
    for (std::size_t e = 0; e < elements; ++e) {
        if constexpr (std::is_same_v<T, u8>) {
            values[e] = static_cast<u8>((e >> shift) & 255);
        } else {
            const std::size_t k = (e + std::size_t(shift) * 97) % elements;
            values[e] = k < 256 ? float(k) / 255.0f : std::uniform_real_distribution<float>(-0.25f, 1.25f)(random);
        }
    }
    std::vector<unsigned char> bytes(elements * sizeof(T));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

template <int N, class T>
void CompareEveryFamilyWithItsPerPixelCode(const char* type)
{
    constexpr int W = 256, H = 256;
    std::mt19937 random(304);
    const int settings[3] = {32, 8, 1};
    for (const Family& family : Families<N, T>()) {
        SCOPED_TRACE(std::string(family.name) + ", " + std::to_string(N) + " x " + type);
        const int srcSize = family.srcOtherType ? int(sizeof(Other<T>)) : int(sizeof(T));
        const int dstPitch = W * family.dstChannels * int(sizeof(T));
        const int srcPitch = W * std::max(family.srcChannels, 1) * srcSize;
        const int maskPitch = W * std::max(family.maskChannels, 1) * int(sizeof(T));
        const std::vector<unsigned char> dst = DenseSamples<T>(std::size_t(W) * H * family.dstChannels, 0, random);
        const std::vector<unsigned char> src =
            family.srcOtherType ? DenseSamples<Other<T>>(std::size_t(W) * H * std::max(family.srcChannels, 1), 8, random)
                                : DenseSamples<T>(std::size_t(W) * H * std::max(family.srcChannels, 1), 8, random);
        const std::vector<unsigned char> mask =
            DenseSamples<T>(std::size_t(W) * H * std::max(family.maskChannels, 1), 3, random);
        const auto [rows, pixels] = BothWays(dst, [&](unsigned char* d) {
            const Regions regions{d, dstPitch, src.data(), srcPitch, mask.data(), maskPitch};
            return family.launch(settings, regions, W, H);
        });
        EXPECT_EQ(FirstDifference<T>(rows, pixels), "");
    }
}

// Every family's CPU reference, on the AVX2 forms where the processor has
// them and on the baseline ones, gives what its per-pixel code gives over
// dense tables of samples.
TEST_F(CudaKernels, TheCpuReferenceOfEveryFamilyIsItsPerPixelCode)
{
    for (const bool baseline : {false, true}) {
        SCOPED_TRACE(baseline ? "baseline vectors" : "widest vectors");
        cuda::UseBaselineVectorsOnly(baseline);
        CompareEveryFamilyWithItsPerPixelCode<1, u8>("8 bits");
        CompareEveryFamilyWithItsPerPixelCode<3, u8>("8 bits");
        CompareEveryFamilyWithItsPerPixelCode<4, u8>("8 bits");
        CompareEveryFamilyWithItsPerPixelCode<1, float>("float");
        CompareEveryFamilyWithItsPerPixelCode<3, float>("float");
        CompareEveryFamilyWithItsPerPixelCode<4, float>("float");
    }
    cuda::UseBaselineVectorsOnly(false);
}

// The 8-bit grey of every one of the 2^24 colours, from each of the four
// colour models, and the float grey of a dense table: the CPU reference's
// row paths (vectors, tables of products, fixed point) give the per-pixel
// code's grey for each.
TEST_F(CudaKernels, TheGreyOfEveryColourIsThePerPixelCodes)
{
    constexpr int W = 4096, H = 4096;
    const int settings[3] = {32, 8, 1};
    for (const bool baseline : {false, true}) {
        SCOPED_TRACE(baseline ? "baseline vectors" : "widest vectors");
        cuda::UseBaselineVectorsOnly(baseline);
        for (const int channels : {3, 4}) {
            // Pixel i holds the colour i (its three bytes), and alpha i >> 16.
            std::vector<u8> src(std::size_t(W) * H * std::size_t(channels));
            for (std::size_t i = 0; i < std::size_t(W) * H; ++i)
                for (int c = 0; c < channels; ++c)
                    src[i * std::size_t(channels) + std::size_t(c)] = static_cast<u8>(i >> (8 * (c % 3)) & 255);
            const std::vector<unsigned char> dst(std::size_t(W) * H, 0x5A);
            using Launch = rt::cudaError_t (*)(const int*, u8*, int, const u8*, int, int, int);
            const struct {
                const char* name;
                Launch launch;
            } conversions[2][2] = {
                {{"bgr", cuda::convert_bgr_to_bw<u8>}, {"rgb", cuda::convert_rgb_to_bw<u8>}},
                {{"bgra", cuda::convert_bgra_to_bw<u8>}, {"rgba", cuda::convert_rgba_to_bw<u8>}},
            };
            for (const auto& conversion : conversions[channels == 4]) {
                SCOPED_TRACE(conversion.name);
                const auto [rows, pixels] = BothWays(dst, [&](unsigned char* d) {
                    return conversion.launch(settings, d, W, src.data(), W * channels, W, H);
                });
                EXPECT_EQ(FirstDifference<u8>(rows, pixels), "");
            }
        }
        std::mt19937 random(24);
        constexpr int FW = 1024, FH = 1024;
        const std::vector<unsigned char> src = DenseSamples<float>(std::size_t(FW) * FH * 3, 5, random);
        const std::vector<unsigned char> dst(std::size_t(FW) * FH * sizeof(float), 0);
        for (const auto launch : {cuda::convert_bgr_to_bw<float>, cuda::convert_rgb_to_bw<float>}) {
            const auto [rows, pixels] = BothWays(dst, [&](unsigned char* d) {
                return launch(settings, reinterpret_cast<float*>(d), FW * 4,
                              reinterpret_cast<const float*>(src.data()), FW * 12, FW, FH);
            });
            EXPECT_EQ(FirstDifference<float>(rows, pixels), "");
        }
    }
    cuda::UseBaselineVectorsOnly(false);
}

// Every instance is in the runtime's table from the library's loading: six
// per kernel (two per conversion), 274 in all, each launching its own CPU
// function.
TEST_F(CudaKernels, EveryInstanceIsRegistered)
{
    const std::vector<std::string> names = cuda::RegisteredKernelNames();
    EXPECT_EQ(names.size(), 274u);
    const auto has = [&](const char* name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    EXPECT_TRUE(has("threshold_op_GT<3, unsigned char>"));
    EXPECT_TRUE(has("convert_bgra_to_rgb<float>"));
    EXPECT_TRUE(has("pixel_model_converter_convert<4, float, unsigned char>"));
    EXPECT_TRUE(has("resize_linear<1, float>"));
    float value = 0.25f;
    ASSERT_EQ((cuda::scalar_arithmetic_op_add<1, float>(settings16, &value, 4, 0.5f, 1, 1)), 0);
    EXPECT_EQ(backend.lastName, "scalar_arithmetic_op_add<1, float>");
    EXPECT_EQ(value, 0.75f);
}

// On this machine's CUDA runtime (where the build has it), a launch the
// runtime cannot run returns its status and leaves the image alone: without a
// GPU or a driver, every family's.
TEST(CudaKernelsOnTheRuntime, ALaunchTheRuntimeRefusesChangesNothing)
{
    const std::unique_ptr<rt::IBackend> runtime = rt::MakeCudaBackend();
    if (!runtime)
        GTEST_SKIP() << "this build has no CUDA backend";
    const rt::ScopedBackend scoped(*runtime);
    int devices = 0;
    if (rt::cudaGetDeviceCount(&devices) == rt::cudaSuccess && devices > 0)
        GTEST_SKIP() << "this machine has a CUDA device";
    const int settings[3] = {16, 16, 1};
    std::mt19937 random(18);
    for (const Family& family : Families<3, u8>()) {
        GuardedRegion dst(family.dstChannels, 1), src(std::max(family.srcChannels, 1), family.srcOtherType ? 4 : 1);
        GuardedRegion mask(1, 1);
        dst.Randomise<u8>(random);
        const std::vector<unsigned char> before = dst.Bytes();
        const Regions regions{dst.First(), dst.Pitch(), src.First(), src.Pitch(), mask.First(), mask.Pitch()};
        EXPECT_NE(family.launch(settings, regions, GuardedRegion::kWidth, GuardedRegion::kHeight), rt::cudaSuccess)
            << family.name;
        EXPECT_EQ(dst.Bytes(), before) << family.name;
    }
}

}  // namespace cuda_kernels_test
}  // namespace Qev::testing
