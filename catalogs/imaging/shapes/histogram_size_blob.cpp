#include "catalogs/imaging/shapes/histogram_size_blob.h"

namespace Qev {

namespace {

constexpr std::uint8_t kForeground = 255;

}  // namespace

CHistogramSizeBlob::CHistogramSizeBlob(const OBJECT_CREATIONCTX* context)
    : CLineHistogramBlock(context, "output_histogram")
{
}

void CHistogramSizeBlob::InitSignature() { RegisterBlobAndHistogram("Output matrix histogram."); }

void CHistogramSizeBlob::CheckSignature() { CheckBlobAndHistogram(); }

bool CHistogramSizeBlob::OnInit()
{
    m_extents.clear();
    return CLineHistogramBlock::OnInit();
}

void CHistogramSizeBlob::ScanExtents(std::int32_t direction, const std::uint8_t* mask, std::int32_t step,
                                     std::int32_t width, std::int32_t height)
{
    m_extents.clear();
    const bool vertical = direction == kVertical;
    const std::int32_t lines = vertical ? width : height;
    const std::int32_t length = vertical ? height : width;
    // Pixel k of line i.
    auto pixel = [&](std::int32_t i, std::int32_t k) {
        return vertical ? mask[std::ptrdiff_t(k) * step + i] : mask[std::ptrdiff_t(i) * step + k];
    };
    m_extents.reserve(static_cast<std::size_t>(lines > 0 ? lines : 0));
    for (std::int32_t i = 0; i < lines; ++i) {
        LineExtent record;
        std::int32_t first = 0;
        while (first < length && pixel(i, first) != kForeground)
            ++first;
        if (first < length) {
            std::int32_t last = length - 1;
            while (pixel(i, last) != kForeground)
                --last;
            record = {first, last, last - first + 1};
        }
        m_extents.push_back(record);
    }
}

bool CHistogramSizeBlob::OnExecute()
{
    try {
        std::int32_t rect[4];
        m_input->GetBoundingRect(rect);
        const std::uint8_t* mask = m_input->GetData();
        if (mask)
            ScanExtents(m_direction, mask, m_input->GetStep(), rect[2], rect[3]);
        else
            m_extents.clear();
        m_measures.resize(m_extents.size());
        for (std::size_t i = 0; i < m_extents.size(); ++i)
            m_measures[i] = m_extents[i].extent;
        WriteLines(m_direction == kVertical ? rect[0] : rect[1], m_measures.data(),
                   static_cast<std::int32_t>(m_measures.size()));
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

}  // namespace Qev
