// The CUDA image's encoded pictures (on the simulated device) beside the host
// image's and FreeImage's own encoding and decoding of the same 1920 x 1080
// BGR frame: what the upload, download, conversion and mirror add to the
// library's work.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/media/freeimage_library.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IMemoryBuffer.h"
#include "sdk/testing/catalog_kernel.h"

namespace {

using namespace Qev;
using namespace Qev::testing;

const bool kSimulated = ::setenv("QEV_CUDA_SIMULATED", "1", 1) == 0;
constexpr std::int32_t kWidth = 1920;
constexpr std::int32_t kHeight = 1080;
constexpr std::int32_t kPng = 15;
constexpr std::int32_t kJpeg = 0;

std::vector<std::uint8_t> Frame()
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>((i / 3 % kWidth) * 255 / kWidth + (i % 3) * 40);
    return pixels;
}

Held<IDatatype> Image(const char* catalog, const char* classID)
{
    static_cast<void>(kSimulated);
    Held<IDatatype> image(Services().CreateDatatype(catalog, classID));
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo(catalog, classID));
    auto& fields = dynamic_cast<IBaseImageInitInfo&>(*info.get());
    fields.SetColorModel(COLOR_MODEL_BGR);
    fields.SetPixelModel(PIXEL_MODEL_8U);
    fields.SetWidth(kWidth);
    fields.SetHeight(kHeight);
    image->Init(info.get());
    const std::vector<std::uint8_t> pixels = Frame();
    dynamic_cast<IMemoryBuffer&>(*image.get()).CopyFromBuffer(pixels.data(), kWidth * 3);
    return image;
}

void Encode(benchmark::State& state, const char* catalog, const char* classID, std::int32_t format)
{
    Held<IDatatype> image = Image(catalog, classID);
    auto& files = dynamic_cast<IImageExchangeFormat&>(*image.get());
    for (auto _ : state)
        files.FreeMemory(files.SaveMemory(format, 0.75));
    image->Done();
}

// The PNG bytes of the frame (the host image's SaveMemory writes JPEG
// whatever the format), made by the CUDA image.
SERIALIZATION_BUFFER* PngBlock()
{
    Held<IDatatype> cuda = Image("gpgpu", "cuda_image");
    SERIALIZATION_BUFFER* block = dynamic_cast<IImageExchangeFormat&>(*cuda.get()).SaveMemory(kPng, 0.0);
    cuda->Done();
    return block;
}

void Decode(benchmark::State& state, const char* catalog, const char* classID)
{
    Held<IDatatype> image = Image(catalog, classID);
    auto& files = dynamic_cast<IImageExchangeFormat&>(*image.get());
    SERIALIZATION_BUFFER* block = PngBlock();
    for (auto _ : state)
        benchmark::DoNotOptimize(files.LoadMemory(block));
    files.FreeMemory(block);
    image->Done();
}

// FreeImage alone: the bitmap encoded, or the bytes decoded, with no image.
void EncodeLibrary(benchmark::State& state, FREE_IMAGE_FORMAT format, int flags)
{
    media::StartFreeImage();
    const std::vector<std::uint8_t> pixels = Frame();
    const media::FreeImageBitmap bitmap(FreeImage_Allocate(kWidth, kHeight, 24));
    for (std::int32_t y = 0; y < kHeight; ++y)
        std::memcpy(FreeImage_GetScanLine(bitmap.Get(), y), pixels.data() + std::size_t{kWidth} * 3 * y, kWidth * 3);
    for (auto _ : state) {
        const media::FreeImageMemory stream;
        benchmark::DoNotOptimize(FreeImage_SaveToMemory(format, bitmap.Get(), stream.Get(), flags));
    }
    media::StopFreeImage();
}

void BM_EncodeJpeg_CudaImage(benchmark::State& state) { Encode(state, "gpgpu", "cuda_image", kJpeg); }
void BM_EncodeJpeg_HostImage(benchmark::State& state) { Encode(state, "base", "image", kJpeg); }
void BM_EncodeJpeg_FreeImage(benchmark::State& state) { EncodeLibrary(state, FIF_JPEG, 75); }
void BM_EncodePng_CudaImage(benchmark::State& state) { Encode(state, "gpgpu", "cuda_image", kPng); }
void BM_EncodePng_FreeImage(benchmark::State& state) { EncodeLibrary(state, FIF_PNG, 0); }
void BM_DecodePng_CudaImage(benchmark::State& state) { Decode(state, "gpgpu", "cuda_image"); }
void BM_DecodePng_HostImage(benchmark::State& state) { Decode(state, "base", "image"); }

void BM_DecodePng_FreeImage(benchmark::State& state)
{
    SERIALIZATION_BUFFER* block = PngBlock();
    auto* bytes = reinterpret_cast<BYTE*>(block) + sizeof(std::uint32_t);
    for (auto _ : state) {
        const media::FreeImageMemory stream(bytes, block->size);
        const media::FreeImageBitmap bitmap(FreeImage_LoadFromMemory(FIF_PNG, stream.Get(), 0));
        benchmark::DoNotOptimize(bitmap.Get());
    }
    std::free(block);
}

}  // namespace

BENCHMARK(BM_EncodeJpeg_CudaImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeJpeg_HostImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeJpeg_FreeImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePng_CudaImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePng_FreeImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePng_CudaImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePng_HostImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePng_FreeImage)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
