#pragma once
// What the image datatypes that read and write picture files through
// FreeImage share: the checks of the names they are given, the loading of a
// file or a memory block with its size checked on the header first, the form
// of the bitmap an image is written as for a format, the bitmap built from an
// image's pixels, the save to a file that replaces the named one only once
// written whole, and the encoding into a serialisation buffer. Failures are
// logic exceptions; FreeImage's own carry its error text
// (common/media/freeimage_library.h).
#include <cstdint>
#include <exception>
#include <functional>

#include "common/media/freeimage_library.h"
#include "qev/IDatatype.h"
#include "qev/IException.h"
#include "qev/IImage.h"
#include "qev/IKernelServices.h"
#include "qev/ISerialize.h"

namespace Qev::image_files {

using media::FreeImageBitmap;
using media::kDetectFormat;

// The most bytes the pixels of a picture that is loaded may take (at four
// bytes a pixel at the least).
inline constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{1} << 30;

// A logic exception with FreeImage's error text for the calling thread.
[[noreturn]] void ThrowFreeImageFailure();

// Files are read only when they are regular files (a FIFO would block, a
// folder holds no image): "Cannot load image: filename is empty\n",
// "Cannot load image <name>: <reason>\n", "... not a regular file\n".
void CheckReadableFile(const char* fileName);
// A FIFO is not written: with nobody reading it, a picture larger than the
// pipe's buffer would block the writing thread for good.
void CheckWritablePath(const char* fileName);

// The picture of a file, in the format of the FormatType (36: the format
// FreeImage detects in the file), or of a block in the format detected in
// it. The file must be a regular file (CheckReadableFile); a null block fails
// with FreeImage's text's beginning and "null pointer to memory buffer\n";
// a block FreeImage cannot open a stream over gives no bitmap. Where the
// format reads a header alone, the picture's size is checked first against
// kMaxPictureBytes, before the decoder allocates. Decoding failures raise
// FreeImage's error text.
FreeImageBitmap ReadFileBitmap(const char* fileName, std::int32_t formatType);
FreeImageBitmap ReadMemoryBitmap(const SERIALIZATION_BUFFER* block);

// FreeImage's type and bits per pixel of a bitmap written for an image, and
// the colour and pixel model of its pixels.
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
BitmapForm ChooseBitmapForm(std::int32_t colorModel, std::int32_t pixelModel, FREE_IMAGE_FORMAT format);

// Fills the rows (top-down) of a bitmap of that form from an image of the two
// models: `copy` (bits, pitch) where the layouts are the same, `convert`
// (bits, pitch, colour model, pixel model) into the form's models otherwise.
// Where the form holds the image's channels with red and blue in the other
// order (a BGRA image of 16 bits or floats, whose RGBA bitmaps none of its
// conversions reach, or RGB and BGR of 8 bits), the image's own order is
// written in the form's pixel model and red and blue are exchanged after, so
// that each order of the colour models' table lands in the file as its
// colours.
void FillBitmapRows(const BitmapForm& form, std::int32_t colorModel, std::int32_t pixelModel, void* bits,
                    std::int32_t pitch, std::int32_t width, std::int32_t height,
                    const std::function<void(void* bits, std::int32_t pitch)>& copy,
                    const std::function<void(void* bits, std::int32_t pitch, std::int32_t colorModel,
                                             std::int32_t pixelModel)>& convert);

// A bitmap of that form and size (8-bit ones with a grey palette), filled by
// `fill` with the image's rows top-down, then flipped to FreeImage's
// bottom-up order.
FreeImageBitmap BuildBitmap(const BitmapForm& form, std::int32_t width, std::int32_t height,
                            const std::function<void(void* bits, std::int32_t pitch)>& fill);

// Runs `step`; the description of a failure of the system's family or of the
// standard library goes to `fail`.
template <class F, class G>
void Wrapped(F&& step, G&& fail)
{
    try {
        step();
    } catch (const IException& e) {
        fail(e.GetDescription());
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

// FreeImage's format for a save: the FormatType's, or for 36 or a number
// outside the table the one the name's extension gives. A null or empty
// name, no format found and a format FreeImage does not write fail with
// "Cannot save image: filename is empty\n", "Cannot save image: FormatType is
// not valid and failed to deduce it from the filename extension\n" and
// "Cannot save image: this FormatType is not supported for writing\n".
FREE_IMAGE_FORMAT SaveFormat(std::int32_t formatType, const char* fileName);

// The bitmap `build` makes saved in the format to the named file, through a
// file beside it that takes its place only once written whole (a failed save
// leaves the old file as it was). A failure of the build or the encoder gives
// "Failed to save FreeImage bitmap to file <name>: <its text>\n".
void SaveBitmapFile(FREE_IMAGE_FORMAT format, const char* fileName,
                    const std::function<FreeImageBitmap()>& build);

// The bitmap encoded in the format with the encoder's flags, in a new
// serialisation buffer; FreeImage's failures raise its error text.
SERIALIZATION_BUFFER* EncodeBitmap(FREE_IMAGE_FORMAT format, FIBITMAP* bitmap, int flags);

// The picture's layout found by loading it (colour and pixel model, size,
// step, clear flag) given to a caller's init info: field by field between
// image init infos of any kind, else by the init info's own copy.
void CopyPictureLayout(const IDatatypeInitInfo* from, IDatatypeInitInfo* to);

// The FormatType of the format FreeImage detects in a file (read only when
// it is a regular file, as CheckReadableFile says) or a block; 36 where it
// detects none, and for a null block.
std::int32_t DetectFileFormat(const char* fileName);
std::int32_t DetectMemoryFormat(const SERIALIZATION_BUFFER* block);

// Gives `initInfo` the layout of a new image of that class once `load` has
// loaded it (or left it as made): what GetFileFormat and GetMemoryFormat
// report beside the format.
void GivePictureLayout(IDatatypeInitInfo* initInfo, IKernelServices* services, const char* catalogID,
                       const char* classID, const std::function<void(IImageExchangeFormat& image)>& load);

}  // namespace Qev::image_files
