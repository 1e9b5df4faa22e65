// Image files and encoded images in memory, through FreeImage, and regions of
// targa files through the module's own reader.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "catalogs/base_datatypes/image/image.h"
#include "catalogs/base_datatypes/image/image_dispatcher.h"
#include "catalogs/base_datatypes/image/tga_reader.h"
#include "kernel/objects/serialize_impl.h"
#include "sdk/color_models.h"
#include "sdk/freeimage_images.h"

namespace Qev {

using namespace base;
using namespace image_files;
using media::ClearFreeImageMessage;

namespace {

constexpr EInterpolation kLoadInterpolation = INTERPOLATION_LINEAR;
constexpr EAlgorithm kLoadPixelOption = ALGORITHM_AUTOMATIC;
constexpr ELetterboxMode kLoadLetterbox = 1;  // centred, mattes on both sides

// A new image through the kernel services, held by the caller.
CImageImpl& TemporaryImage(IKernelServices* services, counted<IDatatype>& holder)
{
    holder.reset(detail::CheckServices(services)->CreateDatatype("base", "image"));
    return *CheckCastResult(dynamic_cast<CImageImpl*>(holder.get()));
}

}  // namespace

// ---- Loading -------------------------------------------------------------------------------

namespace {

// The colour model of a 16-bit bitmap's samples that the image converts its
// own layout from: grey or RGB into an image of one or three channels, RGBA
// into an RGBA or BGRA one (whose channels the caller swaps), so that a 16-bit
// or float image keeps every bit and an 8-bit one gets the image's own
// rounding; COLOR_MODEL_NONE where it takes FreeImage's 24-bit picture (a
// layout that the image's 16-bit conversions do not reach).
std::int32_t DeepSourceModel(const CImageImpl& image, FREE_IMAGE_TYPE type)
{
    const std::int32_t channels = image.GetChannelCount();
    switch (type) {
    case FIT_UINT16: return channels != 4 ? COLOR_MODEL_BW : COLOR_MODEL_NONE;
    case FIT_RGB16: return channels != 4 ? COLOR_MODEL_RGB : COLOR_MODEL_NONE;
    case FIT_RGBA16:
        return image.GetColorModel() == COLOR_MODEL_RGBA ? COLOR_MODEL_RGBA
               : image.GetColorModel() == COLOR_MODEL_BGRA ? COLOR_MODEL_BGRA
                                                          : COLOR_MODEL_NONE;
    default: return COLOR_MODEL_NONE;
    }
}

// The rows of an RGBA16 bitmap with red and blue exchanged: BGRA16.
std::vector<std::uint16_t> SwappedRedAndBlue(FIBITMAP* bitmap)
{
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    std::vector<std::uint16_t> swapped(std::size_t{width} * height * 4);
    for (unsigned y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const std::uint16_t*>(FreeImage_GetScanLine(bitmap, static_cast<int>(y)));
        std::uint16_t* out = swapped.data() + std::size_t{y} * width * 4;
        for (unsigned x = 0; x < width; ++x, in += 4, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
        }
    }
    return swapped;
}

// A decoded bitmap taken into the image: initialised, when it is not, in the
// bitmap's size as 8-bit BGR or BGRA (or of the pixel model given, for a
// temporary that keeps what a 16-bit or float image would), else converted
// into the image's layout. Float and 16-bit samples are converted by the
// image itself from the file's own, so that a 16-bit or float image keeps
// every bit the file holds (FreeImage's 24-bit bitmap of them keeps the high
// byte alone, and it makes none of a 16-bit grey picture). FreeImage's rows
// lie bottom-up.
SIZE_2D_INT TakeBitmap(CImageImpl& image, FIBITMAP* decoded, std::int32_t newPixelModel = PIXEL_MODEL_8U)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(decoded);
    std::int32_t floatModel = COLOR_MODEL_NONE;
    switch (type) {
    case FIT_FLOAT: floatModel = COLOR_MODEL_BW; break;
    case FIT_RGBF: floatModel = COLOR_MODEL_RGB; break;
    case FIT_RGBAF: floatModel = COLOR_MODEL_RGBA; break;
    default: break;
    }
    // Anything but float samples and 24- or 32-bit RGB is taken as FreeImage's
    // 24-bit bitmap of it, unless its 16-bit samples reach the image.
    const bool plain = type == FIT_BITMAP && FreeImage_GetColorType(decoded) == FIC_RGB &&
                       (FreeImage_GetBPP(decoded) == 24 || FreeImage_GetBPP(decoded) == 32);
    const auto width = static_cast<std::int32_t>(FreeImage_GetWidth(decoded));
    const auto height = static_cast<std::int32_t>(FreeImage_GetHeight(decoded));
    if (!image.GetDispatcher()) {
        counted<IDatatypeInitInfo> initInfo(image.GetKernelServices()->CreateDatatypeInitInfo("base", "image"));
        auto* fields = CheckCastResult(dynamic_cast<IImageInitInfo*>(initInfo.get()));
        fields->SetColorModel(floatModel == COLOR_MODEL_RGBA || (plain && FreeImage_GetBPP(decoded) == 32)
                                  ? COLOR_MODEL_BGRA
                                  : COLOR_MODEL_BGR);
        fields->SetPixelModel(newPixelModel);
        fields->SetWidth(width);
        fields->SetHeight(height);
        fields->SetStepSize(0);
        image.Init(fields);
    }

