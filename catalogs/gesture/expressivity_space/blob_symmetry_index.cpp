#include "catalogs/gesture/expressivity_space/blob_symmetry_index.h"

#include <algorithm>
#include <cstddef>

#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

constexpr const char* kInput = "symmetryindex_blobinput";
constexpr const char* kOutput = "symmetryindex_indexoutput";

// The centroid column of the mask's nonzero pixels, truncated (0 without any).
std::int32_t CentroidColumn(const std::uint8_t* mask, std::int32_t step, std::int32_t width, std::int32_t height)
{
    std::int64_t count = 0;
    std::int64_t columns = 0;
    for (std::int32_t j = 0; j < height; ++j) {
        const std::uint8_t* row = mask + std::ptrdiff_t(j) * step;
        for (std::int32_t i = 0; i < width; ++i) {
            if (row[i] != 0) {
                ++count;
                columns += i;
            }
        }
    }
    return count == 0 ? 0 : static_cast<std::int32_t>(columns / count);
}

}  // namespace

double BlobSymmetryIndex(const std::uint8_t* mask, std::int32_t step, std::int32_t width, std::int32_t height)
{
    if (!mask || width <= 0 || height <= 0)
        height = 0;
    const std::int32_t cx = height > 0 ? CentroidColumn(mask, step, width, height) : 0;
    const std::int32_t right = std::max(width - 1 - cx, 0);
    const std::int32_t shorter = std::min(cx, right);
    const std::int32_t longer = std::max(cx, right);
    std::int64_t equal = 0;
    for (std::int32_t j = 0; j < height; ++j) {
        const std::uint8_t* row = mask + std::ptrdiff_t(j) * step;
        for (std::int32_t k = 0; k < shorter; ++k)
            equal += row[cx - 1 - k] == row[cx + 1 + k] ? 1 : 0;
    }
    return static_cast<double>(equal) / (static_cast<double>(height) * static_cast<double>(longer));
}

CSymmetryIndex::CSymmetryIndex(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ActivateOn({kInput}); }

void CSymmetryIndex::InitSignature()
{
    RegisterInput(pin_info(kInput).name("Input Blob").description("Input blob, on which the symmetry index is computed.")
                      .required(true).blob2d_type());
    RegisterOutput(pin_info(kOutput).name("Symmetry Index").description("The symmetry index of the input blob.")
                       .double_type());
}

void CSymmetryIndex::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
}

bool CSymmetryIndex::OnInit()
{
    try {
        m_blob = GetInputDatatype<IBlob2D>(kInput);
        m_index = GetOutputDatatype<IDouble>(kOutput);
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return false;
}

bool CSymmetryIndex::OnExecute()
{
    try {
        m_index->SetValue(BlobSymmetryIndex(m_blob->GetData(), m_blob->GetStep(), m_blob->GetWidth(),
                                            m_blob->GetHeight()));
        Stamp(m_index);
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return false;
}

void CSymmetryIndex::OnDone()
{
    m_blob = nullptr;
    m_index = nullptr;
}

}  // namespace Qev
