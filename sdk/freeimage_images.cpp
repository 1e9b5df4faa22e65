#include "sdk/freeimage_images.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "common/files/files.h"
#include "kernel/core/counted_ref.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/serialize_impl.h"
#include "qev/IImageInitInfo.h"
#include "sdk/block_files.h"
#include "sdk/color_models.h"

namespace Qev::image_files {

using media::ClearFreeImageMessage;
using media::FreeImageErrorText;
using media::FreeImageMemory;

void ThrowFreeImageFailure() { throw CLogicExceptionImpl("%s", FreeImageErrorText().c_str()); }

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

void CheckWritablePath(const char* fileName)
{
    struct stat status;
    if (::stat(fileName, &status) == 0 && S_ISFIFO(status.st_mode))
        throw CLogicExceptionImpl("Cannot save image %s: the path is a FIFO\n", fileName);
}

namespace {

void CheckHeaderSize(FIBITMAP* header, const char* source)
{
    const std::uint64_t width = FreeImage_GetWidth(header);
    const std::uint64_t height = FreeImage_GetHeight(header);
    const std::uint64_t bytesPerPixel = std::max<std::uint64_t>(FreeImage_GetBPP(header) / 8, 4);
    if (width * height * bytesPerPixel > kMaxPictureBytes)
        throw CLogicExceptionImpl("Cannot load image %s: its %llu x %llu pixels take more than the %llu bytes an "
                                  "image may hold\n",
                                  source, static_cast<unsigned long long>(width),
                                  static_cast<unsigned long long>(height),
                                  static_cast<unsigned long long>(kMaxPictureBytes));
}

}  // namespace

FreeImageBitmap ReadFileBitmap(const char* fileName, std::int32_t formatType)
{
    CheckReadableFile(fileName);
    ClearFreeImageMessage();
    const FREE_IMAGE_FORMAT format =
        formatType == kDetectFormat ? FreeImage_GetFileType(fileName, 0) : media::ToFreeImageFormat(formatType);
    if (FreeImage_FIFSupportsNoPixels(format)) {
        const FreeImageBitmap header(FreeImage_Load(format, fileName, FIF_LOAD_NOPIXELS));
        if (!header)
            ThrowFreeImageFailure();
        CheckHeaderSize(header.Get(), fileName);
        ClearFreeImageMessage();
    }
    FreeImageBitmap bitmap(FreeImage_Load(format, fileName, media::LoadFlags(format)));
    if (!bitmap)
        ThrowFreeImageFailure();
    return bitmap;
}

FreeImageBitmap ReadMemoryBitmap(const SERIALIZATION_BUFFER* block)
{
    if (!block)
        throw CLogicExceptionImpl("%s", FreeImageErrorText("null pointer to memory buffer\n").c_str());
    const FreeImageMemory memory(SerializationBufferData(block), block->size);
    FIMEMORY* const stream = memory.Get();
    if (!stream)
        return FreeImageBitmap();
    ClearFreeImageMessage();
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(stream, 0);
    if (FreeImage_FIFSupportsNoPixels(format)) {
        const FreeImageBitmap header(FreeImage_LoadFromMemory(format, stream, FIF_LOAD_NOPIXELS));
        if (!header)
            ThrowFreeImageFailure();
        CheckHeaderSize(header.Get(), "from memory");
        ClearFreeImageMessage();
        FreeImage_SeekMemory(stream, 0, SEEK_SET);
    }
    FreeImageBitmap bitmap(FreeImage_LoadFromMemory(format, stream, media::LoadFlags(format)));
    if (!bitmap)
        ThrowFreeImageFailure();
    return bitmap;
}

BitmapForm ChooseBitmapForm(std::int32_t colorModel, std::int32_t pixelModel, FREE_IMAGE_FORMAT format)
{
    const bool alpha = IsColorModelAlphaLast(colorModel);
    const auto holds = [format](const BitmapForm& form) {
        return FreeImage_FIFSupportsExportType(format, form.type) &&
               (form.type != FIT_BITMAP || FreeImage_FIFSupportsExportBPP(format, form.bitsPerPixel));
    };
    // One channel: a grey bitmap of the image's own samples, where the format
    // writes one; FreeImage's 16-bit and float colour bitmaps hold RGB(A).
    // A grey map format takes every image as grey (the encoder wrote a colour
    // body under its name).
    const bool greyFormat = format == FIF_PGM || format == FIF_PGMRAW;
    if (colorModel == COLOR_MODEL_BW || greyFormat) {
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

namespace {

// The bytes of one sample of a pixel model.
std::size_t SampleBytes(std::int32_t pixelModel)
{
    switch (pixelModel) {
    case PIXEL_MODEL_16U:
    case PIXEL_MODEL_16S: return 2;
    case PIXEL_MODEL_32F: return 4;
    default: return 1;
    }
}

// Whether the two models hold the same channels with red and blue exchanged.
bool OtherRedBlueOrder(std::int32_t a, std::int32_t b)
{
    const ChannelOrder first = ChannelOrderOf(a);
    const ChannelOrder second = ChannelOrderOf(b);
    return first.channels >= 3 && first.channels == second.channels && first.alphaLast == second.alphaLast &&
           first.alphaFirst == second.alphaFirst && first.blueFirst != second.blueFirst;
}

}  // namespace

void FillBitmapRows(const BitmapForm& form, std::int32_t colorModel, std::int32_t pixelModel, void* bits,
                    std::int32_t pitch, std::int32_t width, std::int32_t height,
                    const std::function<void(void* bits, std::int32_t pitch)>& copy,
                    const std::function<void(void* bits, std::int32_t pitch, std::int32_t colorModel,
                                             std::int32_t pixelModel)>& convert)
{
    const bool exchanged = OtherRedBlueOrder(form.colorModel, colorModel);
    const std::int32_t filledModel = exchanged ? colorModel : form.colorModel;
    if (filledModel == colorModel && form.pixelModel == pixelModel)
        copy(bits, pitch);
    else
        convert(bits, pitch, filledModel, form.pixelModel);
    if (!exchanged)
        return;
    const std::size_t sample = SampleBytes(form.pixelModel);
    const auto channels = static_cast<std::size_t>(ChannelOrderOf(colorModel).channels);
    const std::size_t first = ChannelOrderOf(colorModel).alphaFirst ? 1 : 0;
    for (std::int32_t y = 0; y < height; ++y) {
        auto* row = static_cast<std::uint8_t*>(bits) + std::ptrdiff_t(y) * pitch;
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* pixel = row + std::size_t(x) * channels * sample;
            std::swap_ranges(pixel + first * sample, pixel + (first + 1) * sample, pixel + (first + 2) * sample);
        }
    }
}

FreeImageBitmap BuildBitmap(const BitmapForm& form, std::int32_t width, std::int32_t height,
                            const std::function<void(void* bits, std::int32_t pitch)>& fill)
{
    ClearFreeImageMessage();
    FreeImageBitmap bitmap(FreeImage_AllocateT(form.type, width, height, form.bitsPerPixel));
    if (!bitmap)
        ThrowFreeImageFailure();
    if (form.type == FIT_BITMAP && form.bitsPerPixel == 8)
        if (RGBQUAD* palette = FreeImage_GetPalette(bitmap.Get()))
            for (int i = 0; i < 256; ++i)
                palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    fill(FreeImage_GetBits(bitmap.Get()), static_cast<std::int32_t>(FreeImage_GetPitch(bitmap.Get())));
    ClearFreeImageMessage();
    if (!FreeImage_FlipVertical(bitmap.Get()))
        ThrowFreeImageFailure();
    return bitmap;
}

FREE_IMAGE_FORMAT SaveFormat(std::int32_t formatType, const char* fileName)
{
    if (!fileName || !*fileName)
        throw CLogicExceptionImpl("Cannot save image: filename is empty\n");
    FREE_IMAGE_FORMAT format = formatType == kDetectFormat ? FIF_UNKNOWN : media::ToFreeImageFormat(formatType);
    if (format == FIF_UNKNOWN)
        format = FreeImage_GetFIFFromFilename(fileName);
    if (format == FIF_UNKNOWN)
        throw CLogicExceptionImpl(
            "Cannot save image: FormatType is not valid and failed to deduce it from the filename extension\n");
    if (!FreeImage_FIFSupportsWriting(format))
        throw CLogicExceptionImpl("Cannot save image: this FormatType is not supported for writing\n");
    return format;
}

namespace {

// A file the encoder writes through the calls below: each write's result is
// checked (FreeImage's own file writes are not: a full disk left a picture
// cut short and the save said it was done), the first refusal kept. Once a
// write is refused the file has failed: that write answers what reached the
// file, and every later one returns at once without writing, as if done, so
// that an encoder that writes again whatever a short write said (the
// JPEG 2000 one asks for the rest for ever) runs to its end, and the save
// fails with the first refusal.
struct CheckedFile {
    int fd = -1;
    int error = 0;
};

unsigned DLL_CALLCONV ReadChecked(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto* file = static_cast<CheckedFile*>(handle);
    if (size == 0)
        return 0;
    const ssize_t got = ::read(file->fd, buffer, std::size_t{size} * count);
    return got > 0 ? static_cast<unsigned>(static_cast<std::size_t>(got) / size) : 0;
}

unsigned DLL_CALLCONV WriteChecked(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto* file = static_cast<CheckedFile*>(handle);
    const std::size_t total = std::size_t{size} * count;
    if (total == 0)
        return 0;
    if (file->error != 0)
        return count;
    std::size_t done = 0;
    while (done < total) {
        const ssize_t wrote = ::write(file->fd, static_cast<const char*>(buffer) + done, total - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            file->error = wrote < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return static_cast<unsigned>(done / size);
}

int DLL_CALLCONV SeekChecked(fi_handle handle, long offset, int origin)
{
    return ::lseek(static_cast<CheckedFile*>(handle)->fd, offset, origin) < 0 ? -1 : 0;
}

long DLL_CALLCONV TellChecked(fi_handle handle)
{
    return static_cast<long>(::lseek(static_cast<CheckedFile*>(handle)->fd, 0, SEEK_CUR));
}

// The bitmap encoded into the file of that name (new and empty), every write,
// the flush to the disk and the close checked; the failure's text, or empty.
// `refused` gets the system's error of a write, flush or close it refused.
std::string EncodeToFile(FREE_IMAGE_FORMAT format, FIBITMAP* bitmap, const char* path, int& refused)
{
    CheckedFile file;
    file.fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file.fd < 0) {
        refused = errno;
        return std::strerror(refused);
    }
    FreeImageIO io{&ReadChecked, &WriteChecked, &SeekChecked, &TellChecked};
    ClearFreeImageMessage();
    const bool saved = FreeImage_SaveToHandle(format, bitmap, &io, &file, 0);
    if (file.error == 0 && saved && ::fsync(file.fd) != 0)
        file.error = errno;
    if (::close(file.fd) != 0 && file.error == 0)
        file.error = errno;
    refused = file.error;
    if (file.error != 0)
        return std::strerror(file.error);
    if (!saved) {
        const std::string text = FreeImageErrorText();
        return text.empty() ? "the encoder failed" : text;
    }
    return {};
}

}  // namespace

void SaveBitmapFile(FREE_IMAGE_FORMAT format, const char* fileName, const std::function<FreeImageBitmap()>& build)
{
    CheckWritablePath(fileName);
    std::string failure;
    const auto failed = [&](const char* message) { failure = message && *message ? message : "the encoder failed"; };
    std::optional<FreeImageBitmap> bitmap;
    Wrapped([&] { bitmap.emplace(build()); }, failed);
    if (!failure.empty())
        throw CLogicExceptionImpl("Failed to save FreeImage bitmap to file %s: %s\n", fileName, failure.c_str());
    // The encoder writes a file beside the one named, which takes its place
    // only once written whole: a failed save leaves the old file as it was.
    bool encoded = false;
    int refused = 0;
    if (tqc::ReplaceFileThrough(fileName, [&](const CTQString& temporary) {
            encoded = true;
            Wrapped([&] { failure = EncodeToFile(format, bitmap->Get(), temporary.GetString(), refused); }, failed);
            return failure.empty();
        }))
        return;
    // What the path itself says (a missing folder, a full disk), else what
    // the write met: a file size limit as what it says of the file, the
    // encoder's own text, or why no file could be made beside it or put in
    // its place.
    if (refused == EFBIG)
        failure = "\"" + std::string(fileName) + "\" is too large";
    else if (!encoded || failure.empty())
        failure = tqc::RegularFileFailureText(fileName);
    const std::string saving = std::string("Failed to save FreeImage bitmap to file ") + fileName;
    throw CLogicExceptionImpl("%s", FileFailureMessage(saving.c_str(), fileName, FileUse::Write, failure).c_str());
}

SERIALIZATION_BUFFER* EncodeBitmap(FREE_IMAGE_FORMAT format, FIBITMAP* bitmap, int flags)
{
    const FreeImageMemory stream;
    ClearFreeImageMessage();
    BYTE* data = nullptr;
    DWORD size = 0;
    if (!stream.Get() || !FreeImage_SaveToMemory(format, bitmap, stream.Get(), flags) ||
        !FreeImage_AcquireMemory(stream.Get(), &data, &size))
        ThrowFreeImageFailure();
    SERIALIZATION_BUFFER* block = AllocUnfilledSerializationBuffer(size);
    if (!block)
        throw CMemoryExceptionImpl();
    std::memcpy(SerializationBufferData(block), data, size);
    return block;
}

void CopyPictureLayout(const IDatatypeInitInfo* from, IDatatypeInitInfo* to)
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

std::int32_t DetectFileFormat(const char* fileName)
{
    CheckReadableFile(fileName);
    return media::FromFreeImageFormat(FreeImage_GetFileType(fileName, 0));
}

std::int32_t DetectMemoryFormat(const SERIALIZATION_BUFFER* block)
{
    if (!block)
        return kDetectFormat;
    const FreeImageMemory stream(SerializationBufferData(block), block->size);
    return stream.Get() ? media::FromFreeImageFormat(FreeImage_GetFileTypeFromMemory(stream.Get(), 0))
                        : kDetectFormat;
}

void GivePictureLayout(IDatatypeInitInfo* initInfo, IKernelServices* services, const char* catalogID,
                       const char* classID, const std::function<void(IImageExchangeFormat& image)>& load)
{
    const counted_ref<IDatatype> image(services->CreateDatatype(catalogID, classID));
    load(*CheckCastResult(dynamic_cast<IImageExchangeFormat*>(image.get())));
    CopyPictureLayout(image->GetInitInfo(), initInfo);
}

}  // namespace Qev::image_files
