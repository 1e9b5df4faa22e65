#include "catalogs/gesture/expressivity_space/hit_region_detector.h"

#include "kernel/objects/exception_impl.h"
#include "kernel/objects/pin_info.h"
#include "libs/lab_geometry/kr_exceptions.h"
#include "qev/IImageInitInfo.h"

namespace Qev {

namespace {

constexpr const char* kInput = "InputImage";
constexpr const char* kRegions = "OutputList";
constexpr const char* kOccupations = "OutputOccList";
constexpr const char* kMask = "Mask";
constexpr const char* kThresholds = "Thresholds";
constexpr const char* kOutOccValues = "OutOccValues";

constexpr const char* kOtherSize =
    "CHitRegionDetectorImpl::Init -- The input image and the mask should have the same dimensions.\n";
constexpr const char* kNotBlackAndWhite =
    "CHitRegionDetectorImpl::Init -- The input image should be a black and white image.\n";
constexpr const char* kNotEightBits = "CHitRegionDetectorImpl::Init -- The depth of the input image should be 8 bits.\n";
constexpr const char* kNotOneChannel =
    "CHitRegionDetectorImpl::Init -- The input image should have only 1 channel and should be uncompressed.\n";
constexpr const char* kNotAVector = " -- The threshold vector should be a 1xN or Nx1 vector.\n";

constexpr const char* kOccupationsDescription =
    "A list of 1x2 matrices. This list contains a matrix for each hit region. Each matrix contains the index of the "
    "hit region (first item), which is the same index returned in the Hit regions list, and the occupation value "
    "(second item) of that region, i.e., how many cells belonging to that region are occupied by the input blob. "
    "This output is optional. Its pin is displayed only if the Return occupation values parameter is set to true.";

IMatrix<std::int32_t>& Values(IIntMatrix* matrix) { return *interface_cast<IMatrix<std::int32_t>>(matrix); }

// The number of regions of a thresholds matrix of that shape: its columns
// for one row, its rows for one column.
std::int32_t RegionsOf(IMatrix<std::int32_t>& thresholds)
{
    const std::int32_t rows = thresholds.GetRows(), columns = thresholds.GetCols();
    if (rows == 1 && columns >= 1)
        return columns;
    if (rows > 1 && columns == 1)
        return rows;
    if (rows > 1)
        throw CLogicExceptionImpl("CHitRegionDetectorImpl::GetNumRegions%s", kNotAVector);
    throw CLogicExceptionImpl("CHitRegionDetectorImpl::OnChangingParameter%s", kNotAVector);
}

counted<IMatrixInitInfo> MatrixShape(IKernelServices* services, std::int32_t rows, std::int32_t columns)
{
    counted<IMatrixInitInfo> shape = CreateDatatypeInitInfoAs<IMatrixInitInfo>(services, "kernel", "int-matrix");
    if (!shape)
        throw CLogicExceptionImpl("Catalog error: failed to instantiate datatype init info.\n");
    shape->rows = rows;
    shape->columns = columns;
    return shape;
}

}  // namespace

CHitRegionDetectorImpl::CHitRegionDetectorImpl(const OBJECT_CREATIONCTX* context) : CGestureProcessingBlock(context)
{
    ActivateOn({kInput});
}

CHitRegionDetectorImpl::~CHitRegionDetectorImpl() { m_detector.reset(); }

void CHitRegionDetectorImpl::InitSignature()
{
    RegisterInput(pin_info(kInput)
                      .name("Input image")
                      .description("An image containing the silhouette of a blob. The block will compute which "
                                   "regions in the 2D space the input blob occupies (hits). The input image must be "
                                   "black and white, single channel, and have 8-bit depth. ")
                      .required(true)
                      .image_type());
    RegisterKernelOutput(pin_info(kRegions)
                             .name("Hit regions")
                             .description("A list of integer numbers. Such numbers are the indexes of regions the "
                                          "input blob occupies (hits). The indexes are defined in the mask provided as "
                                          "parameter."),
                         "list");
    const counted<IMatrixInitInfo> maskShape = MatrixShape(GetKernelServices(), kDefaultMaskRows, kDefaultMaskColumns);
    RegisterParameter(
        pin_info(kMask)
            .name("Mask")
            .description("An integer matrix containing the indexes (identifiers) of the regions defined in the space. "
                         "Items labeled with the same index (integer value) belong to the same region. The range of "
                         "such indexes is [0, MaxNumOfRegions -1] where MaxNumOfRegions is the maximum number of "
                         "regions that can be defined. The block considers as maximum number of regions the size of "
                         "the Thresholds vector (see below). The mask matrix should have the same dimensions of the "
                         "image from which the silhouette of the input blob has been extracted. The default "
                         "dimensions are 288 rows and 352 columns; the default value is a matrix of zeros.  ")
            .type_catalog_id("kernel")
            .type_class_id("int-matrix")
            .init_info(maskShape.get())
            .design_time_init_info(true)
            .run_time_init_info(false));
    const counted<IMatrixInitInfo> thresholdsShape = MatrixShape(GetKernelServices(), 1, kDefaultRegions);
    RegisterParameter(
        pin_info(kThresholds)
            .name("Thresholds")
            .description("An integer vector containing the thresholds to be applied to the occupation values of "
                         "each region. Each item is the threshold for the corresponding region. A region is "
                         "considered to be hit if the number of its cells the input blob occupies exceeds this "
                         "threshold. The block considers the size of this vector as the maximum number of regions "
                         "that can be defined. The default dimensions are 1 row and 256 columns (corresponding to the "
                         "definition of 256 cells). The default value is a vector of zeros.")
            .type_catalog_id("kernel")
            .type_class_id("int-matrix")
            .init_info(thresholdsShape.get())
            .design_time_init_info(true)
            .run_time_init_info(false));
    RegisterBoolParameter(pin_info(kOutOccValues)
                              .name("Return occupation values")
                              .description("If set to true the block returns both the list of the indexes "
                                           "(identifiers) of the hit regions and, separately, the list of the indexes "
                                           "and of the occupation values of the hit regions. Otherwise the list of "
                                           "the indexes of the hit regions only is returned. The default value is "
                                           "false.")
                              .design_time(true)
                              .run_time(false),
                          kDefaultOutOccValues);
    TakeParameters();
    MakeDetector();
}

void CHitRegionDetectorImpl::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kRegions);
    TakeParameters();
    MakeDetector();
}

