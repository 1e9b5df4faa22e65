#include "catalogs/imaging/shapes/segment_histogram.h"

namespace Qev {

namespace {

constexpr const char* kColourID = "hole_color";
constexpr const char* kBorderID = "border_width";
constexpr const char* kSegmentID = "hole_width";
constexpr std::int32_t kWhiteValue = 255;
constexpr std::int32_t kBlackValue = 0;

}  // namespace

CFindHoles::CFindHoles(const OBJECT_CREATIONCTX* context) : CLineHistogramBlock(context, "output_image") {}

void CFindHoles::InitSignature()
{
    RegisterBlobAndHistogram("Output segments Histogram");
    pin_info colour(kColourID);
    colour.name("BlackOrWhite")
        .description("Select if the block search black segments inside white or white segments inside black.");
    colour.combo({"Black", "White"}, true, true);
    m_colour = RegisterIntParameter(colour, kBlack);
    m_border = RegisterIntParameter(pin_info(kBorderID).name("BorderWidth").description("Minimum Border Width"),
                                    kDefaultBorderWidth);
    m_segment = RegisterIntParameter(pin_info(kSegmentID).name("SegmentWidth").description("Minimum Segment Width"),
                                     kDefaultSegmentWidth);
}

void CFindHoles::CacheParameters()
{
    m_colour = GetParameterDatatype<IInt>(kColourID);
    m_border = GetParameterDatatype<IInt>(kBorderID);
    m_segment = GetParameterDatatype<IInt>(kSegmentID);
}

void CFindHoles::CheckSignature()
{
    CheckBlobAndHistogram();
    CacheParameters();
}

void CFindHoles::DoneSignature()
{
    CLineHistogramBlock::DoneSignature();
    m_colour = m_border = m_segment = nullptr;
}

bool CFindHoles::OnInit()
{
    m_lines = 0;
    return CLineHistogramBlock::OnInit();
}

void CFindHoles::AddRun(RunList& runs, std::int32_t value, std::int32_t first, std::int32_t last)
{
    runs.push_back({value, first, last, last - first});
}

void CFindHoles::BuildRuns(std::int32_t direction, const std::uint8_t* mask, std::int32_t step, std::int32_t width,
                           std::int32_t height)
{
    const bool vertical = direction == kVertical;
    const std::int32_t lines = vertical ? width : height;
    const std::int32_t length = vertical ? height : width;
    auto pixel = [&](std::int32_t i, std::int32_t k) -> std::int32_t {
        return vertical ? mask[std::ptrdiff_t(k) * step + i] : mask[std::ptrdiff_t(i) * step + k];
    };
    // The lists are kept from one frame to the next, so that their storage is
    // reused; only the first m_lines are this frame's.
    m_lines = static_cast<std::size_t>(lines > 0 && length > 0 ? lines : 0);
    if (m_runs.size() < m_lines)
        m_runs.resize(m_lines);
    for (std::size_t i = 0; i < m_lines; ++i) {
        RunList& runs = m_runs[i];
        runs.clear();
        const auto line = static_cast<std::int32_t>(i);
        std::int32_t value = pixel(line, 0);
        std::int32_t first = 0;
        for (std::int32_t k = 1; k < length; ++k) {
            const std::int32_t at = pixel(line, k);
            if (at != value) {
                AddRun(runs, value, first, k - 1);
                first = k;
                value = at;
            }
        }
        AddRun(runs, value, first, length - 1);
    }
}

std::int32_t CFindHoles::SegmentMeasure(const RunList& runs, std::int32_t colour, std::int32_t border,
                                        std::int32_t minimum)
{
    if (runs.size() < 3)
        return 0;
    std::int32_t inside = 0, outside = 0;
    switch (colour) {
    case kBlack: inside = kBlackValue, outside = kWhiteValue; break;
    case kWhite: inside = kWhiteValue, outside = kBlackValue; break;
    default: return 0;
    }
    std::int64_t measure = 0;
    for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
        const PixelRun& previous = runs[i - 1];
        const PixelRun& run = runs[i];
        const PixelRun& next = runs[i + 1];
        if (run.value == inside && previous.value == outside && next.value == outside && previous.length >= border &&
            next.length >= border && run.length >= minimum)
            measure += run.length;
    }
    return static_cast<std::int32_t>(measure);
}

bool CFindHoles::OnExecute()
{
    try {
        const std::int32_t colour = m_colour->GetValue();
        const std::int32_t border = m_border->GetValue();
        const std::int32_t minimum = m_segment->GetValue();
        std::int32_t rect[4];
        m_input->GetBoundingRect(rect);
        const std::uint8_t* mask = m_input->GetData();
        if (mask)
            BuildRuns(m_direction, mask, m_input->GetStep(), rect[2], rect[3]);
        else
            m_lines = 0;
        m_measures.resize(m_lines);
        for (std::size_t i = 0; i < m_lines; ++i)
            m_measures[i] = SegmentMeasure(m_runs[i], colour, border, minimum);
        WriteLines(m_direction == kVertical ? rect[0] : rect[1], m_measures.data(),
                   static_cast<std::int32_t>(m_lines));
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

}  // namespace Qev