    const void* samples = FreeImage_GetBits(decoded);
    auto step = static_cast<std::int32_t>(FreeImage_GetPitch(decoded));
    std::int32_t sourceModel = floatModel;
    std::int32_t pixelModel = PIXEL_MODEL_32F;
    FreeImageBitmap bytes;
    std::vector<std::uint16_t> swapped;
    if (floatModel == COLOR_MODEL_NONE) {
        sourceModel = DeepSourceModel(image, type);
        pixelModel = PIXEL_MODEL_16U;
    }
    if (sourceModel == COLOR_MODEL_BGRA) {
        swapped = SwappedRedAndBlue(decoded);
        samples = swapped.data();
        step = width * 4 * static_cast<std::int32_t>(sizeof(std::uint16_t));
    } else if (sourceModel == COLOR_MODEL_NONE) {
        FIBITMAP* pixels = decoded;
        if (!plain) {
            ClearFreeImageMessage();
            bytes.Reset(FreeImage_ConvertTo24Bits(decoded));
            if (!bytes)
                ThrowFreeImageFailure();
            pixels = bytes.Get();
        }
        samples = FreeImage_GetBits(pixels);
        step = static_cast<std::int32_t>(FreeImage_GetPitch(pixels));
        sourceModel = FreeImage_GetBPP(pixels) == 32 ? COLOR_MODEL_BGRA : COLOR_MODEL_BGR;
        pixelModel = PIXEL_MODEL_8U;
    }
    image.ConvertFromBuffer(samples, width, height, step, sourceModel, pixelModel, kLoadInterpolation,
                            kLoadPixelOption, kLoadLetterbox);
    image.MirrorInPlace(AXIS_HORIZONTAL);
    return {width, height};
}

// The file read into a new image of the pixel model given, whatever the
// file's samples, for a conversion into an image of that pixel model.
SIZE_2D_INT LoadFileAs(CImageImpl& image, const char* fileName, std::int32_t format, std::int32_t pixelModel);

}  // namespace

SIZE_2D_INT CImageImpl::LoadFile(const char* fileName, std::int32_t format)
{
    return LoadFileAs(*this, fileName, format, PIXEL_MODEL_8U);
}

namespace {

SIZE_2D_INT LoadFileAs(CImageImpl& image, const char* fileName, std::int32_t format, std::int32_t pixelModel)
{
    const FreeImageBitmap bitmap = ReadFileBitmap(fileName, format);
    return TakeBitmap(image, bitmap.Get(), pixelModel);
}

}  // namespace

SIZE_2D_INT CImageImpl::LoadMemory(const SERIALIZATION_BUFFER* block)
{
    const FreeImageBitmap bitmap = ReadMemoryBitmap(block);
    if (!bitmap)
        return {0, 0};
    return TakeBitmap(*this, bitmap.Get());
}

SIZE_2D_INT CImageImpl::LoadFileRegion(const char* fileName, std::int32_t format, const ROI_2D_INT& region)
{
    if (region.width <= 0 || region.height <= 0)
        return LoadFile(fileName, format);
    CheckInitialised();
    if (format == kDetectFormat)
        format = GetFileFormat(fileName, nullptr);
    if (format == IMAGE_FORMAT_TARGA) {
        CheckReadableFile(fileName);
        const TgaRegion read = ReadTgaFile(fileName, region);
        ConvertFromBuffer(read.pixels.data(), read.region.width, read.region.height, read.step, read.colorModel,
                          PIXEL_MODEL_8U, kLoadInterpolation, kLoadPixelOption, kLoadLetterbox);
        return {read.imageWidth, read.imageHeight};
    }
    counted<IDatatype> holder;
    CImageImpl& whole = TemporaryImage(GetKernelServices(), holder);
    const SIZE_2D_INT size = LoadFileAs(whole, fileName, format, GetPixelModel());
    whole.SetRoi(region);
    Convert(&whole, kLoadInterpolation, kLoadPixelOption, kLoadLetterbox);
    return size;
}

