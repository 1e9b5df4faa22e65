#include "catalogs/imaging/files/read_image.h"

#include <sys/stat.h>

#include <exception>
#include <stdexcept>

#include "catalogs/imaging/files/image_file_types.h"
#include "sdk/image_format_texts.h"
#include "catalogs/imaging/imaging_routines.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/ICatalog.h"
#include "qev/IDatatypeLayouts.h"
#include "sdk/block_files.h"
#include "sdk/color_models.h"
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

constexpr const char* kWorkerName = "CReadImage -- cue image reader";

constexpr const char* kCueStatusDescription =
    "Provides info about the status of the CUE operation. May assume one of the following value:\n 0 - No cue "
    "operation in progress\n 1 - Cue in progress\n 2 - Cue completed\n 3 - Cue error";
constexpr const char* kCoordinatesTypeDescription =
    "Specifies whether ROI coordinates are integer (absolute) or normalize. In normalized mode source Roi coordinates "
    "are normalized with respect to the size of the source image, whereas dest Roi coordinates are normalized with "
    "respect to the output image size";
constexpr const char* kCacheImageDescription =
    "If true the image loaded from file is cached in local memory and reused in the case the filename does no "
    "change. This optimize the case where the same image is used many consecutive time; however it implies one more "
    "copy occurs when the image change. Moreover, note that the whole image is cached, not only the source rect.";
constexpr const char* kFileTypeDescription =
    "Specifies the type of the image. Specifying the image type, instead of letting the block deduce it from the "
    "image header, may reduce the time needed to load the image";
constexpr const char* kCuePathDescription =
    "Path of the next image to be probably loaded. Note that this is just an hint for the block; the actual image "
    "loaded is specified via the input pin. However, setting this filename causes the specified image to be loaded "
    "in the background. If the next requested image matches the hint, the image will be available immediately";

// The datatypes the block reads into offer these.
const datatype_interface_set& ImageInterfaces()
{
    static const datatype_interface_set interfaces = {{"kernel", image_interface_ids::kImageExchangeFormat},
                                                      {"base", image_interface_ids::kImageRoi},
                                                      {"base", image_interface_ids::kImageConversion}};
    return interfaces;
}

// The pixels of a normalised rectangle in an image of that size.
ROI_2D_INT Denormalized(const IRoi2DDouble& roi, std::int32_t width, std::int32_t height)
{
    const double* value = roi.GetValue();
    const PixelRect rect = DenormalizeRoi({value[0], value[1], value[2], value[3]}, width, height);
    return {rect.x, rect.y, rect.width, rect.height};
}

// The region of an image: the whole image for a null rectangle.
void SetRegion(IImageRoi& image, bool null, const ROI_2D_INT& rect)
{
    if (null)
        image.ResetRoi();
    else
        image.SetRoi(rect);
}

}  // namespace

FileStatus GetFileStatus(const std::string& path)
{
    FileStatus status;
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return status;
    status.exists = true;
    status.regular = S_ISREG(info.st_mode);
    status.writeTime = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return status;
}

CReadImage::CReadImage(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({"path"}, true);
    m_activation = GetSchedulingInfo()->GetOnRequestActivationInfo()->GetActivationRequest();
}

CReadImage::~CReadImage() { StopCueWorker(); }

// ---- Signature ------------------------------------------------------------------------

void CReadImage::RegisterImageDatatypeParameter()
{
    pin_info info("image_datatype");
    info.name("Output datatype info").description("Output Datatype info").run_time(false);
    datatype_selector_combo_layout& selector = info.datatype_selector_combo(true);
    for (const auto& [catalogID, interfaceID] : ImageInterfaces())
        selector.add(catalogID, interfaceID);
    RegisterParameter(info);
    m_imageDatatype = GetParameterDatatype<IStringPair>("image_datatype");
    const auto classes = FindDatatypeClassesImplementing(GetKernelServices(), ImageInterfaces());
    if (!classes.empty()) {
        IDatatypeClass* first = classes.front().get();
        const IObjectClass* catalog = first->GetCatalog();
        m_imageDatatype->SetValue(catalog ? catalog->GetID() : "", first->GetID());
    }
}

