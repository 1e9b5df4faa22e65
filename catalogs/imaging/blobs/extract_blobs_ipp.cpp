#include "catalogs/imaging/blobs/extract_blobs_ipp.h"

#include <algorithm>

#include "catalogs/imaging/blobs/blob_outputs.h"
#include "common/primitives/copy.h"
#include "common/primitives/threshold.h"
#include "common/primitives/vision.h"
#include "sdk/ipp_exception.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input_video_streaming";
constexpr const char* kListID = "output_blob_list";
constexpr const char* kCountID = "output_num_blob";
constexpr const char* kMinLabelID = "param_min_label";
constexpr const char* kMaxLabelID = "param_max_label";
constexpr const char* kConnectivityID = "param_connectivity";

}  // namespace

NonZeroBox FindNonZeroBox(const std::uint8_t* data, std::int32_t width, std::int32_t height, std::int32_t step)
{
    NonZeroBox box;
    std::int32_t left = width, right = -1, top = -1, bottom = -1;
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = data + std::ptrdiff_t(y) * step;
        std::int32_t first = 0;
        while (first < width && row[first] == 0)
            ++first;
        if (first == width)
            continue;
        std::int32_t last = width - 1;
        while (last > right && row[last] == 0)
            --last;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0)
        return box;
    box.x = left;
    box.y = top;
    box.width = right - left + 1;
    box.height = bottom - top + 1;
    return box;
}

CExtractBlobsIPPImpl::CExtractBlobsIPPImpl(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInputID});
}

void CExtractBlobsIPPImpl::InitSignature()
{
    RegisterInput(pin_info(kInputID)
                      .name("Image")
                      .description("Input Image form which extract blobs")
                      .image_type()
                      .read_write(true));
    RegisterKernelOutput(pin_info(kListID).name("List Blob").description("List of extracted blobs."), "list");
    RegisterKernelOutput(pin_info(kCountID).name("Number Blobs").description(kBlobCountDescription), "int");

    pin_info minLabel(kMinLabelID);
    minLabel.name("MinLabel").description("Minimal value of the marker label");
    minLabel.int_domain(true).lower_bound(1, true);
    m_minLabel = RegisterIntParameter(minLabel, kDefaultMinLabel);

    pin_info maxLabel(kMaxLabelID);
    maxLabel.name("MaxLabel").description("Maximal value of the marker label");
    maxLabel.int_domain(true).upper_bound(254, true);
    m_maxLabel = RegisterIntParameter(maxLabel, kDefaultMaxLabel);

    pin_info connectivity(kConnectivityID);
    connectivity.name("Connectivity")
        .description("Specifies type of the norm to form the mask for marker propagation: \nInfinity norm "
                     "(8-connectivity)\nL1 norm (4-connectivity)");
    connectivity.combo({"Infinity norm", "L1 norm"}, true, true);
    m_connectivity = RegisterIntParameter(connectivity, kDefaultConnectivity);
}

void CExtractBlobsIPPImpl::CheckSignature()
{
    GetInputSignature(kInputID);
    GetOutputSignature(kListID);
    GetOutputSignature(kCountID);
    m_minLabel = GetParameterDatatype<IInt>(kMinLabelID);
    m_maxLabel = GetParameterDatatype<IInt>(kMaxLabelID);
    m_connectivity = GetParameterDatatype<IInt>(kConnectivityID);
}

void CExtractBlobsIPPImpl::DoneSignature() { m_minLabel = m_maxLabel = m_connectivity = nullptr; }

