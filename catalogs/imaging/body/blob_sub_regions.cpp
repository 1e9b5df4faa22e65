#include "catalogs/imaging/body/blob_sub_regions.h"

#include <algorithm>

#include "catalogs/imaging/blobs/blob_outputs.h"
#include "common/primitives/copy.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input_blob";
constexpr const char* kOutputID = "bloblistoutput";
constexpr const char* kArmPercentageID = "arm_percentage";
constexpr const char* kLegsSearchID = "legssearchparameter";
constexpr const char* kLegsOffsetID = "legsoffsetparameter";
constexpr const char* kArmsMinID = "armsminthresholdparameter";
constexpr const char* kArmsMaxID = "armsmaxthresholdparameter";
constexpr const char* kHeadID = "extractheadparameter";
constexpr const char* kTrunkID = "extracttrunkparameter";
constexpr const char* kRightArmID = "extractrightarmparameter";
constexpr const char* kLeftArmID = "extractleftarmparameter";
constexpr const char* kRightLegID = "extractrightlegparameter";
constexpr const char* kLeftLegID = "extractleftlegparameter";

// The share of the band's width that a head row must exceed, of the height
// below the barycentre that the arm strips reach down, and of the barycentre's
// row above which the shoulders always lie.
constexpr double kHeadRowShare = 0.1;
constexpr double kArmReach = 0.3;
constexpr float kShoulderFloor = 0.2f;
constexpr float kShoulderSearchStart = 0.5f;

// A product of a fraction truncated toward zero into the int range (NaN: 0),
// since the fractions have no domain.
std::int32_t Truncated(double value)
{
    if (!(value == value))
        return 0;
    return static_cast<std::int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

}  // namespace

CBlobSubRegions::CBlobSubRegions(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInputID});
}

void CBlobSubRegions::InitSignature()
{
    RegisterInput(pin_info(kInputID).name("Input Blob").description("Input silhouette of the image.").blob2d_type());
    RegisterKernelOutput(pin_info(kOutputID).name("List Blob").description("List of extracted blobs."), "list");
    auto fraction = [&](const char* id, const char* name, const char* description, double value) {
        return RegisterDoubleParameter(pin_info(id).name(name).description(description), value);
    };
    auto extract = [&](const char* id, const char* name, const char* description) {
        return RegisterBoolParameter(pin_info(id).name(name).description(description), true);
    };
    m_armPercentage = fraction(kArmPercentageID, "Arm percentage", "Percentage of the silhouette used to find arms.",
                               kDefaultArmPercentage);
    m_legsSearch = fraction(kLegsSearchID, "Legs search offset",
                            "Percentage of the vertical distance between barycenter and feet used to search legs y "
                            "position.",
                            kDefaultLegsSearch);
    m_legsOffset = fraction(kLegsOffsetID, "Legs offset",
                            "Minimal vertical distance between barycenter and legs starting point expressed as "
                            "percentage of the vertical distance between barycenter and feet.",
                            kDefaultLegsOffset);
    m_armsMinThreshold = fraction(kArmsMinID, "Arms min threshold",
                                  "Minimum number of pixel identifying the ending point of each arm.",
                                  kDefaultArmsMinThreshold);
    m_armsMaxThreshold = fraction(kArmsMaxID, "Arms max threshold",
                                  "Maximum number of pixel identifying the starting point of each arm.",
                                  kDefaultArmsMaxThreshold);
    m_extractHead = extract(kHeadID, "Extract head", "Extract or not the head region.");
    m_extractTrunk = extract(kTrunkID, "Extract trunk", "Extract or not the trunk region.");
    m_extractRightArm = extract(kRightArmID, "Extract right arm", "Extract or not the right arm region.");
    m_extractLeftArm = extract(kLeftArmID, "Extract left arm", "Extract or not the left arm region.");
    m_extractRightLeg = extract(kRightLegID, "Extract right leg", "Extract or not the right leg region.");
    m_extractLeftLeg = extract(kLeftLegID, "Extract left leg", "Extract or not the left leg region.");
}

void CBlobSubRegions::CacheParameters()
{
    m_armPercentage = GetParameterDatatype<IDouble>(kArmPercentageID);
    m_legsSearch = GetParameterDatatype<IDouble>(kLegsSearchID);
    m_legsOffset = GetParameterDatatype<IDouble>(kLegsOffsetID);
    m_armsMinThreshold = GetParameterDatatype<IDouble>(kArmsMinID);
    m_armsMaxThreshold = GetParameterDatatype<IDouble>(kArmsMaxID);
    m_extractHead = GetParameterDatatype<IBool>(kHeadID);
    m_extractTrunk = GetParameterDatatype<IBool>(kTrunkID);
    m_extractRightArm = GetParameterDatatype<IBool>(kRightArmID);
    m_extractLeftArm = GetParameterDatatype<IBool>(kLeftArmID);
    m_extractRightLeg = GetParameterDatatype<IBool>(kRightLegID);
    m_extractLeftLeg = GetParameterDatatype<IBool>(kLeftLegID);
}