void CReadImage::RegisterOutputPin()
{
    const std::string catalogID = m_imageDatatype->GetFirst();
    const std::string classID = m_imageDatatype->GetSecond();
    // No class chosen: no output (a stored one included).
    if (catalogID.empty() || classID.empty()) {
        Signature().RemoveOutput("output");
        return;
    }
    RegisterOutput(pin_info("output").name("Output image").description("Output image").type_catalog_id(catalogID).type_class_id(classID));
}

void CReadImage::RegisterRoiParameters()
{
    const bool pixels = m_coordinatesType->GetValue() == 0;
    pin_info roi("roi");
    pin_info destRoi("dest-roi");
    if (pixels) {
        roi = MakeRoi2DIntPinInfo("roi", "Source rect", "Rectangle area of source image to read from file");
        destRoi = MakeRoi2DIntPinInfo("dest-roi", "Dest roi", "ROI of the output image");
    } else {
        roi.name("Source rect").description("Rectangular area of source image to read from file");
        destRoi.name("Dest roi").description("ROI of the output image");
        roi.type_catalog_id("base").type_class_id("roi2d_double");
        destRoi.type_catalog_id("base").type_class_id("roi2d_double");
    }
    RegisterParameter(roi);
    RegisterParameter(destRoi);
    FetchRoiParameters();
    if (pixels) {
        m_roiInt->SetNull(true);
        m_destRoiInt->SetNull(true);
    } else {
        m_roiDouble->SetNull(true);
        m_destRoiDouble->SetNull(true);
    }
}

void CReadImage::FetchRoiParameters()
{
    m_roiInt = m_destRoiInt = nullptr;
    m_roiDouble = m_destRoiDouble = nullptr;
    if (m_coordinatesType->GetValue() == 0) {
        m_roiInt = GetParameterDatatype<IRoi2DInt>("roi");
        m_destRoiInt = GetParameterDatatype<IRoi2DInt>("dest-roi");
    } else {
        m_roiDouble = GetParameterDatatype<IRoi2DDouble>("roi");
        m_destRoiDouble = GetParameterDatatype<IRoi2DDouble>("dest-roi");
    }
}

void CReadImage::InitSignature()
{
    RegisterImageDatatypeParameter();
    RegisterOutputPin();
    RegisterOutput(pin_info("original_image_size")
                       .name("Original Image Size")
                       .description("Provides the original image size")
                       .size2d_int_type());
    RegisterKernelOutput(pin_info("cue_status").name("Cue Status").description(kCueStatusDescription), "int");

    RegisterParameter(MakeSize2DIntParameterInfo("size", "Size", kImageSizeDescription));
    m_size = GetParameterDatatype<ISize2DInt>("size");
    m_size->SetValue(kDefaultWidth, kDefaultHeight);
    m_pixelModel =
        RegisterIntParameter(MakePixelModelParameterInfo("pixel_model", "Pixel model", kImagePixelModelDescription),
                             kDefaultPixelModel);
    m_colorModel =
        RegisterIntParameter(MakeColorModelParameterInfo("color_model", "Color model", kImageColorModelDescription),
                             kDefaultColorModel);

    pin_info coordinates("coordinates_type");
    coordinates.name("Coordinates Type").description(kCoordinatesTypeDescription).run_time(false);
    coordinates.combo({"Int", "Double"}, true, true);
    m_coordinatesType = RegisterIntParameter(coordinates, m_coordinatesTypeDefault);
    RegisterRoiParameters();

    RegisterParameter(MakeLetterboxModeParameterInfo("letterbox_mode"));
    m_letterboxMode = GetParameterDatatype<IInt>("letterbox_mode");
    m_cacheImage = RegisterBoolParameter(
        pin_info("cache_image").name("Cache Image").description(kCacheImageDescription), kDefaultCacheImage);
    m_imageFileType = RegisterIntParameter(
        MakeImageFileTypeParameterInfo("image_file_type", "Image File type", kFileTypeDescription), m_carriedFileType);
    pin_info cuePath("cue_image_path");
    cuePath.name("Cue Image Path").description(kCuePathDescription);
    cuePath.filename(true).filter(kImageFileFilter).save_mode(false);
    m_cueImagePath = RegisterStringParameter(cuePath, "");

    RegisterKernelInput(pin_info("path").name("InputPath").description("Full path to the jpeg file to be loaded."),
                        "string");
}