bool CExtractBlobsIPPImpl::OnInit()
{
    try {
        m_input = GetInputDatatype<IImage>(kInputID);
        const std::int32_t width = m_input->GetWidth(), height = m_input->GetHeight();
        if (m_input->GetColorModel() != COLOR_MODEL_BW)
            throw CLogicExceptionImpl("Only BW color model is supported. \n");
        // The labels are bytes: other pixel models would be read as bytes.
        if (m_input->GetPixelModel() != PIXEL_MODEL_8U)
            throw CLogicExceptionImpl("Only BW images of 8 bits unsigned are supported. \n");
        m_blobInfo = NewBlobInitInfo(GetKernelServices(), m_input);
        m_list = GetOutputDatatype<IList>(kListID);
        InitBlobList(GetKernelServices(), m_list, m_blobInfo.get());
        m_count = GetOutputDatatype<IInt>(kCountID);
        m_workStep = width;
        m_work.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height > 0 ? height : 0), 0);
        m_blob = NewDatatype<IBlob2D>("base", "blob2d");
        m_blob->Init(m_blobInfo.get());
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CExtractBlobsIPPImpl::BlobsFromMarkers(const std::uint8_t* labels, std::int32_t step, const NonZeroBox& box,
                                            std::int32_t first, std::int32_t last, std::int32_t originX,
                                            std::int32_t originY)
{
    const prim::Size area{box.width, box.height};
    for (std::int32_t label = first; label <= last; ++label) {
        CheckIppStatus(prim::compare_c<prim::u8>({labels, step}, static_cast<prim::u8>(label), {m_work.data(), m_workStep}, area,
                                        prim::Cmp::Eq));
        const NonZeroBox own = FindNonZeroBox(m_work.data(), box.width, box.height, m_workStep);
        if (own.width == 0 || own.height == 0)
            continue;
        m_blob->SetSize(own.width, own.height);
        m_blob->SetPosition(originX + box.x + own.x, originY + box.y + own.y);
        m_blob->ResetPixelCount();
        const std::uint8_t* source = m_work.data() + std::ptrdiff_t(own.y) * m_workStep + own.x;
        CheckIppStatus(prim::copy<prim::u8, prim::C1>({source, m_workStep}, {m_blob->GetData(), m_blob->GetStep()},
                                             {own.width, own.height}));
        m_blob->CountPixels();
        m_list->PushBack(m_blob.get());
    }
    Stamp(m_list);
}

bool CExtractBlobsIPPImpl::OnExecute()
{
    try {
        m_list->Clear();
        ROI_2D_INT roi{};
        m_input->GetRoi(&roi);
        const std::int32_t step = m_input->GetStep();
        const std::int32_t minLabel = m_minLabel->GetValue();
        const std::int32_t maxLabel = m_maxLabel->GetValue();
        const bool eight = m_connectivity->GetValue() == 0;
        // The search starts at the region's own first pixel.
        auto* pixels = static_cast<std::uint8_t*>(m_input->GetRoiData());
        const NonZeroBox box = FindNonZeroBox(pixels, roi.width, roi.height, step);
        if (box.width == 0 || box.height == 0)
            return true;
        std::uint8_t* corner = pixels + std::ptrdiff_t(box.y) * step + box.x;
        int markers = 0;
        CheckIppStatus(prim::label_markers({corner, step}, {box.width, box.height}, minLabel, maxLabel,
                                  eight ? prim::Connectivity::Eight : prim::Connectivity::Four, &markers));
        const std::int32_t count = std::min(markers, maxLabel);
        m_count->SetValue(count);
        Stamp(m_count);
        if (count > 0) {
            // The labels present run from the lowest one; past the highest
            // label there are none.
            const std::int32_t last = std::min(minLabel + count - 1, maxLabel);
            BlobsFromMarkers(corner, step, box, minLabel, last, roi.x, roi.y);
        }
    } catch (const IException& e) {
        NotifyWarning("%s", e.GetDescription());
    }
    return true;
}

void CExtractBlobsIPPImpl::OnDone()
{
    m_blob = counted<IBlob2D>();
    m_blobInfo = counted<IBlob2DInitInfo>();
    m_work.clear();
    m_work.shrink_to_fit();
    m_input = nullptr;
    m_list = nullptr;
    m_count = nullptr;
}

}  // namespace Qev