void CHitRegionDetectorImpl::TakeParameters()
{
    m_mask = GetParameterDatatype<IIntMatrix>(kMask);
    m_thresholds = GetParameterDatatype<IIntMatrix>(kThresholds);
    m_outOccValues = GetParameterDatatype<IBool>(kOutOccValues);
}

void CHitRegionDetectorImpl::DoneSignature()
{
    m_mask = nullptr;
    m_thresholds = nullptr;
    m_outOccValues = nullptr;
    m_detector.reset();
}

void CHitRegionDetectorImpl::MakeDetector()
{
    m_detector.reset();
    IMatrix<std::int32_t>& thresholds = Values(m_thresholds);
    const std::int32_t regions = RegionsOf(thresholds);
    IMatrix<std::int32_t>& mask = Values(m_mask);
    try {
        m_detector = std::make_unique<KRLibs::CKRHitRegionDetector>(regions, mask.GetRows(), mask.GetCols(),
                                                                     mask.GetData(), thresholds.GetData());
    } catch (const KRLibs::IKRException& e) {
        NotifyError("%s", KRLibs::DescriptionOf(e).c_str());
    }
}

const char* CHitRegionDetectorImpl::Mismatch(const IImage& image, std::int32_t rows, std::int32_t columns)
{
    if (image.GetWidth() != columns || image.GetHeight() != rows)
        return kOtherSize;
    if (image.GetColorModel() != COLOR_MODEL_BW)
        return kNotBlackAndWhite;
    if (image.GetPixelModel() != PIXEL_MODEL_8U)
        return kNotEightBits;
    if (image.HasAlpha() || image.GetChannelCount() != 1)
        return kNotOneChannel;
    return nullptr;
}

