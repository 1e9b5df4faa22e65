// The CUDA image's picture files and encoded pictures in memory, through
// FreeImage: the picture travels through a bitmap in host memory and the
// image's own upload, conversion, mirror and download.
#include <cstdint>

#include "catalogs/cuda/cuda_image.h"
#include "kernel/core/counted_ref.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/serialize_impl.h"
#include "qev/IKernelServices.h"
#include "sdk/color_models.h"
#include "sdk/freeimage_images.h"
#include "sdk/gpgpu_catalog_records.h"

namespace Qev {

using namespace image_files;
using media::ClearFreeImageMessage;
using media::ToFreeImageFormat;

namespace {

constexpr EInterpolation kLoadInterpolation = INTERPOLATION_LINEAR;
constexpr EAlgorithm kLoadPixelOption = ALGORITHM_AUTOMATIC;
constexpr ELetterboxMode kLoadLetterbox = 1;  // centred, mattes on both sides
// The encoder's own defaults (JPEG quality 75).
constexpr int kEncoderFlags = 0;

// A new CUDA image through the kernel services, held by the caller.
cuda_image_impl& TemporaryImage(IKernelServices* services, counted_ref<IDatatype>& holder)
{
    holder = counted_ref<IDatatype>(services->CreateDatatype(gpgpu_catalog::kCatalogID, "cuda_image"));
    return datatypes::CastToSameClass<cuda_image_impl>(holder.get());
}

// The colour model of a float bitmap's samples, COLOR_MODEL_NONE for others.
std::int32_t FloatSamplesModel(FIBITMAP* bitmap)
{
    switch (FreeImage_GetImageType(bitmap)) {
    case FIT_FLOAT: return COLOR_MODEL_BW;
    case FIT_RGBF: return COLOR_MODEL_RGB;
    case FIT_RGBAF: return COLOR_MODEL_RGBA;
    default: return COLOR_MODEL_NONE;
    }
}

}  // namespace

// ---- The bitmap in and out -------------------------------------------------------------------

SIZE_2D_INT cuda_image_impl::ImportBitmap(FIBITMAP* bitmap)
{
    const auto width = static_cast<std::int32_t>(FreeImage_GetWidth(bitmap));
    const auto height = static_cast<std::int32_t>(FreeImage_GetHeight(bitmap));
    // Float samples are converted by the image from their own values (FreeImage
    // makes no 24-bit bitmap of them), and so are 16-bit grey ones, as floats;
    // any other picture but 24- or 32-bit RGB (palette, grey, alpha, 16-bit
    // colour samples, 16-bit pixels) is taken as FreeImage's 24-bit bitmap of
    // it.
    FreeImageBitmap converted;
    FIBITMAP* pixels = bitmap;
    if (FreeImage_GetImageType(bitmap) == FIT_UINT16) {
        ClearFreeImageMessage();
        converted.Reset(FreeImage_ConvertToFloat(bitmap));
        if (!converted)
            ThrowFreeImageFailure();
        pixels = converted.Get();
    }
    std::int32_t colorModel = FloatSamplesModel(pixels);
    std::int32_t pixelModel = PIXEL_MODEL_32F;
    if (colorModel == COLOR_MODEL_NONE) {
        const unsigned bits = FreeImage_GetBPP(pixels);
        if (FreeImage_GetImageType(pixels) != FIT_BITMAP || FreeImage_GetColorType(pixels) != FIC_RGB ||
            (bits != 24 && bits != 32)) {
            ClearFreeImageMessage();
            converted.Reset(FreeImage_ConvertTo24Bits(pixels));
            if (!converted)
                ThrowFreeImageFailure();
            pixels = converted.Get();
        }
        colorModel = FreeImage_GetBPP(pixels) == 32 ? COLOR_MODEL_BGRA : COLOR_MODEL_BGR;
        pixelModel = PIXEL_MODEL_8U;
    }
    if (!m_dispatcher)
        InitForBitmap(width, height, IsColorModelAlphaLast(colorModel) ? COLOR_MODEL_BGRA : COLOR_MODEL_BGR);
    // A picture of the image's own format and size is uploaded as it is;
    // any other is converted and resized into it.
    const auto pitch = static_cast<std::int32_t>(FreeImage_GetPitch(pixels));
    if (m_initInfo->GetColorModel() == colorModel && m_initInfo->GetPixelModel() == pixelModel &&
        m_initInfo->GetWidth() == width && m_initInfo->GetHeight() == height)
        CopyFromBuffer(FreeImage_GetBits(pixels), static_cast<std::uint32_t>(pitch));
    else
        ConvertFromBuffer(FreeImage_GetBits(pixels), width, height, pitch, colorModel, pixelModel, kLoadInterpolation,
                          kLoadPixelOption, kLoadLetterbox);
    // FreeImage's rows lie bottom-up.
    MirrorInPlace(AXIS_HORIZONTAL);
    return {width, height};
}

void cuda_image_impl::InitForBitmap(std::int32_t width, std::int32_t height, std::int32_t colorModel)
{
    counted_ref<IDatatypeInitInfo> fields(
        GetKernelServices()->CreateDatatypeInitInfo(gpgpu_catalog::kCatalogID, "cuda_image"));
    auto* info = CheckCastResult(dynamic_cast<ICUDAImageInitInfo*>(fields.get()));
    info->SetColorModel(colorModel);
    info->SetPixelModel(PIXEL_MODEL_8U);
    info->SetWidth(width);
    info->SetHeight(height);
    Init(fields.get());
}

FIBITMAP* cuda_image_impl::ExportToBitmap(std::int32_t freeImageFormat)
{
    const auto format = static_cast<FREE_IMAGE_FORMAT>(freeImageFormat);
    const std::int32_t colorModel = m_initInfo->GetColorModel();
    const std::int32_t pixelModel = m_initInfo->GetPixelModel();
    GetColorModelChannels(colorModel);  // "Unknown color model %d"
    // The bitmap the host image writes for that format, so that both image
    // kinds write the same file; JPEG is given 8 or 24 bits (it would take 32
    // bits for CMYK).
    BitmapForm form = ChooseBitmapForm(colorModel, pixelModel, format);
    if (format == FIF_JPEG && form.type == FIT_BITMAP && form.bitsPerPixel == 32)
        form = {FIT_BITMAP, 24, COLOR_MODEL_BGR, PIXEL_MODEL_8U};
    const std::int32_t width = m_initInfo->GetWidth();
    const std::int32_t height = m_initInfo->GetHeight();
    // The whole image is written, as the host image writes it: a region of
    // interest is set aside while the pixels come down, and set again after
    // (the download and the conversion read the region alone).
    ROI_2D_INT requested{0, 0, 0, 0};
    GetRequestedRoi(&requested);
    const bool narrowed = requested.x != 0 || requested.y != 0 || requested.width != width || requested.height != height;
    if (narrowed)
        ResetRoi();
    try {
        FreeImageBitmap bitmap = BuildBitmap(form, width, height, [&](void* bits, std::int32_t pitch) {
            FillBitmapRows(
                form, colorModel, pixelModel, bits, pitch, width, height,
                [&](void* rows, std::int32_t step) { CopyToBuffer(rows, static_cast<std::uint32_t>(step)); },
                [&](void* rows, std::int32_t step, std::int32_t toColorModel, std::int32_t toPixelModel) {
                    ConvertToBuffer(rows, width, height, step, toColorModel, toPixelModel, {0, 0}, {width, height},
                                    kLoadInterpolation, kLoadPixelOption, kLoadLetterbox);
                });
        });
        if (narrowed)
            SetRoi(requested);
        return bitmap.Release();
    } catch (...) {
        if (narrowed)
            SetRoi(requested);
        throw;
    }
}

// ---- Loading ---------------------------------------------------------------------------------

SIZE_2D_INT cuda_image_impl::LoadFile(const char* fileName, std::int32_t format)
{
    const FreeImageBitmap bitmap = ReadFileBitmap(fileName, format);
    return ImportBitmap(bitmap.Get());
}

SIZE_2D_INT cuda_image_impl::LoadMemory(const SERIALIZATION_BUFFER* block)
{
    const FreeImageBitmap bitmap = ReadMemoryBitmap(block);
    if (!bitmap)
        return {0, 0};
    return ImportBitmap(bitmap.Get());
}

// The region forms load the whole picture into a temporary image and convert
// its region into this one's format and region, as the host image does. An
// image not yet initialised is initialised for the whole picture, as the
// plain forms do.
SIZE_2D_INT cuda_image_impl::LoadFileRegion(const char* fileName, std::int32_t format, const ROI_2D_INT& region)
{
    if (region.width <= 0 || region.height <= 0 || !m_dispatcher)
        return LoadFile(fileName, format);
    if (format == kDetectFormat)
        format = GetFileFormat(fileName, nullptr);
    counted_ref<IDatatype> holder;
    cuda_image_impl& whole = TemporaryImage(GetKernelServices(), holder);
    const SIZE_2D_INT size = whole.LoadFile(fileName, format);
    whole.SetRoi(region);
    Convert(&whole, kLoadInterpolation, kLoadPixelOption, kLoadLetterbox);
    return size;
}

SIZE_2D_INT cuda_image_impl::LoadMemoryConverted(const SERIALIZATION_BUFFER* block)
{
    if (!m_dispatcher)
        return LoadMemory(block);
    counted_ref<IDatatype> holder;
    cuda_image_impl& decoded = TemporaryImage(GetKernelServices(), holder);
    const SIZE_2D_INT size = decoded.LoadMemory(block);
    if (decoded.m_dispatcher)
        Convert(&decoded, kLoadInterpolation, kLoadPixelOption, kLoadLetterbox);
    return size;
}

// A file FreeImage detects no format in raises the temporary image's failure
// to load it; bytes of no format leave the temporary image's own defaults.
std::int32_t cuda_image_impl::GetFileFormat(const char* fileName, IDatatypeInitInfo* initInfo)
{
    const std::int32_t format = DetectFileFormat(fileName);
    if (initInfo)
        GivePictureLayout(initInfo, GetKernelServices(), gpgpu_catalog::kCatalogID, "cuda_image",
                          [&](IImageExchangeFormat& image) { image.LoadFile(fileName, format); });
    return format;
}

std::int32_t cuda_image_impl::GetMemoryFormat(const SERIALIZATION_BUFFER* block, IDatatypeInitInfo* initInfo)
{
    if (!block)
        return kDetectFormat;
    const std::int32_t format = DetectMemoryFormat(block);
    if (initInfo)
        GivePictureLayout(initInfo, GetKernelServices(), gpgpu_catalog::kCatalogID, "cuda_image",
                          [&](IImageExchangeFormat& image) {
                              if (format != kDetectFormat)
                                  image.LoadMemory(block);
                          });
    return format;
}

// ---- Saving ----------------------------------------------------------------------------------

void cuda_image_impl::SaveFile(std::int32_t format, double, const char* fileName)
{
    const FREE_IMAGE_FORMAT fif = SaveFormat(format, fileName);
    SaveBitmapFile(fif, fileName, [&] { return FreeImageBitmap(ExportToBitmap(fif)); });
}

// Encoded in the format asked for; 36, or a number outside the table, gives
// JPEG.
SERIALIZATION_BUFFER* cuda_image_impl::SaveMemory(std::int32_t format, double)
{
    FREE_IMAGE_FORMAT fif = ToFreeImageFormat(format);
    if (fif == FIF_UNKNOWN)
        fif = FIF_JPEG;
    if (!FreeImage_FIFSupportsWriting(fif))
        throw CLogicExceptionImpl("Cannot save image: this FormatType is not supported for writing\n");
    SERIALIZATION_BUFFER* block = nullptr;
    Wrapped(
        [&] {
            const FreeImageBitmap bitmap(ExportToBitmap(fif));
            block = EncodeBitmap(fif, bitmap.Get(), kEncoderFlags);
        },
        [&](const char* message) {
            throw CLogicExceptionImpl("Failed to save FreeImage bitmap to memory: %s\n", message);
        });
    return block;
}

void cuda_image_impl::FreeMemory(SERIALIZATION_BUFFER* block) { FreeSerializationBuffer(&block); }

}  // namespace Qev
