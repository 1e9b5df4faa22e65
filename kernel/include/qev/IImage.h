#pragma once
// The image datatype ("base", "image") and its operation faces. Blocks reach
// an image as an IDatatype and cast it to IImage or to one of the faces.
//
// Every pixel operation works on the image's region of interest (ROI); an
// operation on an empty ROI (or with an image argument whose ROI is empty)
// does nothing. Image arguments are passed as IDatatype pointers and must be
// images (else the cast exception). Channel values, colours and alpha are
// doubles on a 0..1 scale of the pixel model's full range (255 for 8-bit,
// 65535 for 16-bit unsigned, 32767 for 16-bit signed, 1.0 for float).
// Statistics write one value (or point) per channel into arrays of at least
// four entries.
//
// The faces whose first operation is Destroy are secondary bases of the
// image and forward it to the object. The order of every interface's
// operations is fixed, since modules call them by position; the non-virtual
// members are other names of operations for callers written with them.
#include <cstdint>

#include "qev/BaseValueTypes.h"
#include "qev/IDatatype.h"
#include "qev/IImageInitInfo.h"
#include "qev/IMemoryBuffer.h"
#include "qev/IOperators.h"
#include "qev/ISerialize.h"

namespace Qev {

// This image compared with another of the same layout, sample by sample; the
// result (full scale where true, 0 where false) replaces this image.
class QEV_EXPORT IPixelwiseComparisonOp {
public:
    virtual void Destroy() = 0;
    virtual void CompareGreater(IDatatype* other) = 0;
    virtual void CompareGreaterEqual(IDatatype* other) = 0;
    virtual void CompareEqual(IDatatype* other) = 0;
    virtual void CompareNotEqual(IDatatype* other) = 0;
    virtual void CompareLess(IDatatype* other) = 0;
    virtual void CompareLessEqual(IDatatype* other) = 0;

    void GreaterThan(IDatatype* other) { CompareGreater(other); }
    void GreaterThanOrEqualTo(IDatatype* other) { CompareGreaterEqual(other); }
    void EqualTo(IDatatype* other) { CompareEqual(other); }
    void DifferentFrom(IDatatype* other) { CompareNotEqual(other); }
    void LessThan(IDatatype* other) { CompareLess(other); }
    void LessThanOrEqualTo(IDatatype* other) { CompareLessEqual(other); }

protected:
    ~IPixelwiseComparisonOp() = default;
};

// Conversions into this image from an image or a buffer of any colour model,
// pixel model and size.
class QEV_EXPORT IImageConversion {
public:
    virtual void Destroy() = 0;
    virtual void Convert(IDatatype* source, EInterpolation interpolation, EAlgorithm pixelOption,
                         ELetterboxMode letterbox) = 0;
    virtual void ConvertFromBuffer(const void* buffer, std::int32_t width, std::int32_t height, std::int32_t step,
                                   std::int32_t colorModel, std::int32_t pixelModel, EInterpolation interpolation,
                                   EAlgorithm pixelOption, ELetterboxMode letterbox) = 0;
    // Converts this image into the ROI (origin, size) of a caller's buffer.
    virtual void ConvertToBuffer(void* buffer, std::int32_t width, std::int32_t height, std::int32_t step,
                                 std::int32_t colorModel, std::int32_t pixelModel, const POINT_2D_INT& roiOrigin,
                                 const SIZE_2D_INT& roiSize, EInterpolation interpolation, EAlgorithm pixelOption,
                                 ELetterboxMode letterbox) = 0;
    // The source's requested ROI resized into this image's requested ROI by
    // the letterbox mode; the mattes are filled with opaque black.
    virtual void ResizeLetterboxed(IDatatype* source, EInterpolation interpolation, ELetterboxMode letterbox) = 0;
    // The source rectangle resized into the destination rectangle, which then
    // becomes this image's ROI.
    virtual void Resize(IDatatype* source, const ROI_2D_INT& sourceRect, const ROI_2D_INT& destinationRect,
                        EInterpolation interpolation) = 0;
    // A source that differs from this image only in whether alpha comes last.
    virtual void CopyChannelLayout(IDatatype* source) = 0;