void CReadImage::DoneSignature()
{
    m_imageDatatype = nullptr;
    m_size = nullptr;
    m_pixelModel = m_colorModel = m_letterboxMode = m_coordinatesType = m_imageFileType = nullptr;
    m_cacheImage = nullptr;
    m_cueImagePath = nullptr;
    m_roiInt = m_destRoiInt = nullptr;
    m_roiDouble = m_destRoiDouble = nullptr;
}

void CReadImage::CheckSignature()
{
    // Stored signatures without the parameter read pixels.
    m_coordinatesTypeDefault = 0;
    m_colorModel = GetParameterDatatype<IInt>("color_model");
    m_coordinatesType = GetParameterDatatype<IInt>("coordinates_type");
    FetchRoiParameters();
    // A stored signature of an older form is rebuilt, its values carried; the
    // current form is taken as it was saved.
    bool older = false;
    if (IBool* hasAlpha = FindParameterDatatype<IBool>("has_alpha")) {
        older = true;
        if (hasAlpha->GetValue())
            m_colorModel->SetValue(GetColorModelWithAlpha(m_colorModel->GetValue()));
    }
    if (FindParameterDatatype<IBool>("KAR"))
        throw CLogicExceptionImpl("Signatur emismatch");
    m_size = GetParameterDatatype<ISize2DInt>("size");
    m_pixelModel = GetParameterDatatype<IInt>("pixel_model");
    m_letterboxMode = GetParameterDatatype<IInt>("letterbox_mode");
    m_cacheImage = GetParameterDatatype<IBool>("cache_image");
    m_cueImagePath = GetParameterDatatype<IString>("cue_image_path");
    GetInputSignature("path");
    for (const char* output : {"output", "original_image_size", "cue_status"})
        GetOutputSignature(output);
    m_imageFileType = GetParameterDatatype<IInt>("image_file_type");
    m_imageDatatype = GetParameterDatatype<IStringPair>("image_datatype");
    if (const std::int32_t items = GetParameterComboItemCount("image_file_type"); items != kImageFileTypeCount) {
        // A list of another length: its last item was the automatic one.
        const std::int32_t stored = m_imageFileType->GetValue();
        std::int32_t carried = stored + 1 == items ? kAutomaticImageFileType : stored;
        if (carried < 0 || carried >= kAutomaticImageFileType)
            carried = kAutomaticImageFileType;
        m_carriedFileType = carried;
        // The rebuilt signature takes the stored values back: the stored one
        // carries the translated code.
        m_imageFileType->SetValue(carried);
        older = true;
    }
    if (older)
        throw CLogicExceptionImpl();
}

void CReadImage::OnChangedParameter(const std::string& id)
{
    if (id == "image_datatype") {
        RegisterOutputPin();
        FireSignatureChanged();
    } else if (id == "cue_image_path") {
        // Before a run, the path is only remembered: Init starts the cue.
        if (IsRunning() && m_cueWorker)
            StartCue();
    } else if (id == "coordinates_type") {
        if (!IsRunning()) {
            RegisterRoiParameters();
            FireSignatureChanged();
        }
    }
}

// ---- Life -----------------------------------------------------------------------------