SIZE_2D_INT CImageImpl::LoadMemoryConverted(const SERIALIZATION_BUFFER* block)
{
    CheckInitialised();
    counted<IDatatype> holder;
    CImageImpl& decoded = TemporaryImage(GetKernelServices(), holder);
    const SIZE_2D_INT size = decoded.LoadMemory(block);
    if (decoded.GetDispatcher())
        Convert(&decoded, kLoadInterpolation, kLoadPixelOption, kLoadLetterbox);
    return size;
}

std::int32_t CImageImpl::GetFileFormat(const char* fileName, IDatatypeInitInfo* initInfo)
{
    const std::int32_t format = DetectFileFormat(fileName);
    if (initInfo)
        GivePictureLayout(initInfo, GetKernelServices(), "base", "image", [&](IImageExchangeFormat& image) {
            if (format != kDetectFormat)
                image.LoadFile(fileName, kDetectFormat);
        });
    return format;
}

std::int32_t CImageImpl::GetMemoryFormat(const SERIALIZATION_BUFFER* block, IDatatypeInitInfo* initInfo)
{
    if (!block)
        return kDetectFormat;
    const std::int32_t format = DetectMemoryFormat(block);
    if (initInfo)
        GivePictureLayout(initInfo, GetKernelServices(), "base", "image", [&](IImageExchangeFormat& image) {
            if (format != kDetectFormat)
                image.LoadMemory(block);
        });
    return format;
}

// ---- Saving --------------------------------------------------------------------------------

namespace {

// The image as a FreeImage bitmap for a format, top row last as FreeImage
// keeps it. The whole image is written, whatever its ROI.
FreeImageBitmap BuildBitmap(CImageImpl& image, FREE_IMAGE_FORMAT format)
{
    const BitmapForm form = ChooseBitmapForm(image.GetColorModel(), image.GetPixelModel(), format);
    const std::int32_t width = image.GetWidth();
    const std::int32_t height = image.GetHeight();
    return image_files::BuildBitmap(form, width, height, [&](void* bits, std::int32_t pitch) {
        image_files::FillBitmapRows(
            form, image.GetColorModel(), image.GetPixelModel(), bits, pitch, width, height,
            [&](void* rows, std::int32_t step) { image.CopyWholeImageToBuffer(rows, step); },
            [&](void* rows, std::int32_t step, std::int32_t colorModel, std::int32_t pixelModel) {
                image.ConvertToBuffer(rows, width, height, step, colorModel, pixelModel, {0, 0}, {width, height},
                                      kLoadInterpolation, kLoadPixelOption, kLoadLetterbox);
            });
    });
}

}  // namespace

void CImageImpl::SaveFile(std::int32_t format, double, const char* fileName)
{
    const FREE_IMAGE_FORMAT fif = SaveFormat(format, fileName);
    CheckInitialised();
    SaveBitmapFile(fif, fileName, [&] { return BuildBitmap(*this, fif); });
}

namespace {

// The encoder's quality, 1 (smallest) to 100 (best), from a fraction 0.0 to
// 1.0; the encoder takes 0 for its own default, so fractions below 0.01 give 1.
int JpegQualityFlags(double quality)
{
    if (!(quality > 0.0))
        return 1;
    return std::clamp(static_cast<int>(std::lround(std::min(quality, 1.0) * 100.0)), 1, 100);
}

}  // namespace

SERIALIZATION_BUFFER* CImageImpl::SaveMemory(std::int32_t format, double quality)
{
    CheckInitialised();
    SERIALIZATION_BUFFER* block = nullptr;
    Wrapped(
        [&] {
            // Built in a form JPEG holds, whatever the format asked for.
            static_cast<void>(format);
            FreeImageBitmap bitmap = BuildBitmap(*this, FIF_JPEG);
            // The stream is JPEG whatever the format: a bitmap that JPEG does
            // not hold as it is (alpha; 32 bits would be taken as CMYK) goes
            // to 24 bits first.
            const unsigned bits = FreeImage_GetBPP(bitmap.Get());
            if (FreeImage_GetImageType(bitmap.Get()) == FIT_BITMAP && bits != 8 && bits != 24) {
                ClearFreeImageMessage();
                bitmap.Reset(FreeImage_ConvertTo24Bits(bitmap.Get()));
                if (!bitmap)
                    ThrowFreeImageFailure();
            }
            block = EncodeBitmap(FIF_JPEG, bitmap.Get(), JpegQualityFlags(quality));
        },
        [&](const char* message) {
            throw CLogicExceptionImpl("Failed to save FreeImage bitmap to memory: %s\n", message);
        });
    return block;
}

void CImageImpl::FreeMemory(SERIALIZATION_BUFFER* block) { FreeSerializationBuffer(&block); }

}  // namespace Qev