void CBlobSubRegions::CheckSignature()
{
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
    CacheParameters();
}

void CBlobSubRegions::DoneSignature()
{
    m_armPercentage = m_legsSearch = m_legsOffset = m_armsMinThreshold = m_armsMaxThreshold = nullptr;
    m_extractHead = m_extractTrunk = m_extractRightArm = m_extractLeftArm = m_extractRightLeg = m_extractLeftLeg =
        nullptr;
}

bool CBlobSubRegions::OnInit()
{
    try {
        m_input = GetInputDatatype<IBlob2D>(kInputID);
        std::int32_t width = 0, height = 0;
        m_input->GetImageSize(&width, &height);
        m_columns.assign(static_cast<std::size_t>(std::max(width, 0)), 0);
        m_blobInfo = NewInitInfo<IBlob2DInitInfo>("base", "blob2d");
        m_blobInfo->SetImageWidth(width);
        m_blobInfo->SetImageHeight(height);
        m_output = GetOutputDatatype<IList>(kOutputID);
        InitBlobList(GetKernelServices(), m_output, m_blobInfo.get());
        CacheParameters();
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

std::uint8_t CBlobSubRegions::Pixel(std::int32_t column, std::int32_t row) const
{
    if (column < 0 || column >= m_width || row < 0 || row >= m_height)
        return 0;
    return m_mask[std::ptrdiff_t(row) * m_step + column];
}

std::int32_t CBlobSubRegions::CountRow(std::int32_t row, std::int32_t first, std::int32_t width) const
{
    if (row < 0 || row >= m_height)
        return 0;
    const std::int32_t begin = std::max(first, 0), end = std::min(first + std::max(width, 0), m_width);
    const std::uint8_t* pixels = m_mask + std::ptrdiff_t(row) * m_step;
    std::int32_t count = 0;
    for (std::int32_t x = begin; x < end; ++x)
        count += pixels[x] == 255;
    return count;
}

void CBlobSubRegions::AnalyseSilhouette()
{
    if (m_columns.size() < static_cast<std::size_t>(m_width))
        m_columns.resize(static_cast<std::size_t>(m_width));
    std::fill_n(m_columns.begin(), m_width, 0);
    m_count = 0;
    m_minX = m_width;
    m_maxX = -1;
    for (std::int32_t y = 0; y < m_height; ++y) {
        const std::uint8_t* row = m_mask + std::ptrdiff_t(y) * m_step;
        for (std::int32_t x = 0; x < m_width; ++x)
            if (row[x] == 255) {
                ++m_count;
                ++m_columns[std::size_t(x)];
                m_minX = std::min(m_minX, x);
                m_maxX = std::max(m_maxX, x);
            }
    }
}

void CBlobSubRegions::FindTrunkColumns()
{
    const std::int64_t a = Truncated(m_count * m_armPercentage->GetValue());
    if (a <= 0) {
        m_right = m_minX;
        m_left = m_maxX;
        return;
    }
    // A target that the sums never reach leaves the band open to the mask's
    // edge.
    std::int64_t sum = 0;
    std::int32_t x = m_minX;
    for (; x < m_width; ++x)
        if ((sum += m_columns[std::size_t(x)]) >= a)
            break;
    m_right = std::min(x, m_width - 1) + 1;
    sum = 0;
    x = m_maxX;
    for (; x >= 0; --x)
        if ((sum += m_columns[std::size_t(x)]) >= a)
            break;
    m_left = std::max(x, 0) - 1;
}

void CBlobSubRegions::ExtractLegs()
{
    const std::int32_t d = m_height - m_gy;
    const std::int32_t off = Truncated(m_legsOffset->GetValue() * d);
    const std::int32_t first = std::max(Truncated(m_legsSearch->GetValue() * d) + m_gy, 0);
    std::int32_t lminX = m_width, lmaxX = 0;
    for (std::int32_t y = first; y < m_height; ++y) {
        const std::uint8_t* row = m_mask + std::ptrdiff_t(y) * m_step;
        for (std::int32_t x = 0; x < m_width; ++x)
            if (row[x] == 255) {
                lminX = std::min(lminX, x);
                lmaxX = std::max(lmaxX, x);
            }
    }
    const std::int32_t top = m_oy + m_gy + off, height = m_height - m_gy - off;
    if (m_extractRightLeg->GetValue())
        AppendRegionBlob({m_ox + lminX, top, m_gx - lminX, height});
    if (m_extractLeftLeg->GetValue())
        AppendRegionBlob({m_ox + m_gx, top, lmaxX - m_gx, height});
}

void CBlobSubRegions::ExtractTrunk()
{
    const std::int32_t off = Truncated(m_legsOffset->GetValue() * (m_height - m_gy));
    const std::int32_t start = m_gy - static_cast<std::int32_t>(float(m_gy) * kShoulderSearchStart);
    m_shoulder = 0;
    for (std::int32_t n = start; n >= 1; --n)
        if (Pixel(m_left, n) == 0 || Pixel(m_right, n) == 0) {
            m_shoulder = n;
            break;
        }
    if (kShoulderFloor * float(m_gy) > float(m_shoulder))
        m_shoulder = static_cast<std::int32_t>(kShoulderFloor * float(m_gy));
    if (m_extractTrunk->GetValue())
        AppendRegionBlob({m_ox + m_left, m_oy + m_shoulder, m_right - m_left, m_gy + off - m_shoulder});
}

void CBlobSubRegions::ExtractArm(const Rect& search)
{
    const double w = search.width;
    const std::int32_t column = search.x - m_ox, row = search.y - m_oy;
    auto count = [&](std::int32_t i) { return CountRow(row + i, column, search.width); };
    std::int32_t start = 0;
    while (start < search.height && !(count(start) > w * m_armsMaxThreshold->GetValue()))
        ++start;
    if (start >= search.height)
        return;
    std::int32_t end = start + 1;
    while (end < search.height && !(count(end) < w * m_armsMinThreshold->GetValue()))
        ++end;
    AppendRegionBlob({search.x, search.y + start, search.width, end - start});
}

void CBlobSubRegions::ExtractHead()
{
    const std::int32_t width = m_right - m_left;
    for (std::int32_t i = 0; i < m_shoulder; ++i)
        if (CountRow(i, m_left, width) > kHeadRowShare * width) {
            if (m_extractHead->GetValue())
                AppendRegionBlob({m_ox + m_left, m_oy + i, width, m_shoulder - i});
            return;
        }
}

void CBlobSubRegions::AppendRegionBlob(Rect region)
{
    const std::int32_t left = std::max(region.x, m_ox), top = std::max(region.y, m_oy);
    const std::int32_t right = std::min(region.x + region.width, m_ox + m_width);
    const std::int32_t bottom = std::min(region.y + region.height, m_oy + m_height);
    region = {left, top, right - left, bottom - top};
    if (region.width < 1 || region.height < 1 || region.x < 0 || region.y < 0)
        return;
    const counted<IBlob2D> blob = NewDatatype<IBlob2D>("base", "blob2d");
    blob->Init(m_blobInfo.get());
    blob->SetPosition(region.x, region.y);
    blob->SetSize(region.width, region.height);
    const prim::Status status = prim::copy<prim::u8, prim::C1>(
        {m_mask + std::ptrdiff_t(region.y - m_oy) * m_step + (region.x - m_ox), m_step},
        {blob->GetData(), blob->GetStep()}, {region.width, region.height});
    if (prim::is_error(status))
        throw CLogicExceptionImpl();
    blob->MarkChanged();
    m_output->PushBack(blob.get());
}

bool CBlobSubRegions::OnExecute()
{
    try {
        m_output->Clear();
        std::int32_t rect[4];
        m_input->GetBoundingRect(rect);
        m_ox = rect[0];
        m_oy = rect[1];
        m_width = m_input->GetWidth();
        m_height = m_input->GetHeight();
        m_step = m_input->GetStep();
        m_mask = m_input->GetData();
        if (m_mask && m_width > 0 && m_height > 0) {
            AnalyseSilhouette();
            // Without a pixel of the silhouette there is nothing to cut.
            if (m_count > 0) {
                m_input->GetBarycenter(&m_gx, &m_gy);
                FindTrunkColumns();
                ExtractLegs();
                ExtractTrunk();
                const auto reach = static_cast<std::int32_t>((m_height - m_gy) * kArmReach + m_gy);
                if (m_extractRightArm->GetValue())
                    ExtractArm({m_ox, m_oy, m_left, reach});
                if (m_extractLeftArm->GetValue())
                    ExtractArm({m_ox + m_right, m_oy, m_width - m_right, reach});
                ExtractHead();
            }
        }
        Stamp(m_output);
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

void CBlobSubRegions::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
    m_mask = nullptr;
    m_blobInfo = counted<IBlob2DInitInfo>();
    m_columns.clear();
    m_columns.shrink_to_fit();
}

}  // namespace Qev