bool CHitRegionDetectorImpl::OnInit()
{
    try {
        IImage* image = GetInputDatatype<IImage>(kInput);
        IMatrix<std::int32_t>& mask = Values(m_mask);
        if (const char* failure = Mismatch(*image, mask.GetRows(), mask.GetCols())) {
            NotifyError("%s", failure);
            return false;
        }
        counted<IListInitInfo> ints = NewInitInfo<IListInitInfo>("kernel", "list");
        ints->SetCatalogID("kernel");
        ints->SetClassID("int");
        m_regions = GetOutputDatatype<IList>(kRegions);
        static_cast<IDatatype*>(m_regions)->Done();
        static_cast<IDatatype*>(m_regions)->Init(ints.get());
        m_occupations = nullptr;
        m_pairShape.reset();
        if (m_outOccValues->GetValue()) {
            m_pairShape = MatrixShape(GetKernelServices(), 1, 2);
            counted<IListInitInfo> pairs = NewInitInfo<IListInitInfo>("kernel", "list");
            pairs->SetCatalogID("kernel");
            pairs->SetClassID("int-matrix");
            pairs->SetInitInfo(m_pairShape.get());
            m_occupations = GetOutputDatatype<IList>(kOccupations);
            static_cast<IDatatype*>(m_occupations)->Done();
            static_cast<IDatatype*>(m_occupations)->Init(pairs.get());
        }
        m_count = RegionsOf(Values(m_thresholds));
        m_hits.assign(static_cast<std::size_t>(m_count), 0);
        m_values.assign(static_cast<std::size_t>(m_count), 0);
        m_outOfRangeReported = false;
        m_mismatchReported = false;
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return false;
}

bool CHitRegionDetectorImpl::OnExecute()
{
    if (!m_detector || !m_regions)
        return true;
    try {
        // The frame is checked again: a producer may have made it anew, of
        // another size, since Init; the mask must not be read past its end.
        IImage* image = GetInputDatatype<IImage>(kInput);
        std::int32_t rows = 0, columns = 0;
        m_detector->GetMaskSize(&rows, &columns);
        if (const char* failure = Mismatch(*image, rows, columns)) {
            if (!m_mismatchReported)
                NotifyError("%s", failure);
            m_mismatchReported = true;
            return true;
        }
        m_mismatchReported = false;
        try {
            m_detector->ComputeHitRegions(static_cast<const unsigned char*>(image->GetBuffer()), image->GetWidth(),
                                          image->GetHeight(), image->GetStep());
        } catch (const KRLibs::IKRException& e) {
            if (!m_outOfRangeReported)
                NotifyWarning("%s", KRLibs::DescriptionOf(e).c_str());
            m_outOfRangeReported = true;
            return true;
        }
        // The detector's count of regions is the one its buffers hold.
        m_count = m_detector->GetNumOfRegions();
        m_hits.resize(static_cast<std::size_t>(m_count));
        m_values.resize(static_cast<std::size_t>(m_count));
        std::int32_t* hits = m_hits.data();
        m_detector->GetHitRegions(&hits);
        if (m_occupations) {
            std::int32_t* values = m_values.data();
            m_detector->GetOccupationValues(&values);
            m_occupations->Clear();
        }
        m_regions->Clear();
        for (std::int32_t k = 0; k < m_count; ++k) {
            if (m_hits[static_cast<std::size_t>(k)] != 1)
                continue;
            counted<IDatatype> region = NewDatatype<IDatatype>("kernel", "int");
            region->Init(nullptr);
            interface_cast<IInt>(region.get())->SetValue(k);
            m_regions->PushBackRef(region.get());
            if (m_occupations) {
                counted<IDatatype> pair = NewDatatype<IDatatype>("kernel", "int-matrix");
                pair->Init(m_pairShape.get());
                auto* matrix = interface_cast<IMatrix<std::int32_t>>(pair.get());
                matrix->SetValue(0, 0, k);
                matrix->SetValue(0, 1, m_values[static_cast<std::size_t>(k)]);
                m_occupations->PushBackRef(pair.get());
            }
        }
        const TIME now = Now();
        static_cast<IDatatype*>(m_regions)->SetCreationTime(now);
        if (m_occupations)
            static_cast<IDatatype*>(m_occupations)->SetCreationTime(now);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CHitRegionDetectorImpl::OnDone()
{
    m_regions = nullptr;
    m_occupations = nullptr;
    m_pairShape.reset();
    m_hits.clear();
    m_values.clear();
}

bool CHitRegionDetectorImpl::OnChangingParameter(const std::string& id, IDatatype* value)
{
    if (!m_detector)
        return false;
    try {
        if (id == kMask) {
            IMatrix<std::int32_t>& mask = Values(interface_cast<IIntMatrix>(value));
            m_detector->SetMask(mask.GetData(), mask.GetRows(), mask.GetCols());
        } else if (id == kThresholds) {
            IMatrix<std::int32_t>& proposed = Values(interface_cast<IIntMatrix>(value));
            if (proposed.GetDataSize() == Values(m_thresholds).GetDataSize())
                m_detector->SetThresholds(proposed.GetData());
            else
                m_detector->SetThresholds(proposed.GetData(), RegionsOf(proposed));
        }
        return true;
    } catch (const KRLibs::IKRException& e) {
        NotifyError("%s", KRLibs::DescriptionOf(e).c_str());
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return false;
}

void CHitRegionDetectorImpl::OnChangedParameter(const std::string& id)
{
    if (id != kOutOccValues)
        return;
    try {
        if (m_outOccValues->GetValue())
            RegisterKernelOutput(pin_info(kOccupations)
                                     .name("Hit regions and occupation values")
                                     .description(kOccupationsDescription),
                                 "list");
        else
            Signature().RemoveOutput(kOccupations);
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

}  // namespace Qev