    void ConvertFrom(IDatatype* source, EInterpolation interpolation, EAlgorithm pixelOption,
                     ELetterboxMode letterbox)
    {
        Convert(source, interpolation, pixelOption, letterbox);
    }
    void FitRegionFrom(IDatatype* source, EInterpolation interpolation, ELetterboxMode letterbox)
    {
        ResizeLetterboxed(source, interpolation, letterbox);
    }
    void ResizeRegionFrom(IDatatype* source, const ROI_2D_INT& sourceRect, const ROI_2D_INT& destinationRect,
                          EInterpolation interpolation)
    {
        Resize(source, sourceRect, destinationRect, interpolation);
    }
    void CopyPixelsFrom(IDatatype* source) { CopyChannelLayout(source); }

protected:
    ~IImageConversion() = default;
};

class QEV_EXPORT IImageRoi {
public:
    virtual void Destroy() = 0;
    // The rectangle (in image pixels) is remembered as the requested ROI and
    // clamped to the image; a width or height of 0 gives an empty ROI.
    virtual void SetRoi(const ROI_2D_INT& roi) = 0;
    // The whole image.
    virtual void ResetRoi() = 0;
    // The ROI in use, in elements of the image's buffer layout.
    virtual void GetRoi(ROI_2D_INT* roi) const = 0;
    // The rectangle last given to SetRoi (the whole image after ResetRoi).
    virtual void GetRequestedRoi(ROI_2D_INT* roi) const = 0;

protected:
    ~IImageRoi() = default;
};

class QEV_EXPORT IImageMirror {
public:
    virtual void Destroy() = 0;
    // The source's ROI mirrored into this image's ROI.
    virtual void Mirror(IImageMirror* source, EAxis axis) = 0;
    virtual void MirrorInPlace(EAxis axis) = 0;

    void MirrorFrom(IImageMirror* source, EAxis axis) { Mirror(source, axis); }
    void Mirror(EAxis axis) { MirrorInPlace(axis); }

protected:
    ~IImageMirror() = default;
};

// The numbering of image file formats (FormatType): 0 JPEG, 1 TARGA, 2 BMP,
// 3 JNG, 4 KOALA, 5 LBM, 6 IFF, 7 MNG, 8 PBMRAW, 9 PCD, 10 PCX, 11 ICO,
// 12 PBM, 13 PGM, 14 PGMRAW, 15 PNG, 16 PPM, 17 PPMRAW, 18 RAS, 19 TIFF,
// 20 WBMP, 21 PSD, 22 CUT, 23 XBM, 24 XPM, 25 DDS, 26 GIF, 27 HDR, 28 FAXG3,
// 29 SGI, 30 EXR, 31 J2K, 32 JP2, 33 PFM, 34 PICT, 35 RAW; 36 detects the
// format (from the contents when reading, from the extension when writing).
enum EImageFileFormat : std::int32_t {
    IMAGE_FORMAT_JPEG = 0,
    IMAGE_FORMAT_TARGA = 1,
    IMAGE_FORMAT_BMP = 2,
    IMAGE_FORMAT_PNG = 15,
    IMAGE_FORMAT_TIFF = 19,
    IMAGE_FORMAT_DETECT = 36,
};

// Image files and encoded images in memory blocks (SERIALIZATION_BUFFER: a
// 32-bit length and the file's bytes). Loading into an image that is not
// initialised initialises it in the file's layout (8-bit BGR or BGRA);
// loading into an initialised image converts into its layout, letterboxed.
class QEV_EXPORT IImageExchangeFormat {
public:
    virtual void Destroy() = 0;
    // Loads the region (x, y, width, height) of the file; an empty region
    // loads the whole file. Answers the size of the file's image.
    virtual SIZE_2D_INT LoadFileRegion(const char* fileName, std::int32_t format, const ROI_2D_INT& region) = 0;
    virtual SIZE_2D_INT LoadFile(const char* fileName, std::int32_t format) = 0;
    // The block decoded into this image's existing layout.
    virtual SIZE_2D_INT LoadMemoryConverted(const SERIALIZATION_BUFFER* block) = 0;
    virtual SIZE_2D_INT LoadMemory(const SERIALIZATION_BUFFER* block) = 0;
    // The detected format; a given init info also receives the file's layout.
    virtual std::int32_t GetFileFormat(const char* fileName, IDatatypeInitInfo* initInfo) = 0;
    virtual std::int32_t GetMemoryFormat(const SERIALIZATION_BUFFER* block, IDatatypeInitInfo* initInfo) = 0;
    virtual void SaveFile(std::int32_t format, double option, const char* fileName) = 0;
    // A new block holding the encoded image; FreeMemory releases it.
    virtual SERIALIZATION_BUFFER* SaveMemory(std::int32_t format, double option) = 0;
    virtual void FreeMemory(SERIALIZATION_BUFFER* block) = 0;