bool CReadImage::OnInit()
{
    try {
        m_path = GetInputDatatype<IString>("path");
        const std::string catalogID = m_imageDatatype->GetFirst();
        const std::string classID = m_imageDatatype->GetSecond();
        // The output keeps its object (which its readers share) when it is of
        // that class already.
        SetOutputClass("output", catalogID, classID);
        m_output.reset(GetOutputDatatype<IDatatype>("output"));
        m_outputConversion = interface_cast<IImageConversion>(m_output.get());
        m_outputRoi = interface_cast<IImageRoi>(m_output.get());
        m_outputFile = interface_cast<IImageExchangeFormat>(m_output.get());
        m_outputCatalogID = catalogID;
        m_outputClassID = classID;

        const counted<IDatatypeInitInfo> info(
            GetKernelServices()->CreateDatatypeInitInfo(catalogID.c_str(), classID.c_str()));
        auto* fields = interface_cast<IBaseImageInitInfo>(info.get());
        fields->SetPixelModel(m_pixelModel->GetValue());
        fields->SetColorModel(m_colorModel->GetValue());
        fields->SetWidth(m_size->GetWidth());
        fields->SetHeight(m_size->GetHeight());
        m_output->Done();
        m_output->Init(fields);
        // A model the output's class does not make of a file's picture (an
        // 8-bit BGR one, as most files decode) is refused here, where every
        // file read gave nothing.
        const PictureFormat asked{fields->GetColorModel(), fields->GetPixelModel()};
        if (const std::string reason =
                RefusedConversion(catalogID.c_str(), classID.c_str(), {COLOR_MODEL_BGR, PIXEL_MODEL_8U}, asked, true);
            !reason.empty()) {
            NotifyError("The output's colour model %s of %s samples is not made of a file's picture (%s): choose "
                        "another colour or pixel model",
                        ColorModelName(asked.colorModel).c_str(), PixelModelName(asked.pixelModel).c_str(),
                        reason.c_str());
            return false;
        }

        m_cachedTime = kNoFileTime;
        m_cachedPath.clear();

        m_originalSize = GetOutputDatatype<ISize2DInt>("original_image_size");
        m_coordinatesTypeInUse = m_coordinatesType->GetValue();
        m_cueStatus = GetOutputDatatype<IInt>("cue_status");
        m_pathTime = m_path->GetCreationTime();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    StopCueWorker();
    m_cueWorker = std::make_unique<tqc::worker_thread>(kWorkerName);
    StartCue();
    return true;
}

bool CReadImage::OnExecute()
{
    const TIME now = Now();
    try {
        // Activations that the cue requested bring no new path.
        const TIME pathTime = m_path->GetCreationTime();
        if (pathTime != m_pathTime) {
            m_pathTime = pathTime;
            const char* path = m_path->GetValue();
            try {
                ReadPath(path ? path : "");
            } catch (const IException& e) {
                // An undecodable file: the file and what its decoder said;
                // the output keeps its pixels and its time.
                NotifyFileFailure(*this, "Cannot read the image", path ? path : "", FileUse::Read,
                                  MESSAGE_LEVEL_WARNING, e.GetDescription());
                return true;
            }
            m_output->SetCreationTime(now);
            m_originalSize->SetCreationTime(now);
        }
        RefreshCueStatus(now);
    } catch (const IException& e) {
        NotifyWarning("%s", e.GetDescription());
    }
    return true;
}

void CReadImage::OnDone()
{
    // A running job reads the output's class: the worker ends first.
    StopCueWorker();
    m_path = nullptr;
    DropCache();
    m_output.reset();
    m_outputRoi = nullptr;
    m_outputConversion = nullptr;
    m_outputFile = nullptr;
    m_originalSize = nullptr;
    m_cueStatus = nullptr;
}

// ---- Reading --------------------------------------------------------------------------

void CReadImage::ReadPath(const std::string& path)
{
    // Whatever fed the input, a name the server's rule refuses is not read.
    if (!MayOpenName(*this, "path", OPENED_FILE, path)) {
        ClearOutput();
        DropCache();
        return;
    }
    const FileStatus status = GetFileStatus(path);
    if (!status.regular) {
        // Nothing to read: the output cleared; a path that names no file to
        // read (missing, a folder, a FIFO) is an error of the run.
        ClearOutput();
        DropCache();
        if (!path.empty())
            NotifyFileFailure(*this, "Cannot read the image", path);
        return;
    }
    if (m_cacheImage->GetValue())
        ReadCached(path, status.writeTime);
    else
        ReadDirect(path);
}

void CReadImage::ReadCached(const std::string& path, std::int64_t writeTime)
{
    if (!m_cached || m_cachedPath != path || m_cachedTime != writeTime) {
        FileImage read = LoadImageFile(path, writeTime, m_imageFileType->GetValue());
        IImageRoi* roi = interface_cast<IImageRoi>(read.first.get());
        m_cached = std::move(read.first);
        m_cachedRoi = roi;
        m_cachedSize = read.second;
        m_cachedPath = path;
        m_cachedTime = writeTime;
    }
    if (m_coordinatesTypeInUse == 0) {
        SetRegion(*m_cachedRoi, m_roiInt->IsNull(), m_roiInt->GetRoi());
        SetRegion(*m_outputRoi, m_destRoiInt->IsNull(), m_destRoiInt->GetRoi());
    } else {
        SetRegion(*m_cachedRoi, m_roiDouble->IsNull(),
                  Denormalized(*m_roiDouble, m_cachedSize.width, m_cachedSize.height));
        SetRegion(*m_outputRoi, m_destRoiDouble->IsNull(),
                  Denormalized(*m_destRoiDouble, m_size->GetWidth(), m_size->GetHeight()));
    }
    m_outputConversion->ConvertFrom(m_cached.get(), kCacheInterpolation, kCachePixelConversion,
                                    m_letterboxMode->GetValue());
    m_originalSize->SetValue(m_cachedSize.width, m_cachedSize.height);
}

void CReadImage::ReadDirect(const std::string& path)
{
    DropCache();
    const std::int32_t fileType = m_imageFileType->GetValue();
    SIZE_2D_INT size{0, 0};
    if (m_coordinatesTypeInUse == 0) {
        SetRegion(*m_outputRoi, m_destRoiInt->IsNull(), m_destRoiInt->GetRoi());
        size = m_roiInt->IsNull() ? m_outputFile->LoadFromFile(path.c_str(), fileType)
                                  : ReadRectangle(path, fileType, m_roiInt->GetRoi());
    } else {
        SetRegion(*m_outputRoi, m_destRoiDouble->IsNull(),
                  Denormalized(*m_destRoiDouble, m_size->GetWidth(), m_size->GetHeight()));
        if (m_roiDouble->IsNull()) {
            size = m_outputFile->LoadFromFile(path.c_str(), fileType);
        } else {
            // The rectangle is a part of the file's own size, which only the
            // file tells; the type it detects is the one read.
            const counted<IImageInitInfo> info = CreateImageInitInfo(GetKernelServices());
            const std::int32_t detected = m_outputFile->GetFileType(path.c_str(), info.get());
            const ROI_2D_INT rect = Denormalized(*m_roiDouble, info->GetWidth(), info->GetHeight());
            size = ReadRectangle(path, detected, rect);
        }
    }
    m_originalSize->SetValue(size.width, size.height);
}

SIZE_2D_INT CReadImage::ReadRectangle(const std::string& path, std::int32_t fileType, const ROI_2D_INT& rect)
{
    // The file into a picture of the output's class, its rectangle (the part
    // within the file) converted into the output's region as the letterbox
    // mode says, as the cached road converts it: the file's own read of a
    // rectangle into a region of another size placed the picture by its own
    // letterbox, elsewhere than the cached road put it.
    const counted<IDatatype> whole = CreateDatatypeLike<IDatatype>(GetKernelServices(), m_output.get());
    const SIZE_2D_INT size = interface_cast<IImageExchangeFormat>(whole.get())->LoadFromFile(path.c_str(), fileType);
    interface_cast<IImageRoi>(whole.get())->SetRoi(rect);
    m_outputConversion->ConvertFrom(whole.get(), kCacheInterpolation, kCachePixelConversion,
                                    m_letterboxMode->GetValue());
    return size;
}

void CReadImage::ClearOutput()
{
    IDatatype* output = m_output.get();
    if (auto* integers = dynamic_cast<IScalarArithOpInt*>(output)) {
        integers->SetInt(0);
    } else if (auto* doubles = dynamic_cast<IScalarArithOpDouble*>(output)) {
        doubles->SetDouble(0.0);
    } else if (auto* image = dynamic_cast<IImage*>(output)) {
        image->Fill(0, 0, 0, 0);
    } else {
        const counted<IDatatype> fresh = CreateDatatypeLike<IDatatype>(GetKernelServices(), output);
        CheckCastResult(fresh.get());
        SwapDatatype(output, fresh.get());
    }
}

void CReadImage::DropCache()
{
    m_cachedRoi = nullptr;
    m_cached.reset();
}

CReadImage::FileImage CReadImage::LoadImageFile(const std::string& path, std::int64_t writeTime,
                                                std::int32_t fileType)
{
    if (m_cueJob && path == m_cuePath && writeTime == m_cueTime) {
        try {
            FileImage cued = m_cueJob->get_result();
            if (cued.first)
                return cued;
        } catch (const std::exception&) {
            // Aborted or undecodable: the file is read here.
        }
    }
    counted<IDatatype> image = CreateDatatypeLike<IDatatype>(GetKernelServices(), m_output.get());
    CheckCastResult(image.get());
    const SIZE_2D_INT size = interface_cast<IImageExchangeFormat>(image.get())->LoadFromFile(path.c_str(), fileType);
    return {std::move(image), size};
}

// ---- Cue ------------------------------------------------------------------------------

void CReadImage::StartCue()
{
    const std::string path = m_cueImagePath->GetValue();
    try {
        const FileStatus status = GetFileStatus(path);
        if (m_cueJob && path == m_cuePath && status.exists && status.writeTime == m_cueTime)
            return;
        if (m_cueJob) {
            // A job that already runs finishes; its result is not used.
            m_cueJob->try_abort();
            m_cueJob.reset();
        }
        m_cuePath.clear();
        if (!status.regular || !MayOpenName(*this, "cue_image_path", OPENED_FILE, path))
            return;
        m_cuePath = path;
        m_cueTime = status.writeTime;
        const std::int32_t fileType = m_imageFileType->GetValue();
        IKernelServices* services = GetKernelServices();
        IBlockActivationRequest* activation = m_activation;
        const std::string catalogID = m_outputCatalogID;
        const std::string classID = m_outputClassID;
        m_cueJob = m_cueWorker->async_execute<FileImage>(
            boost::function<FileImage()>([services, activation, catalogID, classID, path, fileType]() -> FileImage {
                try {
                    counted<IDatatype> image(services->CreateDatatype(catalogID.c_str(), classID.c_str()));
                    CheckCastResult(image.get());
                    const SIZE_2D_INT size =
                        interface_cast<IImageExchangeFormat>(image.get())->LoadFromFile(path.c_str(), fileType);
                    activation->RequestActivation();
                    return {std::move(image), size};
                } catch (const IException& e) {
                    throw std::runtime_error(e.GetDescription());
                }
            }));
        // The job's own request may come before the worker marks it
        // completed, and a failing job makes none: once the job has ended,
        // one more activation shows its state.
        m_cueWorker->async_execute(boost::function<void()>([activation] { activation->RequestActivation(); }));
        m_activation->RequestActivation();
    } catch (const std::exception& e) {
        NotifyWarning("Failed to cue file %s: \"%s\"\n", m_cuePath.c_str(), e.what());
    }
}

std::int32_t CReadImage::CueStatus() const
{
    if (!m_cueJob)
        return kCueNone;
    if (!m_cueJob->is_completed())
        return m_cueJob->is_aborted() ? kCueError : kCueInProgress;
    if (m_cueJob->has_exception())
        return kCueError;
    try {
        return m_cueJob->get_result().first ? kCueCompleted : kCueError;
    } catch (const std::exception&) {
        return kCueError;
    }
}

void CReadImage::RefreshCueStatus(TIME now)
{
    const std::int32_t status = CueStatus();
    if (status == m_lastCueStatus)
        return;
    m_cueStatus->SetValue(status);
    m_cueStatus->SetCreationTime(now);
    m_lastCueStatus = status;
}

void CReadImage::StopCueWorker()
{
    if (!m_cueWorker)
        return;
    m_cueWorker->abort_and_wait();
    m_cueWorker.reset();
}

}  // namespace Qev
