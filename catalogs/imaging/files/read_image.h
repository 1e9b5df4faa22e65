#pragma once
// ReadImage ("read_image"): the image file whose path arrives on the input,
// whole or a rectangle of it, into the output image (or a rectangle of it),
// converted to the colour model, pixel model and size of the parameters.
// Decoding is the output datatype's own file reader (IImageExchangeFormat).
// With cache_image the whole file stays in memory and is reused while its
// path and last-write time stay the same; a file announced in
// cue_image_path is read in the background, on a worker thread of the
// block's own, and a request for it takes that result instead of reading
// the file again.
//
// Input:      path (kernel string)
// Outputs:    output (the class named by image_datatype)
//             original_image_size (the size of the image in the file)
//             cue_status (0 no cue, 1 in progress, 2 completed, 3 error)
// Parameters: image_datatype (design time; the first class with the image
//             file, ROI and conversion interfaces by default)
//             size (720 x 576), pixel_model (8 bits unsigned), color_model (BGR),
//             coordinates_type (0 pixels, 1 fractions; taken by Init)
//             roi, dest-roi (null: the whole file, the whole output)
//             letterbox_mode, cache_image (false), image_file_type (36
//             Automatic), cue_image_path (empty)
//
// A stored signature of the current form is taken as saved; older ones are
// rebuilt: an older image_file_type combo maps its last item to Automatic,
// has_alpha turns the colour model into its alpha form, and a signature
// without coordinates_type reads pixels.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include <boost/shared_ptr.hpp>

#include "catalogs/imaging/imaging_block.h"
#include "common/threads/worker_thread.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IImage.h"
#include "qev/IPins.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "qev/IStringDatatypes.h"

namespace Qev {

// The last-write time of a file as one count of nanoseconds since the epoch;
// this value when no file has been read.
inline constexpr std::int64_t kNoFileTime = static_cast<std::int64_t>(0x8000000000000000ull);

// What the file system tells of a path: whether it names anything, whether
// that is a regular file, and its last-write time.
struct FileStatus {
    bool exists = false;
    bool regular = false;
    std::int64_t writeTime = kNoFileTime;
};
FileStatus GetFileStatus(const std::string& path);

class CReadImage final : public CImagingBlock {
public:
    static constexpr std::int32_t kDefaultWidth = 720;
    static constexpr std::int32_t kDefaultHeight = 576;
    static constexpr std::int32_t kDefaultPixelModel = PIXEL_MODEL_8U;
    static constexpr std::int32_t kDefaultColorModel = COLOR_MODEL_BGR;
    static constexpr bool kDefaultCacheImage = false;
    // The cached road converts with these.
    static constexpr EInterpolation kCacheInterpolation = INTERPOLATION_LINEAR;
    static constexpr EAlgorithm kCachePixelConversion = ALGORITHM_AUTOMATIC;

    enum ECueStatus : std::int32_t { kCueNone = 0, kCueInProgress = 1, kCueCompleted = 2, kCueError = 3 };

    // A file read into a datatype of the output's class, and the size of the
    // image in the file.
    using FileImage = std::pair<counted<IDatatype>, SIZE_2D_INT>;
    using CueJob = boost::shared_ptr<tqc::worker_thread_types::async_execute_info_T<FileImage>>;

    explicit CReadImage(const OBJECT_CREATIONCTX* context);
    ~CReadImage() override;

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void RegisterImageDatatypeParameter();
    void RegisterOutputPin();
    void RegisterRoiParameters();
    void FetchRoiParameters();

    // One new path: the file into the output, through the cache or straight.
    void ReadPath(const std::string& path);
    void ReadCached(const std::string& path, std::int64_t writeTime);
    void ReadDirect(const std::string& path);
    // A rectangle of the file read into the output's region; the size of the
    // file's picture.
    SIZE_2D_INT ReadRectangle(const std::string& path, std::int32_t fileType, const ROI_2D_INT& rect);
    void ClearOutput();
    void DropCache();
    FileImage LoadImageFile(const std::string& path, std::int64_t writeTime, std::int32_t fileType);

    // The cue: the job of the current cue_image_path started, kept or
    // dropped; its state on cue_status.
    void StartCue();
    void RefreshCueStatus(TIME now);
    std::int32_t CueStatus() const;
    void StopCueWorker();

    // Parameters.
    IStringPair* m_imageDatatype = nullptr;
    ISize2DInt* m_size = nullptr;
    IInt* m_pixelModel = nullptr;
    IInt* m_colorModel = nullptr;
    IInt* m_letterboxMode = nullptr;
    IInt* m_coordinatesType = nullptr;
    IInt* m_imageFileType = nullptr;
    IBool* m_cacheImage = nullptr;
    IString* m_cueImagePath = nullptr;
    IRoi2DInt* m_roiInt = nullptr;
    IRoi2DInt* m_destRoiInt = nullptr;
    IRoi2DDouble* m_roiDouble = nullptr;
    IRoi2DDouble* m_destRoiDouble = nullptr;

    // Taken by Init, dropped by Done.
    IString* m_path = nullptr;
    counted<IDatatype> m_output;
    IImageRoi* m_outputRoi = nullptr;
    IImageConversion* m_outputConversion = nullptr;
    IImageExchangeFormat* m_outputFile = nullptr;
    ISize2DInt* m_originalSize = nullptr;
    IInt* m_cueStatus = nullptr;
    std::string m_outputCatalogID;
    std::string m_outputClassID;
    // The creation time of the last path value read: a new time is a new path.
    TIME m_pathTime = 0;

    std::int32_t m_coordinatesTypeDefault = 1;
    std::int32_t m_coordinatesTypeInUse = 0;
    std::int32_t m_carriedFileType = 36;

    // The whole file of the last cached read.
    counted<IDatatype> m_cached;
    IImageRoi* m_cachedRoi = nullptr;
    std::string m_cachedPath;
    std::int64_t m_cachedTime = kNoFileTime;
    SIZE_2D_INT m_cachedSize{0, 0};

    IBlockActivationRequest* m_activation = nullptr;
    std::unique_ptr<tqc::worker_thread> m_cueWorker;
    CueJob m_cueJob;
    std::string m_cuePath;
    std::int64_t m_cueTime = kNoFileTime;
    std::int32_t m_lastCueStatus = kCueNone;
};

}  // namespace Qev