    std::int32_t GetFileType(const char* fileName, IDatatypeInitInfo* initInfo)
    {
        return GetFileFormat(fileName, initInfo);
    }
    SIZE_2D_INT LoadFromFile(const char* fileName, std::int32_t format) { return LoadFile(fileName, format); }
    SIZE_2D_INT LoadRoiFromFile(const char* fileName, std::int32_t format, const ROI_2D_INT& region)
    {
        return LoadFileRegion(fileName, format, region);
    }
    void SaveToFile(std::int32_t format, double option, const char* fileName) { SaveFile(format, option, fileName); }
    SERIALIZATION_BUFFER* Encode(std::int32_t format, double option) { return SaveMemory(format, option); }
    SIZE_2D_INT Decode(const SERIALIZATION_BUFFER* block) { return LoadMemory(block); }
    void FreeBuffer(SERIALIZATION_BUFFER* block) { FreeMemory(block); }

protected:
    ~IImageExchangeFormat() = default;
};

class QEV_EXPORT IImageTranspose {
public:
    virtual void Destroy() = 0;
    virtual void Transpose(IDatatype* source) = 0;

    void TransposeFrom(IDatatype* source) { Transpose(source); }

protected:
    ~IImageTranspose() = default;
};

// Rotation of a source about a centre into this image.
class QEV_EXPORT IRotate {
public:
    // The centre as fractions of the image's layout width and height.
    virtual void RotateNormalized(IDatatype* source, double angle, double centerX, double centerY) = 0;
    // The centre in pixels; this image's ROI becomes the source's.
    virtual void Rotate(IDatatype* source, double angle, double centerX, double centerY) = 0;

protected:
    ~IRotate() = default;
};

class QEV_EXPORT IImageFilter {
public:
    virtual void Destroy() = 0;
    // A kernel of rows x columns doubles, row by row, and its divisor.
    virtual void Filter(IDatatype* source, const double* kernel, std::int32_t rows, std::int32_t columns,
                        std::int32_t divisor) = 0;

protected:
    ~IImageFilter() = default;
};

class QEV_EXPORT IImageOptimizedFilter {
public:
    virtual void Destroy() = 0;
    virtual void FilterPrewittHoriz(IDatatype* source) = 0;
    virtual void FilterPrewittVert(IDatatype* source) = 0;
    virtual void FilterSobelHoriz(IDatatype* source) = 0;
    virtual void FilterSobelVert(IDatatype* source) = 0;
    virtual void FilterRobertsDown(IDatatype* source) = 0;
    virtual void FilterRobertsUp(IDatatype* source) = 0;
    virtual void FilterLaplace3x3(IDatatype* source) = 0;
    virtual void FilterLaplace5x5(IDatatype* source) = 0;
    virtual void FilterGauss3x3(IDatatype* source) = 0;
    virtual void FilterGauss5x5(IDatatype* source) = 0;
    virtual void FilterHipass3x3(IDatatype* source) = 0;
    virtual void FilterHipass5x5(IDatatype* source) = 0;
    virtual void FilterLowpass3x3(IDatatype* source) = 0;
    virtual void FilterLowpass5x5(IDatatype* source) = 0;
    virtual void FilterSharpen(IDatatype* source) = 0;

protected:
    ~IImageOptimizedFilter() = default;
};

// Filled rectangles and frames, within the ROI.
class QEV_EXPORT IDrawFilledShapes {
public:
    // The rectangle as fractions of the layout size.
    virtual void FillRectangle(const ROI_2D_DOUBLE& rect, const RGBCOLOR& color, double alpha) = 0;
    virtual void FillRectanglePixels(const ROI_2D_INT& rect, const RGBCOLOR& color, double alpha) = 0;
    // A frame `thickness` pixels wide around the rectangle.
    virtual void DrawFrame(const ROI_2D_DOUBLE& rect, const RGBCOLOR& color, double alpha,
                           std::int32_t thickness) = 0;
    virtual void DrawFramePixels(const ROI_2D_INT& rect, const RGBCOLOR& color, double alpha,
                                 std::int32_t thickness) = 0;

