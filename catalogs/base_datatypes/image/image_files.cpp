// Image files and encoded images in memory, through FreeImage, and regions of
// targa files through the module's own reader.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogs/base_datatypes/image/freeimage_support.h"
#include "catalogs/base_datatypes/image/image.h"
#include "catalogs/base_datatypes/image/image_dispatcher.h"
#include "catalogs/base_datatypes/image/tga_reader.h"
#include "common/files/files.h"
#include "kernel/objects/serialize_impl.h"
#include "sdk/color_models.h"

namespace Qev {

using namespace base;

namespace {

constexpr EInterpolation kLoadInterpolation = INTERPOLATION_LINEAR;
constexpr EAlgorithm kLoadPixelOption = ALGORITHM_AUTOMATIC;
constexpr ELetterboxMode kLoadLetterbox = 1;  // centred, mattes on both sides

[[noreturn]] void FreeImageFailure() { throw CLogicExceptionImpl("%s", FreeImageErrorText().c_str()); }

// Files are read only when they are regular files (a FIFO would block, a
// folder holds no image).
void CheckReadableFile(const char* fileName)
{
    if (!fileName || !*fileName)
        throw CLogicExceptionImpl("Cannot load image: filename is empty\n");
    struct stat status;
    if (::stat(fileName, &status) != 0)
        throw CLogicExceptionImpl("Cannot load image %s: %s\n", fileName, std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        throw CLogicExceptionImpl("Cannot load image %s: not a regular file\n", fileName);
}

// A FIFO is not written: with nobody reading it, a frame larger than the
// pipe's buffer would block the writing thread for good.
void CheckWritablePath(const char* fileName)
{
    struct stat status;
    if (::stat(fileName, &status) == 0 && S_ISFIFO(status.st_mode))
        throw CLogicExceptionImpl("Cannot save image %s: the path is a FIFO\n", fileName);
}

// A memory stream over a block's bytes; FreeImage only reads them.
class MemoryStream {
public:
    MemoryStream(const std::uint8_t* data, std::uint32_t size)
        : m_stream(FreeImage_OpenMemory(const_cast<BYTE*>(data), size))
    {
    }
    MemoryStream() : m_stream(FreeImage_OpenMemory()) {}
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    ~MemoryStream()
    {
        if (m_stream)
            FreeImage_CloseMemory(m_stream);
    }
    FIMEMORY* Get() const { return m_stream; }

private:
    FIMEMORY* m_stream;
};

// A new image through the kernel services, held by the caller.
CImageImpl& TemporaryImage(IKernelServices* services, counted<IDatatype>& holder)
{
    holder.reset(detail::CheckServices(services)->CreateDatatype("base", "image"));
    return *CheckCastResult(dynamic_cast<CImageImpl*>(holder.get()));
}

// The fields of an image's init info copied into a caller's init info.
void CopyInitInfo(const IDatatypeInitInfo* from, IDatatypeInitInfo* to)
{
    auto* source = dynamic_cast<const IBaseImageInitInfo*>(from);
    auto* target = dynamic_cast<IBaseImageInitInfo*>(to);
    if (source && target) {
        target->SetColorModel(source->GetColorModel());
        target->SetPixelModel(source->GetPixelModel());
        target->SetWidth(source->GetWidth());
        target->SetHeight(source->GetHeight());
        target->SetStepSize(source->GetStepSize());
        target->SetClear(source->GetClear());
    } else {
        to->CopyFrom(const_cast<IDatatypeInitInfo*>(from));
    }
}

// What a bitmap is built as for an image: FreeImage's type and bits per
// pixel, and the colour and pixel model of its pixels.
struct BitmapForm {
    FREE_IMAGE_TYPE type;
    int bitsPerPixel;
    std::int32_t colorModel;
    std::int32_t pixelModel;
};

// The deepest form the format holds, from the image's own sample size down to
// 8 bits, so that a file never holds samples its format cannot read back (a
// float bitmap given to a 16-bit or 8-bit format). When the format holds none
// of them, the 8-bit form, for FreeImage to refuse.
BitmapForm ChooseBitmapForm(const CImageImpl& image, FREE_IMAGE_FORMAT format)
{
    const std::int32_t pixelModel = image.GetPixelModel();
    const bool alpha = IsColorModelAlphaLast(image.GetColorModel());
    const auto holds = [format](const BitmapForm& form) {
        return FreeImage_FIFSupportsExportType(format, form.type) &&
               (form.type != FIT_BITMAP || FreeImage_FIFSupportsExportBPP(format, form.bitsPerPixel));
    };
    // One channel: a grey bitmap of the image's own samples, where the format
    // writes one; FreeImage's 16-bit and float colour bitmaps hold RGB(A).
    if (image.GetColorModel() == COLOR_MODEL_BW) {
        const BitmapForm grey = pixelModel == PIXEL_MODEL_16U ? BitmapForm{FIT_UINT16, 16, COLOR_MODEL_BW, PIXEL_MODEL_16U}
                                : pixelModel == PIXEL_MODEL_32F ? BitmapForm{FIT_FLOAT, 32, COLOR_MODEL_BW, PIXEL_MODEL_32F}
                                                                : BitmapForm{FIT_BITMAP, 8, COLOR_MODEL_BW, PIXEL_MODEL_8U};
        if (holds(grey))
            return grey;
        if (grey.type != FIT_BITMAP && holds(BitmapForm{FIT_BITMAP, 8, COLOR_MODEL_BW, PIXEL_MODEL_8U}))
            return {FIT_BITMAP, 8, COLOR_MODEL_BW, PIXEL_MODEL_8U};
    }
    const BitmapForm floats = alpha ? BitmapForm{FIT_RGBAF, 128, COLOR_MODEL_RGBA, PIXEL_MODEL_32F}
                                    : BitmapForm{FIT_RGBF, 96, COLOR_MODEL_RGB, PIXEL_MODEL_32F};
    const BitmapForm words = alpha ? BitmapForm{FIT_RGBA16, 64, COLOR_MODEL_RGBA, PIXEL_MODEL_16U}
                                   : BitmapForm{FIT_RGB16, 48, COLOR_MODEL_RGB, PIXEL_MODEL_16U};
    const BitmapForm bytes = alpha ? BitmapForm{FIT_BITMAP, 32, COLOR_MODEL_BGRA, PIXEL_MODEL_8U}
                                   : BitmapForm{FIT_BITMAP, 24, COLOR_MODEL_BGR, PIXEL_MODEL_8U};
    if (pixelModel == PIXEL_MODEL_32F && holds(floats))
        return floats;
    if ((pixelModel == PIXEL_MODEL_32F || pixelModel == PIXEL_MODEL_16U) && holds(words))
        return words;
    if (alpha && !holds(bytes) && holds(BitmapForm{FIT_BITMAP, 24, COLOR_MODEL_BGR, PIXEL_MODEL_8U}))
        return {FIT_BITMAP, 24, COLOR_MODEL_BGR, PIXEL_MODEL_8U};
    return bytes;
}

// The image a file or block holds may take at most the module's cap (four
// bytes a pixel at the least, as the bitmap is taken in): checked on the
// header alone, before a decoder allocates, where the format reads one.
void CheckHeaderSize(FIBITMAP* header, const char* source)
{
    const std::uint64_t width = FreeImage_GetWidth(header);
    const std::uint64_t height = FreeImage_GetHeight(header);
    const std::uint64_t bytesPerPixel = std::max<std::uint64_t>(FreeImage_GetBPP(header) / 8, 4);
    if (width * height * bytesPerPixel > kMaxTgaRegionBytes)
        throw CLogicExceptionImpl("Cannot load image %s: its %llu x %llu pixels take more than the %llu bytes an "
                                  "image may hold\n",
                                  source, static_cast<unsigned long long>(width),
                                  static_cast<unsigned long long>(height),
                                  static_cast<unsigned long long>(kMaxTgaRegionBytes));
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
                FreeImageFailure();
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
    CheckReadableFile(fileName);
    ClearFreeImageMessage();
    const FREE_IMAGE_FORMAT fif =
        format == kDetectFormat ? FreeImage_GetFileType(fileName, 0) : ToFreeImageFormat(format);
    if (FreeImage_FIFSupportsNoPixels(fif)) {
        const FreeImageBitmap header(FreeImage_Load(fif, fileName, FIF_LOAD_NOPIXELS));
        if (!header)
            FreeImageFailure();
        CheckHeaderSize(header.Get(), fileName);
        ClearFreeImageMessage();
    }
    FreeImageBitmap bitmap(FreeImage_Load(fif, fileName, 0));
    if (!bitmap)
        FreeImageFailure();
    return TakeBitmap(image, bitmap.Get(), pixelModel);
}

}  // namespace

SIZE_2D_INT CImageImpl::LoadMemory(const SERIALIZATION_BUFFER* block)
{
    if (!block)
        throw CLogicExceptionImpl("%s", FreeImageErrorText("null pointer to memory buffer\n").c_str());
    const MemoryStream stream(SerializationBufferData(block), block->size);
    if (!stream.Get())
        return {0, 0};
    ClearFreeImageMessage();
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromMemory(stream.Get(), 0);
    if (FreeImage_FIFSupportsNoPixels(fif)) {
        const FreeImageBitmap header(FreeImage_LoadFromMemory(fif, stream.Get(), FIF_LOAD_NOPIXELS));
        if (!header)
            FreeImageFailure();
        CheckHeaderSize(header.Get(), "from memory");
        ClearFreeImageMessage();
        FreeImage_SeekMemory(stream.Get(), 0, SEEK_SET);
    }
    FreeImageBitmap bitmap(FreeImage_LoadFromMemory(fif, stream.Get(), 0));
    if (!bitmap)
        FreeImageFailure();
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
    CheckReadableFile(fileName);
    const std::int32_t format = FromFreeImageFormat(FreeImage_GetFileType(fileName, 0));
    if (initInfo) {
        counted<IDatatype> holder;
        CImageImpl& image = TemporaryImage(GetKernelServices(), holder);
        if (format != kDetectFormat)
            image.LoadFile(fileName, kDetectFormat);
        CopyInitInfo(image.GetInitInfo(), initInfo);
    }
    return format;
}

std::int32_t CImageImpl::GetMemoryFormat(const SERIALIZATION_BUFFER* block, IDatatypeInitInfo* initInfo)
{
    if (!block)
        return kDetectFormat;
    std::int32_t format = kDetectFormat;
    {
        const MemoryStream stream(SerializationBufferData(block), block->size);
        if (stream.Get())
            format = FromFreeImageFormat(FreeImage_GetFileTypeFromMemory(stream.Get(), 0));
    }
    if (initInfo) {
        counted<IDatatype> holder;
        CImageImpl& image = TemporaryImage(GetKernelServices(), holder);
        if (format != kDetectFormat)
            image.LoadMemory(block);
        CopyInitInfo(image.GetInitInfo(), initInfo);
    }
    return format;
}

// ---- Saving --------------------------------------------------------------------------------

namespace {

// The image as a FreeImage bitmap for a format, top row last as FreeImage
// keeps it. The whole image is written, whatever its ROI.
FreeImageBitmap BuildBitmap(CImageImpl& image, FREE_IMAGE_FORMAT format)
{
    const BitmapForm form = ChooseBitmapForm(image, format);
    const std::int32_t width = image.GetWidth();
    const std::int32_t height = image.GetHeight();
    ClearFreeImageMessage();
    FreeImageBitmap bitmap(FreeImage_AllocateT(form.type, width, height, form.bitsPerPixel));
    if (!bitmap)
        FreeImageFailure();
    if (form.type == FIT_BITMAP && form.bitsPerPixel == 8)
        if (RGBQUAD* palette = FreeImage_GetPalette(bitmap.Get()))
            for (int i = 0; i < 256; ++i)
                palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    BYTE* bits = FreeImage_GetBits(bitmap.Get());
    const auto pitch = static_cast<std::int32_t>(FreeImage_GetPitch(bitmap.Get()));
    if (form.colorModel == image.GetColorModel() && form.pixelModel == image.GetPixelModel()) {
        image.CopyWholeImageToBuffer(bits, pitch);
    } else {
        image.ConvertToBuffer(bits, width, height, pitch, form.colorModel, form.pixelModel, {0, 0}, {width, height},
                              kLoadInterpolation, kLoadPixelOption, kLoadLetterbox);
    }
    ClearFreeImageMessage();
    if (!FreeImage_FlipVertical(bitmap.Get()))
        FreeImageFailure();
    return bitmap;
}

// The description of a failure on the way, for the wrapping message.
template <class F>
void Wrapped(F&& step, const std::function<void(const char*)>& fail)
{
    try {
        step();
    } catch (const IException& e) {
        fail(e.GetDescription());
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

}  // namespace

void CImageImpl::SaveFile(std::int32_t format, double, const char* fileName)
{
    if (!fileName || !*fileName)
        throw CLogicExceptionImpl("Cannot save image: filename is empty\n");
    FREE_IMAGE_FORMAT fif = format == kDetectFormat ? FIF_UNKNOWN : ToFreeImageFormat(format);
    if (fif == FIF_UNKNOWN)
        fif = FreeImage_GetFIFFromFilename(fileName);
    if (fif == FIF_UNKNOWN)
        throw CLogicExceptionImpl(
            "Cannot save image: FormatType is not valid and failed to deduce it from the filename extension\n");
    if (!FreeImage_FIFSupportsWriting(fif))
        throw CLogicExceptionImpl("Cannot save image: this FormatType is not supported for writing\n");
    CheckInitialised();
    CheckWritablePath(fileName);
    std::string failure;
    const auto failed = [&](const char* message) { failure = message && *message ? message : "the encoder failed"; };
    std::optional<FreeImageBitmap> bitmap;
    Wrapped([&] { bitmap.emplace(BuildBitmap(*this, fif)); }, failed);
    const auto encode = [&](const char* path) {
        Wrapped(
            [&] {
                ClearFreeImageMessage();
                if (!FreeImage_Save(fif, bitmap->Get(), path, 0))
                    FreeImageFailure();
            },
            failed);
        return failure.empty();
    };
    // The encoder writes a file beside the one named, which takes its place
    // only once written whole: a failed save leaves the old file as it was.
    bool encoded = false;
    if (failure.empty() && !tqc::ReplaceFileThrough(fileName, [&](const CTQString& temporary) {
            encoded = true;
            return encode(temporary.GetString());
        }) && failure.empty()) {
        // Where no file could be made beside a file that is not there (no
        // folder holds it), the encoder is given the name itself and tells
        // why it cannot write it.
        struct stat status;
        if (!encoded && ::stat(fileName, &status) != 0)
            encode(fileName);
        else
            failure = tqc::RegularFileFailureText(fileName);
    }
    if (!failure.empty())
        throw CLogicExceptionImpl("Failed to save FreeImage bitmap to file %s: %s\n", fileName, failure.c_str());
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
                    FreeImageFailure();
            }
            MemoryStream stream;
            ClearFreeImageMessage();
            BYTE* data = nullptr;
            DWORD size = 0;
            if (!stream.Get() || !FreeImage_SaveToMemory(FIF_JPEG, bitmap.Get(), stream.Get(), JpegQualityFlags(quality)) ||
                !FreeImage_AcquireMemory(stream.Get(), &data, &size))
                FreeImageFailure();
            block = AllocSerializationBuffer(size);
            if (!block)
                throw CMemoryExceptionImpl();
            std::memcpy(SerializationBufferData(block), data, size);
        },
        [&](const char* message) {
            throw CLogicExceptionImpl("Failed to save FreeImage bitmap to memory: %s\n", message);
        });
    return block;
}

void CImageImpl::FreeMemory(SERIALIZATION_BUFFER* block) { FreeSerializationBuffer(&block); }

}  // namespace Qev