    void FilledRect(const ROI_2D_INT& rect, const RGBCOLOR& color, double alpha)
    {
        FillRectanglePixels(rect, color, alpha);
    }
    void FrameRect(const ROI_2D_INT& rect, const RGBCOLOR& color, double alpha, std::int32_t thickness)
    {
        DrawFramePixels(rect, color, alpha, thickness);
    }

protected:
    ~IDrawFilledShapes() = default;
};

// IDatatype with the operation faces that every image class offers.
class QEV_EXPORT IBaseImage : public IDatatype,
                              public IArithOp,
                              public IScalarThresholdOpInt,
                              public IScalarThresholdOpDouble,
                              public IPixelwiseComparisonOp,
                              public IMemoryBuffer,
                              public IImageConversion,
                              public IImageRoi,
                              public IImageMirror {
protected:
    ~IBaseImage() = default;
};

class QEV_EXPORT IImage : public IBaseImage,
                          public ILogicOp,
                          public IScalarArithOpInt,
                          public IScalarArithOpDouble,
                          public IMonadicArithOp,
                          public IMonadicLogicOp,
                          public IImageExchangeFormat,
                          public IImageTranspose,
                          public IRotate,
                          public IImageFilter,
                          public IImageOptimizedFilter,
                          public IDrawFilledShapes {
public:
    // The memory face's operations of the same names stay reachable.
    using IMemoryBuffer::Fill;
    using IMemoryBuffer::GetSize;

    // Answered from the init info given to Init.
    virtual std::int32_t GetColorModel() const = 0;
    virtual std::int32_t GetPixelModel() const = 0;
    virtual std::int32_t GetWidth() const = 0;
    virtual std::int32_t GetHeight() const = 0;
    virtual void GetSize(std::int32_t* width, std::int32_t* height) const = 0;
    virtual std::int32_t GetChannelCount() const = 0;
    virtual bool IsSubsampled() const = 0;
    // 8, 16, 16, 32 for the pixel models; -1 for any other.
    virtual std::int32_t GetBitsPerChannel() const = 0;
    // A free integer that the interlace operations compare with.
    virtual void SetFieldParity(std::int32_t parity) = 0;
    virtual std::int32_t GetFieldParity() const = 0;
    // Initialises the image over the caller's buffer (rows the init info's
    // step size apart), which the image never frees nor clears.
    virtual void InitWithBuffer(IDatatypeInitInfo* initInfo, void* buffer) = 0;
    // Bytes of the buffer: layout height x row step.
    virtual std::uint32_t GetImageSize() const = 0;
    virtual std::int32_t GetStep() const = 0;
    virtual void* GetRoiData() = 0;
    virtual const void* GetRoiData() const = 0;
    // One sample, addressed from the buffer start (not from the ROI).
    virtual double GetPixel(std::int32_t row, std::int32_t column, std::int32_t channel) = 0;
    virtual void SetPixel(std::int32_t row, std::int32_t column, std::int32_t channel, double value) = 0;
    // Three colour components (red, green, blue) and alpha.
    virtual void Fill(double first, double second, double third, double alpha) = 0;
    virtual void AddNoiseUniform(double low, double high, std::uint32_t* seed) = 0;
    virtual void AddNoiseGauss(double mean, double deviation, std::uint32_t* seed) = 0;
    virtual void DrawJaehne() = 0;
    virtual void DrawRamp(double offset, double slope, std::int32_t axis) = 0;
    virtual void ConvertPixelModel(IDatatype* source, EAlgorithm pixelOption) = 0;
    virtual void ConvertPixelModelFromBuffer(const void* buffer, std::int32_t step, std::int32_t pixelModel,
                                             EAlgorithm pixelOption) = 0;
    virtual void ConvertColorModel(IDatatype* source) = 0;
    virtual void ConvertColorModelFromBuffer(const void* buffer, std::int32_t step, std::int32_t colorModel,
                                             const ROI_2D_INT& rect) = 0;
    // A buffer of this layout whose colour model has the other alpha layout.
    virtual void CopyFromAlphaToggledBuffer(const void* buffer, std::int32_t step) = 0;
    // This one-channel image receives a channel of the source.
    virtual void GetChannel(IDatatype* source, std::int32_t channel) = 0;
    // A channel of this image receives the one-channel source.
    virtual void SetChannel(IDatatype* source, std::int32_t channel) = 0;
    virtual void GetMinMax(double* minimum, double* maximum) = 0;
    virtual void GetMeanStdDev(double* mean, double* deviation) = 0;
    virtual void GetSum(double* sum) = 0;
    virtual void GetMinIndex(POINT_2D_INT* minimumPosition, POINT_2D_INT* maximumPosition) = 0;
    virtual void GetMaxIndex(double* minimum, double* maximum, POINT_2D_INT* minimumPosition,
                             POINT_2D_INT* maximumPosition) = 0;
    virtual void SwapRows(std::int32_t first, std::int32_t second) = 0;
    virtual void AlignFieldParity(std::int32_t parity) = 0;
    virtual void SplitFields(IDatatype* evenRows, IDatatype* oddRows) = 0;
    virtual void CopyField(IDatatype* source, bool sourceEven, bool targetEven) = 0;
    virtual void GetField(IDatatype* target, bool even) = 0;
    // The elements of the source at this image's ROI, from the source's buffer start.
    virtual void CopyRegion(IDatatype* source) = 0;
    virtual void PasteRoi(IDatatype* other) = 0;
    virtual void FilterMedian(IDatatype* source, const SIZE_2D_INT* mask, const POINT_2D_INT* anchor) = 0;
    virtual void AlphaPremultiply() = 0;
    virtual void AlphaComposite(IDatatype* source, std::int32_t alphaType) = 0;
    virtual void AlphaCompositeInPlace(IDatatype* source, std::int32_t alphaType) = 0;
    virtual void SqrDistanceSame(IDatatype* source, IDatatype* pattern) = 0;
    virtual void SqrDistanceFull(IDatatype* source, IDatatype* pattern) = 0;
    virtual void SqrDistanceValid(IDatatype* source, IDatatype* pattern) = 0;
    virtual void CrossCorrSame(IDatatype* source, IDatatype* pattern) = 0;
    virtual void CrossCorrFull(IDatatype* source, IDatatype* pattern) = 0;
    virtual void CrossCorrValid(IDatatype* source, IDatatype* pattern) = 0;
    virtual void ReservedPairOp1(IDatatype* first, IDatatype* second) = 0;
    virtual void ReservedPairOp2(IDatatype* first, IDatatype* second) = 0;
    virtual void ReservedPairOp3(IDatatype* first, IDatatype* second) = 0;
    // The maps are float images of pixel coordinates.
    virtual void Remap(IDatatype* source, IDatatype* xMap, IDatatype* yMap, EInterpolation interpolation) = 0;
    virtual std::int32_t CountInRange(double lower, double upper) = 0;
    virtual void Erode() = 0;
    virtual void Dilate() = 0;
    virtual void ReservedImageOp1(IDatatype* image) = 0;
    virtual void ReservedImageOp2(IDatatype* image) = 0;
    virtual void ReservedImageOp3(IDatatype* image) = 0;
    virtual void ReservedImageOp4(IDatatype* image) = 0;
    virtual void ReservedImageOp5(IDatatype* image) = 0;
    virtual void ReservedImageOp6(IDatatype* image) = 0;
    virtual void ReservedImageOp7(IDatatype* image) = 0;
    virtual void ReservedImageOp8(IDatatype* image) = 0;

    // BGRA ... AHSV: the models with an alpha channel.
    bool HasAlpha() const { return GetColorModel() >= COLOR_MODEL_BGRA && GetColorModel() <= COLOR_MODEL_AHSV; }
    void SetInterlaceMode(std::int32_t parity) { SetFieldParity(parity); }
    void ChangeInterlaceMode(std::int32_t parity) { AlignFieldParity(parity); }
    void* GetRoiBuffer() { return GetRoiData(); }
    const void* GetRoiBuffer() const { return GetRoiData(); }
    void AttachBuffer(IDatatypeInitInfo* initInfo, void* buffer) { InitWithBuffer(initInfo, buffer); }
    void GetMinMaxIndex(double* minimum, double* maximum, POINT_2D_INT* minimumPosition,
                        POINT_2D_INT* maximumPosition)
    {
        GetMaxIndex(minimum, maximum, minimumPosition, maximumPosition);
    }
    void CrossCorrFullLevel(IDatatype* source, IDatatype* pattern) { ReservedPairOp1(source, pattern); }
    void CrossCorrSameLevel(IDatatype* source, IDatatype* pattern) { ReservedPairOp2(source, pattern); }
    void CrossCorrValidLevel(IDatatype* source, IDatatype* pattern) { ReservedPairOp3(source, pattern); }

protected:
    ~IImage() = default;
};

// Faces that other image classes implement and that blocks cast to; the
// image of this catalog offers none of them.

class IFontBitmap;

// Text drawn into an image with a font bitmap the image made.
class QEV_EXPORT IDrawText {
public:
    // A new font bitmap owned by the caller, for a font name and a size
    // (width, height).
    virtual IDatatype* CreateFontBitmap(const char* fontName, const double* size, bool italic, bool bold,
                                        bool underlined, bool outline, double outlineThickness) = 0;
    virtual void DrawText(IDatatype* fontBitmap, ROI_2D_INT rect, std::int32_t reserved1, std::int32_t reserved2,
                          double red, double green, double blue, double alpha, double outlineRed,
                          double outlineGreen, double outlineBlue, double outlineAlpha, std::int32_t reserved3,
                          std::int32_t reserved4, std::int32_t reserved5, const char* text) = 0;

protected:
    ~IDrawText() = default;
};

// The settings a font bitmap of IDrawText::CreateFontBitmap was made with,
// read back from the font bitmap's init info.
class QEV_EXPORT IFontBitmapInitInfo : public IDatatypeInitInfo {
public:
    virtual const char* GetFontName() const = 0;
    // The address of the size (width, height).
    virtual const double* GetSize() const = 0;
    virtual bool GetItalic() const = 0;
    virtual bool GetBold() const = 0;
    virtual bool GetUnderlined() const = 0;
    virtual bool HasOutline() const = 0;
    virtual double GetOutlineThickness() const = 0;

protected:
    ~IFontBitmapInitInfo() = default;
};

// A copy of the image into a display's texture (device and texture are the
// display's own opaque handles).
class QEV_EXPORT IImageCopyToDXTexture {
public:
    virtual void CopyToDXTexture(void* device, void* texture, std::uint32_t width, std::uint32_t height,
                                 std::int32_t bitsPerPixel) = 0;

protected:
    ~IImageCopyToDXTexture() = default;
};

// A source (optionally through a mask) resized into a rectangle of this
// image and mixed in with a weight.
class QEV_EXPORT IImageResizePlacement {
public:
    virtual void Destroy() = 0;
    virtual void PlaceResizedMasked(IDatatype* source, IDatatype* mask, double weight, const ROI_2D_INT& rect) = 0;
    virtual void PlaceResized(IDatatype* source, double weight, const ROI_2D_INT& rect) = 0;

    void PlaceResizedWithMask(IDatatype* source, IDatatype* mask, double weight, const ROI_2D_INT& rect)
    {
        PlaceResizedMasked(source, mask, weight, rect);
    }

protected:
    ~IImageResizePlacement() = default;
};

// Datatype-interface ids of catalog "base" that images declare.
namespace image_interface_ids {
inline constexpr const char* kImageConversion = "image_conversion";
inline constexpr const char* kMemoryBuffer = "memory_buffer";
inline constexpr const char* kImageRoi = "image_roi";
inline constexpr const char* kImageMirror = "image_mirror";
inline constexpr const char* kImageFilter = "image_filter";
inline constexpr const char* kImageTranspose = "image_transpose";
inline constexpr const char* kRotate = "rotate";
inline constexpr const char* kImageOptimizedFilter = "image_optimized_filter";
inline constexpr const char* kDrawFilledShapes = "draw_filled_shapes";
inline constexpr const char* kDrawText = "draw_text";
inline constexpr const char* kPixelwiseComparisonOp = "pixelwise_comparison_op";
// Registered under catalog "kernel".
inline constexpr const char* kImageExchangeFormat = "image_exchange_format";
}  // namespace image_interface_ids

}  // namespace Qev
